// A cancel that comes in the first microseconds of an execution, on a thread that makes its first call,
// ends that execution: the cancel belongs to the call from its entry into the driver. Judged from the
// program's side: the program numbers the execution's begin in the witness's sequence right before it
// calls the driver's export (through a driver manager, the library registered in the driver's place
// numbers it at its export's first instruction, after the manager's own work), and a cancel numbered
// after that begin must end the execution. The driver reads its count of cancels before it sets up
// anything of the thread's state, as the loader tells at its read (every round, whatever the timing).
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/CancelWitnessHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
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

// Rounds: CANCEL_AT_ENTRY_ROUNDS when set (a measurement, every round run), else 2,000, fewer only when
// the time runs out on a slow build (a sanitizer's), never fewer than LEAST_ROUNDS.
int MostRounds()
{
    const char* rounds = std::getenv("CANCEL_AT_ENTRY_ROUNDS");
    return (nullptr != rounds) ? std::max(1, std::atoi(rounds)) : 2000;
}
bool IsTimed()
{
    return nullptr == std::getenv("CANCEL_AT_ENTRY_ROUNDS");
}
const int LEAST_ROUNDS = 200;
// A driver that loses cancels has shown it by then: each lost round waits LOST_AFTER.
const int MOST_LOSSES = 10;
const std::chrono::seconds TIME_LIMIT(40);
// The cancel comes up to this long after the program saw the execution begin.
const long long MOST_DELAY_NANOSECONDS = 250000;

// The rounds by how the cancel stood to the execution's begin (the witness's numbers, CancelOrder): an
// execution the cancel did not end lost it when the cancel was counted after the begin, unless it came in
// the driver's first instructions. The canceller waits for the begin, so none should come before it.
// Apart, the rounds whose driver had set up the thread's state before it read its count.
struct Rounds
{
    int m_rounds = 0;
    int m_ended = 0;
    int m_lost = 0;
    int m_inPrologue = 0;
    int m_stateFirst = 0;
    int m_beforeBegin = 0;
    int m_unnumbered = 0;
    int m_otherAnswers = 0;
    long long m_lostDelayLeast = -1;
    long long m_lostDelayMost = -1;
};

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
// the cancel comes 0-250 us after the program saw the execution begin: every execution ends with HY008,
// and the driver had set up nothing of the thread's state when it read its count.
TEST_F(CancelAtEntryTest, ACancelJustAfterAFreshThreadsExecutionBeganEndsIt)
{
    const std::string query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long long> delay(0, MOST_DELAY_NANOSECONDS);
    const int mostRounds = MostRounds();
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    WitnessedSteps cancels;
    const WitnessedThread canceller(cancels);
    Rounds figures;
    for (; (figures.m_rounds < mostRounds) && (figures.m_lost + figures.m_stateFirst < MOST_LOSSES) &&
           (!IsTimed() || (figures.m_rounds < LEAST_ROUNDS) || (Clock::now() < end));
         ++figures.m_rounds)
    {
        const int round = figures.m_rounds;
        WitnessedSteps execution;
        std::atomic<bool> isDone{false};
        std::atomic<bool> isStarted{false};
        std::atomic<bool> isGo{false};
        SQLRETURN result = SQL_SUCCESS;
        std::string state;
        std::thread executor(
            [&]()
            {
                const WitnessedThread witnessed(execution);
                isStarted.store(true);
                const Clock::time_point go = Clock::now() + HANG_LIMIT;
                while (!isGo.load() && (Clock::now() < go))
                {
                }
                // A fresh slice of its CPU for the call: the spin above may have spent the last.
                sched_yield();
                // Loaded alone, the driver's export is the next call; a manager's library in the driver's
                // place numbers the begin itself once the manager hands the call over.
                if (IsDirect())
                {
                    NumberCallBegin(m_stmt);
                }
                result = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
                state = ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
                isDone.store(true);
            });
        const Clock::time_point started = Clock::now() + HANG_LIMIT;
        while (!isStarted.load() && (Clock::now() < started))
        {
        }
        isGo.store(true);
        while ((0 == execution.m_begin.load()) && !isDone.load() && (Clock::now() < started))
        {
        }
        const Clock::time_point begunAt = Clock::now();
        if (0 == execution.m_begin.load())
        {
            ADD_FAILURE() << "round " << round << ": the execution's begin was not numbered";
            FakeExecutionLatch::Open(m_latch);
            executor.join();
            break;
        }
        const long long delayNs = delay(random);
        while (Clock::now() - begunAt < std::chrono::nanoseconds(delayNs))
        {
        }
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
        // Waited for only while the cancel may be the execution's.
        const Clock::time_point lostAt = Clock::now() + LOST_AFTER;
        while (!isDone.load() && (Clock::now() < lostAt) && (CancelOrder::IN_PROLOGUE != OrderOf(execution, cancels)))
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // A call still running has entered the driver (it waits on its latch there): its entry is numbered.
        const bool isEnded = isDone.load();
        const CancelOrder order = OrderOf(execution, cancels);
        const long long delayUs = delayNs / 1000;
        if (ThreadStateAtEntry::SET_UP == execution.m_stateAtEntry.load())
        {
            ++figures.m_stateFirst;
            ADD_FAILURE() << "round " << round << ": the driver had set up the thread's state before it read its "
                          << "count of cancels: a cancel counted meanwhile is lost (" << OrderName(order) << ")";
        }
        else if (ThreadStateAtEntry::NOT_KNOWN == execution.m_stateAtEntry.load())
        {
            ADD_FAILURE() << "round " << round << ": the loader did not say what the driver had set up at its read";
        }
        if (CancelOrder::UNKNOWN == order)
        {
            ++figures.m_unnumbered;
            ADD_FAILURE() << "round " << round << ": the witness numbered the execution's begin "
                          << execution.m_begin.load() << ", its entry " << execution.m_entry.load()
                          << " and the cancel " << cancels.m_cancel.load() << " (on one handle: "
                          << (execution.m_entryCounter.load() == cancels.m_cancelCounter.load()) << ")";
        }
        else if (!isEnded && (CancelOrder::AFTER_BEGIN == order))
        {
            ++figures.m_lost;
            std::printf("round %d: a cancel lost, %lld us after the execution began, numbered %llu after its "
                        "begin %llu (the driver's read of the count: %llu)\n",
                        round, delayUs, static_cast<unsigned long long>(cancels.m_cancel.load()),
                        static_cast<unsigned long long>(execution.m_begin.load()),
                        static_cast<unsigned long long>(execution.m_entry.load()));
            figures.m_lostDelayLeast =
                (figures.m_lostDelayLeast < 0) ? delayUs : std::min(figures.m_lostDelayLeast, delayUs);
            figures.m_lostDelayMost = std::max(figures.m_lostDelayMost, delayUs);
        }
        else if (!isEnded && (CancelOrder::IN_PROLOGUE == order))
        {
            ++figures.m_inPrologue;
        }
        else if (CancelOrder::BEFORE_BEGIN == order)
        {
            ++figures.m_beforeBegin;
            ADD_FAILURE() << "round " << round << ": the cancel was numbered before the begin it waited for";
        }
        else
        {
            ++figures.m_ended;
        }
        if (!isEnded)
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
            ++figures.m_otherAnswers;
            ADD_FAILURE() << "round " << round << ": " << result << " " << state;
        }
        // Leaves no record for the next execution's start to clear: unixODBC clears a statement's
        // records at a call's start and in SQLCancel alike, without a lock (two threads free them).
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
    const std::string lostDelays = (0 == figures.m_lost) ? std::string()
                                                           : " " + std::to_string(figures.m_lostDelayLeast) + "-" +
                                                                 std::to_string(figures.m_lostDelayMost) +
                                                                 " us after the begin";
    std::printf("%s: %d rounds; ended by the cancel: %d; not ended: %d cancels lost (counted after the "
                "execution began%s), %d counted in the driver's first instructions; %d counted before the begin, "
                "%d not numbered; %d other answers; %d reads of the count after the thread's state was set up\n",
                ManagerName().c_str(), figures.m_rounds, figures.m_ended, figures.m_lost, lostDelays.c_str(),
                figures.m_inPrologue, figures.m_beforeBegin, figures.m_unnumbered, figures.m_otherAnswers,
                figures.m_stateFirst);
    EXPECT_EQ(0, figures.m_lost) << "cancels counted after the execution began were lost";
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt)) << "a cancel with nothing running";
    const SQLRETURN next = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(next) || (SQL_NO_DATA == next)) << "and the next query runs: " << next;
}
