// SQL_ATTR_QUERY_TIMEOUT of the Divero driver through a driver manager against the local Divero service:
// every way of running a query, synchronous and asynchronous, ends with HYT00 when the query has no result
// in time, and the service saw the query stopped; 0 sets no limit; the connection's value reaches its
// statements.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const SQLULEN TIMEOUT_SECONDS = 1;
// A timed-out call returns within this: a hang check with room for a loaded machine. A held query ends by
// itself after HELD_SECONDS, so that a call that waits for it fails the check instead of hanging the test.
constexpr milliseconds HANG_LIMIT(20000);
constexpr int HELD_SECONDS = 25;
static_assert(HELD_SECONDS * 1000 > HANG_LIMIT.count(), "a call that waits for the query fails the check");

class QueryTimeoutServiceTest : public OwnPathServiceTest
{
protected:
    QueryTimeoutServiceTest() : OwnPathServiceTest("t_timeout") {}

    // The service keeps the query with this exact text in in_states, by default RUNNING until it is
    // stopped or HELD_SECONDS have passed.
    void Hold(const std::string& in_text,
              const std::string& in_states = R"([{"state": "RUNNING", "seconds": )" +
                                             std::to_string(HELD_SECONDS) + "}]")
    {
        m_script.reset(
            new LocalDivero::Script(LocalDivero::UniqueName("t_timeout"),
                                    R"({"match": ")" + in_text + R"(", "states": )" + in_states + "}"));
    }

    std::vector<Aws::Utils::Json::JsonValue> Logged(const std::string& in_operation) const
    {
        return LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero." + in_operation);
    }

    // The ids this test's stop requests named, and whether each is a query that this test polled: one
    // that the driver ran.
    std::vector<std::string> StoppedPolledQueries() const
    {
        std::vector<std::string> polled;
        for (const Aws::Utils::Json::JsonValue& poll : Logged("GetQueryExecution"))
        {
            polled.push_back(Aws::Utils::Json::JsonValue(poll.View().GetString("body"))
                                 .View()
                                 .GetString("QueryExecutionId"));
        }
        std::vector<std::string> stopped;
        for (const Aws::Utils::Json::JsonValue& stop : Logged("StopQueryExecution"))
        {
            const std::string id = Aws::Utils::Json::JsonValue(stop.View().GetString("body"))
                                       .View()
                                       .GetString("QueryExecutionId");
            EXPECT_NE(polled.end(), std::find(polled.begin(), polled.end(), id)) << id << " was never run";
            stopped.push_back(id);
        }
        return stopped;
    }

    // The statement runs its next query.
    void ExpectSelectOne()
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE)) << Record().m_message;
        const std::string sql = "SELECT 1";
        ASSERT_EQ(SQL_SUCCESS, Poll([this, &sql]() { return ExecDirect(sql); })) << Record().m_message;
        ASSERT_EQ(SQL_SUCCESS, Poll([this]() { return Api().SQLFetch(m_stmt); })) << Record().m_message;
        SQLINTEGER value = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
        EXPECT_EQ(1, value);
    }

    // Runs in_call (polled to its end when the statement is asynchronous) and expects HYT00 from it after
    // the timeout and within the hang check, then the query stopped at the service.
    void ExpectTimedOut(const std::function<SQLRETURN()>& in_call, const char* in_what)
    {
        const Clock::time_point started = Clock::now();
        const SQLRETURN result = Poll(in_call);
        const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        std::printf("%s: returned %d after %lld ms (timeout %llu s)\n", in_what, static_cast<int>(result),
                    static_cast<long long>(took.count()), static_cast<unsigned long long>(TIMEOUT_SECONDS));
        EXPECT_EQ(SQL_ERROR, result) << Record().m_message;
        ExpectState("HYT00");
        EXPECT_NE(std::string::npos, Record().m_message.find("Timeout expired")) << Record().m_message;
        EXPECT_GE(took, std::chrono::seconds(TIMEOUT_SECONDS)) << "the timeout came early";
        EXPECT_LT(took, HANG_LIMIT);
        EXPECT_EQ(1u, StoppedPolledQueries().size());
    }

    std::unique_ptr<LocalDivero::Script> m_script;
};

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// What a way of running a query needs: the text the service holds, and the text the call is given.
struct Texts
{
    std::string held;
    std::string argument;
};

// One way of running a query.
struct RunKind
{
    const char* name;
    bool isAsynchronous;
    // Sets the statement up, synchronously, before the timeout is set.
    std::function<Texts(SQLHSTMT)> setUp;
    std::function<SQLRETURN(SQLHSTMT, const std::string&)> run;
};

Texts PlainQuery(SQLHSTMT)
{
    const std::string sql = LocalDivero::UniqueSql("SELECT 1");
    return {sql, sql};
}

// Prepared first: the prepare's own run, of the columns, is another text, which runs in time.
Texts PreparedQuery(SQLHSTMT in_stmt)
{
    const std::string sql = LocalDivero::UniqueSql("SELECT 1");
    EXPECT_EQ(SQL_SUCCESS, Api().SQLPrepare(in_stmt, Text(sql), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    return {sql, sql};
}

// A table of this test, which the catalog call DESCRIBEs ("t_", as the catalog tests leave such tables out).
Texts DescribedTable(SQLHSTMT in_stmt)
{
    std::string name = LocalDivero::UniqueName("t_timeout");
    std::replace(name.begin(), name.end(), '-', '_');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string create = "CREATE TABLE " + name + " (a integer)";
    // Changing no rows, the statement answers SQL_NO_DATA.
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(in_stmt, Text(create), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(in_stmt, SQL_CLOSE));
    return {"DESCRIBE `default`.`" + name + "`", name};
}

SQLRETURN RunDirect(SQLHSTMT in_stmt, const std::string& in_sql)
{
    return Api().SQLExecDirect(in_stmt, Text(in_sql), SQL_NTS);
}

SQLRETURN RunPrepared(SQLHSTMT in_stmt, const std::string&)
{
    return Api().SQLExecute(in_stmt);
}

SQLRETURN RunColumns(SQLHSTMT in_stmt, const std::string& in_table)
{
    return Api().SQLColumns(in_stmt, nullptr, 0, Text("default"), SQL_NTS, Text(in_table), SQL_NTS, nullptr,
                            0);
}

const RunKind RUN_KINDS[] = {
    {"SQLExecDirect", false, PlainQuery, RunDirect},
    {"SQLExecute", false, PreparedQuery, RunPrepared},
    {"SQLColumns", false, DescribedTable, RunColumns},
    {"asynchronous SQLExecDirect", true, PlainQuery, RunDirect},
    {"asynchronous SQLExecute", true, PreparedQuery, RunPrepared},
    {"asynchronous SQLColumns", true, DescribedTable, RunColumns},
};

class QueryTimeoutOfEveryRun : public QueryTimeoutServiceTest, public ::testing::WithParamInterface<RunKind>
{
};

}  // namespace

TEST_P(QueryTimeoutOfEveryRun, AQueryWithoutAResultInTimeEndsWithHYT00AndIsStopped)
{
    const RunKind& kind = GetParam();
    Reconnect("MetadataRetrievalMethod=Query;");
    // Set up synchronously: iODBC answers its own HY010 to a close after an asynchronous SQL_NO_DATA.
    const Texts texts = kind.setUp(m_stmt);
    if (kind.isAsynchronous)
    {
        SetAttr(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON);
    }
    Hold(texts.held);
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, TIMEOUT_SECONDS);
    ExpectTimedOut([this, &kind, &texts]() { return kind.run(m_stmt, texts.argument); }, kind.name);
    const std::vector<Aws::Utils::Json::JsonValue> starts = Logged("StartQueryExecution");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(
        texts.held,
        Aws::Utils::Json::JsonValue(starts.back().View().GetString("body")).View().GetString("QueryString"))
        << "the held query is the last the call started";
    ExpectSelectOne();
}

INSTANTIATE_TEST_SUITE_P(Runs, QueryTimeoutOfEveryRun, ::testing::ValuesIn(RUN_KINDS),
                         [](const ::testing::TestParamInfo<RunKind>& in_info)
                         {
                             std::string name = in_info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A query that takes longer than the other tests' timeout: with 0 it runs to its rows, and nothing is
// stopped; with 1 the same query times out.
TEST_F(QueryTimeoutServiceTest, ZeroSetsNoLimit)
{
    Reconnect("");
    const std::string sql = LocalDivero::UniqueSql("SELECT 7");
    Hold(sql, R"([{"state": "RUNNING", "seconds": 2.5}])");
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, 0);
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(2500));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
    EXPECT_EQ(7, value);
    EXPECT_TRUE(Logged("StopQueryExecution").empty());

    ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, TIMEOUT_SECONDS);
    ExpectTimedOut([this, &sql]() { return ExecDirect(sql); }, "the same query with a timeout");
}

// Set on the connection, the timeout reaches a statement allocated before and one allocated after.
TEST_F(QueryTimeoutServiceTest, TheConnectionsTimeoutReachesItsStatements)
{
    Reconnect("");
    const SQLHSTMT before = m_stmt;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_QUERY_TIMEOUT,
                                                   reinterpret_cast<SQLPOINTER>(TIMEOUT_SECONDS), 0))
        << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
    SQLHSTMT after = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &after));
    const std::string sql = LocalDivero::UniqueSql("SELECT 1");
    Hold(sql);
    for (const SQLHSTMT stmt : {before, after})
    {
        SCOPED_TRACE(stmt == before ? "allocated before" : "allocated after");
        m_stmt = stmt;
        const std::size_t stopsBefore = Logged("StopQueryExecution").size();
        const Clock::time_point started = Clock::now();
        EXPECT_EQ(SQL_ERROR, ExecDirect(sql));
        ExpectState("HYT00");
        EXPECT_LT(Clock::now() - started, HANG_LIMIT);
        EXPECT_EQ(stopsBefore + 1, Logged("StopQueryExecution").size());
    }
    m_stmt = before;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, after));
}

// A run that waits for its turn on the connection (another statement's run holds it) counts its timeout from
// the application's call, asynchronous as well: the timeout has passed by the time the other run ends, and
// HYT00 comes then, not a whole timeout after the run could start.
TEST_F(QueryTimeoutServiceTest, AnAsynchronousRunCountsItsTimeoutFromTheApplicationsCall)
{
    const int otherRunSeconds = 6;
    const std::chrono::seconds timeout(4);
    Reconnect("");
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &other));
    const std::string otherSql = LocalDivero::UniqueSql("SELECT 5");
    const LocalDivero::Script otherScript(LocalDivero::UniqueName("t_timeout"),
                                          R"({"match": ")" + otherSql + R"(", "states": [{"state": "RUNNING", "seconds": )" +
                                              std::to_string(otherRunSeconds) + "}]}");
    const std::string sql = LocalDivero::UniqueSql("SELECT 6");
    Hold(sql);
    for (const SQLHSTMT stmt : {other, m_stmt})
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(timeout.count()));
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(other, Text(otherSql), SQL_NTS));
    // The other run holds the connection once its query has started.
    const Clock::time_point startLimit = Clock::now() + HANG_LIMIT;
    while (Logged("StartQueryExecution").empty() && (Clock::now() < startLimit))
    {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_FALSE(Logged("StartQueryExecution").empty());
    const Clock::time_point called = Clock::now();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect(sql));
    SQLRETURN otherEnd = SQL_STILL_EXECUTING;
    SQLRETURN end = SQL_STILL_EXECUTING;
    Clock::time_point otherEnded;
    Clock::time_point ended;
    const Clock::time_point limit = called + HANG_LIMIT + std::chrono::seconds(otherRunSeconds);
    while (((SQL_STILL_EXECUTING == otherEnd) || (SQL_STILL_EXECUTING == end)) && (Clock::now() < limit))
    {
        if ((SQL_STILL_EXECUTING == otherEnd) &&
            (SQL_STILL_EXECUTING != (otherEnd = Api().SQLExecDirect(other, Text(otherSql), SQL_NTS))))
        {
            otherEnded = Clock::now();
        }
        if ((SQL_STILL_EXECUTING == end) && (SQL_STILL_EXECUTING != (end = ExecDirect(sql))))
        {
            ended = Clock::now();
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_EQ(SQL_SUCCESS, otherEnd) << ReadDiagRec(SQL_HANDLE_STMT, other).m_message;
    ASSERT_EQ(SQL_ERROR, end) << Record().m_message;
    ExpectState("HYT00");
    const auto ms = [](Clock::duration in_duration)
    { return static_cast<long long>(std::chrono::duration_cast<milliseconds>(in_duration).count()); };
    std::printf("timeout %lld s: HYT00 %lld ms after the call, %lld ms after the other run's end (%lld ms)\n",
                static_cast<long long>(timeout.count()), ms(ended - called), ms(ended - otherEnded),
                ms(otherEnded - called));
    EXPECT_GE(ended - called, timeout) << "the timeout came early";
    // Counted from the run's start, the timeout would end no sooner than a whole timeout after the other run.
    EXPECT_LT(ended - otherEnded, timeout - std::chrono::seconds(1)) << "counted from the run's start";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, other));
}
