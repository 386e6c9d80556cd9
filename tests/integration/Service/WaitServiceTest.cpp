// Waits on the local Divero service through a driver manager: a stalled request ends the call within the
// settings' bound, a cancel reaches a fetch that waits, a close fetches nothing, and rows received before
// an error come before it.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <chrono>
#include <future>
#include <memory>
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

// RequestTimeout=1: a stalled request is sent twice, each attempt cut after a second without a byte.
const milliseconds STALLED_CALL_LIMIT(2 * 1000 + 2000);

class WaitServiceTest : public ServiceTest
{
protected:
    // Requests of this test go to a base path of their own, where the service log finds them.
    const std::string m_basePath = "/" + LocalDivero::UniqueName("waits");

    // A new statement on a new connection with the keys after the test DSN's.
    void Reconnect(const std::string& in_keys)
    {
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
        Api().SQLDisconnect(m_handles.m_dbc);
        m_handles.m_isConnected = false;
        const LocalDivero::Service& service = LocalDivero::Get();
        m_handles.Connect("EndpointOverride=" + service.endpoint + m_basePath +
                          ";StreamingEndpointOverride=" + service.streamEndpoint + m_basePath +
                          ";ConnectionTest=0;" + in_keys);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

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
        return R"("faults": [{"operation": ")" + in_operation + R"(", "kind": ")" + in_kind +
               R"(", "seconds": 10, "count": 100, "skip": )" + std::to_string(in_skip) + "}]";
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

    // Fetches until the first call that does not answer SQL_SUCCESS; the rows read go to io_values.
    SQLRETURN FetchAll(std::vector<SQLINTEGER>& io_values)
    {
        for (;;)
        {
            const SQLRETURN result = Api().SQLFetch(m_stmt);
            if (SQL_SUCCESS != result)
            {
                return result;
            }
            SQLINTEGER value = -1;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
            io_values.push_back(value);
        }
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
        Reconnect(std::string(c.keys) + "RequestTimeout=1");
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
        // The second response or page holds back its second half far longer than the test waits.
        Reconnect(std::string(transport.keys) + "RequestTimeout=60");
        const std::string sql = Scripted(20, Fault(transport.operation, "stall", 1));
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
        EXPECT_LT(ended - cancelled, milliseconds(1500));
        EXPECT_FALSE(values.empty()) << "the first answer's rows come before the wait";
        ExpectReusable();
    }
}

TEST_F(WaitServiceTest, ClosingAfterAFailedPrefetchedPageFetchesNothing)
{
    Reconnect(std::string(PREFETCHED.keys) + "RequestTimeout=1");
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
