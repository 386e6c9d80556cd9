// Calls beside a pending asynchronous run, refused at once, while other threads cancel the run, free its
// statement or disconnect its connection, with the driver loaded alone.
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

struct SideCall
{
    const char* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

const std::vector<SideCall>& SideCalls()
{
    static SQLINTEGER s_bound = 0;
    static const std::vector<SideCall> s_calls = {
        {"SQLGetStmtAttr",
         [](SQLHSTMT s)
         {
             SQLULEN value = 0;
             return Api().SQLGetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
         }},
        {"SQLSetStmtAttr",
         [](SQLHSTMT s) { return Api().SQLSetStmtAttr(s, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(3), 0); }},
        {"SQLRowCount",
         [](SQLHSTMT s)
         {
             SQLLEN rows = 0;
             return Api().SQLRowCount(s, &rows);
         }},
        {"SQLBindCol", [](SQLHSTMT s) { return Api().SQLBindCol(s, 1, SQL_C_SLONG, &s_bound, 0, nullptr); }},
        {"SQLFreeStmt(SQL_UNBIND)", [](SQLHSTMT s) { return Api().SQLFreeStmt(s, SQL_UNBIND); }},
        {"SQLCloseCursor", [](SQLHSTMT s) { return Api().SQLCloseCursor(s); }},
        {"SQLNumResultCols",
         [](SQLHSTMT s)
         {
             SQLSMALLINT columns = 0;
             return Api().SQLNumResultCols(s, &columns);
         }},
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
// end began was beside the pending run: refused (SQL_ERROR), or SQL_INVALID_HANDLE once a teardown went.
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
                    const SQLRETURN result = SideCalls()[call].call(stmt);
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
            const bool isLegitimate = (SQL_ERROR == answer.result) ||
                                      (isTornDown.load() && (SQL_INVALID_HANDLE == answer.result));
            EXPECT_TRUE(isLegitimate) << SideCalls()[answer.call].name << " answered " << answer.result
                                      << " beside the pending run";
            refusals += (SQL_ERROR == answer.result) ? 1 : 0;
        }
        if (Racer::CANCEL == racer)
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
        }
        else if (Racer::DISCONNECT == racer)
        {
            m_handles.m_isConnected = false;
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
