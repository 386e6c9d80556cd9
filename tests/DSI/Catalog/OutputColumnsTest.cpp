// The standard output columns of the catalog functions.

#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIException.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::AutoPtr;
using Orlek::Support::orlek_wstring;
using Orlek::Support::SqlTypeMetadata;

namespace
{

// Owns the raw column pointers that the factory appends, and deletes them at the end of the scope,
// also when a test leaves early through an exception or a failed ASSERT. It must not be copied,
// since both copies would delete the same columns.
struct OwnedColumns
{
    ~OwnedColumns()
    {
        for (DSIOutputMetadataColumn* column : m_columns)
        {
            delete column;
        }
    }
    std::vector<DSIOutputMetadataColumn*> m_columns;
};

std::string NameOf(const IColumn& in_column)
{
    orlek_wstring name;
    in_column.GetName(name);
    return Utf8(name);
}

// Offers two ways to the factory: Names builds the complete list of a table, and Column builds a
// single column by tag. Both use the same statement and the helper of the same engine, so their
// results can be compared.
class OutputColumnsTest : public ::testing::Test
{
protected:
    // Builds the list without a source, so the names are the standard ones with no overrides. The
    // names are copied out before the columns are deleted on return.
    std::vector<std::string> Names(DSIMetadataTableID in_tableId, bool in_isOleDb, bool in_isODBCVersion3)
    {
        OwnedColumns columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            &m_handles.m_statement, in_tableId, in_isOleDb, in_isODBCVersion3, columns.m_columns, Helper(),
            nullptr);
        std::vector<std::string> names;
        for (const DSIOutputMetadataColumn* column : columns.m_columns)
        {
            names.push_back(NameOf(*column));
        }
        return names;
    }

    // Creates one column directly, without the list around it, so a test can also ask for a tag
    // that no list would supply. The returned holder owns the column; pointers taken from its
    // getters must not be used after the holder is gone.
    AutoPtr<DSIOutputMetadataColumn> Column(DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
                                            bool in_isODBCVersion3 = true)
    {
        return DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
            &m_handles.m_statement, in_tableId, in_tag, DSI_NOT_DERIVED, Helper(), false, in_isODBCVersion3);
    }

    const DSIDataEngine::CatalogFunctionHelper& Helper()
    {
        // The reference belongs to the engine in m_handles and is valid only as long as the
        // fixture.
        return m_handles.m_engine->GetCatalogFunctionHelper();
    }

    CatalogHandles m_handles;
};

// The two flags select the names as well as the columns. DSI_TABLES_METADATA under the OLE DB flag
// starts with TABLE_CATALOG and has nine columns, while without it the list starts with TABLE_CAT
// and has five, as SourceOverridesReplaceTheirColumnsMetadata expects.
TEST_F(OutputColumnsTest, WholeListsUnderEachRegime)
{
    typedef std::vector<std::string> List;
    // The parentheses around the list are required: the preprocessor would otherwise split the
    // macro's arguments at the commas between the braces.
    EXPECT_EQ((List{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "TABLE_GUID", "DESCRIPTION",
                    "TABLE_PROPID", "DATE_CREATED", "DATE_MODIFIED"}),
              Names(DSI_TABLES_METADATA, true, true));
    EXPECT_EQ((List{"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "NUM_INPUT_PARAMS",
                    "NUM_OUTPUT_PARAMS", "NUM_RESULT_SETS", "REMARKS", "PROCEDURE_TYPE"}),
              Names(DSI_PROCEDURES_METADATA, false, true));
    EXPECT_EQ((List{"SCOPE", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "PRECISION", "LENGTH", "SCALE",
                    "PSEUDO_COLUMN"}),
              Names(DSI_SPECIAL_COLUMNS_METADATA, true, false));
    EXPECT_EQ(
        (List{"TABLE_CAT", "TABLE_SCHEM", "PROCEDURE_NAME", "REMARKS", "PROCEDURE_TYPE", "SPECIFIC_NAME"}),
        Names(DSI_FUNCTIONS_JDBC4_METADATA, false, false));
    EXPECT_EQ((List{"TABLE_CATALOG", "TABLE_SCHEMA", "SCHEMA_OWNER", "DEFAULT_CHARACTER_SET_CATALOG",
                    "DEFAULT_CHARACTER_SET_SCHEMA", "DEFAULT_CHARACTER_SET_NAME"}),
              Names(DSI_SCHEMAONLY_METADATA, true, true));
}

// Checks the length of a list and one name in it, at a position counted from 0. The ODBC version
// can rename a column without moving it: position 16 of DSI_COLUMNS_METADATA is SEQ_IN_INDEX
// without version 3 and ORDINAL_POSITION with it, in a list of 19 both times. The OLE DB flag
// changes the list itself, here to 29 columns.
TEST_F(OutputColumnsTest, ColumnCountsAndNamesAtPositions)
{
    struct Case
    {
        DSIMetadataTableID m_tableId;
        bool m_isOleDb;
        bool m_isODBCVersion3;
        std::size_t m_count;
        std::size_t m_position;
        const char* m_name;
    };
    const Case cases[] = {
        {DSI_COLUMNS_METADATA, false, false, 19, 16, "SEQ_IN_INDEX"},
        {DSI_COLUMNS_METADATA, false, true, 19, 16, "ORDINAL_POSITION"},
        {DSI_COLUMNS_METADATA, true, true, 29, 8, "COLUMN_DEFAULT"},
        {DSI_PROCEDURE_COLUMNS_METADATA, false, false, 21, 17, "SEQ_IN_INDEX"},
        {DSI_PROCEDURE_COLUMNS_METADATA, false, true, 21, 19, "IS RESULT SET COLUMN"},
        {DSI_PROCEDURE_COLUMNS_METADATA, false, true, 21, 1, "PROCEDURE_SCHEM"},
        {DSI_FUNCTION_COLUMNS_JDBC4_METADATA, false, true, 18, 1, "TABLE_SCHEM"},
        {DSI_FOREIGN_KEYS_METADATA, false, true, 14, 3, "PKCOLUMN_NAME"},
        {DSI_FOREIGN_KEYS_METADATA, false, false, 14, 0, "PKTABLE_QUALIFIER"},
        {DSI_FOREIGN_KEYS_METADATA, true, true, 18, 0, "PK_TABLE_CATALOG"},
        {DSI_PRIMARY_KEYS_METADATA, false, true, 6, 3, "COLUMN_NAME"},
        {DSI_PRIMARY_KEYS_METADATA, false, false, 6, 0, "TABLE_QUALIFIER"},
        {DSI_CATALOGSCHEMAONLY_METADATA, true, true, 6, 0, "CATALOG_NAME"},
        {DSI_CATALOGSCHEMAONLY_METADATA, true, true, 6, 1, "SCHEMA_NAME"},
        {DSI_CATALOGONLY_METADATA, true, true, 2, 0, "CATALOG_NAME"},
        {DSI_STATISTICS_METADATA, true, false, 13, 7, "SEQ_IN_INDEX"},
        {DSI_STATISTICS_METADATA, true, false, 13, 9, "COLLATION"},
        {DSI_STATISTICS_METADATA, false, true, 13, 9, "ASC_OR_DESC"},
        {DSI_TABLETYPEONLY_METADATA, true, true, 5, 4, "DESCRIPTION"},
        {DSI_TYPE_INFO_METADATA, false, false, 20, 10, "MONEY"},
        {DSI_TYPE_INFO_METADATA, true, true, 21, 20, "IS_FIXEDLENGTH"},
        {DSI_TABLE_PRIVILEGES_METADATA, true, true, 7, 5, "PRIVILEGE_TYPE"},
        {DSI_COLUMN_PRIVILEGES_METADATA, false, true, 8, 7, "IS_GRANTABLE"},
        {DSI_PSEUDO_COLUMNS_JDBC41_METADATA, false, false, 12, 8, "COLUMN_USAGE"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> names = Names(c.m_tableId, c.m_isOleDb, c.m_isODBCVersion3);
        // ASSERT ends the test on a wrong count, before at() could throw for a position beyond a
        // list that came out too short.
        ASSERT_EQ(c.m_count, names.size()) << "table " << c.m_tableId;
        // m_name is a plain pointer, but the other side is a std::string, so the contents are
        // compared and not the addresses.
        EXPECT_EQ(c.m_name, names.at(c.m_position))
            << "table " << c.m_tableId << " position " << c.m_position;
    }
}

// A column whose m_derivedColumnId is DSI_NOT_DERIVED takes its value from the source. In the
// restricted lists that is just the column asked for: the first for catalogs, the second for
// schemas, the fourth for table types, and the first two for catalogs with schemas.
TEST_F(OutputColumnsTest, OnlyTheListedColumnsComeFromTheSource)
{
    struct Case
    {
        DSIMetadataTableID m_tableId;
        std::vector<bool> m_fromSource;
    };
    // Five flags each, because the lists are built without the OLE DB flag. With that flag
    // DSI_CATALOGONLY_METADATA has only two columns, as the table in the test above shows.
    const Case cases[] = {{DSI_CATALOGONLY_METADATA, {true, false, false, false, false}},
                          {DSI_SCHEMAONLY_METADATA, {false, true, false, false, false}},
                          {DSI_TABLETYPEONLY_METADATA, {false, false, false, true, false}},
                          {DSI_CATALOGSCHEMAONLY_METADATA, {true, true, false, false, false}}};
    for (const Case& c : cases)
    {
        OwnedColumns columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            &m_handles.m_statement, c.m_tableId, false, true, columns.m_columns, Helper(), nullptr);
        std::vector<bool> fromSource;
        for (const DSIOutputMetadataColumn* column : columns.m_columns)
        {
            fromSource.push_back(DSI_NOT_DERIVED == column->m_derivedColumnId);
        }
        // Comparing whole vectors also checks the number of columns.
        EXPECT_EQ(c.m_fromSource, fromSource) << "table " << c.m_tableId;
    }
}

// A definition depends on the table as well as on the tag: TABLE_NAME is nullable in
// DSI_TABLES_METADATA but not in DSI_COLUMNS_METADATA. The properties after the size check have no
// field in the table because they are expected to be the same for every row.
TEST_F(OutputColumnsTest, DefinitionsOfTypesLengthsAndNullability)
{
    struct Case
    {
        DSIMetadataTableID m_tableId;
        DSIOutputMetadataColumnTag m_tag;
        std::int16_t m_sqlType;
        bool m_isUnsigned;
        DSINullable m_nullable;
        // Compared for numeric rows too. CHARACTER_MAXIMUM_LENGTH expects 128 although its type is
        // numeric, while the rows of type 5 expect 0.
        std::uint64_t m_columnSize;
    };
    const Case cases[] = {
        {DSI_TABLES_METADATA, DSI_TAG_TABLE_NAME, -9, false, DSI_NULLABLE, 1024},
        {DSI_COLUMNS_METADATA, DSI_TAG_TABLE_NAME, -9, false, DSI_NO_NULLS, 1024},
        {DSI_STATISTICS_METADATA, DSI_TAG_ASC_OR_DESC, -8, false, DSI_NULLABLE, 1},
        {DSI_PROCEDURE_COLUMNS_METADATA, DSI_TAG_IS_RESULT_SET_COLUMN, 5, true, DSI_NO_NULLS, 0},
        {DSI_COLUMNS_METADATA, DSI_TAG_CHARACTER_MAXIMUM_LENGTH, 4, true, DSI_NULLABLE, 128},
        {DSI_COLUMNS_METADATA, DSI_TAG_COLUMN_DEF, -9, false, DSI_NULLABLE, 4000},
        {DSI_TYPE_INFO_METADATA, DSI_TAG_DATA_TYPE, 5, false, DSI_NO_NULLS, 0},
        {DSI_TABLES_METADATA, DSI_TAG_DATE_CREATED, 93, false, DSI_NULLABLE, 0},
        {DSI_COLUMNS_METADATA, DSI_TAG_TABLE_GUID, -11, false, DSI_NO_NULLS, 0},
        {DSI_TYPE_INFO_METADATA, DSI_TAG_IS_LONG, -7, false, DSI_NO_NULLS, 0},
        {DSI_SCHEMAONLY_METADATA, DSI_TAG_DEFAULT_CHARACTER_SET_NAME, -8, false, DSI_NO_NULLS, 128},
        {DSI_TABLES_METADATA, DSI_TAG_TABLE_TYPE, -9, false, DSI_NULLABLE, 32},
    };
    for (const Case& c : cases)
    {
        AutoPtr<DSIOutputMetadataColumn> column = Column(c.m_tableId, c.m_tag);
        EXPECT_EQ(c.m_sqlType, column->GetMetadata()->GetSqlType()) << "tag " << c.m_tag;
        if (4 == c.m_sqlType || 5 == c.m_sqlType)
        {
            // Only numeric types carry a sign; the others report unsigned.
            EXPECT_EQ(c.m_isUnsigned, column->GetMetadata()->IsUnsigned()) << "tag " << c.m_tag;
        }
        EXPECT_EQ(c.m_nullable, column->IsNullable()) << "tag " << c.m_tag;
        EXPECT_EQ(c.m_columnSize, column->GetColumnMetadata()->m_charOrBinarySize) << "tag " << c.m_tag;
        EXPECT_EQ(DSI_PRED_NONE, column->GetSearchable());
        EXPECT_EQ(DSI_READ_ONLY, column->GetUpdatable());
        EXPECT_FALSE(column->IsUnnamed());
        orlek_wstring label;
        column->GetLabel(label);
        // The label has no text of its own and must equal the column name.
        EXPECT_EQ(NameOf(*column), Utf8(label));
    }
    // Without ODBC version 3 the same tag yields the name COLLATION. The temporary holder keeps
    // the column alive until the whole statement is done, so dereferencing it here is allowed.
    EXPECT_EQ("COLLATION", NameOf(*Column(DSI_STATISTICS_METADATA, DSI_TAG_ASC_OR_DESC, false)));
    // The length is kept in the type metadata as well as in the column metadata; the table above
    // checks the latter, also with 1, for this column.
    EXPECT_EQ(
        1u,
        Column(DSI_STATISTICS_METADATA, DSI_TAG_ASC_OR_DESC)->GetMetadata()->GetLengthOrIntervalPrecision());
}

TEST_F(OutputColumnsTest, ColumnSizesOfTheHelper)
{
    // The limit is set before this test first fetches the helper. It must show up as the size of
    // GRANTEE, 64, while TABLE_CAT keeps its 1024.
    m_handles.m_connection.SetMaxNameLength(DSI_CONN_MAX_USER_NAME_LEN, 64);
    const DSIDataEngine::CatalogFunctionHelper& helper = Helper();
    EXPECT_EQ(1024, helper.GetColumnSize(DSI_TAG_TABLE_CAT, DSI_TABLES_METADATA));
    EXPECT_EQ(64, helper.GetColumnSize(DSI_TAG_GRANTEE, DSI_TABLE_PRIVILEGES_METADATA));
    EXPECT_EQ(4000, helper.GetColumnSize(DSI_TAG_COLUMN_DEF, DSI_COLUMNS_METADATA));
    // A count column has no character length, so its size is 0.
    EXPECT_EQ(0, helper.GetColumnSize(DSI_TAG_NUM_INPUT_PARAMS, DSI_PROCEDURES_METADATA));
    EXPECT_EQ(254, helper.GetColumnSize(DSI_TAG_IS_NULLABLE_BIT, DSI_PROCEDURE_COLUMNS_METADATA));
}

// Numbers without a column definition must be refused by the factory, both those between valid
// tags and a negative one. The cast is needed to get such numbers past the enum type.
TEST_F(OutputColumnsTest, TagsWithoutAColumnAreRejected)
{
    for (std::int32_t tag : {51, 52, 67, 68, 69, 70, 74, 112, -1})
    {
        try
        {
            // The result is dropped, because the exception has to come from the creation itself.
            Column(DSI_TABLES_METADATA, static_cast<DSIOutputMetadataColumnTag>(tag));
            // Does not end the test, so the remaining tags are still tried.
            ADD_FAILURE() << "expected InvalidColumnTag for " << tag;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(orlek_wstring("InvalidColumnTag"), e.GetMessageKeyOrText());
            // The only parameter is the rejected tag as decimal text, for example "51" or "-1".
            EXPECT_EQ(std::vector<orlek_wstring>{orlek_wstring(std::to_string(tag))}, e.GetMessageParams());
        }
    }
}

TEST_F(OutputColumnsTest, InvalidTableIdIsRejectedWithoutAppending)
{
    for (std::int32_t tableId : {18, -1})
    {
        // Declared outside the try block so that the list can still be examined after the
        // exception.
        OwnedColumns columns;
        try
        {
            DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                &m_handles.m_statement, static_cast<DSIMetadataTableID>(tableId), false, true,
                columns.m_columns, Helper(), nullptr);
            ADD_FAILURE() << "expected InvalidMetadataTableID for " << tableId;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(orlek_wstring("InvalidMetadataTableID"), e.GetMessageKeyOrText());
            EXPECT_EQ(std::vector<orlek_wstring>{orlek_wstring(std::to_string(tableId))},
                      e.GetMessageParams());
        }
        // The id has to be rejected before the first column is appended, so the caller's list
        // stays as it was.
        EXPECT_TRUE(columns.m_columns.empty());
    }
}

// An empty holder means that the column keeps what it has. A filled holder is swapped: the new
// object goes into the column and the old one comes back in the same holder, which then frees it.
// The two parts are replaced independently of each other.
TEST_F(OutputColumnsTest, ReplaceMetadataSwapsOnlyWhatIsGiven)
{
    AutoPtr<DSIOutputMetadataColumn> column = Column(DSI_TABLES_METADATA, DSI_TAG_REMARKS);
    // Raw pointers are kept only to compare identity; the column still owns both objects.
    SqlTypeMetadata* originalType = column->GetMetadata();
    DSIColumnMetadata* originalColumnMetadata = column->GetColumnMetadata();

    AutoPtr<SqlTypeMetadata> noType;
    AutoPtr<DSIColumnMetadata> noColumnMetadata;
    column->ReplaceMetadata(noType, noColumnMetadata);
    EXPECT_EQ(originalType, column->GetMetadata());
    EXPECT_EQ(originalColumnMetadata, column->GetColumnMetadata());

    AutoPtr<SqlTypeMetadata> newType(
        m_handles.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(4));
    // The address must be taken before the call, since afterwards newType holds the replaced
    // object.
    SqlTypeMetadata* newTypeRaw = newType.Get();
    column->ReplaceMetadata(newType, noColumnMetadata);
    EXPECT_EQ(newTypeRaw, column->GetMetadata());
    EXPECT_EQ(originalType, newType.Get()) << "the replaced type goes back into the holder";
    EXPECT_EQ(originalColumnMetadata, column->GetColumnMetadata());
}

// A source that replaces the type of TABLE_NAME and offers an override for a
// column that the list does not have.
class OverridingSource : public DSIEmptyMetadataSource
{
public:
    // The source is needed only for its overrides, so it starts with empty restrictions.
    OverridingSource() : DSIEmptyMetadataSource(DSIMetadataRestrictions()) {}

    // Both maps are keyed by column tag and take over the objects put into them, so nothing is
    // deleted here. Types and column metadata are separate maps, and a source may override either
    // one for a column without touching the other.
    void GetOverriddenColumnMetadata(DSIOverriddenTypeMetadataMap& io_types,
                                     DSIOverriddenColumnMetadataMap& io_columns) const override
    {
        Orlek::Support::SqlTypeMetadataFactory factory;
        SqlTypeMetadata* type = factory.CreateNewSqlTypeMetadata(-9);
        // 77 differs from the standard size of 1024, so the test can tell that the override
        // arrived.
        type->SetLengthOrIntervalPrecision(77);
        io_types.TakeOwnership(DSI_TAG_TABLE_NAME, type);
        // DSI_TABLES_METADATA has no GRANTOR column, so this entry must be passed over without an
        // error.
        io_types.TakeOwnership(DSI_TAG_GRANTOR, factory.CreateNewSqlTypeMetadata(4));
        DSIColumnMetadata* metadata = new DSIColumnMetadata();
        metadata->m_name = "OVERRIDDEN";
        io_columns.TakeOwnership(DSI_TAG_REMARKS, metadata);
    }
};

// Overrides are matched by tag and not by position. TABLE_NAME at index 2 gets the length 77,
// REMARKS at index 4 gets the new name, and TABLE_CAT at index 0 keeps its own.
TEST_F(OutputColumnsTest, SourceOverridesReplaceTheirColumnsMetadata)
{
    OverridingSource source;
    OwnedColumns columns;
    DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
        &m_handles.m_statement, DSI_TABLES_METADATA, false, true, columns.m_columns, Helper(), &source);
    // Five columns also prove that the GRANTOR override added none. ASSERT is needed because the
    // lines below index the vector without a range check.
    ASSERT_EQ(5u, columns.m_columns.size());
    EXPECT_EQ(77u, columns.m_columns[2]->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ("OVERRIDDEN", NameOf(*columns.m_columns[4]));
    EXPECT_EQ("TABLE_CAT", NameOf(*columns.m_columns[0]));
}

}  // namespace
