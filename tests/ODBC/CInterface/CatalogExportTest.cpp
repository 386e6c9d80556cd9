// Catalog functions through the exports: the data engine's table and arguments, the checks before it, the
// states after it.
#include "ExportTestSupport.h"

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Environment/Environment.h"
#include "Support/AttributeData.h"
#include "Support/orlek_wstring.h"
#include "fakes/DSI/FakeDataSource.h"

#include <cstring>
#include <string>
#include <vector>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeCatalogCall;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::Support::AttributeData;
using Orlek::Support::orlek_wstring;

namespace
{

// A null argument reads as "<null>".
std::string Text(const orlek_wstring& in_text)
{
    // Null is tested first so that a null argument and an empty one stay apart in the comparisons:
    // "<null>" against "".
    return in_text.IsNull() ? std::string("<null>") : in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

// Wide text as the driver manager hands it over (two- or four-byte code units).
std::string DriverManagerText(const std::string& in_utf8)
{
    // The code unit size is chosen at run time, so tests build wide arguments as bytes instead of
    // using wide literals.
    return orlek_wstring(in_utf8).GetAsEncodedBytes(orlek_wstring::s_driverManagerEncoding);
}

// Borrows the string's own bytes: the pointer holds only while the string lives and is not
// changed. A length passed along with it counts code units, not bytes.
SQLWCHAR* Wide(std::string& io_bytes)
{
    return reinterpret_cast<SQLWCHAR*>(&io_bytes[0]);
}

// ODBC declares its input text without const, hence the cast. A null pointer stays null, which
// Tables relies on to pass absent arguments.
SQLCHAR* Ansi(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// The fake data source has catalogs and an empty current catalog, so a null
// catalog argument reaches it as "".
class CatalogExportTest : public ExportTest
{
protected:
    // Writes to the DSI connection itself and not through an export, so a test can change what the
    // data source reports between two calls.
    void SetProperty(Orlek::DSI::DSIConnPropertyKey in_key, const char* in_text)
    {
        Conn().GetDSIConnection().SetProperty(
            in_key, AttributeData::MakeNewWStringAttributeData(orlek_wstring(in_text)));
    }

    // Catalogs are names, "!" escapes patterns and the current catalog is in_current.
    void UseCatalogs(const char* in_current)
    {
        SetProperty(Orlek::DSI::DSI_CONN_CATALOG_NAME, "Y");
        SetProperty(Orlek::DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, "!");
        SetProperty(Orlek::DSI::DSI_CONN_CURRENT_CATALOG, in_current);
    }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper; the
    // calling test goes on.
    void SetMetadataId(SQLULEN in_value)
    {
        // The value travels in the pointer argument itself; no address is passed.
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_stmt, SQL_ATTR_METADATA_ID,
                                               reinterpret_cast<SQLPOINTER>(in_value), SQL_IS_UINTEGER));
    }

    // Refers to the list inside the shared configuration, so it shows later calls without being
    // fetched again. The list grows until a test clears it, which a test must do before it uses
    // ExpectOneCall a second time.
    const std::vector<FakeCatalogCall>& Calls() { return FakeDataSourceConfig::Get().m_catalogCalls; }

    // The only call so far: its table and its arguments.
    void ExpectOneCall(Orlek::DSI::DSIMetadataTableID in_tableId,
                       const std::vector<std::string>& in_arguments)
    {
        // Has to be an ASSERT: with no recorded call, the Calls()[0] below would read past the end
        // of an empty list.
        ASSERT_EQ(1u, Calls().size());
        EXPECT_EQ(in_tableId, Calls()[0].m_tableId);
        std::vector<std::string> arguments;
        for (const orlek_wstring& argument : Calls()[0].m_arguments)
        {
            arguments.push_back(Text(argument));
        }
        EXPECT_EQ(in_arguments, arguments);
    }

    // Every catalog result: one text column and two rows.
    void SetUp() override
    {
        // The base runs first, so the assignments below replace whatever it has put into the
        // configuration.
        ExportTest::SetUp();
        FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
        // The lambda is stored and runs when the fake asks for columns. It captures this fixture,
        // which must still exist at that point.
        config.m_makeTypedColumns = [this]() { return MakeColumns({{"TABLE_NAME", SQL_VARCHAR, 128, 0}}); };
        config.m_typedRows = {{Orlek::DSI::Fake::FakeCell("alpha")}, {Orlek::DSI::Fake::FakeCell("beta")}};
    }

    // The catalog result opened a cursor; it is closed for the next call.
    void ExpectAnswered(SQLRETURN in_result)
    {
        EXPECT_EQ(SQL_SUCCESS, in_result);
        SQLSMALLINT columns = 0;
        // The columns are counted before the close, which discards the result. The expected 1 is
        // the single TABLE_NAME column from SetUp.
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_stmt, &columns));
        EXPECT_EQ(1, columns);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
    }

    // Each length is SQL_NTS, for null arguments too: a null pointer reaches the data engine as an
    // absent argument whatever its length says.
    SQLRETURN Tables(const char* in_catalog, const char* in_schema, const char* in_table,
                     const char* in_types)
    {
        return SQLTables(m_stmt, Ansi(in_catalog), SQL_NTS, Ansi(in_schema), SQL_NTS, Ansi(in_table), SQL_NTS,
                         Ansi(in_types), SQL_NTS);
    }
};

TEST_F(CatalogExportTest, SQLTablesListFormsHoldOnlyForExactArgumentsWithoutMetadataId)
{
    struct Case
    {
        const char* name;
        const char* catalog;
        const char* schema;
        const char* table;
        const char* types;
        SQLULEN metadataId;
        Orlek::DSI::DSIMetadataTableID tableId;
    };
    // A list form needs "%" in one place and empty strings in the other names. The near misses
    // show the limits: schema "x" beside catalog "%", or table "t" beside type "%", makes it an
    // ordinary table search, and with the metadata id set "%" is a plain name.
    const Case cases[] = {
        {"catalog list", "%", "", "", nullptr, SQL_FALSE, Orlek::DSI::DSI_CATALOGONLY_METADATA},
        {"catalog list with metadata id", "%", "", "", nullptr, SQL_TRUE, Orlek::DSI::DSI_TABLES_METADATA},
        {"catalog %, schema x", "%", "x", "", nullptr, SQL_FALSE, Orlek::DSI::DSI_TABLES_METADATA},
        {"schema list", "", "%", "", nullptr, SQL_FALSE, Orlek::DSI::DSI_SCHEMAONLY_METADATA},
        {"table types", "", "", "", "%", SQL_FALSE, Orlek::DSI::DSI_TABLETYPEONLY_METADATA},
        {"table types with a table", "", "", "t", "%", SQL_FALSE, Orlek::DSI::DSI_TABLES_METADATA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeDataSourceConfig::Get().m_catalogCalls.clear();
        // Set in each round because the attribute outlasts a call: the SQL_TRUE of the second case
        // would otherwise carry over into the third.
        SetMetadataId(c.metadataId);
        ExpectAnswered(Tables(c.catalog, c.schema, c.table, c.types));
        ASSERT_EQ(1u, Calls().size());
        EXPECT_EQ(c.tableId, Calls()[0].m_tableId);
        EXPECT_EQ(SQL_TRUE == c.metadataId, Calls()[0].m_isMetadataId);
    }
}

TEST_F(CatalogExportTest, ANullCatalogBecomesTheCurrentCatalogEscapedOnlyForSQLTablesUnderODBC3)
{
    UseCatalogs("my_db%");
    // The catalog argument of SQLTables is a search pattern in ODBC 3, so a name put in its place
    // must match only itself. Both wildcards of "my_db%" get the escape "!" in front, which gives
    // "my!_db!%".
    ExpectAnswered(Tables(nullptr, "s", "t", nullptr));
    ExpectOneCall(Orlek::DSI::DSI_TABLES_METADATA, {"my!_db!%", "s", "t", "<null>"});
    EXPECT_EQ("!", Text(Calls()[0].m_escape));

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    // SQLColumns takes its catalog as a plain name and not as a pattern; an escape here would
    // become part of the name.
    ExpectAnswered(SQLColumns(m_stmt, nullptr, 0, Ansi("s"), SQL_NTS, Ansi("t"), SQL_NTS, nullptr, 0));
    ExpectOneCall(Orlek::DSI::DSI_COLUMNS_METADATA, {"my_db%", "s", "t", "<null>"});

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    // An empty catalog is not a null one: it is passed on as "" and the current catalog is not put
    // in its place.
    ExpectAnswered(SQLColumns(m_stmt, Ansi(""), 0, Ansi("s"), SQL_NTS, Ansi("t"), SQL_NTS, nullptr, 0));
    ExpectOneCall(Orlek::DSI::DSI_COLUMNS_METADATA, {"", "s", "t", "<null>"});
}

TEST_F(CatalogExportTest, UnderODBC2ANullSQLTablesCatalogIsTheCurrentCatalogAsItIs)
{
    // An application asks for ODBC 2 behaviour before it connects; the attribute store is set directly here.
    Env(m_env).GetAttributes()->SetAttribute(SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    UseCatalogs("my_db%");
    // In ODBC 2 the catalog of SQLTables is no pattern, so the wildcards in the name need no
    // escape.
    ExpectAnswered(Tables(nullptr, "s", "t", nullptr));
    ExpectOneCall(Orlek::DSI::DSI_TABLES_METADATA, {"my_db%", "s", "t", "<null>"});
}

TEST_F(CatalogExportTest, TheCatalogRowsAreFetchedAndMoreResultsHasNone)
{
    // Called without ExpectAnswered, which would close the cursor before the rows could be
    // fetched.
    ASSERT_EQ(SQL_SUCCESS, Tables("%", "", "", nullptr));
    SQLCHAR name[16] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 1, SQL_C_CHAR, name, sizeof(name), &length));
    std::vector<std::string> names;
    while (SQL_SUCCESS == SQLFetch(m_stmt))
    {
        // Each fetch sets the length anew, without the NUL: 5 for "alpha", 4 for "beta". The loop
        // ends on the first result other than SQL_SUCCESS, so a failed or truncated fetch shows up
        // as missing names.
        names.push_back(std::string(reinterpret_cast<char*>(name), length));
    }
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), names);
    EXPECT_EQ(SQL_NO_DATA, SQLMoreResults(m_stmt));
}

TEST_F(CatalogExportTest, WithACursorOpenACatalogFunctionNeedsTheDataSourcesConsent)
{
    ASSERT_EQ(SQL_SUCCESS, Tables("%", "", "", nullptr));
    // The first result's cursor is still open. That the call count below stays at 1 shows the
    // refusal comes before the data engine is asked.
    EXPECT_EQ(SQL_ERROR, Tables("%", "", "", nullptr));
    EXPECT_EQ("24000", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(1u, Calls().size());

    // With this property set, the same open cursor no longer blocks the call. It is a schema list
    // this time, so the recorded table id tells it from the first.
    Conn().GetDSIConnection().SetProperty(Orlek::DSI::DSI_CONN_ALLOW_EXECUTE_IN_CURSOR_STATE,
                                          AttributeData::MakeNewUInt32AttributeData(1));
    EXPECT_EQ(SQL_SUCCESS, Tables("", "%", "", nullptr));
    ASSERT_EQ(2u, Calls().size());
    EXPECT_EQ(Orlek::DSI::DSI_SCHEMAONLY_METADATA, Calls()[1].m_tableId);
    EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_stmt)) << "the new result's cursor is open";
}

TEST_F(CatalogExportTest, NumbersReachTheDataEngineAsTextInTheirPlaces)
{
    ExpectAnswered(SQLGetTypeInfo(m_stmt, SQL_ALL_TYPES));
    ExpectOneCall(Orlek::DSI::DSI_TYPE_INFO_METADATA, {"0"});
    // The arguments are compared as text, which hides their type; the value types show that the
    // number arrived as a 16-bit integer.
    EXPECT_EQ(std::vector<std::int32_t>{Orlek::Support::VARIANT_INT16}, Calls()[0].m_valueTypes);

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    ExpectAnswered(SQLSpecialColumns(m_stmt, SQL_BEST_ROWID, nullptr, 0, Ansi("s"), SQL_NTS, Ansi("t"),
                                     SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE));
    // In order: SQL_BEST_ROWID is 1, the null catalog becomes the empty current one, then schema
    // and table, SQL_SCOPE_SESSION is 2 and SQL_NULLABLE is 1.
    ExpectOneCall(Orlek::DSI::DSI_SPECIAL_COLUMNS_METADATA, {"1", "", "s", "t", "2", "1"});
    EXPECT_EQ(Orlek::Support::VARIANT_UINT16, Calls()[0].m_valueTypes[0]);

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    ExpectAnswered(
        SQLStatistics(m_stmt, nullptr, 0, Ansi("s"), SQL_NTS, Ansi("t"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
    // SQL_INDEX_ALL is 1 and SQL_QUICK is 0; they follow the three names.
    ExpectOneCall(Orlek::DSI::DSI_STATISTICS_METADATA, {"", "s", "t", "1", "0"});
}

TEST_F(CatalogExportTest, ForeignKeyCatalogsStayNullWhateverTheCurrentCatalog)
{
    // A current catalog that is not empty makes the test meaningful: if it were filled in for a
    // null one, "my_db" would appear among the arguments.
    UseCatalogs("my_db");
    std::string primaryKeyTable = DriverManagerText("pk");
    ExpectAnswered(SQLForeignKeysW(m_stmt, nullptr, 0, nullptr, 0, Wide(primaryKeyTable), 2, nullptr, 0,
                                   nullptr, 0, nullptr, 0));
    ExpectOneCall(Orlek::DSI::DSI_FOREIGN_KEYS_METADATA,
                  {"<null>", "<null>", "pk", "<null>", "<null>", "<null>"});

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    // At least one of the two tables has to be named. With both null the call ends in HY009 and no
    // request is recorded.
    EXPECT_EQ(SQL_ERROR,
              SQLForeignKeys(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ("HY009", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CatalogExportTest, NamesKeepTheirLengthsAndEmbeddedNuls)
{
    // The array has no terminating NUL, so the explicit length of 5 is needed; SQL_NTS would stop
    // after "ab".
    const char ansi[] = {'a', 'b', '\0', 'c', 'd'};
    ExpectAnswered(SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Ansi(ansi), 5, nullptr, 0));
    ASSERT_EQ(1u, Calls().size());
    const orlek_wstring& table = Calls()[0].m_arguments[2];
    ASSERT_EQ(5, table.GetLength());
    // Built from a std::string with its size, because a plain char pointer would end the expected
    // name at the embedded NUL.
    EXPECT_EQ(orlek_wstring(std::string(ansi, sizeof(ansi))), table);

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    // The same five characters take 10 or 20 bytes, depending on the encoding; the 5 passed below
    // counts code units.
    std::string wide = DriverManagerText(std::string(ansi, sizeof(ansi)));
    ExpectAnswered(SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, Wide(wide), 5, nullptr, 0));
    ExpectOneCall(Orlek::DSI::DSI_COLUMNS_METADATA, {"", "<null>", "ab", "<null>"});

    FakeDataSourceConfig::Get().m_catalogCalls.clear();
    // A length shorter than the text wins over its NUL: 3 characters of "table" are "tab".
    ExpectAnswered(SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Ansi("table"), 3, nullptr, 0));
    ExpectOneCall(Orlek::DSI::DSI_COLUMNS_METADATA, {"", "<null>", "tab", "<null>"});
}

TEST_F(CatalogExportTest, ANegativeAnsiLengthIsRefusedBeforeTheDataEngine)
{
    // The table name itself is valid, so only the length -5, which is not SQL_NTS, can be refused.
    EXPECT_EQ(SQL_ERROR, SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Ansi("t"), -5, nullptr, 0));
    EXPECT_EQ("HY090", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CatalogExportTest, ArgumentChecksRefuseBeforeTheDataEngine)
{
    // With the metadata id set the names are identifiers and the table may not be null, although
    // the same null is accepted as a pattern without it.
    SetMetadataId(SQL_TRUE);
    EXPECT_EQ(SQL_ERROR,
              SQLColumns(m_stmt, Ansi("c"), SQL_NTS, Ansi("s"), SQL_NTS, nullptr, 0, Ansi("x"), SQL_NTS));
    EXPECT_EQ("HY009", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));

    // Switched off again so that the next refusal can only come from the catalog: the data source
    // now reports that it has none, and a call that names "x" gets HYC00.
    SetMetadataId(SQL_FALSE);
    SetProperty(Orlek::DSI::DSI_CONN_CATALOG_NAME, "N");
    EXPECT_EQ(SQL_ERROR, Tables("x", "", "t", nullptr));
    EXPECT_EQ("HYC00", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CatalogExportTest, APreparedStatementThatFailsACatalogFunctionIsAllocatedAgain)
{
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_stmt, Ansi("UPDATE"), SQL_NTS));
    SetMetadataId(SQL_TRUE);
    // The null table fails the argument check, and even this early failure discards the prepared
    // statement. The execution below therefore finds nothing prepared and reports a sequence
    // error.
    EXPECT_EQ(SQL_ERROR, SQLColumns(m_stmt, Ansi("c"), SQL_NTS, Ansi("s"), SQL_NTS, nullptr, 0, nullptr, 0));
    EXPECT_EQ("HY009", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt)) << "the prepared statement is gone";
}

TEST_F(CatalogExportTest, AnAsynchronousCallRunsWithTheNamesOfItsFirstCall)
{
    EnableAsync();
    char table[] = "first";
    // The hold must be in place before the call; otherwise the worker could run, and finish,
    // before the buffer is overwritten.
    EventRecorder::HoldStatementStarts();
    EXPECT_EQ(SQL_STILL_EXECUTING,
              SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Ansi(table), SQL_NTS, nullptr, 0));
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    // "other" is as long as "first", so it fits the six bytes of the array. The text changes while
    // the call is pending, which would show if the worker read the application's buffer late.
    std::strcpy(table, "other");
    EventRecorder::Release();
    // Polling repeats the call with a buffer that now says "other". The arguments of a repeated
    // call are not used, so the data engine still sees "first".
    ExpectAnswered(
        Poll([&]() { return SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Ansi(table), SQL_NTS, nullptr, 0); }));
    ExpectOneCall(Orlek::DSI::DSI_COLUMNS_METADATA, {"", "<null>", "first", "<null>"});
}

// Catalog calls on the pool meeting a cancel from the application's thread (label tsan).
class CatalogConcurrencyTest : public CatalogExportTest
{
};

TEST_F(CatalogConcurrencyTest, ACancelBeforeAnAsynchronousCallsRunStartsEndsItWithoutAskingTheDataSource)
{
    EnableAsync();
    EventRecorder::HoldStatementStarts();
    EXPECT_EQ(SQL_STILL_EXECUTING, SQLTables(m_stmt, nullptr, 0, nullptr, 0, Ansi("t"), SQL_NTS, nullptr, 0));
    // Waits until the worker has reached the hold, so the cancel below comes after the call was
    // handed to the pool but before its run starts.
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    // The cancel itself succeeds; its effect appears in the polled result of the cancelled call,
    // as SQL_ERROR with HY008.
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EventRecorder::Release();
    EXPECT_EQ(SQL_ERROR,
              Poll([&]() { return SQLTables(m_stmt, nullptr, 0, nullptr, 0, Ansi("t"), SQL_NTS, nullptr, 0); }));
    EXPECT_EQ("HY008", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_TRUE(Calls().empty());
    // The statement still answers the next call.
    ExpectAnswered(
        Poll([&]() { return SQLTables(m_stmt, nullptr, 0, nullptr, 0, Ansi("t"), SQL_NTS, nullptr, 0); }));
    // Exactly one recorded call: the one made after the cancel, since the cancelled one never
    // reached the data source.
    EXPECT_EQ(1u, Calls().size());
}

// The connection's log at level INFO.
class CatalogLogTest : public CatalogExportTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        // CatalogExportTest has no Configure of its own, so the call goes straight to ExportTest.
        // The log level is added to what the base has set.
        ExportTest::Configure(io_config);
        UseSettings({{"LogLevel", "INFO"}});
    }
};

TEST_F(CatalogLogTest, TheArgumentLineShowsNullEmptyAndEmbeddedNulApart)
{
    // Not NUL-terminated: the length 3 in the call is what carries the embedded NUL and the "b"
    // behind it.
    const char table[] = {'a', '\0', 'b'};
    EXPECT_EQ(SQL_SUCCESS, SQLColumns(m_stmt, Ansi("c"), SQL_NTS, Ansi(""), 0, Ansi(table), 3, nullptr, 0));
    const std::string log = DriverLog();
    // In the log the NUL appears as the two characters backslash and 0. An empty name shows as a
    // pair of quotes and a null one as NULL without quotes, so the three cannot be confused.
    EXPECT_NE(std::string::npos, log.find("SQLColumns(\"c\", \"\", \"a\\0b\", NULL)")) << log;
}

}  // namespace
