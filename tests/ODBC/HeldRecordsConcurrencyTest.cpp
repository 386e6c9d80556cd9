// A handle's records are its calls' until each returns: a clear on another thread leaves the records
// of a call that still holds the handle, whether the call took its hold by an entry of its thread's
// record or, under a teardown's mark, by a count in the slot's word, and whatever it held since; they
// go with the next clear once the call has told its exit, though it may still hold the handle (a
// dispatched call's run ends there, and the next run's clear must take them), and once it has let the
// handle go. A record left for another thread's call comes after the records the clearing call posts.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/HandleMarkSupport.h"
#include "OdbcTestSupport.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"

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
    for (const bool isUnderAMark : {false, true})
    {
        SCOPED_TRACE(isUnderAMark ? "held by a count under a teardown's mark" : "held by an entry");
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
        std::future<void> call = std::async(
            std::launch::async,
            [&]()
            {
                HandleHold<Held> hold =
                    HeldMap::Hold(handle, isUnderAMark ? HoldKind::ADMITTED_CALL : HoldKind::SHORT_CALL);
                CallExit exit(handle);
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
        EXPECT_EQ(1, Diag().GetRecordCount()) << "another thread's clear took the record of a call still in the driver";
        // What the clearing call posts next is read first, as a run's end comes before the refusals beside it.
        Diag().PostPreformattedError(Orlek::Support::DIAG_GENERAL_ERROR, 8, Orlek::Support::orlek_wstring("own"), -1, -1);
        EXPECT_EQ("HY000", OdbcTest::ReadDiagRec(Diag(), 1).m_state);
        EXPECT_EQ("HY010", OdbcTest::ReadDiagRec(Diag(), 2).m_state);
        exitTold.set_value();
        ASSERT_EQ(std::future_status::ready, exitToldDone.get_future().wait_for(WAIT_LIMIT));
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
