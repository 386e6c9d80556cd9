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
const LockRank INNER = LockRank::STATEMENT;
}  // namespace

TEST(LockOrderCheckDeathTest, TakingALockBelowOneHeldStopsWithBothLocksAndWhereEachWasTaken)
{
    CriticalSection outer(OUTER);
    CriticalSection inner(INNER);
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
    EXPECT_DEATH(
        {
            CriticalSectionLock a(first);
            CriticalSectionLock b(second);
        },
        "takes STATEMENT .* while it holds STATEMENT");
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
    CriticalSectionLock last(outer);
}

TEST(LockOrderCheckTest, EachThreadIsJudgedByTheLocksItHoldsItself)
{
    CriticalSection outer(OUTER);
    CriticalSection inner(INNER);
    CriticalSectionLock held(inner);
    std::thread other(
        [&]()
        {
            CriticalSectionLock first(outer);
        });
    other.join();
}
#else
TEST(LockOrderCheckTest, ReleaseBuildsCarryNoCheck)
{
    GTEST_SKIP() << "the lock order is checked in Debug builds only";
}
#endif
