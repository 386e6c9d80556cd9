// The wrapper's construction against the local Divero service: the catalog check, the connection test, the
// endpoints.
#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek::Divero;
using Aws::Utils::Json::JsonValue;

namespace
{
// Tests fill m_settings, build a client, and then check two traces of the construction: the
// requests the service logged, and the settings the client itself changed. StartedQueries reduces
// the first to the SQL texts, in log order.
class AOClientConnect : public DiveroTest::AOServiceHarness
{
protected:
    std::vector<std::string> StartedQueries() const
    {
        std::vector<std::string> queries;
        for (const JsonValue& body : LoggedBodies("StartQueryExecution"))
        {
            queries.push_back(body.View().GetString("QueryString"));
        }
        return queries;
    }
};
}  // namespace

TEST_F(AOClientConnect, ProxyApiChecksTheCatalogAndRunsNoTestQuery)
{
    m_settings.m_metadataRetrievalMethod = AO_METADATA_PROXY_API;
    m_settings.m_connectionTest = true;
    m_settings.m_catalog = "othercatalog";
    std::unique_ptr<AOClient> client = MakeClient();
    // Counted before the two catalog calls below, so this one request comes from construction
    // alone.
    EXPECT_EQ(1u, Logged("GetCatalogs").size());
    EXPECT_EQ("{}", Logged("GetCatalogs")[0].View().GetString("body"));
    EXPECT_TRUE(StartedQueries().empty());
    // The client writes back into the fixture's settings: with ProxyAPI the pending connection
    // test is switched off, and no query is started.
    EXPECT_FALSE(m_settings.m_connectionTest);
    // The setting spells the name "othercatalog" and this lookup "OtherCatalog"; both are
    // accepted, so letter case does not count.
    EXPECT_EQ("other-catalog-id", client->GetCatalogIdWithProxyApi("OtherCatalog"));
    const std::vector<AOCatalog> catalogs = client->GetCatalogs();
    ASSERT_EQ(2u, catalogs.size());
    EXPECT_EQ("AwsDataCatalog", catalogs[0].m_name);
    EXPECT_EQ("123456789012", catalogs[0].m_id);
}

TEST_F(AOClientConnect, AnUnknownCatalogFailsTheConnect)
{
    m_settings.m_metadataRetrievalMethod = AO_METADATA_PROXY_API;
    m_settings.m_catalog = "NoSuch";
    // The error carries the catalog name exactly as it was set. 3D000 is the SQLSTATE for an
    // invalid catalog name.
    const std::vector<std::string> params = {"NoSuch"};
    DiveroTest::ExpectError([&] { MakeClient(); }, "3D000", "AOInvalidCatalog", &params);
}

TEST_F(AOClientConnect, TheQueryMethodTestsTheConnectionWithSelectOne)
{
    m_settings.m_connectionTest = true;
    std::unique_ptr<AOClient> client = MakeClient();
    // Comparing the whole list proves that the test query ran once and that construction started
    // no other query.
    EXPECT_EQ(std::vector<std::string>{"Select 1"}, StartedQueries());
    EXPECT_TRUE(Logged("GetCatalogs").empty());
    // Outside ProxyAPI there is one catalog without an id.
    const std::vector<AOCatalog> catalogs = client->GetCatalogs();
    ASSERT_EQ(1u, catalogs.size());
    EXPECT_EQ("AwsDataCatalog", catalogs[0].m_name);
    EXPECT_EQ("", catalogs[0].m_id);
}

TEST_F(AOClientConnect, AutoSettlesOnGlueWhenItsImportIsCompleted)
{
    m_settings.m_metadataRetrievalMethod = AO_METADATA_AUTO;
    m_settings.m_connectionTest = true;
    std::unique_ptr<AOClient> client = MakeClient();
    // Auto is only a starting value: construction replaces it in m_settings with the method it
    // settled on. Choosing Glue also clears the connection test, so no query follows.
    EXPECT_EQ(AO_METADATA_GLUE, m_settings.m_metadataRetrievalMethod);
    EXPECT_FALSE(m_settings.m_connectionTest);
    EXPECT_TRUE(StartedQueries().empty());
    std::size_t glueCalls = 0;
    for (const JsonValue& entry : LocalDivero::ReadLog())
    {
        // The log also holds requests of other tests. Only a path that begins with this fixture's
        // base path counts, hence the comparison of the find position with 0 instead of a mere
        // search.
        const bool isOurs = 0 == entry.View().GetString("path").find(m_basePath);
        glueCalls +=
            (isOurs && ("AWSGlue.GetCatalogImportStatus" == entry.View().GetString("target"))) ? 1 : 0;
    }
    EXPECT_EQ(1u, glueCalls);
}

TEST_F(AOClientConnect, AutoFallsBackToQueriesWhenGlueCannotBeReached)
{
    m_settings.m_metadataRetrievalMethod = AO_METADATA_AUTO;
    m_settings.m_connectionTest = true;
    // Nothing listens on port 1: a network failure, whatever the retries.
    m_settings.m_glueEndpointOverride = "127.0.0.1:1";
    std::unique_ptr<AOClient> client = MakeClient();
    // An unreachable Glue does not fail the connect. The method becomes Query, the connection test
    // stays due, and so "Select 1" runs; the Glue error appears only in the log.
    EXPECT_EQ(AO_METADATA_QUERY, m_settings.m_metadataRetrievalMethod);
    EXPECT_EQ(std::vector<std::string>{"Select 1"}, StartedQueries());
    EXPECT_TRUE(m_log.Contains("Error occur while calling Glue API GetCatalogImportStatus.")) << m_log.Dump();
}

TEST_F(AOClientConnect, UseAWSLoggerSendsTheAwsLayersStatementsIntoTheDriverLog)
{
    struct Case
    {
        const char* value;
        bool isLogged;
    };
    // Only the exact value "1" turns the logging on; "true" counts as off.
    const Case cases[] = {{"1", true}, {"true", false}, {"0", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each case gets its own log, so a line written for "1" cannot satisfy a later case. The
        // driver settings must be in force before the client is built.
        Orlek::Fake::RecordingLogger driverLog(Orlek::Support::LOG_DEBUG);
        m_settings.m_log = &driverLog;
        Orlek::DSI::Fake::ScopedDriverSettings driverSettings(
            std::vector<std::pair<std::string, std::string>>{{"UseAWSLogger", c.value}});
        {
            // The client dies in this inner scope, before driverLog, which m_settings.m_log points
            // to.
            std::unique_ptr<AOClient> client = MakeClient();
        }
        EXPECT_EQ(c.isLogged, driverLog.Contains("AWS client layer started")) << driverLog.Dump();
    }
}

TEST_F(AOClientConnect, TheAwsLayerRunsWhileAWrapperLives)
{
    Orlek::Fake::RecordingLogger driverLog(Orlek::Support::LOG_DEBUG);
    m_settings.m_log = &driverLog;
    Orlek::DSI::Fake::ScopedDriverSettings driverSettings(
        std::vector<std::pair<std::string, std::string>>{{"UseAWSLogger", "1"}});
    // Counts the debug messages that contain the text; a message counts once even if the text
    // occurs in it twice.
    const auto count = [&driverLog](const std::string& in_text)
    {
        std::size_t found = 0;
        for (const std::string& text : driverLog.Texts(Orlek::Support::LOG_DEBUG))
        {
            found += (std::string::npos == text.find(in_text)) ? 0 : 1;
        }
        return found;
    };
    {
        std::unique_ptr<AOClient> first = MakeClient();
        // The second wrapper joins the running layer, so the start is logged once for both.
        std::unique_ptr<AOClient> second = MakeClient();
        EXPECT_EQ(1u, count("AWS client layer started"));
    }
    // Two wrappers have gone but only one stop is logged: the layer ends with the last of them,
    // not with each.
    EXPECT_EQ(1u, count("AWS client layer stopping"));
    // A wrapper built after the stop starts the layer anew, which brings the total of start
    // messages to 2.
    std::unique_ptr<AOClient> third = MakeClient();
    EXPECT_EQ(2u, count("AWS client layer started"));
}

TEST_F(AOClientConnect, AFailedConnectGivesItsStartOfTheAwsLayerBack)
{
    Orlek::Fake::RecordingLogger driverLog(Orlek::Support::LOG_DEBUG);
    m_settings.m_log = &driverLog;
    Orlek::DSI::Fake::ScopedDriverSettings driverSettings(
        std::vector<std::pair<std::string, std::string>>{{"UseAWSLogger", "1"}});
    m_settings.m_metadataRetrievalMethod = AO_METADATA_PROXY_API;
    m_settings.m_catalog = "NoSuch";
    // The catalog is refused after the layer has started. A constructor that throws never gets its
    // destructor run, so the stop logged below has to come from the cleanup of what was already
    // built.
    DiveroTest::ExpectError([&] { MakeClient(); }, "3D000", "AOInvalidCatalog");
    EXPECT_TRUE(driverLog.Contains("AWS client layer started")) << driverLog.Dump();
    EXPECT_TRUE(driverLog.Contains("AWS client layer stopping")) << driverLog.Dump();
}

TEST_F(AOClientConnect, MetadataStringResultsAreEveryRowsFirstValue)
{
    std::unique_ptr<AOClient> client = MakeClient();
    const std::vector<std::string> schemas = client->GetMetadataStringResults("SHOW SCHEMAS");
    // Membership is checked instead of the whole list, so other schemas and any order are
    // accepted.
    EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "default"));
    EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "sales"));
}

TEST_F(AOClientConnect, TheStreamingPortJoinsTheApiOverridesHost)
{
    m_settings.m_useResultsetStreaming = true;
    // With the streaming override empty, the client has to build the endpoint from the API
    // override's host and the port set below.
    m_settings.m_streamingEndpointOverride.clear();
    const std::string& stream = LocalDivero::Get().streamEndpoint;
    m_settings.m_streamingClientPort = stream.substr(stream.rfind(':') + 1);
    std::unique_ptr<AOClient> client = MakeClient();
    Orlek::DSI::Fake::FakeStatement statement(nullptr);
    AOQueryExecutor executor(statement, &m_log, "SELECT n FROM numbers WHERE n <= 2", true, *client,
                             m_settings, DEFAULT_CATALOG_NAME, false, true);
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    executor.GetResults()->Reset();
    // Two rows satisfy n <= 2; receiving both shows that the derived endpoint was reached.
    EXPECT_EQ(2u, DiveroTest::ReadRows(*executor.GetResults()->GetCurrentResult()).size());
    // The API override's base path is not part of the derived streaming endpoint.
    EXPECT_TRUE(LoggedStreams().empty());
}
