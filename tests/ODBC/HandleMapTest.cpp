// Handle numbers and holds: one sequence for all kinds, a number finds only its own kind, and a
// teardown's marks refuse the calls that come while it waits.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/HandleMarkSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

struct Thing
{
    int m_tag;
};

using Things = HandleMap<Thing, HandleType::STATEMENT>;
using Others = HandleMap<Thing, HandleType::CONNECTION>;

std::chrono::steady_clock::time_point Soon()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
}

}  // namespace

TEST(HandleMapTest, ANumberFindsOnlyAnObjectOfItsOwnKind)
{
    Thing thing{1};
    void* handle = Things::AddWithNewHandle(&thing);
    EXPECT_EQ(&thing, Things::Hold(handle, HoldKind::LONG_CALL).Get());
    EXPECT_EQ(nullptr, Others::Hold(handle, HoldKind::LONG_CALL).Get());
    Things::Remove(handle);
    EXPECT_EQ(nullptr, Things::Hold(handle, HoldKind::ADMITTED_CALL).Get());
}

TEST(HandleMapTest, UnknownNumbersAreAnsweredWithoutATable)
{
    for (std::uintptr_t number : {std::uintptr_t(0), std::uintptr_t(HandleSlots::CAPACITY - 1),
                                  std::uintptr_t(HandleSlots::CAPACITY), ~std::uintptr_t(0)})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(nullptr, Things::Hold(reinterpret_cast<void*>(number), HoldKind::SHORT_CALL).Get());
    }
}

TEST(HandleMapTest, GivenBackNumbersAreIssuedAgainFirst)
{
    void* first = Things::GenerateHandle();
    void* second = Things::GenerateHandle();
    EXPECT_NE(first, second);
    Things::Remove(second);
    Things::Remove(first);
    // Other tests of the process may have given numbers back before: ours come in the order given.
    void* next = nullptr;
    do
    {
        next = Things::GenerateHandle();
    } while ((next != second) && (next != first));
    EXPECT_EQ(second, next);
    EXPECT_EQ(first, Things::GenerateHandle());
    Things::Remove(first);
    Things::Remove(second);
}

// A new driver numbers from 1 again only once no number is live: a number still mapped is never issued
// a second time.
TEST(HandleMapTest, NumbersStartAgainNeverOverALiveOne)
{
    Thing live{1};
    void* liveHandle = Things::AddWithNewHandle(&live);
    HandleSlots::Get().StartAgain();
    std::vector<void*> issued;
    Thing other{2};
    // Enough numbers to reach the live one again had the sequence started over.
    const std::uintptr_t count = reinterpret_cast<std::uintptr_t>(liveHandle) + 64;
    for (std::uintptr_t i = 0; i < count; ++i)
    {
        void* handle = Things::GenerateHandle();
        ASSERT_NE(nullptr, handle);
        ASSERT_NE(liveHandle, handle) << "issued a number that is live";
        ASSERT_TRUE(Things::AddUnderHandle(handle, &other)) << "issued a number that is live";
        issued.push_back(handle);
    }
    EXPECT_EQ(&live, Things::Hold(liveHandle, HoldKind::SHORT_CALL).Get());
    for (void* handle : issued)
    {
        Things::Remove(handle);
    }
    Things::Remove(liveHandle);
}

TEST(HandleMapTest, ATeardownMeetingALongCallChangesNothing)
{
    Thing thing{2};
    void* handle = Things::AddWithNewHandle(&thing);
    {
        HandleHold<Thing> running = Things::Hold(handle, HoldKind::LONG_CALL);
        TeardownMarks marks;
        EXPECT_FALSE(marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
        EXPECT_TRUE(Things::Hold(handle, HoldKind::SHORT_CALL));
    }
    TeardownMarks marks;
    EXPECT_TRUE(marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
    Things::Remove(handle);
}

TEST(HandleMapTest, WhileMarkedOnlyAdmittedCallsRun)
{
    Thing thing{3};
    void* handle = Things::AddWithNewHandle(&thing);
    {
        // A diagnostics call under way when the teardown comes is waited for.
        HandleHold<Thing> before = Things::Hold(handle, HoldKind::ADMITTED_CALL);
        TeardownMarks marks;
        ASSERT_TRUE(marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
        TeardownMarks second;
        EXPECT_FALSE(second.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
        for (HoldKind kind : {HoldKind::LONG_CALL, HoldKind::SHORT_CALL})
        {
            HandleHold<Thing> refused = Things::Hold(handle, kind);
            EXPECT_FALSE(refused);
            EXPECT_TRUE(refused.IsRefused());
            // A refused call holds the object to post its refusal on it.
            EXPECT_EQ(&thing, refused.Get());
        }
        // Admitted calls that come while it waits run, and do not hold the wait up.
        HandleHold<Thing> during = Things::Hold(handle, HoldKind::ADMITTED_CALL);
        EXPECT_TRUE(during);
        HandleSlots::Mark mark;
        mark.m_slot = HandleSlots::Get().Find(handle);
        mark.m_generation = mark.m_slot->m_word.load() >> HandleSlots::GENERATION_SHIFT;
        EXPECT_FALSE(HandleSlots::AwaitOthers(mark, 0, Soon()));
        before.Reset();
        EXPECT_TRUE(HandleSlots::AwaitOthers(mark, 0, Soon()));
    }
    // The marks went with their teardown.
    EXPECT_TRUE(Things::Hold(handle, HoldKind::LONG_CALL));
    Things::Remove(handle);
}

TEST(HandleMapTest, AMarkOfAnEarlierObjectLeavesALaterOneAlone)
{
    Thing first{4};
    Thing later{5};
    void* handle = Things::AddWithNewHandle(&first);
    std::unique_ptr<TeardownMarks> firstMarks(new TeardownMarks());
    ASSERT_TRUE(firstMarks->Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
    ASSERT_TRUE(Things::Withdraw(handle));
    ASSERT_TRUE(Things::AddUnderHandle(handle, &later));
    std::unique_ptr<TeardownMarks> laterMarks(new TeardownMarks());
    ASSERT_TRUE(laterMarks->Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE));
    firstMarks.reset();
    EXPECT_TRUE(Things::Hold(handle, HoldKind::SHORT_CALL).IsRefused());
    laterMarks.reset();
    EXPECT_TRUE(Things::Hold(handle, HoldKind::SHORT_CALL));
    Things::Remove(handle);
}

// A thread's holds beyond the entries of its record are counted in the slot, and count the same.
TEST(HandleMapTest, HoldsBeyondAThreadsRecordCountTheSame)
{
    const std::uint32_t MANY = HoldRecord::ENTRIES + 3;
    Thing thing{6};
    void* handle = Things::AddWithNewHandle(&thing);
    {
        std::vector<HandleHold<Thing>> shortHolds;
        for (std::uint32_t i = 0; i < MANY; ++i)
        {
            shortHolds.push_back(Things::Hold(handle, HoldKind::SHORT_CALL));
            ASSERT_TRUE(shortHolds.back());
        }
        HandleSlots::Mark mark;
        ASSERT_TRUE(HandleMarkSupport::MarkStatement(handle, mark));
        EXPECT_FALSE(HandleSlots::AwaitOthers(mark, MANY - 1, Soon()));
        EXPECT_TRUE(HandleSlots::AwaitOthers(mark, MANY, Soon()));
        HandleSlots::CancelClose(mark);
    }
    std::vector<HandleHold<Thing>> longHolds;
    for (std::uint32_t i = 0; i < MANY; ++i)
    {
        longHolds.push_back(Things::Hold(handle, HoldKind::LONG_CALL));
    }
    HandleSlots::Mark mark;
    // The first entries go first: the counted ones still hold the object.
    longHolds.erase(longHolds.begin(), longHolds.begin() + HoldRecord::ENTRIES);
    EXPECT_FALSE(HandleMarkSupport::MarkStatement(handle, mark));
    longHolds.clear();
    ASSERT_TRUE(HandleMarkSupport::MarkStatement(handle, mark));
    HandleSlots::CancelClose(mark);
    Things::Remove(handle);
}
