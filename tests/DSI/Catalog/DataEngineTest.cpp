// Catalog functions end to end below the ODBC layer: arguments, filters,
// restrictions, the data source's rows and the standard output columns.

#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IResult.h"
#include "Support/AttributeData.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::orlek_wstring;
using Orlek::Support::Variant;

namespace
{

// Rows in the form ReadAll gives them: one inner vector per row, one string per output column,
// with a NULL cell spelled "<NULL>".
typedef std::vector<std::vector<std::string>> Rows;

// A null pointer and "" must stay different here. Null becomes an empty Variant, meaning the
// argument places no condition on the rows, while "" is a real value; as a catalog it selects the
// rows without a catalog.
Variant Text(const char* in_text)
{
    return (nullptr == in_text) ? Variant() : Variant(orlek_wstring(in_text));
}

// Catalog and schema may be null and then become NULL cells; in_table and in_type are passed on as
// they are, so callers give real strings. REMARKS is not filled in, which is why a row read back
// ends in "<NULL>".
FakeRow TableRow(const char* in_catalog, const char* in_schema, const char* in_table, const char* in_type)
{
    FakeRow row;
    row[DSI_TAG_TABLE_CAT] = (nullptr == in_catalog) ? FakeValue::Null() : FakeValue::Text(in_catalog);
    row[DSI_TAG_TABLE_SCHEM] = (nullptr == in_schema) ? FakeValue::Null() : FakeValue::Text(in_schema);
    row[DSI_TAG_TABLE_NAME] = FakeValue::Text(in_table);
    row[DSI_TAG_TABLE_TYPE] = FakeValue::Text(in_type);
    return row;
}

// Arguments are positional for the engine: catalog, schema, table name, table types. The engine
// returns a raw pointer that the caller has to delete, so it is wrapped at once.
std::unique_ptr<IResult> CallTables(CatalogHandles& io_handles, const char* in_catalog, const char* in_schema,
                                    const char* in_table, const char* in_types, bool in_metadataId = false)
{
    std::vector<Variant> arguments{Text(in_catalog), Text(in_schema), Text(in_table), Text(in_types)};
    return std::unique_ptr<IResult>(io_handles.m_engine->MakeNewMetadataResult(DSI_TABLES_METADATA, arguments,
                                                                               "\\", "\"", in_metadataId));
}

// The table names of the rows that a SQLTables call returns.
std::vector<std::string> TableNames(IResult& in_result)
{
    std::vector<std::string> names;
    for (const std::vector<std::string>& row : ReadAll(in_result))
    {
        // Column 2 is TABLE_NAME in the five-column tables layout. at() throws if a row is
        // shorter, instead of reading past its end.
        names.push_back(row.at(2));
    }
    return names;
}

// The fixture holds no handles of its own, because the tests need different ODBC versions. Each
// test makes its CatalogHandles and passes it to SetTables before the catalog call.
class DataEngineTest : public ::testing::Test
{
protected:
    void SetTables(CatalogHandles& io_handles)
    {
        // The rows differ in just the ways the tests need to tell apart: "sales1" and "SALES1" by
        // case alone, "sales%" and "a%" by a literal percent sign, and one row by having neither
        // catalog nor schema. The order counts too, since expected name lists are compared in
        // sequence.
        io_handles.m_engine->m_tables[DSI_TABLES_METADATA] = {
            TableRow("sales1", "public", "orders", "TABLE"),
            TableRow("SALES1", "public", "ORDERS", "VIEW"),
            TableRow("sales%", "public", "literal", "TABLE"),
            TableRow("archive", "old", "items", "SYSTEM TABLE"),
            TableRow(nullptr, nullptr, "nocatalog", "VIEW"),
            TableRow("a%", "x", "apct", "TABLE")};
    }
};

// The version changes the names of the first two columns and nothing else: the positions and the
// other three names are the same. No rows are set up, because the names are read from the result's
// column list.
TEST_F(DataEngineTest, TablesColumnNamesFollowTheOdbcVersion)
{
    CatalogHandles odbc3(3);
    std::unique_ptr<IResult> result3 = CallTables(odbc3, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}),
              ColumnNames(*result3));

    CatalogHandles odbc2(2);
    std::unique_ptr<IResult> result2 = CallTables(odbc2, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(
        (std::vector<std::string>{"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}),
        ColumnNames(*result2));
}

TEST_F(DataEngineTest, ColumnsAndTypeInfoHaveTheirStandardColumnCounts)
{
    CatalogHandles handles;
    std::unique_ptr<IResult> columns(handles.m_engine->MakeNewMetadataResult(
        DSI_COLUMNS_METADATA, {Variant(), Variant(), Variant(), Variant()}, "\\", "\"", false));
    // ODBC itself defines 18 columns for SQLColumns, so 19 means that one more is appended.
    EXPECT_EQ(19u, columns->GetSelectColumns()->GetColumnCount());

    // Type 0 is SQL_ALL_TYPES, which asks for the whole type list and so leads to no type filter.
    std::unique_ptr<IResult> typeInfo(handles.m_engine->MakeNewMetadataResult(
        DSI_TYPE_INFO_METADATA, {Variant(static_cast<std::int16_t>(0))}, "\\", "\"", false));
    const std::vector<std::string> names = ColumnNames(*typeInfo);
    // ODBC defines 19 columns here and USER_DATA_TYPE is the twentieth. The assertion ends the
    // test on a wrong count, so back() is not called on an empty vector.
    ASSERT_EQ(20u, names.size());
    EXPECT_EQ("USER_DATA_TYPE", names.back());
}

TEST_F(DataEngineTest, CatalogColumnLengthComesFromTheConnection)
{
    struct Case
    {
        // 0 is how a connection reports that it has no stated limit; the column then falls back to
        // a length of 1024. Another value, such as 128, is used as it is.
        std::uint16_t m_maxCatalogLength;
        std::uint64_t m_expected;
    };
    for (const Case& c : {Case{0, 1024}, Case{128, 128}})
    {
        CatalogHandles handles;
        // The length has to be set before the call, because the result comes back with its columns
        // already built.
        handles.m_connection.SetMaxNameLength(DSI_CONN_MAX_CATALOG_NAME_LEN, c.m_maxCatalogLength);
        std::unique_ptr<IResult> result = CallTables(handles, nullptr, nullptr, nullptr, nullptr);
        IColumn* catalog = result->GetSelectColumns()->GetColumn(0);
        EXPECT_EQ(-9, catalog->GetMetadata()->GetSqlType()) << "WVARCHAR";
        // The length is kept in two places, the column and its type metadata, and both have to
        // agree.
        EXPECT_EQ(c.m_expected, catalog->GetColumnSize());
        EXPECT_EQ(c.m_expected, catalog->GetMetadata()->GetLengthOrIntervalPrecision());
    }
}

// One and the same argument can become a pattern, an ordinary or an identifier filter. The version
// decides between the first two, and the metadata-id flag overrides the version.
TEST_F(DataEngineTest, CatalogPatternDependsOnOdbcVersionAndMetadataId)
{
    struct Case
    {
        std::int32_t m_odbcVersion;
        const char* m_catalog;
        bool m_metadataId;
        std::vector<std::string> m_expected;
    };
    // As a pattern, "sales%" matches the catalogs "sales1" and "sales%" but not "SALES1", so
    // "ORDERS" is missing. Taken literally, it leaves just the row whose catalog is "sales%". As
    // an identifier, "A%" finds "a%" and does not spread to "archive".
    const Case cases[] = {
        // ODBC 3: a case-sensitive search pattern.
        {3, "sales%", false, {"orders", "literal"}},
        // ODBC 2: an ordinary argument, taken literally.
        {2, "sales%", false, {"literal"}},
        // Metadata id: an identifier; "%" is literal and case does not matter.
        {3, "A%", true, {"apct"}},
        // The empty argument names the tables without a catalog.
        {3, "", false, {"nocatalog"}},
    };
    for (const Case& c : cases)
    {
        CatalogHandles handles(c.m_odbcVersion);
        SetTables(handles);
        std::unique_ptr<IResult> result =
            CallTables(handles, c.m_catalog, nullptr, nullptr, nullptr, c.m_metadataId);
        EXPECT_EQ(c.m_expected, TableNames(*result)) << c.m_catalog << " under ODBC " << c.m_odbcVersion;
    }
}

// A NULL schema would not match a pattern in the SQL sense, so "%" has to mean that the schema is
// not tested. Otherwise the "nocatalog" row, whose schema is NULL, would be lost.
TEST_F(DataEngineTest, PercentSchemaPassesRowsWithoutSchema)
{
    CatalogHandles handles;
    SetTables(handles);
    std::unique_ptr<IResult> result = CallTables(handles, nullptr, "%", nullptr, nullptr);
    // Six is the number of rows in SetTables, so this figure changes with that list.
    EXPECT_EQ(6u, TableNames(*result).size());
}

TEST_F(DataEngineTest, TableTypeListsSelectRows)
{
    struct Case
    {
        const char* m_types;
        std::vector<std::string> m_expected;
    };
    // One trailing comma is accepted, quotes and blanks around the types are dropped, and case
    // does not matter. The first two lists leave out just "items", a SYSTEM TABLE. An empty list
    // selects nothing, unlike a null argument, which selects rows of each type.
    const Case cases[] = {
        {"TABLE,VIEW,", {"orders", "ORDERS", "literal", "nocatalog", "apct"}},
        {"'TABLE', 'VIEW'", {"orders", "ORDERS", "literal", "nocatalog", "apct"}},
        {"%", {"orders", "ORDERS", "literal", "items", "nocatalog", "apct"}},
        {"system table", {"items"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        CatalogHandles handles;
        SetTables(handles);
        std::unique_ptr<IResult> result = CallTables(handles, nullptr, nullptr, nullptr, c.m_types);
        EXPECT_EQ(c.m_expected, TableNames(*result)) << c.m_types;
    }
}

TEST_F(DataEngineTest, CommaAloneAsTableTypesFailsWithInvalidFilterVal)
{
    CatalogHandles handles;
    SetTables(handles);
    // EXPECT_THROW would check the exception's class alone; catching it here lets the test compare
    // the message key as well.
    try
    {
        CallTables(handles, nullptr, nullptr, nullptr, ",");
        FAIL() << "expected InvalidFilterVal";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ(orlek_wstring("InvalidFilterVal"), e.GetMessageKeyOrText());
    }
    // The count must be exactly 1, so the error may not be logged again on its way out of the
    // engine.
    EXPECT_EQ(1, handles.m_driver.m_log.m_errors) << "the failure is logged";
}

TEST_F(DataEngineTest, RestrictionsHoldOnlyExactKeysAndRowsFailingAFilterAreSkipped)
{
    CatalogHandles handles;
    SetTables(handles);
    // The schema "%" says nothing about the rows, so it must be absent from the restrictions
    // below, while the two plain names are passed on for exact comparison.
    std::unique_ptr<IResult> result = CallTables(handles, "sales1", "%", "orders", nullptr);

    const DSIMetadataRestrictions expected{{DSI_TAG_TABLE_CAT, orlek_wstring("sales1")},
                                           {DSI_TAG_TABLE_NAME, orlek_wstring("orders")}};
    EXPECT_EQ(expected, handles.m_engine->m_sourceLog.m_restrictions);
    // The fake source returns its rows whatever the restrictions say, so the single row left is
    // the work of the engine's filters. "SALES1" with "ORDERS" fails because of its case.
    EXPECT_EQ((Rows{{"sales1", "public", "orders", "TABLE", "<NULL>"}}), ReadAll(*result));
}

TEST_F(DataEngineTest, RestrictionMapOfThePartExample)
{
    CatalogHandles handles;
    // Assigning an empty list still creates the entry in m_tables. No rows are needed, since the
    // test looks at the restrictions the source was given.
    handles.m_engine->m_tables[DSI_TABLES_METADATA] = {};
    std::unique_ptr<IResult> result = CallTables(handles, "sales", "%", "orders", "TABLE");
    // The type "TABLE" does not appear: while the engine filters, the type list is not passed on
    // as a restriction, not even when it holds a single type.
    const DSIMetadataRestrictions expected{{DSI_TAG_TABLE_CAT, orlek_wstring("sales")},
                                           {DSI_TAG_TABLE_NAME, orlek_wstring("orders")}};
    EXPECT_EQ(expected, handles.m_engine->m_sourceLog.m_restrictions);
}

// No entry is put into m_tables for primary keys. The application must still get a well-formed
// result: the full column list, and false from the first Move.
TEST_F(DataEngineTest, DataSourceWithoutSourceGivesColumnsAndNoRows)
{
    CatalogHandles handles;
    std::unique_ptr<IResult> result(handles.m_engine->MakeNewMetadataResult(
        DSI_PRIMARY_KEYS_METADATA, {Text("c"), Text("s"), Text("t")}, "\\", "\"", false));
    EXPECT_EQ((std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ",
                                        "PK_NAME"}),
              ColumnNames(*result));
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
}

TEST_F(DataEngineTest, TypeInfoMapsDateTimeCodesToTheApplicationsVersion)
{
    struct Case
    {
        std::int32_t m_odbcVersion;
        std::int16_t m_asked;
        std::vector<std::string> m_expected;
    };
    // Under ODBC 3 the old date code 9 is turned into 91 and finds "DATE"; under ODBC 2 the code
    // 93 is turned into 11 and finds "TIMESTAMP2". Code 4 is the same in both versions.
    const Case cases[] = {
        {3, 9, {"DATE"}}, {2, 93, {"TIMESTAMP2"}}, {3, 4, {"INTEGER"}}, {2, 4, {"INTEGER"}}};
    for (const Case& c : cases)
    {
        CatalogHandles handles(c.m_odbcVersion);
        std::vector<FakeRow> rows;
        // Date and timestamp each appear under both their ODBC 3 and ODBC 2 codes, so the name
        // that comes back shows which code the filter compared with.
        for (const std::pair<const char*, std::int16_t>& type :
             {std::make_pair("DATE", std::int16_t(91)), std::make_pair("DATE2", std::int16_t(9)),
              std::make_pair("TIMESTAMP", std::int16_t(93)), std::make_pair("TIMESTAMP2", std::int16_t(11)),
              std::make_pair("INTEGER", std::int16_t(4))})
        {
            FakeRow row;
            row[DSI_TAG_TYPE_NAME] = FakeValue::Text(type.first);
            row[DSI_TAG_DATA_TYPE] = FakeValue::SmallInt(type.second);
            rows.push_back(row);
        }
        handles.m_engine->m_tables[DSI_TYPE_INFO_METADATA] = rows;
        std::unique_ptr<IResult> result(handles.m_engine->MakeNewMetadataResult(
            DSI_TYPE_INFO_METADATA, {Variant(c.m_asked)}, "\\", "\"", false));
        std::vector<std::string> names;
        for (const std::vector<std::string>& row : ReadAll(*result))
        {
            // Column 0 of the type list is TYPE_NAME.
            names.push_back(row.at(0));
        }
        EXPECT_EQ(c.m_expected, names) << c.m_asked << " under ODBC " << c.m_odbcVersion;
    }
}

TEST_F(DataEngineTest, InvalidTableIdFailsWithItsNumber)
{
    CatalogHandles handles;
    try
    {
        // The argument list is empty, yet the error expected is about the id, so the id has to be
        // rejected before the arguments matter.
        std::unique_ptr<IResult> result(handles.m_engine->MakeNewMetadataResult(
            static_cast<DSIMetadataTableID>(18), {}, "\\", "\"", false));
        FAIL() << "expected InvalidMetadataTableID";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ(orlek_wstring("InvalidMetadataTableID"), e.GetMessageKeyOrText());
        // The size is asserted first because the next line indexes the vector.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(orlek_wstring("18"), e.GetMessageParams()[0]);
    }
}

}  // namespace

namespace
{

// Ordinary filters that count how many of them are alive.
class CountedFilter : public OAMetadataFilter
{
public:
    // The count goes up in the constructor's body, after the base is complete. If the base
    // constructor throws, the destructor does not run and the count stays right.
    CountedFilter(IConnection& in_connection, const orlek_wstring& in_value,
                  DSIOutputMetadataColumnTag in_tag)
        : OAMetadataFilter(in_connection, in_value, in_tag, true)
    {
        ++s_alive;
    }
    ~CountedFilter() override { --s_alive; }
    // Shared by all instances and not reset anywhere, so a filter leaked in one place would also
    // upset later checks.
    static int s_alive;
};
int CountedFilter::s_alive = 0;

// Replaces pattern filters alone. Other kinds come from the default factory and are not counted,
// so a table-type list adds nothing to s_alive.
class CountingFilterFactory : public DSIDefaultMetadataFilterFactory
{
public:
    explicit CountingFilterFactory(IConnection* in_connection)
        : DSIDefaultMetadataFilterFactory(in_connection), m_connection(in_connection)
    {
    }
    // Escape and quote are ignored, so a pattern is compared as plain text. That is enough for a
    // test that counts filters and fetches no rows.
    DSIMetadataFilter* CreatePatternValueFilter(const orlek_wstring& in_value, const orlek_wstring&,
                                                const orlek_wstring&, DSIMetadataTableID,
                                                DSIOutputMetadataColumnTag in_tag, bool) const override
    {
        return new CountedFilter(*m_connection, in_value, in_tag);
    }

private:
    IConnection* m_connection;
};

class CountingConnection : public TestConnection
{
public:
    // The base is constructed before m_factory, so the pointer handed to the factory already
    // refers to a complete TestConnection.
    explicit CountingConnection(IEnvironment* in_environment)
        : TestConnection(in_environment), m_factory(this)
    {
    }
    // This is how the counting filters get into the engine. The factory stays a member of the
    // connection, so the connection must outlive whoever uses it.
    IMetadataFilterFactory* GetMetadataFilterFactory() override { return &m_factory; }
    CountingFilterFactory m_factory;
};

// A source whose column overrides fail, after the engine made it.
class FailingOverrideSource : public FakeMetadataSource
{
public:
    using FakeMetadataSource::FakeMetadataSource;
    void GetOverriddenColumnMetadata(DSIOverriddenTypeMetadataMap&,
                                     DSIOverriddenColumnMetadataMap&) const override
    {
        throw DSIException(orlek_wstring("FuncNotSupported"));
    }
};

// The using-declaration keeps the inherited overloads of MakeNewMetadataTable visible, which the
// override below would otherwise hide.
class FailingOverrideEngine : public TestDataEngine
{
public:
    using TestDataEngine::MakeNewMetadataTable;
    using TestDataEngine::TestDataEngine;
    DSIMetadataSource* MakeNewMetadataTable(DSIMetadataTableID,
                                            const DSIMetadataRestrictions& in_restrictions,
                                            const orlek_wstring&, const orlek_wstring&, bool) override
    {
        // The log belongs to the engine and not to the source, so it can still be read after the
        // source has been deleted.
        return new FailingOverrideSource(in_restrictions, {}, &m_sourceLog);
    }
};

TEST(DataEngineDetailsTest, FailureDeletesTheFiltersMadeSoFar)
{
    CatalogHandles handles;
    // A separate chain of connection, statement and engine is built so that the engine asks the
    // counting factory for its filters. Destruction runs in reverse order, so the engine goes
    // first and the connection last.
    CountingConnection connection(&handles.m_environment);
    Fake::FakeStatement statement(&connection);
    TestDataEngine engine(&statement);
    // Catalog, schema and table filters are made before the type list is parsed. "a,," fails there
    // because of its second comma, when three counted filters already exist.
    EXPECT_THROW(
        engine.MakeNewMetadataResult(DSI_TABLES_METADATA, {Text("c%"), Text("s%"), Text("t%"), Text("a,,")},
                                     "\\", "\"", false),
        DSIException);
    EXPECT_EQ(0, CountedFilter::s_alive);

    std::unique_ptr<IResult> result(engine.MakeNewMetadataResult(
        DSI_TABLES_METADATA, {Text("c%"), Text("s%"), Text("t%"), Text("TABLE")}, "\\", "\"", false));
    // Three and not four, because the filter for "TABLE" comes from the default factory.
    EXPECT_EQ(3, CountedFilter::s_alive) << "the result owns the filters";
    result.reset();
    EXPECT_EQ(0, CountedFilter::s_alive);
}

TEST(DataEngineDetailsTest, FailureAfterTheSourceWasMadeDeletesTheSource)
{
    CatalogHandles handles;
    FailingOverrideEngine engine(&handles.m_statement);
    // The source exists by the time its column overrides are asked for, but no result owns it yet,
    // so the engine itself has to delete it when the exception passes through.
    EXPECT_THROW(
        engine.MakeNewMetadataResult(
            DSI_TABLES_METADATA, {Text("c"), Text(nullptr), Text(nullptr), Text(nullptr)}, "\\", "\"", false),
        DSIException);
    EXPECT_TRUE(engine.m_sourceLog.m_isDestroyed);
}

TEST(DataEngineDetailsTest, WithoutDSIFilteringTheSourceGetsEveryArgumentAndAllRows)
{
    // The second argument, 0, turns off filtering by the engine for these handles.
    CatalogHandles handles(3, 0);
    handles.m_engine->m_tables[DSI_TABLES_METADATA] = {TableRow("a", "s", "t1", "TABLE"),
                                                       TableRow("b", "s", "t2", "VIEW")};
    std::unique_ptr<IResult> result = CallTables(handles, "a", "s%", "t1", "TABLE");
    // Without the engine's filters the source must be told everything, so the pattern "s%" and the
    // type list arrive unchanged, unlike in the filtering tests above.
    const DSIMetadataRestrictions expected{{DSI_TAG_TABLE_CAT, orlek_wstring("a")},
                                           {DSI_TAG_TABLE_SCHEM, orlek_wstring("s%")},
                                           {DSI_TAG_TABLE_NAME, orlek_wstring("t1")},
                                           {DSI_TAG_TABLE_TYPE, orlek_wstring("TABLE")}};
    EXPECT_EQ(expected, handles.m_engine->m_sourceLog.m_restrictions);
    // Row "t2" differs from the call in catalog, name and type and still comes back, which shows
    // that nothing is checked after the source.
    EXPECT_EQ((std::vector<std::string>{"t1", "t2"}), TableNames(*result)) << "the source filters by itself";
}

TEST(DataEngineDetailsTest, OleDbClientApiNamesTheColumnsAndAdaptsSchemaRowsets)
{
    CatalogHandles handles;
    handles.m_environment.SetProperty(DSI_ENV_API,
                                      Orlek::Support::AttributeData::MakeNewInt32AttributeData(3));
    // A new engine is made after the property has been set. The one in handles was constructed
    // earlier and is not used here.
    TestDataEngine engine(&handles.m_statement);
    std::unique_ptr<IResult> tables(engine.MakeNewMetadataResult(
        DSI_TABLES_METADATA, {Variant(), Variant(), Variant(), Variant()}, "\\", "\"", true));
    EXPECT_EQ("TABLE_CATALOG", ColumnNames(*tables).front());

    // Without the metadata-id flag nothing is adapted.
    std::unique_ptr<IResult> columns(engine.MakeNewMetadataResult(
        DSI_COLUMNS_METADATA, {Variant(), Variant(), Variant(), Variant()}, "\\", "\"", false));
    EXPECT_EQ(29u, ColumnNames(*columns).size());

    // With it, the columns come as the OLE DB schema rowset presents them.
    std::unique_ptr<IResult> adapted(engine.MakeNewMetadataResult(
        DSI_COLUMNS_METADATA, {Variant(), Variant(), Variant(), Variant()}, "\\", "\"", true));
    ASSERT_EQ(29u, ColumnNames(*adapted).size());
    // Index 10 is the eleventh column, and -7 is SQL_BIT.
    EXPECT_EQ(-7, adapted->GetSelectColumns()->GetColumn(10)->GetMetadata()->GetSqlType());
}

TEST(DataEngineDetailsTest, TypeValuesAreMappedForTheApplication)
{
    CatalogHandles odbc3(3);
    // 9 and 10 are the ODBC 2 codes for date and time, 93 is the ODBC 3 timestamp, and -5 is
    // SQL_BIGINT, which has one code in both versions.
    const std::vector<Variant> asked{Variant(std::int16_t(9)), Variant(std::int16_t(10)),
                                     Variant(std::int16_t(93)), Variant(std::int16_t(-5))};
    std::vector<std::int16_t> mapped;
    for (const Variant& value : odbc3.m_engine->MapTypeValuesIfNecessary(asked, 0))
    {
        mapped.push_back(value.GetInt16Value());
    }
    // For ODBC 3 the old codes move up, 9 to 91 and 10 to 92, and 93 is left alone. For ODBC 2,
    // below, 93 moves down to 11 and the others stay.
    EXPECT_EQ((std::vector<std::int16_t>{91, 92, 93, -5}), mapped);

    CatalogHandles odbc2(2);
    mapped.clear();
    for (const Variant& value : odbc2.m_engine->MapTypeValuesIfNecessary(asked, 0))
    {
        mapped.push_back(value.GetInt16Value());
    }
    EXPECT_EQ((std::vector<std::int16_t>{9, 10, 11, -5}), mapped);

    // With 3 as the second argument the four values are replaced by a single 0, the code that asks
    // for all types.
    const std::vector<Variant> all = odbc3.m_engine->MapTypeValuesIfNecessary(asked, 3);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(0, all[0].GetInt16Value());
}

TEST(DataEngineDetailsTest, DirectExecuteFlagStaysSet)
{
    CatalogHandles handles;
    EXPECT_FALSE(handles.m_engine->IsDirectExecuteSet());
    handles.m_engine->SetDirectExecute();
    // Prepare gives no object in this test engine; the call is here to show that it does not clear
    // the flag.
    EXPECT_EQ(nullptr, handles.m_engine->Prepare("SELECT 1"));
    EXPECT_TRUE(handles.m_engine->IsDirectExecuteSet());
}

TEST(DataEngineDetailsTest, SourceAboveTheLastTableIsRejected)
{
    CatalogHandles handles;
    std::vector<DSIOutputMetadataColumn*> columns;
    std::vector<DSIMetadataFilter*> filters;
    FakeSourceLog log;
    try
    {
        // The source is handed over as a raw pointer and belongs to the callee from then on, even
        // when the call throws. The log is declared outside the block so that it can show the
        // deletion afterwards.
        std::unique_ptr<IResult> result(handles.m_engine->GetMetadataResultImplementation(
            static_cast<DSIMetadataTableID>(18), {}, new FakeMetadataSource({}, {}, &log), columns, filters));
        FAIL() << "expected InvalidMetadataTableID";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ(orlek_wstring("InvalidMetadataTableID"), e.GetMessageKeyOrText());
        EXPECT_EQ(std::vector<orlek_wstring>{orlek_wstring("18")}, e.GetMessageParams());
    }
    EXPECT_TRUE(log.m_isDestroyed);
}

}  // namespace
