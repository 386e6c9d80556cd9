// Statements of one connection whose calls wait for each other with query timeouts, on several threads, with
// cancels coming at any moment: every call answers (done, HYT00 or HY008) within its bound, the queue keeps
// moving as waiters give up, and every statement runs afterwards.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

using Clock = std::chrono::steady_clock;

// The run's length, and a hang check for a single call with room for a loaded machine: no call waits longer
// than the latch's period and its own timeout.
constexpr std::chrono::seconds RUN_TIME(4);
constexpr std::chrono::seconds CALL_LIMIT(30);
constexpr int LATCH_SECONDS = 10;
// The latch opens this often, so that a held run ends before its own bound but outlasts a waiter's timeout.
constexpr std::chrono::milliseconds LATCH_PERIOD(1500);
constexpr int THREADS = 4;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

class QueryTimeoutWaitRaceTest : public ::testing::Test
{
};

}  // namespace

TEST_F(QueryTimeoutWaitRaceTest, WaitsThatGiveUpKeepTheQueueMoving)
{
    Handles handles;
    handles.Connect();
    // A statement per thread: calls meet on the connection.
    std::vector<SQLHSTMT> statements(THREADS, SQL_NULL_HSTMT);
    for (SQLHSTMT& stmt : statements)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0));
    }
    const std::string latch = FilesFolder() + "/latch-race-" + std::to_string(::getpid());
    FakeExecutionLatch::Close(latch);
    const std::string held = FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS);

    std::mutex mutex;
    std::map<std::string, int> answers;
    std::atomic<int> longest{0};
    const Clock::time_point end = Clock::now() + RUN_TIME;
    std::vector<std::thread> threads;
    for (int index = 0; index < THREADS; ++index)
    {
        threads.emplace_back(
            [&, index]()
            {
                std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
                while (Clock::now() < end)
                {
                    const SQLHSTMT stmt = statements[index];
                    const bool isHeld = (0 == random() % 3);
                    const Clock::time_point called = Clock::now();
                    const SQLRETURN result =
                        Api().SQLExecDirect(stmt, Text(isHeld ? held : std::string("UPDATE")), SQL_NTS);
                    const int took = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - called).count());
                    int seen = longest.load();
                    while ((took > seen) && !longest.compare_exchange_weak(seen, took))
                    {
                    }
                    std::string answer = std::to_string(result);
                    if (SQL_ERROR == result)
                    {
                        answer = ReadDiagRec(SQL_HANDLE_STMT, stmt).m_state;
                    }
                    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(stmt, SQL_CLOSE));
                    std::lock_guard<std::mutex> lock(mutex);
                    ++answers[answer];
                }
            });
    }
    // Cancels at any moment, on any statement; the latch opens every period.
    std::thread canceller(
        [&]()
        {
            std::mt19937 random(12345u);
            Clock::time_point opening = Clock::now() + LATCH_PERIOD;
            while (Clock::now() < end)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 500));
                Api().SQLCancel(statements[random() % THREADS]);
                if (Clock::now() >= opening)
                {
                    FakeExecutionLatch::Open(latch);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    FakeExecutionLatch::Close(latch);
                    opening = Clock::now() + LATCH_PERIOD;
                }
            }
            FakeExecutionLatch::Open(latch);
        });
    canceller.join();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::string report;
    for (const auto& answer : answers)
    {
        report += " " + answer.first + ":" + std::to_string(answer.second);
    }
    std::printf("answers:%s; the longest call %d ms\n", report.c_str(), longest.load());
    for (const auto& answer : answers)
    {
        // Done (a row count, or no row changed), timed out or cancelled; nothing else.
        EXPECT_TRUE((answer.first == "0") || (answer.first == "100") || (answer.first == "HYT00") ||
                    (answer.first == "HY008"))
            << answer.first;
    }
    EXPECT_GT(answers["HYT00"], 0) << "no wait gave up";
    EXPECT_LT(longest.load(), std::chrono::duration_cast<std::chrono::milliseconds>(CALL_LIMIT).count());
    FakeExecutionLatch::Open(latch);
    for (const SQLHSTMT stmt : statements)
    {
        EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(stmt, Text(std::string("UPDATE")), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    }
    FakeExecutionLatch::Close(latch);
}
