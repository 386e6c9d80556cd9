// The catalog functions' argument checks and the filter of a null catalog, against the connection's information values.
#include "../Statement/StatementTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/AttributeData.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace
{

using namespace Orlek::ODBC;
using Orlek::Support::AttributeData;
using Orlek::Support::Variant;
using Orlek::Support::orlek_wstring;

// A null name: an argument passed as a null pointer.
const Variant NUL{orlek_wstring()};

// Runs the argument checks of the catalog functions against a real statement whose connection
// properties are set per test. Validate turns a refusal into its message key and leaves the
// SQLSTATE in m_state, so expectations can be written as plain strings.
class CatalogFunctionUtilitiesTest : public OdbcTest::StatementTest
{
protected:
    // The value stays on the connection until it is set again, so a test that needs another
    // setting midway has to replace it.
    void SetText(Orlek::DSI::DSIConnPropertyKey in_key, const char* in_text)
    {
        Conn().GetDSIConnection().SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(orlek_wstring(in_text)));
    }
    void SetLimit(Orlek::DSI::DSIConnPropertyKey in_key, std::uint16_t in_limit)
    {
        Conn().GetDSIConnection().SetProperty(in_key, AttributeData::MakeNewUInt16AttributeData(in_limit));
    }

    // The key of the refusal, or "" when the checks pass.
    std::string Validate(CatalogFunctionId in_id, const std::vector<Variant>& in_args, bool in_metadataId)
    {
        try
        {
            // The argument check runs before the feature check, so a call that breaks both rules
            // reports the key of the first.
            CatalogFunctionUtilities::ValidateParametersForCatalogFunction(&Stmt(), in_id, in_args, in_metadataId);
            CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(&Stmt(), in_id, in_args);
        }
        catch (Orlek::Support::ErrorException& e)
        {
            const std::string key = e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8);
            // Older records are cleared so that record 1, read below, belongs to this refusal.
            Stmt().GetDiagManager().Clear();
            // The SQLSTATE is read from a posted record, so the test sees the state an application
            // would be given and not just the exception.
            Stmt().GetDiagManager().PostError(e);
            m_state = OdbcTest::ReadDiagRec(Stmt().GetDiagManager(), 1).m_state;
            return key;
        }
        // Without this the state of an earlier refusal would remain after a call that passes.
        m_state.clear();
        return "";
    }

    // SQLSTATE of the latest Validate call, empty when its checks passed. It must be read before
    // the next call replaces it.
    std::string m_state;
};

TEST_F(CatalogFunctionUtilitiesTest, EveryIdentityHasItsTableAndName)
{
    const CatalogFunctionInfo& info = CatalogFunctionInfo::GetInstance();
    for (std::int32_t id = 0; id <= CATALOG_FN_LAST; ++id)
    {
        // The function identities and the metadata table identities must share their numbering
        // from 0 to CATALOG_FN_LAST; a value added to one enumeration alone breaks this.
        EXPECT_EQ(id, static_cast<std::int32_t>(info.GetDSIMetadataTableIdForCatalogFunctionId(
                          static_cast<CatalogFunctionId>(id))));
    }
    EXPECT_STREQ("SQLTables (table types)", info.GetString(CATALOG_FN_TABLES_TABLE_TYPES));
    EXPECT_STREQ("SQLGetTypeInfo", info.GetString(CATALOG_FN_GET_TYPE_INFO));
    // 14 lies past the last identity, and both the lookup and the validation refuse it.
    EXPECT_THROW(info.GetDSIMetadataTableIdForCatalogFunctionId(static_cast<CatalogFunctionId>(14)),
                 ODBCInternalException);
    EXPECT_THROW(CatalogFunctionUtilities::ValidateParametersForCatalogFunction(
                     &Stmt(), static_cast<CatalogFunctionId>(14), {}, false),
                 ODBCInternalException);
}

TEST_F(CatalogFunctionUtilitiesTest, ATablePatternCountsWhatItMatches)
{
    SetText(Orlek::DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, "!");
    SetLimit(Orlek::DSI::DSI_CONN_MAX_TABLE_NAME_LEN, 4);
    // The table name has six characters but matches at least four: a, b, the escaped underscore
    // and c, while % counts for nothing. It therefore just meets the limit of 4.
    const std::vector<Variant> args = {NUL, NUL, Variant("ab!_c%"), NUL};
    EXPECT_EQ("", Validate(CATALOG_FN_TABLES, args, false));
    // As an identifier the same text is measured plainly, and 6 exceeds 4. Catalog and schema are
    // empty and not null because a null catalog can itself be refused when arguments are
    // identifiers.
    EXPECT_EQ("TableNameTooLong", Validate(CATALOG_FN_TABLES, {Variant(""), Variant(""), Variant("ab!_c%"), NUL}, true));
    EXPECT_EQ("HY090", m_state);
    EXPECT_EQ("TableNameTooLong", Validate(CATALOG_FN_PRIMARY_KEYS, {NUL, NUL, Variant("ab!_c%")}, false))
        << "only pattern arguments are measured as patterns";
    // The escape must be a single character; with two, the pattern cannot be measured and the call
    // is refused with 22019.
    SetText(Orlek::DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, "!!");
    EXPECT_EQ("InvalidArgumentValue", Validate(CATALOG_FN_TABLES, args, false));
    EXPECT_EQ("22019", m_state);
}

TEST_F(CatalogFunctionUtilitiesTest, ActualLengths)
{
    const orlek_wstring bang("!");
    // An escape before a wildcard or before another escape counts with it as one character. Before
    // an ordinary character, or at the end, it counts for itself, so "a!x" is 3 and "a!" is 2.
    EXPECT_EQ(4, GetActualLength(orlek_wstring("ab!_c%"), bang));
    EXPECT_EQ(2, GetActualLength(orlek_wstring("a!!"), bang));
    EXPECT_EQ(3, GetActualLength(orlek_wstring("a!x"), bang));
    EXPECT_EQ(2, GetActualLength(orlek_wstring("a!"), bang));
    EXPECT_EQ(0, GetActualLength(orlek_wstring("%%"), bang));
    EXPECT_EQ(0, GetActualLength(orlek_wstring(), bang));
    // A null escape string is refused even though the text has no character that needs escaping.
    EXPECT_THROW(GetActualLength(orlek_wstring("a"), orlek_wstring()), Orlek::Support::ErrorException);
}

TEST_F(CatalogFunctionUtilitiesTest, NullNames)
{
    struct Case
    {
        const char* name;
        CatalogFunctionId id;
        std::vector<Variant> args;
        bool metadataId;
        // The expected message key, or an empty string when the null is accepted.
        const char* key;
    };
    const Variant t("t");
    // Empty is not null: these arguments fill positions that must not cause the refusal
    // themselves.
    const Variant e("");
    // A null table is accepted where it is a pattern and refused where it is an identifier or an
    // ordinary required name. Foreign keys take two tables, at positions 2 and 5: normally one of
    // them may be null, but with identifiers a single null is enough for a refusal. Special
    // columns has one more argument ahead of the catalog, which moves its table to position 3.
    const Case cases[] = {
        {"columns, pattern, null table", CATALOG_FN_COLUMNS, {e, e, NUL, NUL}, false, ""},
        {"columns, identifiers, null table", CATALOG_FN_COLUMNS, {e, e, NUL, t}, true, "InvalidNullTableName"},
        {"columns, identifiers, null column", CATALOG_FN_COLUMNS, {e, e, t, NUL}, true, "InvalidNullColumnName"},
        {"primary keys, null table", CATALOG_FN_PRIMARY_KEYS, {e, e, NUL}, false, "InvalidNullTableName"},
        {"statistics, null table", CATALOG_FN_STATISTICS, {e, e, NUL, e, e}, false, "InvalidNullTableName"},
        {"special columns, null table", CATALOG_FN_SPECIAL_COLUMNS, {e, e, e, NUL, e, e}, false,
         "InvalidNullTableName"},
        {"column privileges, null table", CATALOG_FN_COLUMN_PRIVILEGES, {e, e, NUL, e}, false,
         "InvalidNullTableName"},
        {"foreign keys, both null", CATALOG_FN_FOREIGN_KEYS, {e, e, NUL, e, e, NUL}, false, "InvalidNullTableName"},
        {"foreign keys, one null", CATALOG_FN_FOREIGN_KEYS, {e, e, NUL, e, e, t}, false, ""},
        {"foreign keys, identifiers, one null", CATALOG_FN_FOREIGN_KEYS, {e, e, t, e, e, NUL}, true,
         "InvalidNullTableName"},
        {"procedures, identifiers, null", CATALOG_FN_PROCEDURES, {e, e, NUL}, true, "InvalidNullProcName"},
        {"type info", CATALOG_FN_GET_TYPE_INFO, {Variant(std::int16_t(0))}, true, ""},
    };
    SetText(Orlek::DSI::DSI_CONN_CATALOG_NAME, "Y");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key, Validate(c.id, c.args, c.metadataId));
        if (0 != *c.key)
        {
            // Whatever name is missing, the state is the same; the key tells which one it was.
            EXPECT_EQ("HY009", m_state);
        }
    }
    // A null catalog is refused for identifiers only while the data source has catalogs; with "N"
    // the same arguments pass.
    EXPECT_EQ("InvalidNullCatalogName", Validate(CATALOG_FN_TABLES, {NUL, e, t, NUL}, true));
    SetText(Orlek::DSI::DSI_CONN_CATALOG_NAME, "N");
    EXPECT_EQ("", Validate(CATALOG_FN_TABLES, {NUL, e, t, NUL}, true));
}

TEST_F(CatalogFunctionUtilitiesTest, CatalogsAndSchemasWhereTheDataSourceHasNone)
{
    SetText(Orlek::DSI::DSI_CONN_CATALOG_NAME, "N");
    // A real name is refused, while "%" and an empty catalog pass, as neither names a particular
    // catalog.
    EXPECT_EQ("CatalogNameNotSupported", Validate(CATALOG_FN_TABLES, {Variant("x"), NUL, NUL, NUL}, false));
    EXPECT_EQ("HYC00", m_state);
    EXPECT_EQ("", Validate(CATALOG_FN_TABLES, {Variant("%"), NUL, NUL, NUL}, false));
    EXPECT_EQ("", Validate(CATALOG_FN_TABLES, {Variant(""), NUL, NUL, NUL}, false));
    // The second catalog of the foreign keys, at position 3, is checked as well as the first.
    EXPECT_EQ("CatalogNameNotSupported",
              Validate(CATALOG_FN_FOREIGN_KEYS, {NUL, NUL, Variant("t"), Variant("x"), NUL, NUL}, false));
    // A schema usage of 0 means that schemas can be used in no kind of statement, so a schema name
    // is refused.
    Conn().GetDSIConnection().SetProperty(Orlek::DSI::DSI_CONN_SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ("SchemaNotSupported", Validate(CATALOG_FN_PRIMARY_KEYS, {NUL, Variant("s"), Variant("t")}, false));
    SetLimit(Orlek::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN, 2);
    // Counted plainly "ab%" is 3, over the limit of 2; measured as a table pattern it would be 2
    // and pass.
    EXPECT_EQ("SchemaNameTooLong", Validate(CATALOG_FN_TABLES, {NUL, Variant("ab%"), NUL, NUL}, false))
        << "a length check comes before the feature checks, and a schema pattern counts plainly";
}

TEST_F(CatalogFunctionUtilitiesTest, ANullCatalogIsTheCurrentCatalogEscapedForPatterns)
{
    SetText(Orlek::DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, "!");
    struct Case
    {
        const char* current;
        bool isPattern;
        const char* expected;
    };
    // For a pattern, the escape goes before _ and % so that they match themselves, and before the
    // escape character itself, so "a!b" becomes "a!!b". Without this, my_db% would also match
    // other catalogs. A plain argument is left unchanged.
    const Case cases[] = {
        {"my_db%", true, "my!_db!%"}, {"my_db%", false, "my_db%"}, {"a!b", true, "a!!b"}, {"", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        SetText(Orlek::DSI::DSI_CONN_CURRENT_CATALOG, c.current);
        EXPECT_EQ(orlek_wstring(c.expected),
                  CatalogFunctionUtilities::GetFilterForNullCatalog(Orlek::DSI::DSI_TABLES_METADATA, Stmt(),
                                                                    c.isPattern));
    }
}

TEST_F(CatalogFunctionUtilitiesTest, ANullCatalogArgumentBecomesTheFilterOnlyWhereCatalogsAreNames)
{
    SetText(Orlek::DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, "!");
    SetText(Orlek::DSI::DSI_CONN_CURRENT_CATALOG, "my_db%");
    struct Case
    {
        const char* name;
        const char* catalogName;
        // SQLULEN is as wide as a pointer, since the attribute's value travels in the pointer
        // argument of SQLSetStmtAttrW.
        SQLULEN metadataId;
        const char* catalog;  // null: a null argument
        bool isPattern;
        const char* expected;  // null: a null argument
    };
    // A null is replaced by the current catalog only with catalogs present and the metadata
    // attribute off. With identifiers it stays null, which leaves the refusal to the argument
    // checks. A name that was given is passed on untouched, so the underscore in "x_y" is not
    // escaped.
    const Case cases[] = {
        {"catalogs, names, pattern", "Y", SQL_FALSE, nullptr, true, "my!_db!%"},
        {"catalogs, names, plain", "Y", SQL_FALSE, nullptr, false, "my_db%"},
        {"catalogs, identifiers", "Y", SQL_TRUE, nullptr, true, nullptr},
        {"no catalogs", "N", SQL_FALSE, nullptr, false, nullptr},
        {"empty stays empty", "Y", SQL_FALSE, "", true, ""},
        {"empty without catalogs", "N", SQL_TRUE, "", false, ""},
        {"a name as it is", "Y", SQL_FALSE, "x_y", true, "x_y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetText(Orlek::DSI::DSI_CONN_CATALOG_NAME, c.catalogName);
        ASSERT_EQ(SQL_SUCCESS,
                  Stmt().SQLSetStmtAttrW(SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(c.metadataId), 0));
        // The call appends to this list, so a fresh one per case keeps the expected size at 1.
        std::vector<Variant> args;
        CInterfaceUtilities::AddCatalogParameter(Orlek::DSI::DSI_TABLES_METADATA, Stmt(),
                                                 c.catalog ? orlek_wstring(c.catalog) : orlek_wstring(), c.isPattern,
                                                 args);
        ASSERT_EQ(1u, args.size());
        if (nullptr == c.expected)
        {
            EXPECT_TRUE(args[0].GetWStringValue().IsNull());
        }
        else
        {
            // An empty catalog must arrive as empty and not as null, so this is checked apart from
            // the text.
            EXPECT_FALSE(args[0].GetWStringValue().IsNull());
            EXPECT_EQ(orlek_wstring(c.expected), args[0].GetWStringValue());
        }
    }
}

}  // namespace
