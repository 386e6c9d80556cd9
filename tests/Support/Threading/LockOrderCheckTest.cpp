/*
 * Checks that a thread may wait for a lock only when its rank comes after the ranks it already
 * holds, and that breaking this stops the process with a report naming both. The death tests run a
 * forbidden nesting in a child process and match its report, while the passing tests nest locks in
 * the test process itself, where a stop would end the run. Without ORLEK_LOCK_ORDER_CHECKED a
 * single skipped test remains.
 */
#include "Support/CriticalSection.h"
#include "Support/InterruptibleCriticalSection.h"
#include "Support/Mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Orlek::Support;

#ifdef ORLEK_LOCK_ORDER_CHECKED
namespace
{
// Two kinds of lock the order puts one before the other.
const LockRank OUTER = LockRank::CONNECTION_STATEMENTS;
// INNER comes after OUTER, so OUTER then INNER is the allowed nesting. The death tests spell out
// both rank names in their patterns, which have to change along with these constants.
const LockRank INNER = LockRank::STATEMENT;
}  // namespace

TEST(LockOrderCheckDeathTest, TakingALockBelowOneHeldStopsWithBothLocksAndWhereEachWasTaken)
{
    CriticalSection outer(OUTER);
    CriticalSection inner(INNER);
    // The pattern wants this file's name twice, so the report has to point at the two guards below
    // and not at code inside the lock classes.
    EXPECT_DEATH(
        {
            CriticalSectionLock first(inner);
            CriticalSectionLock second(outer);
        },
        "takes CONNECTION_STATEMENTS .* at .*LockOrderCheckTest.cpp:[0-9]+ while it holds STATEMENT .*, taken at "
        ".*LockOrderCheckTest.cpp:[0-9]+");
}

TEST(LockOrderCheckDeathTest, TwoLocksOfOneRankAreNeverWaitedForTogether)
{
    CriticalSection first(INNER);
    CriticalSection second(INNER);
    // These are two separate objects, so this is no re-entry. Equal ranks give no order between
    // them, and two threads taking them in opposite order could wait for each other.
    EXPECT_DEATH(
        {
            CriticalSectionLock a(first);
            CriticalSectionLock b(second);
        },
        "takes STATEMENT .* while it holds STATEMENT");
}

// Kinds the order puts in one place, as none is ever taken under another, are held to that both ways.
TEST(LockOrderCheckDeathTest, KindsSharingAPlaceAreNeverTakenOneUnderTheOther)
{
    // The first two rows are one pair in both directions: a strict order between the two kinds
    // would let one of them pass.
    const struct
    {
        LockRank held;
        LockRank taken;
        const char* report;
    } cases[] = {
        {LockRank::HTTP_POOL, LockRank::CA_STORE, "takes CA_STORE .* while it holds HTTP_POOL"},
        {LockRank::CA_STORE, LockRank::HTTP_POOL, "takes HTTP_POOL .* while it holds CA_STORE"},
        {LockRank::CREDENTIALS_RELOAD, LockRank::CREDENTIALS_RESOLVE,
         "takes CREDENTIALS_RESOLVE .* while it holds CREDENTIALS_RELOAD"},
        {LockRank::MESSAGES, LockRank::DRIVER_WIDE_SETTINGS,
         "takes DRIVER_WIDE_SETTINGS .* while it holds MESSAGES"},
        {LockRank::FILE_SYSTEM, LockRank::DRIVER_ID, "takes DRIVER_ID .* while it holds FILE_SYSTEM"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(GetLockRankName(c.taken));
        Mutex held(c.held);
        Mutex taken(c.taken);
        EXPECT_DEATH(
            {
                MutexGuard first(held);
                MutexGuard second(taken);
            },
            c.report);
    }
}

TEST(LockOrderCheckDeathTest, TheStandardLibrarysLocksKeepTheSameOrder)
{
    Mutex outer(OUTER);
    CriticalSection inner(INNER);
    EXPECT_DEATH(
        {
            CriticalSectionLock first(inner);
            MutexGuard second(outer);
        },
        "takes CONNECTION_STATEMENTS .* while it holds STATEMENT");
}

TEST(LockOrderCheckDeathTest, ABoundedWaitKeepsTheOrderToo)
{
    InterruptibleCriticalSection outer(OUTER);
    CriticalSection inner(INNER);
    // Nobody holds the outer section, so the stop comes from the order alone and not from a wait
    // that ran out.
    EXPECT_DEATH(
        {
            CriticalSectionLock first(inner);
            if (outer.EnterWithin(std::chrono::milliseconds(10)))
            {
                outer.Leave();
            }
        },
        "takes CONNECTION_STATEMENTS .* while it holds STATEMENT");
}

TEST(LockOrderCheckTest, LocksTakenInOrderEnteredAgainOrTriedPass)
{
    CriticalSection outer(OUTER);
    CriticalSection inner(INNER);
    // Has the same rank as inner: waiting for it while inner is held would stop the process, so it
    // can only be tried.
    CriticalSection sibling(INNER);
    {
        CriticalSectionLock first(outer);
        CriticalSectionLock second(inner);
        // Entering a held lock again never waits, whatever is held above it.
        CriticalSectionLock again(outer);
        // A try that may give up cannot wait for another thread.
        ASSERT_TRUE(sibling.TryEnter());
        sibling.Leave();
    }
    // Left out of order, the locks still leave the thread's record: the outer one is taken again freely.
    outer.Enter();
    inner.Enter();
    outer.Leave();
    inner.Leave();
    // If INNER were still on record, this would count as OUTER taken under INNER and stop the
    // process.
    CriticalSectionLock last(outer);
}

// A place's kinds are taken under the place before it, and take the one after it.
TEST(LockOrderCheckTest, KindsSharingAPlaceComeBetweenThePlacesAroundThem)
{
    // The middle column has one kind from each sharing group of the death test above.
    const LockRank chains[][3] = {
        {LockRank::CLIENT_SDK, LockRank::HTTP_POOL, LockRank::AWS_LOGGING},
        {LockRank::CREDENTIALS_PROFILE, LockRank::CREDENTIALS_RELOAD, LockRank::SIGNER_KEYS},
        {LockRank::SETTINGS, LockRank::FILE_SYSTEM, LockRank::STRING_CONVERSION},
        {LockRank::SHARED_SINGLETONS, LockRank::MESSAGES, LockRank::MESSAGE_CACHE},
    };
    for (const auto& chain : chains)
    {
        Mutex outer(chain[0]);
        Mutex middle(chain[1]);
        Mutex inner(chain[2]);
        // Nothing is asserted, as a chain passes by not stopping. The guards release at the end of
        // the round, so the next chain starts with no lock held.
        MutexGuard first(outer);
        MutexGuard second(middle);
        MutexGuard third(inner);
    }
}

TEST(LockOrderCheckTest, EachThreadIsJudgedByTheLocksItHoldsItself)
{
    CriticalSection outer(OUTER);
    CriticalSection inner(INNER);
    CriticalSectionLock held(inner);
    // With one record for the whole process, this would be OUTER taken under the INNER that the
    // main thread holds.
    std::thread other([&]() { CriticalSectionLock first(outer); });
    other.join();
}
#else
TEST(LockOrderCheckTest, ReleaseBuildsCarryNoCheck)
{
    GTEST_SKIP() << "the lock order is checked in Debug builds only";
}
#endif
