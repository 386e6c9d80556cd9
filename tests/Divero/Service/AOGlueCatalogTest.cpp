// Catalog functions under the Glue metadata method: databases and tables that a test seeds into the local
// Glue, reached through the local Divero service, which forwards Glue requests.
#include "AOCatalogFunctionsHarness.h"

#include "AwsCore/Credentials/AwsTestSupport.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Divero/AOErrorMatchers.h"
#include "fakes/Support/ProcessTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek;
using DiveroTest::Rows;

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
