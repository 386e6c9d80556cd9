// The query timeout against the local Divero service: an execution whose query has no result within it
// ends with HYT00 once the query is stopped, however far its start got; one that ends in time is left
// alone; a catalog call's statement is bounded alike.
#include "AOServiceHarness.h"
#include "Divero/AOErrorMatchers.h"
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "Support/AutoVector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

using namespace Orlek::Divero;
using Aws::Utils::Json::JsonValue;
using Clock = std::chrono::steady_clock;
using QueryState = Aws::Divero::Model::QueryExecutionState;

namespace
{
// Every timed-out call returns within this: a hang check with room for a loaded machine. A held query
// ends by itself 25 s after its start (the scripts' "seconds": 25), so that a call that waits for it
// fails the check instead of hanging the test.
constexpr std::chrono::seconds HANG_LIMIT(20);

// A script of the test's query, and what a run of it within a timeout of TIMEOUT_SECONDS ends with.
struct TimeoutCase
{
    const char* name;
    // Members after the query's "match".
    const char* members;
    // "": the query's result comes in time.
    const char* key;
    std::size_t stops;
    // The state the service holds the query in at the end.
    QueryState finalState;
};

const std::uint64_t TIMEOUT_SECONDS = 1;

const TimeoutCase CASES[] = {
    {"held RUNNING", R"("states": [{"state": "RUNNING", "seconds": 25}])", "AOQueryTimeout", 1,
     QueryState::CANCELLED},
    {"held QUEUED", R"("states": [{"state": "QUEUED", "seconds": 25}])", "AOQueryTimeout", 1,
     QueryState::CANCELLED},
    // The start is answered well after the deadline: the stop learns the query by sending the start again
    // with the same token, or from the first start's late answer.
    {"started late",
     R"("states": [{"state": "RUNNING", "seconds": 25}], "response_delay_seconds": {"StartQueryExecution": 4})",
     "AOQueryTimeout", 1, QueryState::CANCELLED},
    {"stop refused",
     R"("states": [{"state": "RUNNING", "seconds": 25}], "faults": [{"operation": "StopQueryExecution", "kind": "server_error", "count": 100}])",
     "AOQueryTimeoutStopFailed", 1, QueryState::RUNNING},
    {"in time", R"("states": [{"state": "RUNNING", "seconds": 0.3}])", "", 0, QueryState::SUCCEEDED},
};

class AOQueryTimeout : public DiveroTest::AOServiceHarness, public ::testing::WithParamInterface<TimeoutCase>
{
protected:
    // The service's record of the query with this id.
    Aws::Divero::Model::QueryExecution Execution(const std::string& in_queryExecutionId) const
    {
        Aws::Divero::DiveroClient divero(
            LocalDivero::Credentials(), LocalDivero::Configuration(LocalDivero::Get().endpoint + m_basePath));
        Aws::Divero::Model::GetQueryExecutionRequest request;
        request.SetQueryExecutionId(in_queryExecutionId);
        const auto outcome = divero.GetQueryExecution(request);
        EXPECT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        return outcome.GetResult().GetQueryExecution();
    }

    // The ids the stop requests of this test named.
    std::vector<std::string> StoppedQueries() const
    {
        std::vector<std::string> ids;
        for (const JsonValue& stop : LoggedBodies("StopQueryExecution"))
        {
            ids.push_back(stop.View().GetString("QueryExecutionId"));
        }
        return ids;
    }
};
}  // namespace

TEST_P(AOQueryTimeout, AnExecutionWithoutAResultInTimeEndsWithHYT00OnceItsQueryIsStopped)
{
    const TimeoutCase& timeoutCase = GetParam();
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", )" + timeoutCase.members + "}");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    const Clock::time_point started = Clock::now();
    std::future<void> execution = std::async(
        std::launch::async, [&]() { client->ExecuteQuery(context, "AwsDataCatalog", TIMEOUT_SECONDS); });
    ASSERT_EQ(std::future_status::ready, execution.wait_for(HANG_LIMIT));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    std::printf("%s: the execution returned after %lld ms (timeout %llu s)\n", timeoutCase.name,
                static_cast<long long>(took.count()), static_cast<unsigned long long>(TIMEOUT_SECONDS));
    if (std::string(timeoutCase.key).empty())
    {
        EXPECT_NO_THROW(execution.get());
        EXPECT_EQ(QueryState::SUCCEEDED, Execution(context.m_queryExecutionId).GetStatus().GetState());
    }
    else
    {
        try
        {
            execution.get();
            ADD_FAILURE() << "the execution succeeded";
        }
        catch (const Orlek::Support::ErrorException& e)
        {
            EXPECT_EQ("HYT00", DiveroTest::StateOf(e));
            EXPECT_EQ(timeoutCase.key, DiveroTest::Utf8Of(e.GetMessageKeyOrText()));
            const std::vector<std::string> params = DiveroTest::ParamsOf(e);
            ASSERT_LE(2u, params.size());
            EXPECT_EQ(std::to_string(TIMEOUT_SECONDS), params[0]);
            EXPECT_EQ(sql, params[1]);
        }
        EXPECT_GE(took, std::chrono::seconds(TIMEOUT_SECONDS)) << "the timeout came early";
    }
    const std::vector<std::string> stopped = StoppedQueries();
    ASSERT_EQ(timeoutCase.stops, stopped.size());
    if (!stopped.empty())
    {
        const Aws::Divero::Model::QueryExecution query = Execution(stopped[0]);
        EXPECT_EQ(sql, query.GetQuery()) << "the stop names the query that timed out";
        EXPECT_EQ(timeoutCase.finalState, query.GetStatus().GetState());
    }
    if (QueryState::RUNNING == timeoutCase.finalState)
    {
        EXPECT_TRUE(m_log.Contains("the query may still run on the service")) << m_log.Dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AOQueryTimeout, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TimeoutCase>& in_info)
                         {
                             std::string name = in_info.param.name;
                             for (char& c : name)
                             {
                                 c = (' ' == c) ? '_' : c;
                             }
                             return name;
                         });

namespace
{
class AOQueryTimeoutOfCatalogCalls : public DiveroTest::AOServiceHarness
{
};
}  // namespace

// A DESCRIBE held RUNNING: the columns call ends with HYT00 and the DESCRIBE is stopped.
TEST_F(AOQueryTimeoutOfCatalogCalls, ACatalogCallsStatementIsBoundedAndStopped)
{
    const std::string table = m_basePath.substr(1);
    const std::string describe = "DESCRIBE `default`.`" + table + "`";
    LocalDivero::Script script(
        table, R"({"match": ")" + describe + R"(", "states": [{"state": "RUNNING", "seconds": 25}]})");
    std::unique_ptr<AOClient> client = MakeClient();
    Orlek::Support::AutoVector<AOColumnMetadata> columns;
    std::future<void> call = std::async(
        std::launch::async, [&]() { client->GetColumnsMetadataWithQuery("default", table, columns, 1); });
    ASSERT_EQ(std::future_status::ready, call.wait_for(HANG_LIMIT));
    DiveroTest::ExpectError([&]() { call.get(); }, "HYT00", "AOQueryTimeout");
    const std::vector<JsonValue> stops = LoggedBodies("StopQueryExecution");
    ASSERT_EQ(1u, stops.size());
    const std::vector<JsonValue> starts = LoggedBodies("StartQueryExecution");
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(describe, starts[0].View().GetString("QueryString"));
}
