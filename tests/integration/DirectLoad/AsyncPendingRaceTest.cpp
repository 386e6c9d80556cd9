// Calls beside a pending asynchronous run, on its statement, its descriptors and its connection, refused at once,
// while other threads cancel the run, free its statement or disconnect its connection, with the driver loaded
// alone.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

using Clock = std::chrono::steady_clock;

// The rounds run for this long, and at least one of each racer; the latched runs end by themselves after
// RUN_SECONDS, and a racer gives up after RACER_LIMIT: every wait is bounded.
constexpr std::chrono::milliseconds ROUNDS_TIME(3000);
constexpr int RUN_SECONDS = 20;
constexpr std::chrono::milliseconds RACER_LIMIT(30000);

enum class Racer
{
    CANCEL,
    FREE,
    DISCONNECT
};

const char* NameOf(Racer in_racer)
{
    switch (in_racer)
    {
        case Racer::CANCEL:
            return "SQLCancel";
        case Racer::FREE:
            return "SQLFreeHandle";
        default:
            return "SQLDisconnect";
    }
}

// One answer of the refusing thread and when it came back.
struct Answer
{
    std::size_t call;
    SQLRETURN result;
    Clock::time_point returned;
};

// The handles of one round: the statement with the pending run, its descriptors (the ARD an explicit one) and its
// connection.
struct RoundHandles
{
    SQLHSTMT stmt;
    SQLHDBC dbc;
    SQLHDESC ird;
    SQLHDESC ipd;
    SQLHDESC apd;
    SQLHDESC explicitArd;
};

struct SideCall
{
    const char* name;
    std::function<SQLRETURN(const RoundHandles&)> call;
    // A handle that outlives the statement's free (the explicit ARD, the connection): once a teardown took
    // the run, the call may succeed there.
    bool isOnSurvivor;
};

const std::vector<SideCall>& SideCalls()
{
    static SQLINTEGER s_bound = 0;
    static const std::vector<SideCall> s_calls = {
        {"SQLGetStmtAttr",
         [](const RoundHandles& h)
         {
             SQLULEN value = 0;
             return Api().SQLGetStmtAttr(h.stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
         },
         false},
        {"SQLSetStmtAttr",
         [](const RoundHandles& h)
         { return Api().SQLSetStmtAttr(h.stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(3), 0); },
         false},
        {"SQLRowCount",
         [](const RoundHandles& h)
         {
             SQLLEN rows = 0;
             return Api().SQLRowCount(h.stmt, &rows);
         },
         false},
        {"SQLBindCol",
         [](const RoundHandles& h) { return Api().SQLBindCol(h.stmt, 1, SQL_C_SLONG, &s_bound, 0, nullptr); },
         false},
        {"SQLFreeStmt(SQL_UNBIND)", [](const RoundHandles& h) { return Api().SQLFreeStmt(h.stmt, SQL_UNBIND); },
         false},
        {"SQLCloseCursor", [](const RoundHandles& h) { return Api().SQLCloseCursor(h.stmt); }, false},
        {"SQLNumResultCols",
         [](const RoundHandles& h)
         {
             SQLSMALLINT columns = 0;
             return Api().SQLNumResultCols(h.stmt, &columns);
         },
         false},
        {"SQLGetDescField(IRD)",
         [](const RoundHandles& h)
         {
             SQLSMALLINT count = 0;
             return Api().SQLGetDescField(h.ird, 0, SQL_DESC_COUNT, &count, 0, nullptr);
         },
         false},
        {"SQLSetDescRec(APD)",
         [](const RoundHandles& h)
         {
             return Api().SQLSetDescRec(h.apd, 1, SQL_C_SLONG, 0, sizeof(s_bound), 0, 0, &s_bound, nullptr,
                                        nullptr);
         },
         false},
        {"SQLSetDescField(explicit ARD)",
         [](const RoundHandles& h)
         { return Api().SQLSetDescField(h.explicitArd, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(2), 0); },
         true},
        {"SQLCopyDesc(IPD to explicit ARD)",
         [](const RoundHandles& h) { return Api().SQLCopyDesc(h.ipd, h.explicitArd); }, true},
        {"SQLSetConnectAttr",
         [](const RoundHandles& h)
         {
             return Api().SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
         },
         true},
    };
    return s_calls;
}

class AsyncPendingRaceTest : public ::testing::Test
{
protected:
    Handles m_handles;
};

}  // namespace

// Each round posts a latched run, lets it go after a random moment, and polls it to its end, while one thread
// keeps calling beside it and another cancels it, frees its statement or disconnects (retrying the HY010 a
// teardown answers while the run is pending). Every call that returned before the poll that took the run's
// end began was beside the pending run: refused (SQL_ERROR), or SQL_INVALID_HANDLE once a teardown went (a call
// on the explicit ARD or the connection may then succeed: the run is gone).
TEST_F(AsyncPendingRaceTest, RefusalsBesideAPendingRunRaceItsCancelFreeAndDisconnect)
{
    std::mt19937 random(20261216);
    const Clock::time_point begun = Clock::now();
    int refusals = 0;
    int rounds = 0;
    for (; (rounds < 3) || (Clock::now() - begun < ROUNDS_TIME); ++rounds)
    {
        const Racer racer = static_cast<Racer>(rounds % 3);
        SCOPED_TRACE(std::string("round ") + std::to_string(rounds) + ", " + NameOf(racer));
        if (!m_handles.m_isConnected)
        {
            m_handles.Connect();
        }
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        RoundHandles handles = {stmt, m_handles.m_dbc, SQL_NULL_HDESC, SQL_NULL_HDESC, SQL_NULL_HDESC,
                                SQL_NULL_HDESC};
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &handles.explicitArd));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, handles.explicitArd, 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(stmt, SQL_ATTR_IMP_ROW_DESC, &handles.ird, 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(stmt, SQL_ATTR_IMP_PARAM_DESC, &handles.ipd, 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &handles.apd, 0, nullptr));
        const std::string latch = FilesFolder() + "async_race_" + std::to_string(rounds) + ".latch";
        FakeExecutionLatch::Close(latch);
        const std::string query = FakeExecutionLatch::QueryFor(latch, RUN_SECONDS);
        SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(query.c_str()));
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(stmt, text, SQL_NTS));

        std::atomic<bool> isStopped(false);
        std::atomic<bool> isTornDown(false);
        std::vector<Answer> answers;
        const unsigned racerDelayUs = random() % 3000;
        const unsigned releaseDelayUs = random() % 5000;
        std::thread side(
            [&]()
            {
                for (std::size_t i = 0; !isStopped.load(); ++i)
                {
                    const std::size_t call = i % SideCalls().size();
                    const SQLRETURN result = SideCalls()[call].call(handles);
                    answers.push_back({call, result, Clock::now()});
                }
            });
        SQLRETURN racerResult = SQL_ERROR;
        std::thread teardown(
            [&]()
            {
                std::this_thread::sleep_for(std::chrono::microseconds(racerDelayUs));
                const Clock::time_point limit = Clock::now() + RACER_LIMIT;
                do
                {
                    switch (racer)
                    {
                        case Racer::CANCEL:
                            racerResult = Api().SQLCancel(stmt);
                            return;
                        case Racer::FREE:
                            racerResult = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                            break;
                        case Racer::DISCONNECT:
                            racerResult = Api().SQLDisconnect(m_handles.m_dbc);
                            break;
                    }
                    if (SQL_SUCCESS == racerResult)
                    {
                        isTornDown.store(true);
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                } while (Clock::now() < limit);
            });
        std::this_thread::sleep_for(std::chrono::microseconds(releaseDelayUs));
        FakeExecutionLatch::Open(latch);
        SQLRETURN end = SQL_STILL_EXECUTING;
        Clock::time_point lastPollBegun = Clock::now();
        const Clock::time_point pollLimit = lastPollBegun + RACER_LIMIT;
        // A teardown under way refuses the poll (HY010): the run's end is for a later one.
        const auto isPending = [racer](SQLRETURN in_result)
        { return (SQL_STILL_EXECUTING == in_result) || ((Racer::CANCEL != racer) && (SQL_ERROR == in_result)); };
        while (isPending(end) && (Clock::now() < pollLimit))
        {
            lastPollBegun = Clock::now();
            end = Api().SQLExecDirect(stmt, text, SQL_NTS);
            if (isPending(end))
            {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
        // The run changes no row; a cancel ends it with SQL_ERROR; a teardown may take its statement first.
        EXPECT_TRUE((SQL_NO_DATA == end) || ((Racer::CANCEL == racer) && (SQL_ERROR == end)) ||
                    ((Racer::CANCEL != racer) && (SQL_INVALID_HANDLE == end)))
            << end;
        isStopped.store(true);
        side.join();
        teardown.join();
        if (Racer::CANCEL == racer)
        {
            EXPECT_EQ(SQL_SUCCESS, racerResult);
        }
        else
        {
            EXPECT_TRUE(isTornDown.load()) << NameOf(racer) << " answered " << racerResult << " to the end";
        }
        for (const Answer& answer : answers)
        {
            if (answer.returned >= lastPollBegun)
            {
                break;
            }
            const bool isLegitimate =
                (SQL_ERROR == answer.result) ||
                (isTornDown.load() && ((SQL_INVALID_HANDLE == answer.result) ||
                                       (SideCalls()[answer.call].isOnSurvivor && SQL_SUCCEEDED(answer.result))));
            EXPECT_TRUE(isLegitimate) << SideCalls()[answer.call].name << " answered " << answer.result
                                      << " beside the pending run";
            refusals += (SQL_ERROR == answer.result) ? 1 : 0;
        }
        if (Racer::CANCEL == racer)
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
        }
        if (Racer::DISCONNECT == racer)
        {
            m_handles.m_isConnected = false;
        }
        else
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, handles.explicitArd));
        }
        FakeExecutionLatch::Close(latch);
        if (HasFailure())
        {
            break;
        }
    }
    std::printf("%d rounds, %d refusals beside a pending run\n", rounds, refusals);
    EXPECT_LT(0, refusals);
}
