// A cancel that comes in the first microseconds of an execution, on a thread that makes its first call,
// ends that execution: the cancel belongs to the call from its entry into the driver.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/FreshThreadCpu.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// An execution the cancel reached ends within a millisecond or two; one still running after
// LOST_AFTER lost its cancel (the query runs until RUN_SECONDS). Both leave room for a loaded machine.
const int RUN_SECONDS = 60;
const milliseconds LOST_AFTER(5000);
const milliseconds HANG_LIMIT(30000);

// Rounds: CANCEL_AT_ENTRY_ROUNDS when set (a longer measurement), else 2,000, fewer only when the
// time runs out on a slow build (a sanitizer's), never fewer than LEAST_ROUNDS.
int MostRounds()
{
    const char* rounds = std::getenv("CANCEL_AT_ENTRY_ROUNDS");
    return (nullptr != rounds) ? std::max(1, std::atoi(rounds)) : 2000;
}
const int LEAST_ROUNDS = 200;
const std::chrono::seconds TIME_LIMIT(40);
const long long MOST_DELAY_NANOSECONDS = 250000;
long long Nanoseconds(Clock::time_point in_time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(in_time.time_since_epoch()).count();
}

// Whether the driver's log shows the execution's entrance line before the cancel's: the execution then
// entered the driver's export before the cancel was made (a call counts the cancels first thing, then
// writes its line; a cancel writes its line, then counts itself). Otherwise the cancel may have come before
// the execution entered (a manager may take some 200 us of a new thread's time before it hands a call
// over), and then had nothing to end. The main thread closes the statement between rounds.
bool EnteredBeforeTheCancel(const std::string& in_log, pid_t in_executor, pid_t in_canceller)
{
    const std::string::size_type entry = in_log.find(" " + std::to_string(in_executor) + " CInterface::SQLExecDirect");
    if (std::string::npos == entry)
    {
        return false;
    }
    const std::string canceller = " " + std::to_string(in_canceller) + " CInterface::";
    const std::string::size_type cancel = in_log.rfind(canceller + "SQLCancel", entry);
    const std::string::size_type close = in_log.rfind(canceller + "SQLFreeStmt", entry);
    return (std::string::npos == cancel) || ((std::string::npos != close) && (close > cancel));
}

class CancelAtEntryTest : public ConnectedStatementTest
{
protected:
    void SetUp() override
    {
        ConnectedStatementTest::SetUp();
        m_latch = FilesFolder() + "/latch-cancel-at-entry-" + std::to_string(::getpid());
        FakeExecutionLatch::Close(m_latch);
    }

    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        ConnectedStatementTest::TearDown();
        FakeExecutionLatch::Close(m_latch);
    }

    std::string m_latch;
};

}  // namespace

// Each round a new thread makes its first call, an execution of a query that runs until stopped, and
// the cancel comes 0-250 us after the moment just before that call: every execution ends with HY008.
TEST_F(CancelAtEntryTest, ACancelJustAfterAFreshThreadsExecutionBeganEndsIt)
{
    const std::string query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long long> delay(0, MOST_DELAY_NANOSECONDS);
    const int mostRounds = MostRounds();
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    int rounds = 0;
    int lost = 0;
    // Of them, those the driver's log shows after the execution's entrance.
    int lostByTheLog = 0;
    int beforeEntry = 0;
    int otherAnswers = 0;
    const pid_t canceller = gettid();
    // The CPU time the executing thread had used in its call when the cancel came, in the lost rounds.
    long long lostCpuLeast = -1;
    long long lostCpuMost = -1;
    long long beforeCpuMost = -1;
    for (; (rounds < mostRounds) && ((rounds < LEAST_ROUNDS) || (Clock::now() < end)); ++rounds)
    {
        std::atomic<long long> calledAt{0};
        std::atomic<long long> cpuAtCall{0};
        std::atomic<bool> isDone{false};
        std::atomic<pid_t> executorId{0};
        std::atomic<bool> isGo{false};
        SQLRETURN result = SQL_SUCCESS;
        std::string state;
        std::thread executor(
            [&]()
            {
                executorId.store(gettid());
                // On its CPU when the moment is taken: the call follows it at once.
                const Clock::time_point go = Clock::now() + HANG_LIMIT;
                while (!isGo.load() && (Clock::now() < go))
                {
                }
                cpuAtCall.store(ThreadCpuNanoseconds(pthread_self()));
                calledAt.store(Nanoseconds(Clock::now()));
                result = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
                state = ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
                isDone.store(true);
            });
        const Clock::time_point started = Clock::now() + HANG_LIMIT;
        while ((0 == executorId.load()) && (Clock::now() < started))
        {
        }
        isGo.store(true);
        while ((0 == calledAt.load()) && (Clock::now() < started))
        {
        }
        const long long cancelAt = calledAt.load() + delay(random);
        while (Nanoseconds(Clock::now()) < cancelAt)
        {
        }
        const long long cpuInCall = ThreadCpuNanoseconds(executor.native_handle()) - cpuAtCall.load();
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
        const Clock::time_point lostAt = Clock::now() + LOST_AFTER;
        while (!isDone.load() && (Clock::now() < lostAt))
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Loaded directly, nothing but the driver runs on the call's thread after the moment: a call that
        // had used that much CPU time by then was, most likely, in the driver.
        const bool isInTheDriver = IsDirect() && (cpuInCall >= FRESH_CALL_ENTERED_CPU_NANOSECONDS);
        const bool isLoggedFirst = !isDone.load() && EnteredBeforeTheCancel(DriverLog(), executorId.load(), canceller);
        if (!isDone.load() && !isInTheDriver && !isLoggedFirst)
        {
            ++beforeEntry;
            beforeCpuMost = std::max(beforeCpuMost, cpuInCall);
        }
        else if (!isDone.load())
        {
            ++lost;
            lostByTheLog += isLoggedFirst ? 1 : 0;
            std::printf("round %d: a cancel lost, %lld us after the moment, with %lld us of the call's CPU used%s\n",
                        rounds, (cancelAt - calledAt.load()) / 1000, cpuInCall / 1000,
                        isLoggedFirst ? ", after the execution's entrance line" : "");
            lostCpuLeast = (lostCpuLeast < 0) ? cpuInCall : std::min(lostCpuLeast, cpuInCall);
            lostCpuMost = std::max(lostCpuMost, cpuInCall);
        }
        if (!isDone.load())
        {
            // The query runs on; its latch ends it (a second cancel while the execution returns makes
            // unixODBC free its records of the statement twice).
            FakeExecutionLatch::Open(m_latch);
            const Clock::time_point hang = Clock::now() + HANG_LIMIT;
            while (!isDone.load() && (Clock::now() < hang))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!isDone.load())
            {
                DumpThreadStacks("an execution outlived its cancel and its latch");
                std::_Exit(1);
            }
            executor.join();
            FakeExecutionLatch::Close(m_latch);
            Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
            continue;
        }
        executor.join();
        if ((SQL_ERROR != result) || ("HY008" != state))
        {
            ++otherAnswers;
            ADD_FAILURE() << "round " << rounds << ": " << result << " " << state;
        }
        // Leaves no record for the next execution's start to clear: unixODBC clears a statement's
        // records at a call's start and in SQLCancel alike, without a lock (two threads free them).
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
    std::printf("%s: %d rounds, %d cancels lost (%d after the execution's entrance line; CPU in the call at the "
                "cancel: %lld-%lld us), %d cancels "
                "before the execution entered the driver (CPU in the call up to %lld us), %d other answers\n",
                ManagerName().c_str(), rounds, lost, lostByTheLog, lostCpuLeast / 1000, lostCpuMost / 1000, beforeEntry,
                beforeCpuMost / 1000, otherAnswers);
    EXPECT_EQ(0, lostByTheLog) << "a cancel that came after the execution's entrance line was lost";
    EXPECT_LE(lost - lostByTheLog, FreshCallLossesAllowed(rounds))
        << "cancels that came after the execution began (by the CPU time it had used) were lost";
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt)) << "a cancel with nothing running";
    const SQLRETURN next = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(next) || (SQL_NO_DATA == next)) << "and the next query runs: " << next;
}
