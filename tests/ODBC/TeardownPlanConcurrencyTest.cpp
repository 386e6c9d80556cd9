// A teardown's plan at the level of the handle table: what it deletes is sealed and waited for before
// it goes, a hold past the plan's deadline leaves everything as it was, and a cancel reaches the calls
// that entered before it.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/TeardownMarks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace Orlek::ODBC;

namespace
{

struct Tracked
{
    int m_tag = 7;
};

using TrackedMap = HandleMap<Tracked, HandleType::STATEMENT>;

// Every wait of the test ends by then: a hang check with room for a loaded machine.
const std::chrono::seconds HANG_LIMIT(30);

// A call on another thread that holds the handle with in_kind until Release.
class HeldCall
{
public:
    HeldCall(void* in_handle, HoldKind in_kind)
        : m_thread(
              [this, in_handle, in_kind]()
              {
                  // As an exported call's frame: its count of cancels first, then its hold.
                  const CallCancels cancels(in_handle, HoldKind::LONG_CALL == in_kind);
                  HandleHold<Tracked> hold = TrackedMap::Hold(in_handle, in_kind);
                  m_isHeld.set_value(nullptr != hold.Get());
                  m_release.get_future().wait_for(HANG_LIMIT);
                  // The object is still read at the very end of the hold.
                  m_lastTag = (nullptr != hold.Get()) ? hold->m_tag : -1;
                  m_wasCancelled = CallCancels::IsCancelledSinceEntry(HandleSlots::Find(in_handle));
              })
    {
    }
    ~HeldCall()
    {
        Release();
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }

    bool WaitUntilHeld() { return m_isHeld.get_future().get(); }
    void Release()
    {
        if (!m_isReleased)
        {
            m_isReleased = true;
            m_release.set_value();
        }
    }
    void Join() { m_thread.join(); }

    std::atomic<int> m_lastTag{0};
    std::atomic<bool> m_wasCancelled{false};

private:
    std::promise<bool> m_isHeld;
    std::promise<void> m_release;
    bool m_isReleased = false;
    std::thread m_thread;
};

bool IsFound(void* in_handle)
{
    return nullptr != TrackedMap::Hold(in_handle, HoldKind::ADMITTED_CALL).Get();
}

}  // namespace

// An admitted call (a cancel, the diagnostics) that came while the marks stood is waited for once the
// object is sealed; no call finds the object meanwhile, and the owner's withdrawal then waits for nothing.
TEST(TeardownPlanConcurrencyTest, AnAdmittedCallIsWaitedForBeforeTheObjectGoes)
{
    std::unique_ptr<Tracked> object(new Tracked());
    void* handle = TrackedMap::AddWithNewHandle(object.get());
    TeardownMarks marks;
    ASSERT_TRUE(marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
    ASSERT_TRUE(marks.AwaitCallsUnderWay());
    std::unique_ptr<HeldCall> admitted(new HeldCall(handle, HoldKind::ADMITTED_CALL));
    ASSERT_TRUE(admitted->WaitUntilHeld());

    std::future<bool> sealed = std::async(std::launch::async, [&]() { return marks.SealDeleted(); });
    // The seal shows as the object no longer found; the seal itself then waits for the admitted call.
    const std::chrono::steady_clock::time_point givenUp = std::chrono::steady_clock::now() + HANG_LIMIT;
    while (IsFound(handle) && (std::chrono::steady_clock::now() < givenUp))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(IsFound(handle)) << "a sealed object is found by no call";
    EXPECT_EQ(std::future_status::timeout, sealed.wait_for(std::chrono::milliseconds(100)))
        << "the seal did not wait for the admitted call";

    admitted->Release();
    ASSERT_EQ(std::future_status::ready, sealed.wait_for(HANG_LIMIT));
    EXPECT_TRUE(sealed.get());
    admitted.reset();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    EXPECT_TRUE(TrackedMap::Withdraw(handle));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    object.reset();
    TrackedMap::Remove(handle);
}

// A call that still holds the object at the plan's deadline: the seal is lifted, nothing is deleted, the
// handle is found again by the admitted calls and, once the marks go, by every call.
TEST(TeardownPlanConcurrencyTest, AHoldPastTheDeadlineLeavesEverythingAsItWas)
{
    std::unique_ptr<Tracked> object(new Tracked());
    void* handle = TrackedMap::AddWithNewHandle(object.get());
    std::unique_ptr<HeldCall> admitted;
    {
        TeardownMarks marks(std::chrono::milliseconds(200));
        ASSERT_TRUE(marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
        ASSERT_TRUE(marks.AwaitCallsUnderWay());
        // A cancel or a reading of the diagnostics that comes while the marks stand and never ends.
        admitted.reset(new HeldCall(handle, HoldKind::ADMITTED_CALL));
        ASSERT_TRUE(admitted->WaitUntilHeld());
        EXPECT_FALSE(marks.SealDeleted());
        EXPECT_TRUE(IsFound(handle));
        EXPECT_TRUE(TrackedMap::Hold(handle, HoldKind::LONG_CALL).IsRefused()) << "the marks still stand";
    }
    EXPECT_NE(nullptr, TrackedMap::Hold(handle, HoldKind::LONG_CALL).Get());
    EXPECT_FALSE(TrackedMap::Hold(handle, HoldKind::LONG_CALL).IsRefused());
    admitted->Release();
    admitted->Join();
    EXPECT_EQ(7, admitted->m_lastTag.load());
    TrackedMap::Remove(handle);
}

// A cancel reaches a call that may be cancelled once the call entered, whether or not it came before
// the call's hold; never a call that entered after it, a short call, a call on another handle, nor a
// thread outside any call (a pool thread running a task).
TEST(TeardownPlanConcurrencyTest, ACancelReachesTheCallsThatEnteredBeforeIt)
{
    std::unique_ptr<Tracked> object(new Tracked());
    void* handle = TrackedMap::AddWithNewHandle(object.get());
    std::unique_ptr<Tracked> other(new Tracked());
    void* otherHandle = TrackedMap::AddWithNewHandle(other.get());
    {
        // Entered, not yet held: the moment a thread's first call sets itself up.
        const CallCancels entered(handle, true);
        HandleSlots::CountCancel(HandleSlots::Find(handle));
        EXPECT_TRUE(CallCancels::IsCancelledSinceEntry(HandleSlots::Find(handle)));
        {
            const CallCancels nested(otherHandle, true);
            EXPECT_FALSE(CallCancels::IsCancelledSinceEntry(HandleSlots::Find(handle)));
        }
        EXPECT_TRUE(CallCancels::IsCancelledSinceEntry(HandleSlots::Find(handle))) << "the nested call's end restores";
        EXPECT_FALSE(CallCancels::IsCancelledSinceEntry(HandleSlots::Find(otherHandle)));
    }
    EXPECT_FALSE(CallCancels::IsCancelledSinceEntry(HandleSlots::Find(handle))) << "a thread outside any call";
    struct Case
    {
        const char* m_name;
        HoldKind m_kind;
        void* m_cancelled;
        bool m_isReached;
    };
    const Case cases[] = {
        {"a long call", HoldKind::LONG_CALL, handle, true},
        {"a short call", HoldKind::SHORT_CALL, handle, false},
        {"a cancel of another handle", HoldKind::LONG_CALL, otherHandle, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        HeldCall call(handle, c.m_kind);
        ASSERT_TRUE(call.WaitUntilHeld());
        HandleSlots::CountCancel(HandleSlots::Find(c.m_cancelled));
        call.Release();
        call.Join();
        EXPECT_EQ(c.m_isReached, call.m_wasCancelled.load());
    }
    HeldCall later(handle, HoldKind::LONG_CALL);
    ASSERT_TRUE(later.WaitUntilHeld());
    later.Release();
    later.Join();
    EXPECT_FALSE(later.m_wasCancelled.load()) << "a cancel never carries into a later call";
    TrackedMap::Remove(handle);
    TrackedMap::Remove(otherHandle);
}
