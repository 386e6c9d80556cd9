// The catalog functions of the Divero data source as the ODBC layer calls them, against the local service:
// catalogs, schemas, tables, table types, columns, type information and the functions without rows.
#include "AOCatalogFunctionsHarness.h"

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSITypes.h"
#include "Divero/AOErrorMatchers.h"
#include "Support/AttributeData.h"
#include "fakes/Support/ScopedAppEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek;
using DiveroTest::Rows;
using DiveroTest::Text;
using Support::Variant;

namespace
{
// Calls the catalog functions through the engine and checks both the rows returned and the
// requests they cost. Settings are read at connect time, so a test sets them before Connect, and a
// loop over settings ends each round with Disconnect. Request counts are mostly taken as a
// difference from a point after Connect, which keeps the connection's own traffic out. The
// metadata method decides where rows come from: catalog API calls by default, or SHOW and DESCRIBE
// statements under Query.
class AOCatalogFunctions : public DiveroTest::AOCatalogFunctionsHarness
{
};

// The rows of the fixture's catalogs that SQLTables lists, leaving out tables that other tests create.
Rows FixtureTables(const Rows& in_rows)
{
    Rows chosen;
    for (const std::vector<std::string>& row : in_rows)
    {
        // Column 2 is TABLE_NAME. A name such as "t_orders" is dropped and "orders" is kept; a
        // name shorter than two characters compares unequal and stays.
        if (0 != row[2].compare(0, 2, "t_"))
        {
            chosen.push_back(row);
        }
    }
    return chosen;
}

// Compared by index with the type information rows, so the order matters. A name occurs again
// where the type is listed under a second SQL type code; the last five are the wide-text twins of
// entries 15 to 19.
const char* const ALL_TYPES_NAMES[] = {
    "boolean", "tinyint",   "smallint",  "integer",   "bigint", "float", "double",  "decimal", "date",
    "date",    "timestamp", "timestamp", "varbinary", "char",   "char",  "varchar", "string",  "array",
    "map",     "struct",    "varchar",   "string",    "array",  "map",   "struct"};
}  // namespace

TEST_F(AOCatalogFunctions, TheCatalogListNamesEveryCatalogOfTheCatalogApiAndRewindsWhenClosed)
{
    Connect();
    std::unique_ptr<DSI::IResult> result = Call(DSI::DSI_CATALOGONLY_METADATA, {Text("%")});
    const Rows expected = {{"AwsDataCatalog", "NULL", "NULL", "NULL", "NULL"},
                           {"OtherCatalog", "NULL", "NULL", "NULL", "NULL"}};
    EXPECT_EQ(expected, DiveroTest::ReadRows(*result));
    // Moving on past the last row keeps answering false; only CloseCursor puts the cursor back
    // before the first row.
    EXPECT_FALSE(result->Move(DSI::DSI_DIR_NEXT, 0));
    result->CloseCursor();
    EXPECT_EQ(expected, DiveroTest::ReadRows(*result));
}

TEST_F(AOCatalogFunctions, CatalogNamesAreServiceTextWhateverTheApplicationsEncoding)
{
    Connect();
    std::unique_ptr<DSI::IResult> result;
    {
        // A single-byte encoding in which the names' bytes are other letters.
        const Support::Fake::ScopedAppEncoding ebcdic(Support::ENC_IBM037);
        // The encoding is in force for the call alone and restored before the rows are read. Names
        // taken as application text during the call would come out as other letters.
        result = Call(DSI::DSI_CATALOGONLY_METADATA, {Variant()});
    }
    EXPECT_EQ((std::vector<std::string>{"AwsDataCatalog", "OtherCatalog"}), DiveroTest::FirstColumn(*result));
}

TEST_F(AOCatalogFunctions, TheCatalogListIsTheDefaultCatalogAloneUnderGlueAndQuery)
{
    for (const char* method : {"Glue", "Query"})
    {
        SCOPED_TRACE(method);
        Set("MetadataRetrievalMethod", method);
        Set("ConnectionTest", "0");
        Connect();
        // Counted after Connect, so that the comparison below covers the catalog call alone.
        const std::size_t catalogCalls = Logged("GetCatalogs").size();
        std::unique_ptr<DSI::IResult> result = Call(DSI::DSI_CATALOGONLY_METADATA, {Text("%")});
        EXPECT_EQ((Rows{{"AwsDataCatalog", "NULL", "NULL", "NULL", "NULL"}}), DiveroTest::ReadRows(*result));
        EXPECT_EQ(catalogCalls, Logged("GetCatalogs").size());
        // The result is released before Disconnect destroys the engine that made it.
        result.reset();
        Disconnect();
    }
}

TEST_F(AOCatalogFunctions, TableTypesAreTheSettingsListOrTheDefaultOnes)
{
    struct Case
    {
        const char* setting;
        std::vector<std::string> types;
    };
    // An empty setting gives the six default types. A list keeps its own order, so "VIEW,TABLE"
    // gives VIEW first and is not sorted.
    const Case cases[] = {
        {"", {"EXTERNAL_TABLE", "MANAGED_TABLE", "SYSTEM TABLE", "TABLE", "VIEW", "VIRTUAL_VIEW"}},
        {"VIEW,TABLE", {"VIEW", "TABLE"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        Set("TableTypesList", c.setting);
        Connect();
        // Empty catalog, schema and table with "%" as the type is the ODBC way to ask SQLTables
        // for the table types.
        std::unique_ptr<DSI::IResult> result =
            Call(DSI::DSI_TABLETYPEONLY_METADATA, {Text(""), Text(""), Text(""), Text("%")});
        std::vector<std::string> types;
        for (const std::vector<std::string>& row : DiveroTest::ReadRows(*result))
        {
            EXPECT_EQ("NULL", row[0]);
            types.push_back(row[3]);
        }
        EXPECT_EQ(c.types, types);
        result.reset();
        Disconnect();
    }
}

// One test: a fault on the namespaces of a catalog would reach any other test listing them at the same time.
TEST_F(AOCatalogFunctions, TablesAndSchemasComeFromEveryCatalogAndAFailedNamespaceListFailsTheCall)
{
    Connect();
    // Null arguments filter nothing, so the tables of both catalogs are listed, grouped by catalog
    // and then by schema.
    std::unique_ptr<DSI::IResult> tables = CallTables(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ((Rows{{"AwsDataCatalog", "default", "events", "TABLE", ""},
                    {"AwsDataCatalog", "default", "numbers", "TABLE", ""},
                    {"AwsDataCatalog", "default", "sample", "TABLE", ""},
                    {"AwsDataCatalog", "sales", "orders", "TABLE", ""},
                    {"OtherCatalog", "lake", "items", "TABLE", ""}}),
              FixtureTables(DiveroTest::ReadRows(*tables)));
    tables.reset();

    std::unique_ptr<DSI::IResult> schemas =
        Call(DSI::DSI_SCHEMAONLY_METADATA, {Text(""), Text("%"), Text(""), Variant()});
    // The catalog column stays NULL although the schemas come from two catalogs. The order is by
    // catalog, which is why "lake" follows "sales".
    EXPECT_EQ((Rows{{"NULL", "default", "NULL", "NULL", "NULL"},
                    {"NULL", "sales", "NULL", "NULL", "NULL"},
                    {"NULL", "lake", "NULL", "NULL", "NULL"}}),
              DiveroTest::ReadRows(*schemas));
    schemas.reset();

    // Fails the namespace list of the second catalog only. The first one still answers, so the
    // check below shows that the call throws instead of returning the rows it could get.
    const LocalDivero::Script fault(
        LocalDivero::UniqueName("namespaces"),
        LocalDivero::OperationFault("GetNamespaces", "CatalogId", "other-catalog-id",
                                    R"("kind": "server_error")", "json", 1));
    const std::string text = DiveroTest::ThrownText([&] { CallTables(nullptr, nullptr, nullptr, nullptr); },
                                                    "HY000", "AODiveroClientError");
    EXPECT_NE(std::string::npos, text.find("HTTP Response Code: 500")) << text;
    // Namespaces come from an API call and not from a query, so there is no execution to name.
    EXPECT_EQ(std::string::npos, text.find("Execution ID")) << text;
}

TEST_F(AOCatalogFunctions, ACatalogPatternThatMatchesNothingAsksForTheCatalogsAlone)
{
    Connect();
    // Remembers how many requests connecting has cost; LoggedTargets then returns those that
    // follow.
    const std::size_t before = LoggedAll().size();
    std::unique_ptr<DSI::IResult> result = CallTables("Nothing%", nullptr, nullptr, nullptr);
    EXPECT_TRUE(DiveroTest::ReadRows(*result).empty());
    const std::vector<std::string> targets = LoggedTargets(before);
    // The pattern is applied to the catalog names before any catalog is asked for its namespaces,
    // so GetCatalogs is the single request.
    EXPECT_EQ(std::vector<std::string>{"ZazireDivero.GetCatalogs"}, targets);
}

TEST_F(AOCatalogFunctions, ASchemaTheFilterRejectsIsNeverAskedForItsTables)
{
    Connect();
    std::unique_ptr<DSI::IResult> result = CallTables("AwsDataCatalog", "sal%", nullptr, nullptr);
    EXPECT_EQ((Rows{{"AwsDataCatalog", "sales", "orders", "TABLE", ""}}), DiveroTest::ReadRows(*result));
    const std::vector<Aws::Utils::Json::JsonValue> bodies = LoggedBodies("GetTables");
    // "sal%" rejects "default" before its tables are requested, leaving one GetTables call, for
    // "sales".
    ASSERT_EQ(1u, bodies.size());
    EXPECT_EQ("sales", bodies[0].View().GetString("NamespaceName"));
    // The request carries the catalog's id, not the name AwsDataCatalog that the caller passed.
    EXPECT_EQ("123456789012", bodies[0].View().GetString("CatalogId"));
}

TEST_F(AOCatalogFunctions, EveryTableIsATableSoViewsGiveNoRows)
{
    Connect();
    std::unique_ptr<DSI::IResult> views = CallTables("AwsDataCatalog", "default", nullptr, "VIEW");
    EXPECT_TRUE(DiveroTest::ReadRows(*views).empty());
    // The rows were gathered all the same; the type filter acts on each.
    EXPECT_FALSE(LoggedBodies("GetTables").empty());
    // The type may come in single quotes, as ODBC allows for SQLTables: 'TABLE' matches just like
    // TABLE.
    std::unique_ptr<DSI::IResult> tables = CallTables("AwsDataCatalog", "default", "sam%", "'TABLE'");
    EXPECT_EQ((Rows{{"AwsDataCatalog", "default", "sample", "TABLE", ""}}), DiveroTest::ReadRows(*tables));
}

TEST_F(AOCatalogFunctions, QueryListsSchemasAndTablesWithShowStatementsInTheDefaultCatalog)
{
    Set("MetadataRetrievalMethod", "Query");
    // With the connection test off, the exact list of started queries below is left to the catalog
    // call.
    Set("ConnectionTest", "0");
    Connect();
    std::unique_ptr<DSI::IResult> result = CallTables(nullptr, "sales", nullptr, nullptr);
    EXPECT_EQ((Rows{{"AwsDataCatalog", "sales", "orders", "TABLE", ""}}), DiveroTest::ReadRows(*result));
    // SHOW SCHEMAS takes no pattern, so the schema filter acts on its answer, and SHOW TABLES is
    // then run for the one schema that passed.
    EXPECT_EQ((std::vector<std::string>{"SHOW SCHEMAS", "SHOW TABLES IN `sales`"}), StartedQueries());
    EXPECT_TRUE(Logged("GetNamespaces").empty());
}

TEST_F(AOCatalogFunctions, ColumnsOfTheSampleTableCarryTheirTypesAndSizes)
{
    Connect();
    std::unique_ptr<DSI::IResult> result = CallColumns("AwsDataCatalog", "default", "sample", nullptr);
    const Rows rows = DiveroTest::ReadRows(*result);
    ASSERT_EQ(17u, rows.size());
    ASSERT_EQ(19u, rows[0].size());
    struct Case
    {
        std::size_t row;
        std::vector<std::string> cells;  // COLUMN_NAME to the end, leaving out REMARKS and COLUMN_DEF
    };
    // COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH, DECIMAL_DIGITS, NUM_PREC_RADIX,
    // NULLABLE, SQL_DATA_TYPE, SQL_DATETIME_SUB, CHAR_OCTET_LENGTH, ORDINAL_POSITION, IS_NULLABLE,
    // USER_DATA_TYPE
    const Case cases[] = {
        {0, {"id", "4", "integer", "10", "4", "0", "10", "1", "4", "NULL", "NULL", "1", "YES", "0"}},
        {1, {"name", "12", "varchar", "40", "40", "NULL", "NULL", "1", "12", "NULL", "40", "2", "YES", "0"}},
        {2, {"big", "-5", "bigint", "19", "20", "0", "10", "1", "-5", "NULL", "NULL", "3", "YES", "0"}},
        {5, {"ratio", "8", "double", "53", "8", "NULL", "2", "1", "8", "NULL", "NULL", "6", "YES", "0"}},
        {7, {"flag", "-7", "boolean", "1", "1", "NULL", "NULL", "1", "-7", "NULL", "NULL", "8", "YES", "0"}},
        {8, {"day", "91", "date", "10", "6", "NULL", "NULL", "1", "9", "1", "NULL", "9", "YES", "0"}},
        {9, {"ts", "93", "timestamp", "23", "16", "3", "NULL", "1", "9", "3", "NULL", "10", "YES", "0"}},
        {10, {"price", "3", "decimal", "10", "12", "2", "10", "1", "3", "NULL", "NULL", "11", "YES", "0"}},
        {11,
         {"bin", "-3", "varbinary", "32767", "32767", "NULL", "NULL", "1", "-3", "NULL", "32767", "12", "YES",
          "0"}},
        {12,
         {"tags", "12", "array", "65535", "65535", "NULL", "NULL", "1", "12", "NULL", "65535", "13", "YES",
          "16385"}},
        {14,
         {"point", "12", "struct", "65535", "65535", "NULL", "NULL", "1", "12", "NULL", "65535", "15", "YES",
          "16387"}},
        {16,
         {"note", "12", "string", "255", "255", "NULL", "NULL", "1", "12", "NULL", "255", "17", "YES", "0"}},
    };
    // The numbers follow ODBC's rules. A decimal(10,2) needs 12 characters, its ten digits plus
    // sign and point, and a bigint 20, its 19 digits plus sign. A timestamp's 23 is "yyyy-mm-dd
    // hh:mm:ss.fff". Date code 91 splits into SQL_DATA_TYPE 9 with subcode 1, and timestamp code
    // 93 into 9 with subcode 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cells[0]);
        const std::vector<std::string>& row = rows[c.row];
        EXPECT_EQ((std::vector<std::string>{"AwsDataCatalog", "default", "sample"}),
                  std::vector<std::string>(row.begin(), row.begin() + 3));
        // Joins cells 3 to 10 with 13 to 18, 8 + 6 = 14, to match the expected lists. Cell 11 is
        // REMARKS and cell 12 is COLUMN_DEF, which are checked separately.
        std::vector<std::string> cells(row.begin() + 3, row.begin() + 11);
        cells.insert(cells.end(), row.begin() + 13, row.end());
        EXPECT_EQ(c.cells, cells);
        EXPECT_EQ("NULL", row[12]) << "COLUMN_DEF";
    }
    EXPECT_EQ("row number", rows[0][11]);
}

TEST_F(AOCatalogFunctions, AnOdbc2ApplicationGetsTheOldTimestampCode)
{
    // Set before Connect, so that the whole connection runs as ODBC 2.
    m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION,
                               Support::AttributeData::MakeNewInt32AttributeData(2));
    Connect();
    std::unique_ptr<DSI::IResult> result = CallColumns("AwsDataCatalog", "default", "sample", "ts");
    const Rows rows = DiveroTest::ReadRows(*result);
    ASSERT_EQ(1u, rows.size());
    // DATA_TYPE becomes 11, the ODBC 2 timestamp code, instead of 93. The verbose type and its
    // subcode, 9 and 3, stay as they are for ODBC 3.
    EXPECT_EQ("11", rows[0][4]);
    EXPECT_EQ("9", rows[0][13]);
    EXPECT_EQ("3", rows[0][14]);
}

TEST_F(AOCatalogFunctions, UnicodeTypesMakeEveryColumnWideTextOfItsWidestValue)
{
    // With this setting DATA_TYPE turns to -9, wide varchar, while TYPE_NAME still says integer.
    // The size goes from 10 digits to 11 characters, because the sign now counts.
    Set("UseSQLUnicodeTypes", "1");
    Connect();
    std::unique_ptr<DSI::IResult> result = CallColumns("AwsDataCatalog", "default", "sample", "id");
    const Rows rows = DiveroTest::ReadRows(*result);
    ASSERT_EQ(1u, rows.size());
    // DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH; CHAR_OCTET_LENGTH: the text of -2147483648.
    EXPECT_EQ((std::vector<std::string>{"-9", "integer", "11", "11"}),
              std::vector<std::string>(rows[0].begin() + 4, rows[0].begin() + 8));
    EXPECT_EQ("11", rows[0][15]);
}

TEST_F(AOCatalogFunctions, PartitionKeysComeLastUnderTheCatalogApiAndQuery)
{
    for (const char* method : {"ProxyAPI", "Query"})
    {
        SCOPED_TRACE(method);
        Set("MetadataRetrievalMethod", method);
        Set("ConnectionTest", "0");
        Connect();
        std::unique_ptr<DSI::IResult> result = CallColumns(nullptr, "default", "events", nullptr);
        // "dt" is the partition key. It takes ordinal 3, after the two ordinary columns, and both
        // methods must agree on that.
        EXPECT_EQ((Rows{{"event_id", "1", "event key"}, {"payload", "2", ""}, {"dt", "3", "day partition"}}),
                  NamesOrdinalsAndRemarks(*result));
        result.reset();
        Disconnect();
    }
    // The log is kept by the service, so statements started before Disconnect are still found
    // here.
    const std::vector<std::string> started = StartedQueries();
    // Searches for the statement instead of comparing the whole list, so other statements may be
    // present.
    EXPECT_NE(started.end(), std::find(started.begin(), started.end(), "DESCRIBE `default`.`events`"));
}

TEST_F(AOCatalogFunctions, AColumnPatternThatMatchesNothingStillAsksForTheColumns)
{
    Connect();
    std::unique_ptr<DSI::IResult> result = CallColumns("AwsDataCatalog", "sales", "orders", "nothing%");
    EXPECT_TRUE(DiveroTest::ReadRows(*result).empty());
    // Columns arrive with their table, so the column pattern can only be applied once GetTable has
    // answered.
    EXPECT_EQ(1u, Logged("GetTable").size());
}

TEST_F(AOCatalogFunctions, AFailingDescribeNamesItsExecution)
{
    Set("MetadataRetrievalMethod", "Query");
    Set("ConnectionTest", "0");
    Connect();
    // The doubled backslash is JSON escaping inside the raw string: the service receives "\.", a
    // literal dot. The anchors limit the failure to exactly this DESCRIBE.
    const LocalDivero::Script failing(
        LocalDivero::UniqueName("describe"),
        R"({"pattern": "^DESCRIBE `sales`\\.`orders`$", "fail": "GENERIC_INTERNAL_ERROR: )" +
            m_basePath.substr(1) + R"("})");
    const std::string text = DiveroTest::ThrownText([&] { CallColumns(nullptr, "sales", "orders", nullptr); },
                                                    "HY000", "AODiveroClientError");
    // A DESCRIBE runs as a query, so its error names the execution, unlike the failed namespace
    // list, which is a plain API call.
    EXPECT_NE(std::string::npos, text.find("[Execution ID: ")) << text;
}

TEST_F(AOCatalogFunctions, TypeInformationListsTheDiveroTypes)
{
    // Only the "string" type takes its size from this setting: the varchar list below shows 1000
    // for it and 65535 for the other four.
    Set("StringColumnLength", "1000");
    Connect();
    // Type code 0 is SQL_ALL_TYPES and asks for the full list.
    std::unique_ptr<DSI::IResult> all = CallTypeInfo(0);
    const Rows rows = DiveroTest::ReadRows(*all);
    ASSERT_EQ(25u, rows.size());
    ASSERT_EQ(20u, rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(ALL_TYPES_NAMES[i], rows[i][0]) << i;
        EXPECT_EQ(rows[i][0], rows[i][12]) << "LOCAL_TYPE_NAME " << i;
    }
    // The last row is the wide "struct", which tells it apart from the earlier row of the same
    // name.
    EXPECT_EQ("-9", rows[24][1]);
    // TYPE_NAME to USER_DATA_TYPE of the boolean and double rows.
    EXPECT_EQ((std::vector<std::string>{"boolean", "-7", "1",    "NULL", "NULL", "NULL",    "1",
                                        "0",       "2",  "NULL", "0",    "NULL", "boolean", "NULL",
                                        "NULL",    "-7", "NULL", "NULL", "NULL", "0"}),
              rows[0]);
    // The 53 counts binary digits, as the radix 2 near the end of the row says.
    EXPECT_EQ((std::vector<std::string>{"double", "8", "53",   "NULL", "NULL", "NULL",   "1",
                                        "0",      "2", "0",    "0",    "NULL", "double", "NULL",
                                        "NULL",   "8", "NULL", "2",    "NULL", "0"}),
              rows[6]);
    // Both scales are 3, since a timestamp has milliseconds and no other precision. Code 93 is
    // again split into 9 and subcode 3.
    EXPECT_EQ((std::vector<std::string>{"timestamp", "93", "23",   "NULL", "NULL", "NULL",      "1",
                                        "0",         "2",  "NULL", "0",    "NULL", "timestamp", "3",
                                        "3",         "9",  "3",    "NULL", "NULL", "0"}),
              rows[10]);
    EXPECT_EQ((std::vector<std::string>{"varbinary", "-3", "32767", "0x'", "NULL", "max length"}),
              std::vector<std::string>(rows[12].begin(), rows[12].begin() + 6));

    // One code can stand for several types: 12 selects the two text types and the three nested
    // ones, which are delivered as text.
    std::unique_ptr<DSI::IResult> varchar = CallTypeInfo(12);
    EXPECT_EQ((Rows{{"varchar", "12", "65535"},
                    {"string", "12", "1000"},
                    {"array", "12", "65535"},
                    {"map", "12", "65535"},
                    {"struct", "12", "65535"}}),
              NamesTypesAndSizes(*varchar));
    std::unique_ptr<DSI::IResult> wide = CallTypeInfo(-9);
    EXPECT_EQ(5u, NamesTypesAndSizes(*wide).size());
    std::unique_ptr<DSI::IResult> real = CallTypeInfo(7);
    EXPECT_EQ((Rows{{"float", "7", "24"}}), NamesTypesAndSizes(*real));
    // Codes under which Divero has no type, among them 92 for time, give an empty result and not
    // an error.
    for (std::int16_t none : {6, 2, -1, 92})
    {
        SCOPED_TRACE(none);
        std::unique_ptr<DSI::IResult> result = CallTypeInfo(none);
        EXPECT_TRUE(DiveroTest::ReadRows(*result).empty());
    }
    std::unique_ptr<DSI::IResult> rewound = CallTypeInfo(3);
    EXPECT_EQ(1u, DiveroTest::ReadRows(*rewound).size());
    // The first read has used up the single row, so the second finds it only because CloseCursor
    // rewinds.
    rewound->CloseCursor();
    EXPECT_EQ((Rows{{"decimal", "3", "38"}}), NamesTypesAndSizes(*rewound));
}

TEST_F(AOCatalogFunctions, FunctionsWithoutRowsAnswerWithTheirColumnsAndNoServiceCall)
{
    Connect();
    struct Case
    {
        DSI::DSIMetadataTableID table;
        std::vector<Variant> arguments;
        std::uint16_t columns;
    };
    // Arguments are given in the number and type that each function expects; the last value is the
    // column count of its empty result. An application can therefore bind columns even though no
    // row will come.
    const Case cases[] = {
        {DSI::DSI_PRIMARY_KEYS_METADATA, {Variant(), Text("default"), Text("sample")}, 6},
        {DSI::DSI_FOREIGN_KEYS_METADATA,
         {Variant(), Text("default"), Text("sample"), Variant(), Text("default"), Text("events")},
         14},
        {DSI::DSI_STATISTICS_METADATA,
         {Variant(), Text("default"), Text("sample"), Variant(static_cast<std::uint16_t>(1)),
          Variant(static_cast<std::uint16_t>(0))},
         13},
        {DSI::DSI_SPECIAL_COLUMNS_METADATA,
         {Variant(static_cast<std::int16_t>(1)), Variant(), Text("default"), Text("sample"),
          Variant(static_cast<std::int16_t>(0)), Variant(static_cast<std::int16_t>(1))},
         8},
        {DSI::DSI_PROCEDURES_METADATA, {Variant(), Text("%"), Text("%")}, 8},
        // The standard nineteen and two of the data store interface's own.
        {DSI::DSI_PROCEDURE_COLUMNS_METADATA, {Variant(), Text("%"), Text("%"), Text("%")}, 21},
        {DSI::DSI_TABLE_PRIVILEGES_METADATA, {Variant(), Text("%"), Text("%")}, 7},
        {DSI::DSI_COLUMN_PRIVILEGES_METADATA, {Variant(), Text("default"), Text("sample"), Text("%")}, 8},
    };
    // Taken after Connect and compared after the loop, so a request from any of the eight
    // functions would show.
    const std::size_t before = LoggedAll().size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        std::unique_ptr<DSI::IResult> result = Call(c.table, c.arguments);
        EXPECT_EQ(c.columns, result->GetSelectColumns()->GetColumnCount());
        // The first move already answers false, and does so without an error.
        EXPECT_FALSE(result->Move(DSI::DSI_DIR_NEXT, 0));
    }
    EXPECT_EQ(before, LoggedAll().size());
}

TEST_F(AOCatalogFunctions, CatalogFunctionsBeforeAnyConnectAreConnectionNotOpen)
{
    // The statement and its engine are made by hand because the Connect helper would open the
    // connection first. They can be created without one; the error comes with the catalog call, as
    // SQLSTATE 08003.
    m_statement.reset(m_connection->CreateStatement());
    m_engine.reset(m_statement->CreateDataEngine());
    DiveroTest::ExpectError([&] { CallTables(nullptr, nullptr, nullptr, nullptr); }, "08003",
                            "AOConnectionNotOpen");
}
