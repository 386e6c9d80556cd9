// Catalog results in OLE DB form (client API 3): the schema-rowset and provider-types adapters.
#include "CatalogTestDoubles.h"
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/Client/OLEDB/SchemaRowsetAdapters.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIException.h"
#include "Support/AttributeData.h"
#include "Support/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::Variant;

namespace
{

// ODBC type numbers, held as 16-bit values because the rows give DATA_TYPE as a small integer.
const std::int16_t SQL_CHAR_CODE = 1;
const std::int16_t SQL_VARCHAR_CODE = 12;
const std::int16_t SQL_LONGVARCHAR_CODE = -1;
const std::int16_t SQL_INTEGER_CODE = 4;
const std::int16_t SQL_INTERVAL_DAY_CODE = 103;

// Gives the expected OLE DB type indicator as text, in the form in which cells are compared. It is
// looked up rather than written as a number, and the cast makes to_string print it as a signed
// 16-bit value.
std::string Indicator(std::int16_t in_sqlType, bool in_isSigned)
{
    return std::to_string(static_cast<std::int16_t>(
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetDBTYPEForSQLType(
            in_sqlType, in_isSigned)));
}

// One catalog call of an OLE DB application over rows set by the test.
class SchemaAdaptersTest : public ::testing::Test
{
protected:
    // The API property is set before the engine is built, so the engine sees the value 3 whether
    // it reads it at construction or later. Swapping the two steps could leave the results without
    // adapters.
    SchemaAdaptersTest()
    {
        m_handles.m_environment.SetProperty(DSI_ENV_API,
                                            Support::AttributeData::MakeNewInt32AttributeData(3));
        m_engine.reset(new TestDataEngine(&m_handles.m_statement));
    }

    // The rows have to be in the engine's table map before the result is made, and a second call
    // for the same table replaces the earlier rows. The cursor type is set here because a result
    // without an open cursor yields no rows. The caller owns the result and should drop it before
    // the fixture goes away.
    std::unique_ptr<IResult> Call(DSIMetadataTableID in_table, const std::vector<FakeRow>& in_rows,
                                  std::vector<Variant> in_arguments)
    {
        m_engine->m_tables[in_table] = in_rows;
        std::unique_ptr<IResult> result(
            m_engine->MakeNewMetadataResult(in_table, in_arguments, "\\", "\"", true));
        result->SetCursorType(DSI_FORWARD_ONLY);
        return result;
    }

    // One column of every row.
    static std::vector<std::string> Column(IResult& in_result, std::size_t in_column)
    {
        // Reads the result through to its end. The column index counts from zero, and at() throws
        // on a row that is too short instead of reading past it.
        std::vector<std::string> values;
        for (const std::vector<std::string>& row : ReadAll(in_result))
        {
            values.push_back(row.at(in_column));
        }
        return values;
    }

    CatalogHandles m_handles;
    // Declared after m_handles so that it is destroyed first, while the statement it was given
    // still exists.
    std::unique_ptr<TestDataEngine> m_engine;
};

TEST_F(SchemaAdaptersTest, GrantTextsBecomeBitsCaseSensitively)
{
    std::vector<FakeRow> rows;
    // Just the exact text "YES" becomes 1. "NO" and the lower-case "yes" both become 0, and a null
    // stays null instead of turning into 0.
    for (FakeValue grantable :
         {FakeValue::Text("YES"), FakeValue::Text("NO"), FakeValue::Text("yes"), FakeValue::Null()})
    {
        rows.push_back({{DSI_TAG_TABLE_NAME, FakeValue::Text("t")}, {DSI_TAG_IS_GRANTABLE, grantable}});
    }
    std::unique_ptr<IResult> result =
        Call(DSI_TABLE_PRIVILEGES_METADATA, rows, {Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<TablePrivilegesResultAdapter*>(result.get()));
    IColumn* grantable = result->GetSelectColumns()->GetColumn(6);
    // The replaced column has to describe itself as an ODBC bit (-7), since an application binds
    // by this metadata and not by the text type underneath.
    EXPECT_EQ(-7, grantable->GetMetadata()->GetSqlType());
    EXPECT_EQ(DSI_NO_NULLS, grantable->IsNullable());
    const std::vector<std::vector<std::string>> all = ReadAll(*result);
    ASSERT_EQ(4u, all.size());
    const std::vector<std::string> expected = {"1", "0", "0", "<NULL>"};
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(expected[i], all[i][6]) << i;
        EXPECT_EQ("t", all[i][4]) << "other columns pass through";
    }
}

TEST_F(SchemaAdaptersTest, ColumnPrivilegesGrantableIsTheTenthColumn)
{
    std::unique_ptr<IResult> result =
        Call(DSI_COLUMN_PRIVILEGES_METADATA, {{{DSI_TAG_IS_GRANTABLE, FakeValue::Text("YES")}}},
             {Variant(), Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<ColumnPrivilegesResultAdapter*>(result.get()));
    // Index 9 is the tenth column, because indexes start at zero; in the table privileges the same
    // flag sits at index 6.
    EXPECT_EQ((std::vector<std::string>{"1"}), Column(*result, 9));
}

TEST_F(SchemaAdaptersTest, ForeignKeyRulesReadAsTextsInChunks)
{
    std::vector<FakeRow> rows;
    // The rule numbers are out of order so that each text is tied to its number: 0 is CASCADE, 2
    // is SET NULL, 3 is NO ACTION and 4 is SET DEFAULT. Rule 1 has no text and reads as null.
    for (std::int16_t rule : {0, 2, 3, 4, 1})
    {
        rows.push_back(
            {{DSI_TAG_UPDATE_RULE, FakeValue::SmallInt(rule)}, {DSI_TAG_DELETE_RULE, FakeValue::Null()}});
    }
    std::unique_ptr<IResult> result = Call(
        DSI_FOREIGN_KEYS_METADATA, rows, {Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<ForeignKeysResultAdapter*>(result.get()));
    EXPECT_EQ((std::vector<std::string>{"CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT", "<NULL>"}),
              Column(*result, 13));

    // Row 3 holds rule 4, whose text "SET DEFAULT" is long enough to be read in parts.
    std::unique_ptr<IResult> chunked =
        Call(DSI_FOREIGN_KEYS_METADATA, {rows[3]},
             {Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
    // The cursor starts before the first row, so a move is needed before a cell can be read.
    ASSERT_TRUE(chunked->Move(DSI_DIR_NEXT, 0));
    Support::SqlTypeMetadata* type = chunked->GetSelectColumns()->GetColumn(13)->GetMetadata();
    Support::SqlDataFactory factory;
    std::unique_ptr<Support::SqlData> cell(factory.CreateNewSqlData(type));
    // Lengths are given in bytes, so the size of a code unit has to come from the column's
    // encoding. Three units cover "SET" whether a unit takes one, two or four bytes.
    const std::int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding());
    // True means that more data is left: 3 of the 11 characters were read and 8 remain.
    EXPECT_TRUE(chunked->RetrieveData(13, cell.get(), 0, 3 * unit));
    EXPECT_EQ("SET", Utf8(Support::orlek_wstring(*cell)));
    // The delete rule is null in this row. The cell still holds "SET" from the previous read, so
    // the adapter must mark it null itself, and false says that nothing is left to fetch.
    EXPECT_FALSE(chunked->RetrieveData(14, cell.get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(cell->IsNull());
}

TEST_F(SchemaAdaptersTest, BulkFetchIsRefusedWithTheAdaptersPlace)
{
    std::unique_ptr<IResult> result =
        Call(DSI_PRIMARY_KEYS_METADATA, {{{DSI_TAG_KEY_SEQ, FakeValue::SmallInt(1)}}},
             {Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<PrimaryKeysResultAdapter*>(result.get()));
    std::set<std::uint32_t> columns{0, 1};
    // The answer is no for the whole request, and the set passed in must come back with both its
    // columns.
    EXPECT_FALSE(result->IsBulkFetchSupported(columns));
    EXPECT_EQ(2u, columns.size());
    try
    {
        // ADD_FAILURE does not leave the test, so the column checks after the handler run even if
        // nothing was thrown.
        result->BulkFetch(10, {});
        ADD_FAILURE() << "BulkFetch did not throw";
    }
    catch (const Support::InvalidOperationException& e)
    {
        EXPECT_EQ(Support::orlek_wstring("InvalidOperation"), e.GetMessageKeyOrText());
        EXPECT_EQ(Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        // The count is asserted first because the next lines index into the list. The parameters
        // are compared as exact text, including "206", so changing any of them in the adapter also
        // means changing this test.
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("FuncNotSupported", Utf8(e.GetMessageParams()[0]));
        EXPECT_EQ("Client/OLEDB/SchemaResultAdapter", Utf8(e.GetMessageParams()[1]));
        EXPECT_EQ("206", Utf8(e.GetMessageParams()[2]));
    }
    EXPECT_EQ("ORDINAL", ColumnNames(*result).at(6));
    // The sequence number is supplied as a small integer, but the replaced column reports the ODBC
    // integer type (4).
    EXPECT_EQ(4, result->GetSelectColumns()->GetColumn(6)->GetMetadata()->GetSqlType());
}

TEST_F(SchemaAdaptersTest, ProcedureTypesCountFromOne)
{
    std::vector<FakeRow> rows;
    // Each value is raised by one, so 0 reads as 1 and 2 as 3, while a null is passed on as null.
    for (FakeValue type : {FakeValue::SmallInt(0), FakeValue::SmallInt(2), FakeValue::Null()})
    {
        rows.push_back({{DSI_TAG_PROCEDURE_TYPE, type}});
    }
    std::unique_ptr<IResult> result = Call(DSI_PROCEDURES_METADATA, rows, {Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<ProceduresResultAdapter*>(result.get()));
    EXPECT_EQ((std::vector<std::string>{"1", "3", "<NULL>"}), Column(*result, 3));
}

TEST_F(SchemaAdaptersTest, ColumnsGiveTypeIndicatorsAndNullabilityBits)
{
    // The four rows cover unsigned, signed, no unsigned attribute at all, and no data type. A
    // missing attribute counts as signed, and a null data type gives a null indicator even though
    // the attribute is set.
    const std::vector<FakeRow> rows = {
        {{DSI_TAG_DATA_TYPE, FakeValue::SmallInt(SQL_INTEGER_CODE)},
         {DSI_TAG_UNSIGNED_ATTRIBUTE, FakeValue::SmallInt(1)},
         {DSI_TAG_IS_NULLABLE, FakeValue::Text("YES")}},
        {{DSI_TAG_DATA_TYPE, FakeValue::SmallInt(SQL_INTEGER_CODE)},
         {DSI_TAG_UNSIGNED_ATTRIBUTE, FakeValue::SmallInt(0)},
         {DSI_TAG_IS_NULLABLE, FakeValue::Text("NO")}},
        {{DSI_TAG_DATA_TYPE, FakeValue::SmallInt(SQL_INTEGER_CODE)}},
        {{DSI_TAG_DATA_TYPE, FakeValue::Null()}, {DSI_TAG_UNSIGNED_ATTRIBUTE, FakeValue::SmallInt(1)}},
    };
    std::unique_ptr<IResult> result =
        Call(DSI_COLUMNS_METADATA, rows, {Variant(), Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<ColumnsSchemaResultAdapter*>(result.get()));
    // The indicator in column 11 depends on column 28 as well. Asking for the first alone must
    // therefore mark the second as needed, or a data source could skip it and the sign would be
    // lost.
    result->SetDataNeeded(11, true);
    EXPECT_TRUE(result->GetDataNeeded(28)) << "the unsigned attribute is read with the data type";
    EXPECT_EQ((std::vector<std::string>{Indicator(SQL_INTEGER_CODE, false), Indicator(SQL_INTEGER_CODE, true),
                                        Indicator(SQL_INTEGER_CODE, true), "<NULL>"}),
              Column(*result, 11));
    // Guards the comparison above: if both indicators were equal, it could not show that the sign
    // is taken into account.
    EXPECT_NE(Indicator(SQL_INTEGER_CODE, false), Indicator(SQL_INTEGER_CODE, true));
}

TEST_F(SchemaAdaptersTest, ReplacementsStandInForColumnsWithoutAddingAny)
{
    // Just the column descriptions are examined, so no rows are needed.
    std::unique_ptr<IResult> result =
        Call(DSI_COLUMNS_METADATA, {}, {Variant(), Variant(), Variant(), Variant()});
    IColumns* columns = result->GetSelectColumns();
    // Replacements go by index and leave the count alone; the highest index, 28, is the unsigned
    // attribute used in the test above.
    EXPECT_EQ(29u, columns->GetColumnCount());
    const std::vector<std::string> adaptedNames = ColumnNames(*result);
    EXPECT_EQ((std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                                        "TABLE_GUID", "COLUMN_PROPID"}),
              std::vector<std::string>(adaptedNames.begin(), adaptedNames.begin() + 6));
    EXPECT_EQ("IS_NULLABLE", adaptedNames.at(10));
    // ODBC type 5 together with the unsigned flag describes an unsigned 16-bit number, the form of
    // an OLE DB type indicator.
    EXPECT_EQ(5, columns->GetColumn(11)->GetMetadata()->GetSqlType());
    EXPECT_TRUE(columns->GetColumn(11)->GetMetadata()->IsUnsigned());
    EXPECT_EQ(DSI_NULLABLE, columns->GetColumn(6)->IsNullable());
}

TEST_F(SchemaAdaptersTest, ProcedureColumnsCopyTheNullabilityBit)
{
    const std::vector<FakeRow> rows = {
        {{DSI_TAG_IS_NULLABLE_BIT, FakeValue::SmallInt(1)},
         {DSI_TAG_DATA_TYPE, FakeValue::SmallInt(SQL_CHAR_CODE)}},
        {{DSI_TAG_IS_NULLABLE_BIT, FakeValue::SmallInt(0)}},
        {{DSI_TAG_IS_NULLABLE_BIT, FakeValue::Null()}},
    };
    std::unique_ptr<IResult> result =
        Call(DSI_PROCEDURE_COLUMNS_METADATA, rows, {Variant(), Variant(), Variant(), Variant()});
    ASSERT_NE(nullptr, dynamic_cast<ProcedureColumnsResultAdapter*>(result.get()));
    const std::vector<std::vector<std::string>> all = ReadAll(*result);
    ASSERT_EQ(3u, all.size());
    // The bit is taken over as it is, so 1, 0 and null come back unchanged, without the text
    // comparison used for IS_GRANTABLE.
    EXPECT_EQ("1", all[0][8]);
    EXPECT_EQ("0", all[1][8]);
    EXPECT_EQ("<NULL>", all[2][8]);
    // The row carries no unsigned attribute, so the indicator is the signed one.
    EXPECT_EQ(Indicator(SQL_CHAR_CODE, true), all[0][9]);
}

TEST_F(SchemaAdaptersTest, OtherTablesAndOtherApisAreNotAdapted)
{
    std::unique_ptr<IResult> tables =
        Call(DSI_TABLES_METADATA, {}, {Variant(), Variant(), Variant(), Variant()});
    EXPECT_EQ(nullptr, dynamic_cast<SchemaResultAdapter*>(tables.get()));
    // This engine belongs to m_handles, which is complete before the fixture's constructor sets
    // the API property. Its results are expected to come without an adapter, although the same
    // table is adapted when asked through m_engine.
    std::unique_ptr<IResult> odbc(m_handles.m_engine->MakeNewMetadataResult(
        DSI_COLUMNS_METADATA, {Variant(), Variant(), Variant(), Variant()}, "\\", "\"", true));
    EXPECT_EQ(nullptr, dynamic_cast<SchemaResultAdapter*>(odbc.get()));
}

// The provider-types rowset.
class ProviderTypesTest : public SchemaAdaptersTest
{
protected:
    // By default each row claims to be a best match, so a 0 in the output has to come from the
    // adapter's own choice and not from the data source.
    static FakeRow Type(const char* in_name, std::int16_t in_sqlType,
                        FakeValue in_bestMatch = FakeValue::SmallInt(1))
    {
        return {{DSI_TAG_TYPE_NAME, FakeValue::Text(in_name)},
                {DSI_TAG_DATA_TYPE, FakeValue::SmallInt(in_sqlType)},
                {DSI_TAG_NULLABLE, FakeValue::SmallInt(1)},
                {DSI_TAG_SEARCHABLE, FakeValue::SmallInt(3)},
                {DSI_TAG_BEST_MATCH, in_bestMatch}};
    }

    // The defaults are empty Variants, which leave both the type and the best match unrestricted.
    // Their order in the argument list is fixed: type first, then best match.
    std::unique_ptr<IResult> Types(const std::vector<FakeRow>& in_rows, Variant in_type = Variant(),
                                   Variant in_bestMatch = Variant())
    {
        return Call(DSI_TYPE_INFO_METADATA, in_rows, {in_type, in_bestMatch});
    }

    // Name and BEST_MATCH of each row.
    static std::vector<std::string> NamesAndBest(IResult& in_result)
    {
        // Keeping the rows in the order read lets one comparison check both the order and the
        // flag, as in "VARCHAR:1" followed by "CHAR:0".
        std::vector<std::string> values;
        for (const std::vector<std::string>& row : ReadAll(in_result))
        {
            values.push_back(row.at(0) + ":" + row.at(19));
        }
        return values;
    }
};

TEST_F(ProviderTypesTest, VarcharIsTheOneBestMatchAmongTheCharacterTypes)
{
    std::unique_ptr<IResult> result = Types({Type("CHAR", SQL_CHAR_CODE), Type("VARCHAR", SQL_VARCHAR_CODE),
                                             Type("LONGVARCHAR", SQL_LONGVARCHAR_CODE)});
    ASSERT_NE(nullptr, dynamic_cast<ProviderTypesResultAdapter*>(result.get()));
    // All three rows arrive flagged as best, and just one keeps the flag. VARCHAR also moves to
    // the front, ahead of CHAR, which was supplied first; the other two keep their order.
    EXPECT_EQ((std::vector<std::string>{"VARCHAR:1", "CHAR:0", "LONGVARCHAR:0"}), NamesAndBest(*result));
}

TEST_F(ProviderTypesTest, TheLongFormIsBetteredAndTheFirstOfEqualsWins)
{
    // CHAR wins over the long form although it comes second, and it is moved to the front.
    EXPECT_EQ((std::vector<std::string>{"CHAR:1", "LONGVARCHAR:0"}),
              NamesAndBest(*Types({Type("LONGVARCHAR", SQL_LONGVARCHAR_CODE), Type("CHAR", SQL_CHAR_CODE)})));
    // Two rows of the same SQL type are equal candidates, so the earlier one keeps the flag.
    EXPECT_EQ((std::vector<std::string>{"INT:1", "INTEGER:0"}),
              NamesAndBest(*Types({Type("INT", SQL_INTEGER_CODE), Type("INTEGER", SQL_INTEGER_CODE)})));
    EXPECT_EQ((std::vector<std::string>{"DAYS:0"}),
              NamesAndBest(*Types({Type("DAYS", SQL_INTERVAL_DAY_CODE)})))
        << "an interval is never a best match";
    EXPECT_EQ((std::vector<std::string>{"INT:1"}),
              NamesAndBest(*Types({Type("INT", SQL_INTEGER_CODE, FakeValue::Null())})))
        << "a NULL best match counts as 1";
}

TEST_F(ProviderTypesTest, ValuesTakeTheirOLEDBForm)
{
    FakeRow row = Type("INT", SQL_INTEGER_CODE);
    std::vector<FakeRow> rows;
    // The row is reused and two of its values change: searchable runs through 0, 3 and 4, while
    // nullable is 0, 0 and then 2. All three rows have the same type, so the first stays the best
    // match and the rows come out in the order they went in.
    for (std::int16_t searchable : {0, 3, 4})
    {
        row[DSI_TAG_SEARCHABLE] = FakeValue::SmallInt(searchable);
        row[DSI_TAG_NULLABLE] = FakeValue::SmallInt(searchable == 4 ? 2 : 0);
        rows.push_back(row);
    }
    std::unique_ptr<IResult> result = Types(rows);
    EXPECT_EQ("IS_NULLABLE", ColumnNames(*result).at(6));
    const std::vector<std::vector<std::string>> all = ReadAll(*result);
    ASSERT_EQ(3u, all.size());
    // Searchable is shifted by one, so 0 reads as 1 and 3 as 4. The value 4 lies outside ODBC's
    // range of 0 to 3 and reads as null.
    EXPECT_EQ("1", all[0][8]);
    EXPECT_EQ("4", all[1][8]);
    EXPECT_EQ("<NULL>", all[2][8]);
    EXPECT_EQ("0", all[0][6]);
    // Nullable 2 is ODBC's "unknown", which a yes-or-no column can express just as null.
    EXPECT_EQ("<NULL>", all[2][6]);
    EXPECT_EQ(Indicator(SQL_INTEGER_CODE, true), all[0][1]);
}

TEST_F(ProviderTypesTest, RestrictionsSelectTheRows)
{
    const std::vector<FakeRow> rows = {Type("CHAR", SQL_CHAR_CODE), Type("VARCHAR", SQL_VARCHAR_CODE),
                                       Type("INT", SQL_INTEGER_CODE)};
    // The type restriction is an OLE DB indicator and not an SQL type, which is why asking for the
    // indicator of CHAR also selects VARCHAR.
    const std::uint16_t text = static_cast<std::uint16_t>(std::stoi(Indicator(SQL_CHAR_CODE, true)));
    std::uint64_t count = 0;

    std::unique_ptr<IResult> byType = Types(rows, Variant(text));
    // The count is requested before any row is read, so it must already reflect the restriction: 2
    // of the 3 rows.
    EXPECT_TRUE(byType->GetRowCount(count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ((std::vector<std::string>{"VARCHAR:1", "CHAR:0"}), NamesAndBest(*byType));

    std::unique_ptr<IResult> bestOfType = Types(rows, Variant(text), Variant(false));
    // Best match is decided before the restriction is applied. VARCHAR holds the flag for this
    // indicator, so asking for rows without it leaves CHAR alone.
    EXPECT_EQ((std::vector<std::string>{"CHAR:0"}), NamesAndBest(*bestOfType));

    // The best-match restriction alone also governs the first row and the count.
    std::unique_ptr<IResult> notBest = Types(rows, Variant(), Variant(false));
    // INT and VARCHAR are each the best of their kind, so one row of three is left. The variable
    // still holds 2 from the earlier call, which shows that the new count was written.
    EXPECT_TRUE(notBest->GetRowCount(count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ((std::vector<std::string>{"CHAR:0"}), NamesAndBest(*notBest));

    // No row has this indicator. An empty selection is still a valid result with a known count of
    // 0, so GetRowCount answers true while the first move fails.
    std::unique_ptr<IResult> none = Types(rows, Variant(static_cast<std::uint16_t>(9999)));
    EXPECT_FALSE(none->Move(DSI_DIR_NEXT, 0));
    EXPECT_TRUE(none->GetRowCount(count));
    EXPECT_EQ(0u, count);
}

TEST_F(ProviderTypesTest, MisuseIsAnsweredAsByOtherResults)
{
    std::unique_ptr<IResult> result = Types({Type("INT", SQL_INTEGER_CODE)});
    EXPECT_THROW(result->MarkCell(0), DSIException);
    // The casts here and in the next line make enum values other than the one cursor type and the
    // one direction these tests otherwise use.
    EXPECT_THROW(result->SetCursorType(static_cast<DSICursorType>(1)), DSIException);
    EXPECT_THROW(result->Move(static_cast<DSIDirection>(1), 0), DSIException);
    EXPECT_THROW(result->BulkFetch(1, {}), Support::InvalidOperationException);

    // The refused calls must leave the result usable, so the first row can still be reached
    // afterwards.
    ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
    Support::SqlDataFactory factory;
    std::unique_ptr<Support::SqlData> name(
        factory.CreateNewSqlData(result->GetSelectColumns()->GetColumn(0)->GetMetadata()));
    // An offset far beyond the end of "INT" yields an empty value and not a null one, with nothing
    // left to fetch. A caller reading in parts can thus tell the end of a value from a missing
    // value.
    EXPECT_FALSE(result->RetrieveData(0, name.get(), 1000, 10));
    EXPECT_FALSE(name->IsNull());
    EXPECT_EQ(0u, name->GetLength());

    // A new cursor reads the rows again; a closed one reads none.
    result->CloseCursor();
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    result->SetCursorType(DSI_FORWARD_ONLY);
    // The single row was already passed before the cursor was closed, so this move succeeds just
    // if the new cursor starts again from the beginning.
    EXPECT_TRUE(result->Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ(RESULT_SET, result->GetResultType());
}

}  // namespace

namespace
{

TEST_F(SchemaAdaptersTest, TheColumnListLogsItsReplacementsAndReplacesThemAgain)
{
    // Made by the engine that adds no adapter, so the column list is plain and the replacements
    // seen below are the ones this test adds. It is declared before the adapter and so outlives
    // it.
    std::unique_ptr<IResult> wrapped(m_handles.m_engine->MakeNewMetadataResult(
        DSI_PRIMARY_KEYS_METADATA, {Variant(), Variant(), Variant()}, "\\", "\"", true));
    ColumnsMetadataAdapter columns(wrapped->GetSelectColumns());
    // An index without a replacement hands back the wrapped list's own column, the very same
    // object.
    EXPECT_EQ(wrapped->GetSelectColumns()->GetColumn(2), columns.GetColumn(2));
    columns.AddMappedColumn(2, MakeOLEDBColumn("FIRST", ADAPTER_SQL_INTEGER, true, false));
    // Mapping the same index twice keeps the later column. The last argument differs between the
    // two calls, so the nullability check below also tells which one is in place.
    columns.AddMappedColumn(2, MakeOLEDBColumn("SECOND", ADAPTER_SQL_BIT, false, true));
    Support::orlek_wstring name;
    columns.GetColumn(2)->GetName(name);
    EXPECT_EQ("SECOND", Utf8(name));
    EXPECT_EQ(DSI_NULLABLE, columns.GetColumn(2)->IsNullable());
    // Index 2 existed already, so replacing it must not make the list longer.
    EXPECT_EQ(wrapped->GetSelectColumns()->GetColumnCount(), columns.GetColumnCount());

    // Only the replacement is logged.
    RecordingLogger log;
    columns.LogColumns(&log);
    // One replaced column accounts for two trace lines. If "FIRST" or the columns without a
    // replacement were logged too, the count would be higher.
    ASSERT_EQ(2u, log.m_traceLines.size());
    EXPECT_NE(std::string::npos, log.m_traceLines[0].find("SECOND"));
}

}  // namespace
