// A cancel that comes in the first microseconds of an execution, on a thread that makes its first call,
// ends that execution: the cancel belongs to the call from its entry into the driver.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/CancelWitnessHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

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
const long long MOST_DELAY_NANOSECONDS = 250000;
long long Nanoseconds(Clock::time_point in_time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(in_time.time_since_epoch()).count();
}

// The rounds by how the cancel stood to the execution's entry into the driver (the witness's numbers):
// an execution the cancel did not end lost it when the cancel was counted after its entry read the count;
// one counted before was in that count, and had nothing to end (a manager takes some 200 us of a new
// thread's time before it hands a call over).
struct Rounds
{
    int m_rounds = 0;
    int m_endedAfterEntry = 0;
    int m_endedBeforeEntry = 0;
    int m_lost = 0;
    int m_beforeEntry = 0;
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
// the cancel comes 0-250 us after the moment just before that call: every execution that entered the
// driver before the cancel was counted ends with HY008.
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
    for (; (figures.m_rounds < mostRounds) && (figures.m_lost < MOST_LOSSES) &&
           (!IsTimed() || (figures.m_rounds < LEAST_ROUNDS) || (Clock::now() < end));
         ++figures.m_rounds)
    {
        const int round = figures.m_rounds;
        WitnessedSteps execution;
        std::atomic<long long> calledAt{0};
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
                // On its CPU when the moment is taken: the call follows it at once.
                const Clock::time_point go = Clock::now() + HANG_LIMIT;
                while (!isGo.load() && (Clock::now() < go))
                {
                }
                calledAt.store(Nanoseconds(Clock::now()));
                result = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
                state = ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
                isDone.store(true);
            });
        const Clock::time_point started = Clock::now() + HANG_LIMIT;
        while (!isStarted.load() && (Clock::now() < started))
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
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
        // Waited for only while the cancel may be the execution's: once the execution's entry is numbered
        // after the cancel, the cancel was in the count it read.
        const Clock::time_point lostAt = Clock::now() + LOST_AFTER;
        while (!isDone.load() && (Clock::now() < lostAt) && (CancelOrder::BEFORE_ENTRY != OrderOf(execution, cancels)))
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // A call still running has entered the driver (it waits on its latch there): its number is in.
        const bool isEnded = isDone.load();
        const CancelOrder order = OrderOf(execution, cancels);
        const long long delayUs = (cancelAt - calledAt.load()) / 1000;
        if (CancelOrder::UNKNOWN == order)
        {
            ++figures.m_unnumbered;
            ADD_FAILURE() << "round " << round << ": the witness numbered the execution's entry "
                          << execution.m_entry.load() << " and the cancel " << cancels.m_cancel.load()
                          << " (on one handle: " << (execution.m_entryCounter.load() == cancels.m_cancelCounter.load())
                          << ")";
        }
        else if (!isEnded && (CancelOrder::AFTER_ENTRY == order))
        {
            ++figures.m_lost;
            std::printf("round %d: a cancel lost, %lld us after the moment, numbered %llu after the execution's "
                        "entry %llu\n",
                        round, delayUs, static_cast<unsigned long long>(cancels.m_cancel.load()),
                        static_cast<unsigned long long>(execution.m_entry.load()));
            figures.m_lostDelayLeast =
                (figures.m_lostDelayLeast < 0) ? delayUs : std::min(figures.m_lostDelayLeast, delayUs);
            figures.m_lostDelayMost = std::max(figures.m_lostDelayMost, delayUs);
        }
        else if (!isEnded)
        {
            ++figures.m_beforeEntry;
        }
        else
        {
            figures.m_endedAfterEntry += (CancelOrder::AFTER_ENTRY == order) ? 1 : 0;
            figures.m_endedBeforeEntry += (CancelOrder::BEFORE_ENTRY == order) ? 1 : 0;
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
                                                                 " us after the moment";
    std::printf("%s: %d rounds; ended by the cancel: %d counted after the execution's entry, %d before it; not "
                "ended: %d cancels lost (counted after the entry%s), %d counted before the entry, %d not numbered; "
                "%d other answers\n",
                ManagerName().c_str(), figures.m_rounds, figures.m_endedAfterEntry, figures.m_endedBeforeEntry,
                figures.m_lost, lostDelays.c_str(), figures.m_beforeEntry, figures.m_unnumbered,
                figures.m_otherAnswers);
    EXPECT_EQ(0, figures.m_lost) << "cancels counted after the execution's entry were lost";
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt)) << "a cancel with nothing running";
    const SQLRETURN next = Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(next) || (SQL_NO_DATA == next)) << "and the next query runs: " << next;
}
