// Waits that look at their cancel: the sleep that ends when it is no longer wanted, and the lock a
// waiter can give up.
#include "Support/CancelCheck.h"
#include "Support/InterruptibleCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace Orlek::Support;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace
{
// What a wait may take beyond its due on a loaded machine.
const milliseconds SLACK(400);

TEST(SleepWhileTest, SleepsItAllUnlessTheCheckEndsItWithinTheInterval)
{
    struct Case
    {
        const char* name;
        milliseconds wantedFor;  // the check answers false once this much has passed
        bool hasCheck;
        bool sleptAll;
        milliseconds took;
    };
    const milliseconds duration(300);
    const Case cases[] = {
        {"wanted throughout", milliseconds(10000), true, true, duration},
        {"no check", milliseconds(0), false, true, duration},
        {"given up at once", milliseconds(0), true, false, milliseconds(0)},
        {"given up halfway", milliseconds(150), true, false, milliseconds(150) + CANCEL_CHECK_INTERVAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Clock::time_point start = Clock::now();
        const std::function<bool()> check = [&]() { return Clock::now() - start < c.wantedFor; };
        EXPECT_EQ(c.sleptAll, SleepWhile(duration, c.hasCheck ? check : std::function<bool()>()));
        const Clock::duration took = Clock::now() - start;
        EXPECT_GE(took, c.sleptAll ? duration : c.wantedFor);
        EXPECT_LT(took, c.took + SLACK);
    }
}

// The section is held by another thread: the waiter gives up within the interval once asked to, and
// otherwise enters as soon as the holder leaves, seeing what the holder wrote under the section.
TEST(InterruptibleCriticalSectionTest, AWaiterGivesUpWhenAskedOrEntersWhenTheHolderLeaves)
{
    InterruptibleCriticalSection section{LockRank::TEST};
    int guarded = 0;
    std::promise<void> held;
    std::promise<void> leave;
    std::thread holder(
        [&]()
        {
            section.Enter();
            guarded = 1;
            held.set_value();
            leave.get_future().wait();
            guarded = 2;
            section.Leave();
        });
    held.get_future().wait();

    std::atomic<bool> isGivenUp(false);
    std::future<bool> givingUp = std::async(
        std::launch::async, [&]() { return section.EnterUnless([&]() { return isGivenUp.load(); }); });
    EXPECT_EQ(std::future_status::timeout, givingUp.wait_for(milliseconds(100)));
    const Clock::time_point asked = Clock::now();
    isGivenUp = true;
    EXPECT_FALSE(givingUp.get());
    EXPECT_LT(Clock::now() - asked, CANCEL_CHECK_INTERVAL + SLACK);

    std::future<int> entering = std::async(std::launch::async,
                                           [&]()
                                           {
                                               if (!section.EnterUnless([]() { return false; }))
                                               {
                                                   return -1;
                                               }
                                               const int seen = guarded;
                                               section.Leave();
                                               return seen;
                                           });
    EXPECT_EQ(std::future_status::timeout, entering.wait_for(milliseconds(100)));
    leave.set_value();
    EXPECT_EQ(2, entering.get());
    holder.join();
    // Idle: taken at once, also again by the thread that holds it.
    ASSERT_TRUE(section.EnterUnless([]() { return true; }));
    EXPECT_TRUE(section.EnterUnless([]() { return true; }));
    section.Leave();
    section.Leave();
}
}  // namespace
