// Waits on the local Divero service through a driver manager: a stalled request ends the call within the
// settings' bound, a cancel ends whatever call of the statement waits (an execute, a fetch, a wait for the
// connection or for a free transfer handle) within CANCEL_LIMIT whatever becomes of the stop request, a
// close fetches nothing, and rows received before an error come before it.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How the rows travel, as connection keys, and the operation that reads them.
struct Transport
{
    const char* name;
    const char* keys;
    const char* operation;
};
const Transport STREAMED = {"streamed", "UseResultsetStreaming=1;", "GetQueryResultsStream"};
const Transport PREFETCHED = {"prefetched pages", "UseResultsetStreaming=0;UseMultipleBuffering=1;",
                              "GetQueryResults"};
const Transport PAGED = {"pages", "UseResultsetStreaming=0;UseMultipleBuffering=0;", "GetQueryResults"};
const Transport TRANSPORTS[] = {STREAMED, PREFETCHED, PAGED};

// The request timeout of the tests whose stalled request must time out, and only that request: every
// other answer of the local service, and the TLS handshake of each new connection, which the timeout
// covers as well, must come well within it even on a loaded machine, where they took up to 1.6 s.
const int STALL_REQUEST_TIMEOUT_S = 3;
const std::string STALL_REQUEST_TIMEOUT = "RequestTimeout=" + std::to_string(STALL_REQUEST_TIMEOUT_S) + ";";

// A stalled request is sent twice, each attempt cut after the request timeout without a byte.
const milliseconds STALLED_CALL_LIMIT(2 * STALL_REQUEST_TIMEOUT_S * 1000 + 2000);

// From SQLCancel to the return of the call it ends.
const milliseconds CANCEL_LIMIT(1500);

// Runs the call on a thread of its own and cancels the statement in_delay later; the call's result and
// the time from the cancel to its return. The cancel's own result is left in io_cancel.
template <typename Call>
SQLRETURN CallAndCancel(SQLHSTMT in_stmt, milliseconds in_delay, Call in_call, milliseconds& out_cancelToReturn,
                        std::future<SQLRETURN>& io_cancel)
{
    const auto cancelled = std::make_shared<std::promise<Clock::time_point>>();
    std::future<Clock::time_point> cancelledAt = cancelled->get_future();
    io_cancel = std::async(std::launch::async,
                           [in_stmt, in_delay, cancelled]()
                           {
                               std::this_thread::sleep_for(in_delay);
                               cancelled->set_value(Clock::now());
                               return Api().SQLCancel(in_stmt);
                           });
    const SQLRETURN result = in_call();
    const Clock::time_point ended = Clock::now();
    const Clock::time_point cancelTime = cancelledAt.get();
    out_cancelToReturn = std::chrono::duration_cast<milliseconds>(std::max(ended, cancelTime) - cancelTime);
    return result;
}

class WaitServiceTest : public OwnPathServiceTest
{
protected:
    WaitServiceTest() : OwnPathServiceTest("waits") {}

    // A query answered with the rows 0 to in_rows - 1 in responses or pages of five, under the
    // script's further members.
    std::string Scripted(int in_rows, const std::string& in_members)
    {
        const std::string sql = LocalDivero::UniqueSql("SELECT n FROM waits");
        m_script.reset(new LocalDivero::Script(
            LocalDivero::UniqueName("waits"),
            LocalDivero::ScriptedRows(sql, in_rows, R"("page_size": 5, )" + in_members)));
        return sql;
    }

    static std::string Fault(const std::string& in_operation, const std::string& in_kind, int in_skip)
    {
        return R"("faults": [)" + FaultEntry(in_operation, in_kind, in_skip) + "]";
    }

    // One fault of a "faults" list: the operation's requests after the first in_skip get it.
    static std::string FaultEntry(const std::string& in_operation, const std::string& in_kind, int in_skip,
                                  int in_seconds = 10)
    {
        return R"({"operation": ")" + in_operation + R"(", "kind": ")" + in_kind + R"(", "seconds": )" +
               std::to_string(in_seconds) + R"(, "count": 100, "skip": )" + std::to_string(in_skip) + "}";
    }

    // The statement's queries of this test whose start reached the service since the first in_skipped
    // entries of the log, by their text.
    std::size_t StartsOf(std::size_t in_skipped, const std::string& in_sql) const
    {
        const std::vector<Aws::Utils::Json::JsonValue> log = LocalDivero::ReadLog();
        std::size_t count = 0;
        for (std::size_t i = in_skipped; i < log.size(); ++i)
        {
            const auto entry = log[i].View();
            if (("ZazireDivero.StartQueryExecution" == entry.GetString("target")) &&
                (std::string::npos != entry.GetString("body").find(in_sql.substr(in_sql.rfind("--")))))
            {
                ++count;
            }
        }
        return count;
    }

    // Waits up to five seconds for the operation's in_count-th request of this test.
    bool WaitForRequests(std::size_t in_skipped, const std::string& in_operation, std::size_t in_count) const
    {
        for (int i = 0; i < 500; ++i)
        {
            if (RequestsSince(in_skipped, in_operation) >= in_count)
            {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

    // The requests of this test for the operation after the first in_skipped of the service log.
    std::size_t RequestsSince(std::size_t in_skipped, const std::string& in_operation) const
    {
        const bool isStream = "GetQueryResultsStream" == in_operation;
        const std::vector<Aws::Utils::Json::JsonValue> log = LocalDivero::ReadLog();
        std::size_t count = 0;
        for (std::size_t i = in_skipped; i < log.size(); ++i)
        {
            const auto entry = log[i].View();
            const bool isOperation = isStream
                                         ? ("stream" == entry.GetString("port"))
                                         : (("ZazireDivero." + in_operation) == entry.GetString("target"));
            count += (isOperation && ((m_basePath + "/") == entry.GetString("path"))) ? 1 : 0;
        }
        return count;
    }

    // This test's requests of the operation after the first in_skipped of the service log.
    std::vector<Aws::Utils::Json::JsonValue> EntriesSince(std::size_t in_skipped,
                                                          const std::string& in_operation) const
    {
        std::vector<Aws::Utils::Json::JsonValue> log = LocalDivero::ReadLog();
        std::vector<Aws::Utils::Json::JsonValue> chosen;
        for (std::size_t i = in_skipped; i < log.size(); ++i)
        {
            const auto entry = log[i].View();
            if ((("ZazireDivero." + in_operation) == entry.GetString("target")) &&
                ((m_basePath + "/") == entry.GetString("path")))
            {
                chosen.push_back(std::move(log[i]));
            }
        }
        return chosen;
    }

    // When the service logged the request ("2026-01-01T10:00:00.123+00:00"), in milliseconds.
    static double ArrivalMillis(const Aws::Utils::Json::JsonValue& in_entry)
    {
        const std::string stamp = in_entry.View().GetString("time");
        std::tm parts = {};
        strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
        return static_cast<double>(timegm(&parts)) * 1000.0 + std::stod(stamp.substr(19, 4)) * 1000.0;
    }

    // Every record of the statement.
    std::vector<DiagRecord> Records(SQLHSTMT in_stmt)
    {
        std::vector<DiagRecord> records;
        for (SQLSMALLINT i = 1; i <= 10; ++i)
        {
            const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, in_stmt, i);
            if (!SQL_SUCCEEDED(record.m_result))
            {
                break;
            }
            records.push_back(record);
        }
        return records;
    }

    // Reads the rows, each by SQLFetch and SQLGetData, until the first call that does not answer
    // SQL_SUCCESS, and answers that call's result; the rows read go to io_values.
    SQLRETURN ReadRows(std::vector<SQLINTEGER>& io_values, bool& out_isGetDataRefused)
    {
        out_isGetDataRefused = false;
        for (;;)
        {
            const SQLRETURN fetched = Api().SQLFetch(m_stmt);
            if (SQL_SUCCESS != fetched)
            {
                return fetched;
            }
            SQLINTEGER value = -1;
            const SQLRETURN read = Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr);
            if (SQL_SUCCESS != read)
            {
                out_isGetDataRefused = true;
                return read;
            }
            io_values.push_back(value);
        }
    }

    // Fetches until the first fetch that does not answer SQL_SUCCESS; every row fetched is read.
    SQLRETURN FetchAll(std::vector<SQLINTEGER>& io_values)
    {
        bool isGetDataRefused = false;
        const SQLRETURN result = ReadRows(io_values, isGetDataRefused);
        EXPECT_FALSE(isGetDataRefused) << "SQLGetData: " << result << " " << Record().m_state;
        return result;
    }

    // The statement runs the next query once the cursor is closed. (unixODBC takes a cancel that
    // ended a fetch for a closed cursor and refuses SQLCloseCursor; SQL_CLOSE is never refused.)
    void ExpectReusable()
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE)) << Record().m_message;
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT 2")) << Record().m_message;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
        SQLINTEGER value = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
        EXPECT_EQ(2, value);
    }

    // Executes the text on the statement, which waits, and cancels it half a second later: the
    // execution ends with HY008 within the bound. The cancel's own result, once it returned.
    // A query whose start is answered in_startDelayS late, cancelled 500 ms into it: the execution ends
    // with HY008 within the cancel's limit, and the cancel, which waits for its stop, succeeds within
    // twice the request timeout. out_logged is where the service's log stood before the execution.
    void CancelDuringALateStart(int in_requestTimeoutS, int in_startDelayS, std::size_t& out_logged)
    {
        Reconnect(std::string(STREAMED.keys) + "RequestTimeout=" + std::to_string(in_requestTimeoutS));
        const std::string sql =
            Scripted(20, R"("states": [{"state": "RUNNING", "seconds": 30}], )"
                         R"("response_delay_seconds": {"StartQueryExecution": )" +
                             std::to_string(in_startDelayS) + "}");
        out_logged = LocalDivero::ReadLog().size();
        milliseconds cancelToReturn(0);
        std::future<SQLRETURN> cancel;
        EXPECT_EQ(SQL_ERROR,
                  CallAndCancel(
                      m_stmt, milliseconds(500), [&]() { return ExecDirect(sql); }, cancelToReturn, cancel));
        ExpectState("HY008");
        EXPECT_LE(cancelToReturn.count(), CANCEL_LIMIT.count());
        ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(2 * in_requestTimeoutS + 5)));
        EXPECT_EQ(SQL_SUCCESS, cancel.get()) << Record().m_message;
    }

    SQLRETURN ExpectACancelToEndTheExecution(SQLHSTMT in_stmt, const std::string& in_sql)
    {
        milliseconds cancelToReturn(0);
        std::future<SQLRETURN> cancel;
        EXPECT_EQ(SQL_ERROR,
                  CallAndCancel(in_stmt, milliseconds(500),
                                [&]() { return Api().SQLExecDirect(in_stmt, Text(in_sql), SQL_NTS); },
                                cancelToReturn, cancel));
        const std::string state = ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_state;
        EXPECT_TRUE(("HY008" == state) || ("S1008" == state)) << state;
        EXPECT_LE(cancelToReturn.count(), CANCEL_LIMIT.count());
        EXPECT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(15)));
        return cancel.get();
    }

    std::unique_ptr<LocalDivero::Script> m_script;
};

TEST_F(WaitServiceTest, AStalledRequestEndsTheCallWithinTwiceTheRequestTimeout)
{
    struct Case
    {
        const char* name;
        const char* keys;
        const char* operation;
    };
    // Every request of the operation stalls after half its answer; the poll stalls for every transport.
    const Case cases[] = {
        {STREAMED.name, STREAMED.keys, STREAMED.operation},
        {PREFETCHED.name, PREFETCHED.keys, PREFETCHED.operation},
        {PAGED.name, PAGED.keys, PAGED.operation},
        {"polling", STREAMED.keys, "GetQueryExecution"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reconnect(std::string(c.keys) + STALL_REQUEST_TIMEOUT);
        const std::string sql = Scripted(20, Fault(c.operation, "stall", 0));
        const std::size_t logged = LocalDivero::ReadLog().size();
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(SQL_ERROR, ExecDirect(sql));
        EXPECT_LT(Clock::now() - start, STALLED_CALL_LIMIT);
        const DiagRecord record = Record();
        EXPECT_EQ("HY000", record.m_state);
        EXPECT_NE(std::string::npos, record.m_message.find("timed out")) << record.m_message;
        // One retry of the stalled request, and no repeat of it by the result set or the poll.
        EXPECT_EQ(2u, RequestsSince(logged, c.operation));
    }
}

TEST_F(WaitServiceTest, ACancelEndsAFetchThatWaitsOnTheService)
{
    for (const Transport& transport : TRANSPORTS)
    {
        SCOPED_TRACE(transport.name);
        // The second response or page holds back its second half far longer than the test waits, and
        // the stop request stalls as well, as when the whole service stops answering.
        Reconnect(std::string(transport.keys) + "RequestTimeout=60");
        const std::string sql =
            Scripted(20, R"("faults": [)" + FaultEntry(transport.operation, "stall", 1) + ", " +
                             FaultEntry("StopQueryExecution", "stall", 0, 3) + "]");
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
        Clock::time_point cancelled;
        std::future<SQLRETURN> cancel = std::async(std::launch::async,
                                                   [&]()
                                                   {
                                                       std::this_thread::sleep_for(milliseconds(500));
                                                       cancelled = Clock::now();
                                                       return Api().SQLCancel(m_stmt);
                                                   });
        std::vector<SQLINTEGER> values;
        EXPECT_EQ(SQL_ERROR, FetchAll(values));
        const Clock::time_point ended = Clock::now();
        ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(15)));
        EXPECT_EQ(SQL_SUCCESS, cancel.get());
        ExpectState("HY008");
        EXPECT_LE(std::chrono::duration_cast<milliseconds>(ended - cancelled).count(), CANCEL_LIMIT.count());
        EXPECT_FALSE(values.empty()) << "the first answer's rows come before the wait";
        ExpectReusable();
    }
}

// The query runs on at the service (until well after the test's bound) unless the stop request works.
TEST_F(WaitServiceTest, ACancelEndsAnExecutionWhateverBecomesOfTheStopRequest)
{
    struct Case
    {
        const char* name;
        const char* members;  // of the query's script
        SQLRETURN cancelResult;
    };
    const Case cases[] = {
        {"refused", R"("faults": [{"operation": "StopQueryExecution", "kind": "server_error", "count": 100}])",
         SQL_ERROR},
        {"answered late", R"("response_delay_seconds": {"StopQueryExecution": 3})", SQL_SUCCESS},
        {"stalled", R"("faults": [{"operation": "StopQueryExecution", "kind": "stall", "seconds": 3}])",
         SQL_SUCCESS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reconnect(std::string(STREAMED.keys) + "RequestTimeout=60");
        const std::string sql =
            Scripted(20, R"("states": [{"state": "RUNNING", "seconds": 8}], )" + std::string(c.members));
        const std::size_t logged = LocalDivero::ReadLog().size();
        EXPECT_EQ(c.cancelResult, ExpectACancelToEndTheExecution(m_stmt, sql));
        EXPECT_EQ(1u, RequestsSince(logged, "StopQueryExecution"));
        ExpectReusable();
    }
}

// A stalled start or poll ends at the cancel, as HY008 rather than a timeout.
TEST_F(WaitServiceTest, ACancelEndsAStalledStartOrPoll)
{
    for (const char* operation : {"StartQueryExecution", "GetQueryExecution"})
    {
        SCOPED_TRACE(operation);
        Reconnect(std::string(STREAMED.keys) + "RequestTimeout=60");
        const std::string sql = Scripted(20, Fault(operation, "stall", 0));
        EXPECT_EQ(SQL_SUCCESS, ExpectACancelToEndTheExecution(m_stmt, sql));
        ExpectReusable();
    }
}

// The start is answered 3 s late, long after the cancel: the execution still ends with HY008 at once, and
// the cancel, which waits for its stop, sends the start again with the same client request token, learns
// the query the service began and stops it, within twice the request timeout of the start's answer.
TEST_F(WaitServiceTest, ACancelDuringALateStartStopsTheQueryTheServiceStarted)
{
    const int REQUEST_TIMEOUT_S = 5;
    const double START_DELAY_MS = 3000;
    std::size_t logged = 0;
    ASSERT_NO_FATAL_FAILURE(CancelDuringALateStart(REQUEST_TIMEOUT_S, 3, logged));

    const std::vector<Aws::Utils::Json::JsonValue> stops = EntriesSince(logged, "StopQueryExecution");
    ASSERT_EQ(1u, stops.size()) << "the query the late start began is stopped";
    const std::vector<Aws::Utils::Json::JsonValue> starts = EntriesSince(logged, "StartQueryExecution");
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(starts[0].View().GetString("body"), starts[1].View().GetString("body"))
        << "the same client request token and members";
    const double answeredAt = ArrivalMillis(starts[0]) + START_DELAY_MS;
    EXPECT_LE(ArrivalMillis(stops[0]) - answeredAt, 2 * REQUEST_TIMEOUT_S * 1000.0);
    ExpectReusable();
}

// The start is answered 8 s late, past the request timeout of 5 s, which every start sent again after the
// cancel exceeds as well: the first request is read on within the cancel's bound (twice the request
// timeout), and the query its answer names is stopped at once. The connection is new, so the only query
// whose id the driver can know is the one this start began, and the service accepts no stop of an id it
// does not know.
TEST_F(WaitServiceTest, ACancelDuringAStartAnsweredPastTheRequestTimeoutStopsTheQueryOnItsAnswer)
{
    const int REQUEST_TIMEOUT_S = 5;
    const double START_DELAY_MS = 8000;
    const double STOP_AFTER_ANSWER_LIMIT_MS = 1500;
    std::size_t logged = 0;
    ASSERT_NO_FATAL_FAILURE(CancelDuringALateStart(REQUEST_TIMEOUT_S, 8, logged));

    const std::vector<Aws::Utils::Json::JsonValue> stops = EntriesSince(logged, "StopQueryExecution");
    ASSERT_EQ(1u, stops.size()) << "the query the late start began is stopped";
    Aws::Utils::Json::JsonValue stopBody(stops[0].View().GetString("body"));
    EXPECT_FALSE(stopBody.View().GetString("QueryExecutionId").empty());
    const std::vector<Aws::Utils::Json::JsonValue> starts = EntriesSince(logged, "StartQueryExecution");
    ASSERT_LE(1u, starts.size());
    const double stopAfterAnswer = ArrivalMillis(stops[0]) - (ArrivalMillis(starts[0]) + START_DELAY_MS);
    EXPECT_LE(0.0, stopAfterAnswer) << "the stop names the query the answer named";
    EXPECT_LE(stopAfterAnswer, STOP_AFTER_ANSWER_LIMIT_MS);
    ExpectReusable();
}

// A stop that fails is SQLCancel's own HY018, with the failure in its text, beside the cancelled call's
// HY008, whatever the call was doing: both are there to read once both threads returned.
TEST_F(WaitServiceTest, AFailedStopIsTheCancelsOwnHY018BesideTheCallsHY008)
{
    struct Case
    {
        const char* name;
        std::string keys;
        std::string members;  // of the query's script
        std::string failure;  // in the HY018 text
        std::string otherFailure;
    };
    const Case cases[] = {
        {"refused", "RequestTimeout=60",
         R"("faults": [{"operation": "StopQueryExecution", "kind": "server_error", "status": 400, )"
         R"("error": "InvalidRequestException", "message": "stop refused here", "count": 100}])",
         "stop refused here", "stop refused here"},
        // No byte for the request timeout, twice: the cancel's bound (twice the request timeout) or the
        // request's own.
        {"answered late", STALL_REQUEST_TIMEOUT,
         R"("response_delay_seconds": {"StopQueryExecution": )" +
             std::to_string(2 * STALL_REQUEST_TIMEOUT_S + 2) + "}",
         "No answer within " + std::to_string(2 * STALL_REQUEST_TIMEOUT_S) + " seconds", "timed out"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reconnect(std::string(STREAMED.keys) + c.keys);
        const std::string sql =
            Scripted(20, R"("states": [{"state": "RUNNING", "seconds": 8}], )" + c.members);
        milliseconds cancelToReturn(0);
        std::future<SQLRETURN> cancel;
        EXPECT_EQ(SQL_ERROR,
                  CallAndCancel(
                      m_stmt, milliseconds(500), [&]() { return ExecDirect(sql); }, cancelToReturn, cancel));
        EXPECT_LE(cancelToReturn.count(), CANCEL_LIMIT.count());
        ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(15)));
        EXPECT_EQ(SQL_ERROR, cancel.get());

        const std::vector<DiagRecord> records = Records(m_stmt);
        ASSERT_FALSE(records.empty());
        EXPECT_TRUE(("HY008" == records[0].m_state) || ("S1008" == records[0].m_state)) << records[0].m_state;
        bool isStopFailureRead = false;
        for (const DiagRecord& record : records)
        {
            const bool isOwnText = (std::string::npos != record.m_message.find(c.failure)) ||
                                   (std::string::npos != record.m_message.find(c.otherFailure));
            isStopFailureRead = isStopFailureRead ||
                                ((("HY018" == record.m_state) || ("S1000" == record.m_state)) && isOwnText);
        }
        EXPECT_TRUE(isStopFailureRead) << records.back().m_state << " " << records.back().m_message;
        ExpectReusable();
    }
}

// Executions of one connection's statements run one at a time. A statement cancelled while it waits for
// its turn gives the turn up without starting its query; one that is not cancelled waits only for the
// executions ahead of it that are not cancelled either.
TEST_F(WaitServiceTest, ACancelEndsAnExecutionWaitingForItsConnection)
{
    Reconnect(std::string(STREAMED.keys) + "RequestTimeout=60");
    // Runs far longer than the test waits, unless stopped.
    const std::string running = Scripted(20, R"("states": [{"state": "RUNNING", "seconds": 10}])");
    const std::string waiting = LocalDivero::UniqueSql("SELECT n FROM waits");
    const std::string following = LocalDivero::UniqueSql("SELECT n FROM waits");
    LocalDivero::Script waitingScript(LocalDivero::UniqueName("waits"), LocalDivero::ScriptedRows(waiting, 3));
    LocalDivero::Script followingScript(LocalDivero::UniqueName("waits"),
                                        LocalDivero::ScriptedRows(following, 3));
    SQLHSTMT waitingStmt = SQL_NULL_HSTMT;
    SQLHSTMT followingStmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &waitingStmt));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &followingStmt));
    const std::size_t logged = LocalDivero::ReadLog().size();

    std::future<SQLRETURN> first = std::async(std::launch::async, [&]() { return ExecDirect(running); });
    ASSERT_TRUE(WaitForRequests(logged, "GetQueryExecution", 1));
    std::future<SQLRETURN> third = std::async(
        std::launch::async,
        [&]() { return Api().SQLExecDirect(followingStmt, Text(following), SQL_NTS); });
    EXPECT_EQ(SQL_SUCCESS, ExpectACancelToEndTheExecution(waitingStmt, waiting));
    EXPECT_EQ(std::future_status::timeout, third.wait_for(milliseconds(0))) << "the first still runs";

    // The first is cancelled too: the third runs at once, to its rows.
    const Clock::time_point cancelled = Clock::now();
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
    ASSERT_EQ(std::future_status::ready, first.wait_for(std::chrono::seconds(15)));
    EXPECT_EQ(SQL_ERROR, first.get());
    EXPECT_LE(std::chrono::duration_cast<milliseconds>(Clock::now() - cancelled).count(), CANCEL_LIMIT.count());
    ExpectState("HY008");
    ASSERT_EQ(std::future_status::ready, third.wait_for(std::chrono::seconds(15)));
    EXPECT_EQ(SQL_SUCCESS, third.get()) << ReadDiagRec(SQL_HANDLE_STMT, followingStmt).m_message;
    EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(5));
    int rows = 0;
    while (SQL_SUCCESS == Api().SQLFetch(followingStmt))
    {
        ++rows;
    }
    EXPECT_EQ(3, rows);

    EXPECT_EQ(0u, StartsOf(logged, waiting)) << "the cancelled waiter never started its query";
    EXPECT_EQ(1u, StartsOf(logged, following));
    // The waiter runs its next query as usual.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLExecDirect(waitingStmt, Text(waiting), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, waitingStmt).m_message;
    Api().SQLFreeHandle(SQL_HANDLE_STMT, followingStmt);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, waitingStmt);
}

// With one transfer handle, held by another statement's stalled page, an execution waits for the handle:
// a cancel ends that wait.
TEST_F(WaitServiceTest, ACancelEndsAWaitForAFreeTransferHandle)
{
    Reconnect(std::string(PAGED.keys) + "RequestTimeout=60;MaxConnections=1");
    const std::string stalled = Scripted(20, Fault(PAGED.operation, "stall", 1));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(stalled)) << Record().m_message;
    std::future<SQLRETURN> fetching = std::async(std::launch::async,
                                                 [&]()
                                                 {
                                                     std::vector<SQLINTEGER> values;
                                                     return FetchAll(values);
                                                 });
    std::this_thread::sleep_for(milliseconds(300));
    const std::string waiting = LocalDivero::UniqueSql("SELECT n FROM waits");
    LocalDivero::Script waitingScript(LocalDivero::UniqueName("waits"), LocalDivero::ScriptedRows(waiting, 3));
    SQLHSTMT waitingStmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &waitingStmt));
    const std::size_t logged = LocalDivero::ReadLog().size();
    EXPECT_EQ(SQL_SUCCESS, ExpectACancelToEndTheExecution(waitingStmt, waiting));
    // The start never left: the cancel neither stops nor starts anything for it.
    EXPECT_EQ(0u, StartsOf(logged, waiting));
    EXPECT_EQ(0u, RequestsSince(logged, "StopQueryExecution"));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
    ASSERT_EQ(std::future_status::ready, fetching.wait_for(std::chrono::seconds(15)));
    EXPECT_EQ(SQL_ERROR, fetching.get());
    Api().SQLFreeHandle(SQL_HANDLE_STMT, waitingStmt);
}

// Cancels at random moments of reading 3,000 rows: every fetch ends within the bound, with the rows read
// before it whole and in order, also when the stop request takes its time, as it does on a loaded
// machine. The slowest cancel is reported; each over the bound is named.
// Where the cancel lands decides what the reading sees:
// - in a fetch that waits for rows, or in a call of the statement that has begun (a fetch, or the
//   SQLGetData of a fetched row), wherever it stands: that call fails with HY008;
// - where no call of the statement runs (between two fetches, or between a fetch and the SQLGetData of
//   its row): the driver leaves the cursor and the fetched row as they were, but both driver managers
//   take the cancel for a close of the cursor and refuse the next call themselves, SQLFetch or
//   SQLGetData alike, with their function sequence error (HY010, iODBC's S1010);
// - once the last fetch answered SQL_NO_DATA, after all 3,000 rows: nothing.
TEST_F(WaitServiceTest, CancelsRacingFetchesEndEachWithinTheBound)
{
    const int ROUNDS = 8;
    const std::size_t ROWS = 3000;
    const std::string sql = LocalDivero::UniqueSql("SELECT n FROM numbers ORDER BY n");
    const LocalDivero::Script slowStops(LocalDivero::UniqueName("waits"),
                                        R"({"match": ")" + sql +
                                            R"(", "response_delay_seconds": {"StopQueryExecution": 2}})");
    std::mt19937 random(20261213u);
    std::uniform_int_distribution<int> delayMs(0, 40);
    milliseconds slowest(0);
    std::ostringstream late;
    for (const Transport& transport : TRANSPORTS)
    {
        SCOPED_TRACE(transport.name);
        Reconnect(transport.keys);
        for (int round = 0; round < ROUNDS; ++round)
        {
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
            std::vector<SQLINTEGER> values;
            bool isGetDataRefused = false;
            milliseconds cancelToReturn(0);
            std::future<SQLRETURN> cancel;
            const SQLRETURN result = CallAndCancel(
                m_stmt, milliseconds(delayMs(random)), [&]() { return ReadRows(values, isGetDataRefused); },
                cancelToReturn, cancel);
            EXPECT_EQ(SQL_SUCCESS, cancel.get());
            EXPECT_TRUE((SQL_NO_DATA == result) || (SQL_ERROR == result)) << result;
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                ASSERT_EQ(static_cast<SQLINTEGER>(i + 1), values[i]) << "row " << i;
            }
            if (SQL_NO_DATA == result)
            {
                EXPECT_EQ(ROWS, values.size());
            }
            const std::string state = (SQL_ERROR == result) ? Record().m_state : std::string();
            const bool isClosedByManager = ("HY010" == state) || ("S1010" == state);
            // A SQLGetData the cancel came to once it held the statement ends as the cancelled call.
            EXPECT_TRUE(isClosedByManager || !isGetDataRefused || ("HY008" == state))
                << "SQLGetData: " << result << " " << state;
            if ((SQL_ERROR != result) || isClosedByManager)
            {
                EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
                continue;
            }
            ExpectState("HY008");
            slowest = std::max(slowest, cancelToReturn);
            if (cancelToReturn > CANCEL_LIMIT)
            {
                late << " " << transport.name << " round " << round << ": " << cancelToReturn.count() << " ms;";
            }
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
        }
    }
    std::cout << "slowest cancel to return: " << slowest.count() << " ms" << std::endl;
    RecordProperty("slowest_cancel_to_return_ms", static_cast<int>(slowest.count()));
    EXPECT_TRUE(late.str().empty()) << "cancels over " << CANCEL_LIMIT.count() << " ms:" << late.str();
}

TEST_F(WaitServiceTest, ClosingAfterAFailedPrefetchedPageFetchesNothing)
{
    Reconnect(std::string(PREFETCHED.keys) + STALL_REQUEST_TIMEOUT);
    const std::string sql = Scripted(20, Fault(PREFETCHED.operation, "stall", 1));
    const std::size_t logged = LocalDivero::ReadLog().size();
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
    std::vector<SQLINTEGER> values;
    EXPECT_EQ(SQL_ERROR, FetchAll(values));
    EXPECT_NE(std::string::npos, Record().m_message.find("timed out")) << Record().m_message;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt)) << Record().m_message;
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    // The first page, then the stalled second page and its one retry.
    EXPECT_EQ(3u, RequestsSince(logged, PREFETCHED.operation));
}

TEST_F(WaitServiceTest, EveryStreamedRowReceivedBeforeAnErrorComesFirst)
{
    const char* const kinds[] = {"server_error", "too_many_requests", "bad_gateway"};
    for (const char* kind : kinds)
    {
        for (const char* buffering : {"1", "0"})
        {
            SCOPED_TRACE(std::string(kind) + ", UseMultipleBuffering=" + buffering);
            Reconnect(std::string(STREAMED.keys) + "UseMultipleBuffering=" + buffering);
            // The first response holds rows 0 to 4; every request for the second fails.
            const std::string sql = Scripted(20, Fault(STREAMED.operation, kind, 1));
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
            ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
            // Meanwhile the reading thread receives the failure of the second response.
            std::this_thread::sleep_for(milliseconds(300));
            std::vector<SQLINTEGER> values;
            EXPECT_EQ(SQL_ERROR, FetchAll(values));
            EXPECT_EQ((std::vector<SQLINTEGER>{1, 2, 3, 4}), values);
            ExpectState("HY000");
            EXPECT_EQ(SQL_ERROR, Api().SQLFetch(m_stmt)) << "a later fetch fails the same way";
        }
    }
}

}  // namespace
