// The Divero data source through the data store interface alone: driver, environment, connection, statement,
// engine.
#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IDataEngine.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/Core/AODriver.h"
#include "Support/AttributeData.h"
#include "fakes/DSI/FakeConnectionSettingsRequest.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orlek;
using Aws::Utils::Json::JsonValue;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
class AODataSource : public DiveroTest::AOServiceHarness
{
protected:
    AODataSource()
    {
        DSI::Fake::FakeDataSourceConfig::Get().m_driverFactory = Divero::CreateDiveroDriver;
        std::uint64_t instanceId = 0;
        m_driver.reset(DSI::DSIDriverFactory(instanceId));
        m_instanceId = instanceId;
        m_environment.reset(m_driver->CreateEnvironment());
        // What the ODBC layer sets on every environment: an ODBC client.
        m_environment->SetProperty(DSI::DSI_ENV_API, Support::AttributeData::MakeNewInt32AttributeData(0));
        m_connection.reset(m_environment->CreateConnection());
        const LocalDivero::Service& service = LocalDivero::Get();
        Set("AwsRegion", service.region);
        Set("EndpointOverride", service.endpoint + m_basePath);
        Set("StreamingEndpointOverride", service.streamEndpoint + m_basePath);
        Set("TrustedCerts", service.caFile);
        Set("AuthenticationType", "IAM Credentials");
        Set("UID", service.accessKeyId);
        Set("PWD", service.secretAccessKey);
    }

    ~AODataSource() override
    {
        m_executor.reset();
        m_engine.reset();
        m_statement.reset();
        m_connection.reset();
        m_environment.reset();
        m_driver.reset();
        DSI::Fake::FakeDataSourceConfig::Reset();
    }

    void Set(const std::string& in_key, const std::string& in_value)
    {
        m_request.m_settings[Support::orlek_wstring(in_key)] =
            Support::Variant(Support::orlek_wstring(in_value));
    }

    // Connects, then prepares the text for a direct execution.
    void Prepare(const std::string& in_sql)
    {
        if (!m_statement)
        {
            m_connection->Connect(m_request);
            m_statement.reset(m_connection->CreateStatement());
            m_engine.reset(m_statement->CreateDataEngine());
            m_engine->SetDirectExecute();
        }
        m_executor.reset();
        m_executor.reset(m_engine->Prepare(Support::orlek_wstring(
            in_sql.data(), static_cast<std::int32_t>(in_sql.size()), Support::ENC_UTF8)));
    }

    DSI::IResult& Execute()
    {
        m_executor->Execute(nullptr, nullptr, nullptr, nullptr);
        m_executor->GetResults()->Reset();
        return *m_executor->GetResults()->GetCurrentResult();
    }

    std::vector<std::string> StartedQueries() const
    {
        std::vector<std::string> queries;
        for (const JsonValue& body : LoggedBodies("StartQueryExecution"))
        {
            queries.push_back(body.View().GetString("QueryString"));
        }
        return queries;
    }

    std::unique_ptr<DSI::IDriver> m_driver;
    std::uint64_t m_instanceId = 0;
    std::unique_ptr<DSI::IEnvironment> m_environment;
    std::unique_ptr<DSI::IConnection> m_connection;
    DSI::Fake::FakeConnectionSettingsRequest m_request;
    std::unique_ptr<DSI::IStatement> m_statement;
    std::unique_ptr<DSI::IDataEngine> m_engine;
    std::unique_ptr<DSI::IQueryExecutor> m_executor;
};
}  // namespace

TEST_F(AODataSource, ReadsTheSampleTableWithOnlyEndpointsCertificatesAndKeysSet)
{
    Prepare("SELECT * FROM sample ORDER BY id");
    DSI::IResult& result = Execute();
    ASSERT_EQ(17, result.GetSelectColumns()->GetColumnCount());
    const Rows rows = DiveroTest::ReadRows(result);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("1", rows[0][0]);
    EXPECT_EQ("alpha", rows[0][1]);
    EXPECT_EQ("12.50", rows[0][10]);
    EXPECT_EQ("second row", rows[1][16]);
    // Streaming is on by default; ProxyAPI checked the catalog, so no test query ran.
    EXPECT_EQ(1u, LoggedStreams().size());
    EXPECT_EQ(1u, Logged("GetCatalogs").size());
    EXPECT_EQ(std::vector<std::string>{"SELECT * FROM sample ORDER BY id"}, StartedQueries());
    EXPECT_EQ(static_cast<std::uint64_t>(::getpid()), m_instanceId);
}

TEST_F(AODataSource, SendsTheStartWithTheDefaultDatabaseAndNoWorkGroup)
{
    Prepare("SELECT 1");
    Execute();
    const std::vector<JsonValue> bodies = LoggedBodies("StartQueryExecution");
    ASSERT_EQ(1u, bodies.size());
    const auto start = bodies[0].View();
    EXPECT_EQ("default", start.GetObject("QueryExecutionContext").GetString("Database"));
    EXPECT_FALSE(start.GetObject("QueryExecutionContext").KeyExists("Catalog"));
    EXPECT_TRUE(start.GetObject("ResultConfiguration").KeyExists("OutputLocation"));
    EXPECT_FALSE(start.KeyExists("WorkGroup"));
}

TEST_F(AODataSource, AnswersTheFixedInformationQuestions)
{
    m_connection->Connect(m_request);
    EXPECT_EQ("Zazire Divero",
              DiveroTest::Utf8Of(*m_connection->GetProperty(DSI::DSI_CONN_DBMS_NAME)->GetWStringValue()));
    EXPECT_EQ(0x955FFFu, m_connection->GetProperty(DSI::DSI_CONN_STRING_FUNCTIONS)->GetUInt32Value());
    EXPECT_EQ(0x80719Cu, m_connection->GetProperty(DSI::DSI_CONN_CONVERT_TINYINT)->GetUInt32Value());
    EXPECT_EQ(0xA2F99Du, m_connection->GetProperty(DSI::DSI_CONN_CONVERT_WVARCHAR)->GetUInt32Value());
    EXPECT_EQ(32767u, m_connection->GetProperty(DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN)->GetUInt32Value());
    EXPECT_EQ(
        "AwsDataCatalog",
        DiveroTest::Utf8Of(*m_connection->GetProperty(DSI::DSI_CONN_CURRENT_CATALOG)->GetWStringValue()));
    EXPECT_EQ("1.1.0.0001-preview",
              DiveroTest::Utf8Of(*m_driver->GetProperty(DSI::DSI_DRIVER_DRIVER_VER)->GetWStringValue()));
}

TEST_F(AODataSource, AnUnknownCatalogFailsTheConnect)
{
    Set("Catalog", "NoSuch");
    DiveroTest::ExpectError([&] { m_connection->Connect(m_request); }, "3D000", "AOInvalidCatalog");
}

TEST_F(AODataSource, SendsEscapesRewritten)
{
    Set("UseResultsetStreaming", "0");
    struct Case
    {
        const char* sql;
        const char* sent;
    };
    const Case cases[] = {
        {"SELECT {fn LEFT(name, 3)} FROM sample", "SELECT SUBSTR(name,1,3) FROM sample"},
        {"SELECT {fn CONVERT(id, SQL_VARCHAR(20))} FROM sample",
         "SELECT CAST(id AS varchar(20)) FROM sample"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        Prepare(c.sql);
        Execute();
        expected.push_back(c.sent);
    }
    EXPECT_EQ(expected, StartedQueries());
}

TEST_F(AODataSource, RefusedEscapesSendNothing)
{
    struct Case
    {
        const char* sql;
        const char* state;
        const char* key;
    };
    const Case cases[] = {
        {"SELECT * FROM {oj sample a LEFT OUTER JOIN sample b ON a.id = b.id}", "22025",
         "AOUnsupportedOdbcEscape"},
        {"SELECT {fn SOUNDEX(name)} FROM sample", "42000", "AOUnsupportedScalarFn"},
        {"SELECT {fn SUBSTRING(name, 2)} FROM sample", "07001", "AOInvalidEscapeParams"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        DiveroTest::ExpectError([&] { Prepare(c.sql); }, c.state, c.key);
    }
    const std::vector<std::string> params = {"SUBSTRING(name,2)"};
    DiveroTest::ExpectError([&] { Prepare("SELECT {fn SUBSTRING(name, 2)} FROM sample"); }, "07001",
                            "AOInvalidEscapeParams", &params);
    EXPECT_TRUE(StartedQueries().empty());
}

TEST_F(AODataSource, PreparingBeforeAnyConnectIsConnectionNotOpen)
{
    m_statement.reset(m_connection->CreateStatement());
    m_engine.reset(m_statement->CreateDataEngine());
    DiveroTest::ExpectError([&] { m_engine->Prepare(Support::orlek_wstring("SELECT 1")); }, "08003",
                            "AOConnectionNotOpen");
}

TEST_F(AODataSource, PreparedStatementsCarryTheirColumnsBeforeExecution)
{
    m_connection->Connect(m_request);
    m_statement.reset(m_connection->CreateStatement());
    m_engine.reset(m_statement->CreateDataEngine());
    m_executor.reset(
        m_engine->Prepare(Support::orlek_wstring("-- columns of sample\nSELECT id, name FROM sample;")));
    ASSERT_NE(nullptr, m_executor->GetPrepareMetadata());
    EXPECT_EQ(2, m_executor->GetPrepareMetadata()->GetColumnCount());
    EXPECT_EQ(
        std::vector<std::string>{
            "SELECT * FROM (-- columns of sample\nSELECT id, name FROM sample\n) T LIMIT 0"},
        StartedQueries());
}
