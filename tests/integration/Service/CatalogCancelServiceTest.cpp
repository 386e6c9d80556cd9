// SQLCancel of a catalog call through a driver manager against the local Divero service, under every
// metadata retrieval method: the service holds the call's request for one table, and the cancel ends the
// call with HY008 long before the answer would come.
#include "AwsCore/Credentials/AwsTestSupport.h"
#include "fakes/ServiceClients/LocalDivero.h"
#include "fakes/Support/ProcessTag.h"
#include "integration/Service/ServiceTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The service holds the request this long; a cancelled call returns within HANG_LIMIT of its cancel: a
// hang check with room for a loaded machine, well below the hold, so a call that waits for the answer
// fails it.
constexpr int HELD_SECONDS = 30;
constexpr milliseconds HANG_LIMIT(10000);
static_assert(HELD_SECONDS * 1000 > 2 * HANG_LIMIT.count(),
              "a call that waits for the answer fails the check");

// The table whose request is held, and the text by which this test finds that request in the service log.
struct HeldTable
{
    std::string schema;
    std::string table;
    std::string unique;
};

// One metadata retrieval method: its connection keys, the held request's target, the script that holds it
// and the text by which the held request is told from the others to that target.
struct Method
{
    const char* name;
    const char* target;
    HeldTable (*setUp)(SQLHSTMT in_stmt, const std::string& in_gluePrefix);
    std::string (*hold)(const HeldTable& in_held);
    std::string (*heldText)(const HeldTable& in_held);
};

// A table of this test in the fixture's "default" schema ("t_", as the catalog tests leave such tables out).
HeldTable DiveroTable(SQLHSTMT in_stmt, const std::string&)
{
    std::string name = LocalDivero::UniqueName("t_cancel");
    std::replace(name.begin(), name.end(), '-', '_');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Changing no rows, the statement answers SQL_NO_DATA.
    std::string create = "CREATE TABLE " + name + " (a integer)";
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(in_stmt, reinterpret_cast<SQLCHAR*>(&create[0]), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(in_stmt, SQL_CLOSE));
    return {"default", name, name};
}

// The table "events" of this suite's Glue database.
HeldTable GlueTable(SQLHSTMT, const std::string& in_gluePrefix)
{
    return {in_gluePrefix + "_alpha", "events", in_gluePrefix + "_alpha"};
}

std::string HoldDiveroGetTable(const HeldTable& in_held)
{
    return R"({"operation": "ZazireDivero.GetTable", "request": {"Name": ")" + in_held.table +
           R"("}, "response_delay_seconds": )" + std::to_string(HELD_SECONDS) + "}";
}

std::string HoldGlueGetTable(const HeldTable& in_held)
{
    return R"({"operation": "AWSGlue.GetTable", "request": {"DatabaseName": ")" + in_held.schema +
           R"(", "Name": ")" + in_held.table + R"("}, "response_delay_seconds": )" +
           std::to_string(HELD_SECONDS) + "}";
}

std::string HoldDescribe(const HeldTable& in_held)
{
    return R"({"match": "DESCRIBE `)" + in_held.schema + "`.`" + in_held.table +
           R"(`", "states": [{"state": "RUNNING", "seconds": )" + std::to_string(HELD_SECONDS) + "}]}";
}

std::string TableName(const HeldTable& in_held)
{
    return in_held.unique;
}

// Not the table's name alone: the CREATE TABLE that made the table was a start as well, and a cancel made
// once that one is seen may come before the catalog call began, with nothing to end.
std::string DescribeText(const HeldTable& in_held)
{
    return "DESCRIBE `" + in_held.schema + "`.`" + in_held.table + "`";
}

const Method METHODS[] = {
    {"ProxyAPI", "ZazireDivero.GetTable", DiveroTable, HoldDiveroGetTable, TableName},
    {"Query", "ZazireDivero.StartQueryExecution", DiveroTable, HoldDescribe, DescribeText},
    {"Glue", "AWSGlue.GetTable", GlueTable, HoldGlueGetTable, TableName},
};

class CatalogCancelServiceTest : public OwnPathServiceTest, public ::testing::WithParamInterface<Method>
{
protected:
    CatalogCancelServiceTest() : OwnPathServiceTest("t_cancel") {}

    static void SetUpTestSuite()
    {
        s_gluePrefix = "gluecancel" + TestSupport::ProcessTag();
        ASSERT_EQ(0, AwsTest::RunCommand({AwsTest::PythonExecutable(),
                                          AwsTest::SourceDir() + "/tests/AwsCore/Glue/seed_glue.py", "--port",
                                          std::to_string(AwsTest::AwsPeerPort()), "--prefix", s_gluePrefix,
                                          "--region", LocalDivero::Get().region}));
    }

    // Waits up to HANG_LIMIT for the held request (its target, its unique text) to reach the service.
    static bool WaitForHeldRequest(const std::string& in_target, const std::string& in_unique)
    {
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while (Clock::now() < end)
        {
            for (const Aws::Utils::Json::JsonValue& entry : LocalDivero::ReadLog())
            {
                if ((in_target == entry.View().GetString("target")) &&
                    (std::string::npos != entry.View().GetString("body").find(in_unique)))
                {
                    return true;
                }
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }

    static std::string s_gluePrefix;
};

std::string CatalogCancelServiceTest::s_gluePrefix;

}  // namespace

TEST_P(CatalogCancelServiceTest, ACancelEndsTheCatalogCallWithHY008)
{
    const Method& method = GetParam();
    Reconnect(std::string("MetadataRetrievalMethod=") + method.name +
              ";GlueEndpointOverride=" + LocalDivero::Get().endpoint + ";");
    const HeldTable held = method.setUp(m_stmt, s_gluePrefix);
    const LocalDivero::Script script(LocalDivero::UniqueName("t_cancel"), method.hold(held));

    const SQLHSTMT stmt = m_stmt;
    std::future<Clock::time_point> cancelled = std::async(
        std::launch::async,
        [stmt, &method, &held]()
        {
            EXPECT_TRUE(WaitForHeldRequest(method.target, method.heldText(held))) << "the held request never came";
            const Clock::time_point at = Clock::now();
            EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(stmt));
            return at;
        });
    const SQLRETURN result = Api().SQLColumns(m_stmt, nullptr, 0, Text(held.schema), SQL_NTS,
                                              Text(held.table), SQL_NTS, nullptr, 0);
    const Clock::time_point returned = Clock::now();
    const Clock::time_point cancelledAt = cancelled.get();
    const milliseconds took =
        std::chrono::duration_cast<milliseconds>(std::max(returned, cancelledAt) - cancelledAt);
    std::printf("%s: SQLColumns returned %d %lld ms after the cancel\n", method.name,
                static_cast<int>(result), static_cast<long long>(took.count()));
    EXPECT_EQ(SQL_ERROR, result);
    ExpectState("HY008");
    EXPECT_LT(took, HANG_LIMIT);
}

INSTANTIATE_TEST_SUITE_P(Methods, CatalogCancelServiceTest, ::testing::ValuesIn(METHODS),
                         [](const ::testing::TestParamInfo<Method>& in_info) { return in_info.param.name; });
