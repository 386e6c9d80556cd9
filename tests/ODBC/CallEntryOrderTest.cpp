// Every exported call reads its handle's count of cancels (its entry) before it touches anything of its
// thread's state: an entry nested on the same handle keeps its caller's count, and Debug builds stop a
// frame whose exit or hold comes before its entry.
#include "ODBC/Driver/HandleMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Orlek::ODBC;

namespace
{

struct Entered
{
    int m_tag = 3;
};

using EnteredMap = HandleMap<Entered, HandleType::STATEMENT>;

class CallEntryOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handle = EnteredMap::AddWithNewHandle(&m_object);
        m_other = EnteredMap::AddWithNewHandle(&m_otherObject);
    }

    void TearDown() override
    {
        EnteredMap::Remove(m_handle);
        EnteredMap::Remove(m_other);
    }

    Entered m_object;
    Entered m_otherObject;
    void* m_handle = nullptr;
    void* m_other = nullptr;
};

}  // namespace

// The dispatched frame inside SQLEndTran's: a cancel counted between the caller's entry and the nested
// one is the call's.
TEST_F(CallEntryOrderTest, AnEntryNestedOnTheSameHandleKeepsItsCallersCount)
{
    HandleSlot* slot = HandleSlots::Find(m_handle);
    const CallCancels caller(m_handle, true);
    HandleSlots::CountCancel(slot);
    {
        const CallCancels nested(m_handle, true);
        const CallExit exit(m_handle);
        EXPECT_TRUE(CallCancels::IsCancelledSinceEntry(slot)) << "the cancel came after the caller entered";
    }
    EXPECT_TRUE(CallCancels::IsCancelledSinceEntry(slot));
}

#ifndef NDEBUG
// The order a frame must keep, and each way of breaking it, which stops the run.
TEST_F(CallEntryOrderTest, DebugBuildsStopAFrameThatTouchesItsThreadsStateBeforeItsEntry)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* m_name;
        std::function<void(void*, void*)> m_frame;
        // Empty: the frame keeps the order and goes on.
        const char* m_stop;
    };
    const Case cases[] = {
        {"entry, exit, hold; a nested export the same, a call no cancel ends too",
         [](void* in_handle, void* in_other)
         {
             const CallCancels entry(in_handle, true);
             const CallExit exit(in_handle);
             HandleHold<Entered> hold = EnteredMap::Hold(in_handle, HoldKind::LONG_CALL);
             const CallCancels nestedEntry(in_other, false);
             const CallExit nestedExit(in_other);
             HandleHold<Entered> nestedHold = EnteredMap::Hold(in_other, HoldKind::SHORT_CALL);
         },
         ""},
        {"an exit before any entry", [](void* in_handle, void*) { const CallExit exit(in_handle); },
         "set up its exit before it read its count of cancels"},
        {"a nested export's exit before its own entry",
         [](void* in_handle, void* in_other)
         {
             const CallCancels entry(in_handle, true);
             const CallExit exit(in_handle);
             const CallExit nestedExit(in_other);
         },
         "set up its exit before it read its count of cancels"},
        {"a hold before the entry of a call a cancel may end",
         [](void* in_handle, void*)
         {
             HandleHold<Entered> hold = EnteredMap::Hold(in_handle, HoldKind::LONG_CALL);
             const CallCancels entry(in_handle, true);
         },
         "read its count of cancels after it took its hold"},
    };
    for (const Case& test : cases)
    {
        if (0 == *test.m_stop)
        {
            test.m_frame(m_handle, m_other);
            continue;
        }
        EXPECT_DEATH(test.m_frame(m_handle, m_other), test.m_stop) << test.m_name;
    }
}
#endif
