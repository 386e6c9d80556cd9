// Catalog functions under the Glue metadata method: databases and tables that a test seeds into the local
// Glue, reached through the local Divero service, which forwards Glue requests.
#include "AOCatalogFunctionsHarness.h"

#include "AwsCore/Credentials/AwsTestSupport.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Divero/AOErrorMatchers.h"
#include "fakes/Support/ProcessTag.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek;
using DiveroTest::Rows;
using namespace std::chrono_literals;

namespace
{
class AOGlueCatalog : public DiveroTest::AOCatalogFunctionsHarness
{
protected:
    // Databases of this suite alone: the local Glue is shared with other tests.
    static void SetUpTestSuite()
    {
        s_prefix = "aoglue" + TestSupport::ProcessTag();
        ASSERT_EQ(0, AwsTest::RunCommand({AwsTest::PythonExecutable(),
                                          AwsTest::SourceDir() + "/tests/AwsCore/Glue/seed_glue.py", "--port",
                                          std::to_string(AwsTest::AwsPeerPort()), "--prefix", s_prefix,
                                          "--region", LocalDivero::Get().region, "--partition-key", "dt"}));
    }

    // Glue takes no base path: its requests go to the service's root and are told apart by the databases
    // they name.
    AOGlueCatalog()
    {
        Set("MetadataRetrievalMethod", "Glue");
        Set("ConnectionTest", "0");
        Set("GlueEndpointOverride", LocalDivero::Get().endpoint);
    }

    // The bodies of the Glue requests of the operation that name this suite's databases.
    static std::vector<std::string> GlueBodies(const std::string& in_operation)
    {
        return LocalDivero::GlueBodiesWith(in_operation, s_prefix);
    }

    // A catalog call whose Glue request the service answers late.
    struct SlowCall
    {
        const char* name;
        std::string operation;
        // The request members that tell this test's request from the others'.
        std::string request;
        std::function<std::unique_ptr<DSI::IResult>()> call;
    };

    // The call, cancelled while it waits, ends with HY008 within a second; the statement's next call,
    // the cancel cleared as the ODBC layer clears it, returns rows.
    void ExpectCancelEndsTheWait(const SlowCall& in_slow)
    {
        SCOPED_TRACE(in_slow.name);
        auto late = std::make_unique<LocalDivero::Script>(
            LocalDivero::UniqueName("aoglue"), R"({"operation": "AWSGlue.)" + in_slow.operation +
                                                   R"(", "request": )" + in_slow.request +
                                                   R"(, "response_delay_seconds": 8})");
        std::future<std::unique_ptr<DSI::IResult>> running = std::async(std::launch::async, in_slow.call);
        ASSERT_EQ(std::future_status::timeout, running.wait_for(300ms)) << "the call did not wait for Glue";
        m_statement->OnCancel();
        ASSERT_EQ(std::future_status::ready, running.wait_for(1s)) << "the cancel did not end the wait";
        DiveroTest::ExpectError([&] { running.get(); }, "HY008", "AOCatalogCallCancel");
        late.reset();
        m_statement->ClearCancel();
        EXPECT_FALSE(DiveroTest::ReadRows(*in_slow.call()).empty());
    }

    static std::string s_prefix;
};

std::string AOGlueCatalog::s_prefix;
}  // namespace

TEST_F(AOGlueCatalog, TablesOfTheMatchingDatabasesNameTheDefaultCatalog)
{
    Connect();
    std::unique_ptr<DSI::IResult> result = CallTables("%", (s_prefix + "%").c_str(), nullptr, nullptr);
    Rows expected = {{"AwsDataCatalog", s_prefix + "_alpha", "events", "TABLE", ""}};
    for (int i = 0; i < 5; ++i)
    {
        expected.push_back({"AwsDataCatalog", s_prefix + "_beta", "t" + std::to_string(i), "TABLE", ""});
    }
    EXPECT_EQ(expected, DiveroTest::ReadRows(*result));
    EXPECT_TRUE(Logged("GetNamespaces").empty());
    EXPECT_LE(2u, GlueBodies("GetTables").size());
}

TEST_F(AOGlueCatalog, ColumnsComeInTheirOrderWithThePartitionKeyLast)
{
    Connect();
    std::unique_ptr<DSI::IResult> result =
        CallColumns(nullptr, (s_prefix + "_alpha").c_str(), "events", nullptr);
    EXPECT_EQ((Rows{{"id", "1", "row id"}, {"payload", "2", "raw text"}, {"dt", "3", "partition day"}}),
              NamesOrdinalsAndRemarks(*result));
    EXPECT_FALSE(GlueBodies("GetTable").empty());
}

TEST_F(AOGlueCatalog, AGlueThatCannotBeReachedIsAnAuthorizationFailure)
{
    // A loopback port nothing listens on.
    Set("GlueEndpointOverride", "127.0.0.1:9");
    Connect();
    DiveroTest::ExpectError([&] { CallTables(nullptr, nullptr, nullptr, nullptr); }, "28000",
                            "AOGlueClientNotAvailableError");
}

TEST_F(AOGlueCatalog, ACancelEndsACallThatWaitsOnGlueWithHY008)
{
    // The page size tells this process's database lists from those of the tests running beside it.
    const std::string pageSize = std::to_string(1 + (getpid() % 47));
    Set("RowsToFetchPerBlock", pageSize);
    Connect();
    const std::string schemas = s_prefix + "%";
    const std::string alpha = s_prefix + "_alpha";
    const SlowCall calls[] = {
        {"SQLTables waiting for the databases", "GetDatabases", R"({"MaxResults": )" + pageSize + "}",
         [&] { return CallTables(nullptr, schemas.c_str(), "%", nullptr); }},
        {"SQLColumns waiting for the table", "GetTable",
         R"({"DatabaseName": ")" + alpha + R"(", "Name": "events"})",
         [&] { return CallColumns(nullptr, alpha.c_str(), "events", nullptr); }},
    };
    for (const SlowCall& slow : calls)
    {
        ExpectCancelEndsTheWait(slow);
    }
}
