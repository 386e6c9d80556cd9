// A handle's records are its calls' until each returns: a clear on another thread leaves the records
// of a call that still holds the handle, whether the call took its hold by an entry of its thread's
// record or, under a teardown's mark, by a count in the slot's word, or has let its hold go (a frame drops
// its holds before it tells its exit, a release lets go of its own for its teardown), and whatever it held
// since; they go with the next clear once the call has told its exit, though it may still hold the handle
// (a dispatched call's run ends there, and the next run's clear must take them). A record left for
// another thread's call comes after the records the clearing call posts, before the refusals beside a run.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/HandleMarkSupport.h"
#include "OdbcTestSupport.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace Orlek::ODBC;

namespace
{

struct Held
{
};

using HeldMap = HandleMap<Held, HandleType::STATEMENT>;

const std::chrono::seconds WAIT_LIMIT(10);

class HeldRecordsConcurrencyTest : public OdbcTest::EnvironmentTest
{
protected:
    void TearDown() override
    {
        Diag().Clear();
        Diag().SetHandleNumber(m_env);
        OdbcTest::EnvironmentTest::TearDown();
    }
};

}  // namespace

TEST_F(HeldRecordsConcurrencyTest, AClearLeavesTheRecordsOfACallStillHoldingTheHandle)
{
    enum class Holding
    {
        ENTRY,
        COUNT_UNDER_MARK,
        LET_GO
    };
    for (const Holding holding : {Holding::ENTRY, Holding::COUNT_UNDER_MARK, Holding::LET_GO})
    {
        const bool isUnderAMark = (Holding::COUNT_UNDER_MARK == holding);
        SCOPED_TRACE(isUnderAMark                  ? "held by a count under a teardown's mark"
                     : (Holding::ENTRY == holding) ? "held by an entry"
                                                   : "its hold let go before its post");
        Held object;
        void* handle = HeldMap::AddWithNewHandle(&object);
        // A handle the call holds after its post, as a run holds its descriptors or its connection.
        Held other;
        void* otherHandle = HeldMap::AddWithNewHandle(&other);
        Diag().SetHandleNumber(handle);
        HandleSlots::Mark mark;
        if (isUnderAMark)
        {
            ASSERT_TRUE(HandleMarkSupport::MarkStatement(handle, mark));
        }
        std::promise<void> posted;
        std::promise<void> exitTold;
        std::promise<void> exitToldDone;
        std::promise<void> released;
        std::shared_future<void> isExitTold = exitTold.get_future().share();
        std::shared_future<void> isReleased = released.get_future().share();
        // A call refused beside a run, posted first and still in the driver too.
        std::promise<void> besidePosted;
        std::future<void> beside = std::async(
            std::launch::async,
            [&]()
            {
                const CallCancels entry(handle, false);
                HandleHold<Held> hold =
                    HeldMap::Hold(handle, isUnderAMark ? HoldKind::ADMITTED_CALL : HoldKind::SHORT_CALL);
                CallExit exit(handle);
                Orlek::Support::ErrorException refusal(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 9,
                                                       Orlek::Support::orlek_wstring("refused beside a run"));
                Diag().PostErrorAside(refusal);
                besidePosted.set_value();
                isExitTold.wait_for(WAIT_LIMIT);
            });
        ASSERT_EQ(std::future_status::ready, besidePosted.get_future().wait_for(WAIT_LIMIT));
        std::future<void> call = std::async(
            std::launch::async,
            [&]()
            {
                const CallCancels entry(handle, false);
                HandleHold<Held> hold =
                    HeldMap::Hold(handle, isUnderAMark ? HoldKind::ADMITTED_CALL : HoldKind::SHORT_CALL);
                CallExit exit(handle);
                if (Holding::LET_GO == holding)
                {
                    hold.Reset();
                }
                Diag().PostPreformattedError(Orlek::Support::DIAG_FUNC_SQNCE_ERR, 7, Orlek::Support::orlek_wstring("refused"), -1, -1);
                HandleHold<Held> later = HeldMap::Hold(otherHandle, HoldKind::SHORT_CALL);
                posted.set_value();
                isExitTold.wait_for(WAIT_LIMIT);
                exit.Tell();
                exitToldDone.set_value();
                isReleased.wait_for(WAIT_LIMIT);
            });
        ASSERT_EQ(std::future_status::ready, posted.get_future().wait_for(WAIT_LIMIT));
        Diag().Clear();
        EXPECT_EQ(2, Diag().GetRecordCount()) << "another thread's clear took the record of a call still in the driver";
        EXPECT_FALSE(Diag().HasOwnError()) << "the clearing call took the other call's record for its own";
        // What the clearing call posts next is read first, as a run's end comes before the refusals beside
        // it; the refusal posted beside a run, though posted first, comes after the record left for the
        // other call.
        Diag().PostPreformattedError(Orlek::Support::DIAG_GENERAL_ERROR, 8, Orlek::Support::orlek_wstring("own"), -1, -1);
        EXPECT_EQ("HY000", OdbcTest::ReadDiagRec(Diag(), 1).m_state);
        EXPECT_EQ(7, OdbcTest::ReadDiagRec(Diag(), 2).m_native) << "the record left for the other call";
        EXPECT_EQ(9, OdbcTest::ReadDiagRec(Diag(), 3).m_native) << "the refusal beside a run";
        exitTold.set_value();
        ASSERT_EQ(std::future_status::ready, exitToldDone.get_future().wait_for(WAIT_LIMIT));
        ASSERT_EQ(std::future_status::ready, beside.wait_for(WAIT_LIMIT));
        Diag().Clear();
        EXPECT_EQ(0, Diag().GetRecordCount()) << "the record of a call that told its exit stayed past the next clear";
        released.set_value();
        ASSERT_EQ(std::future_status::ready, call.wait_for(WAIT_LIMIT));
        if (isUnderAMark)
        {
            HandleSlots::CancelClose(mark);
        }
        HeldMap::Remove(handle);
        HeldMap::Remove(otherHandle);
    }
}

// Refusals beside a run are kept to a few: a refusal past them takes the place of one whose call has
// returned, which the next clear takes, and its own call still in the driver keeps its record.
TEST_F(HeldRecordsConcurrencyTest, ARefusalPastTheRefusalsKeptStillHasItsRecord)
{
    Held object;
    void* handle = HeldMap::AddWithNewHandle(&object);
    Diag().SetHandleNumber(handle);
    for (int i = 0; i < 100; ++i)
    {
        Orlek::Support::ErrorException earlier(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 7,
                                               Orlek::Support::orlek_wstring("refused and returned"));
        Diag().PostErrorAside(earlier);
    }
    std::promise<void> posted;
    std::promise<void> read;
    std::shared_future<void> isRead = read.get_future().share();
    std::future<void> call = std::async(
        std::launch::async,
        [&]()
        {
            const CallCancels entry(handle, false);
            HandleHold<Held> hold = HeldMap::Hold(handle, HoldKind::SHORT_CALL);
            CallExit exit(handle);
            Orlek::Support::ErrorException refusal(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 9,
                                                   Orlek::Support::orlek_wstring("refused, still in"));
            Diag().PostErrorAside(refusal);
            posted.set_value();
            isRead.wait_for(WAIT_LIMIT);
        });
    ASSERT_EQ(std::future_status::ready, posted.get_future().wait_for(WAIT_LIMIT));
    Diag().Clear();
    ASSERT_EQ(1, Diag().GetRecordCount()) << "the refusal of a call still in the driver found no room";
    EXPECT_EQ(9, OdbcTest::ReadDiagRec(Diag(), 1).m_native);
    read.set_value();
    ASSERT_EQ(std::future_status::ready, call.wait_for(WAIT_LIMIT));
    HeldMap::Remove(handle);
}
