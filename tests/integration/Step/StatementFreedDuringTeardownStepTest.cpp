// A statement freed on another thread after a teardown that covers it planned and before its marks
// stand: the teardown reads no statement of its plan that has gone (under AddressSanitizer such a read is
// a use after free), and goes through on what is left.
#include "integration/Step/FollowedCall.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine.
const milliseconds HANG_LIMIT(20000);

// Where the statement's free stands while the teardown is held.
enum class FreeProgress
{
    NOWHERE_YET,
    // It reported a step of the driver, or returned.
    REACHED_THE_DRIVER,
    // It reported no step of the driver and waits for a lock that the held teardown's thread owns.
    HELD_BY_THE_TEARDOWN
};

// Waits within the hang check for the free to reach the driver, or to wait for the held teardown.
FreeProgress WaitForTheFree(StepTest::StepHost& io_host, InterfaceTest::BoundedCall& io_call,
                            const std::atomic<pid_t>& in_freeThread, pid_t in_teardownThread)
{
    const InterfaceTest::Clock::time_point end = InterfaceTest::Clock::now() + HANG_LIMIT;
    while (InterfaceTest::Clock::now() < end)
    {
        if (!io_host.Messages().empty() || io_call.HasReturned())
        {
            return FreeProgress::REACHED_THE_DRIVER;
        }
        // The steps are looked at again once the wait was seen: one may have come meanwhile.
        const pid_t freeThread = in_freeThread.load();
        if ((0 != freeThread) && (in_teardownThread == LockOwnerAwaitedBy(freeThread)) &&
            io_host.Messages().empty())
        {
            return FreeProgress::HELD_BY_THE_TEARDOWN;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return FreeProgress::NOWHERE_YET;
}

struct PlannedTeardownCase
{
    const char* m_name;
    SQLSMALLINT m_handleType;
    // Reaches both statements through the connection, or through the explicit ARD both use.
    std::function<SQLRETURN(SQLHDBC, SQLHDESC)> m_teardown;
};

class StatementFreedDuringTeardownStepTest : public ::testing::TestWithParam<PlannedTeardownCase>
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        const bool isDescriptorFreed = (SQL_HANDLE_DESC == GetParam().m_handleType);
        if (isDescriptorFreed)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &m_descriptor));
        }
        for (SQLHSTMT* statement : {&m_kept, &m_freed})
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, statement));
            if (isDescriptorFreed)
            {
                ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(*statement, SQL_ATTR_APP_ROW_DESC, m_descriptor, 0));
            }
        }
    }

    Handles m_handles;
    SQLHDESC m_descriptor = SQL_NULL_HDESC;
    SQLHSTMT m_kept = SQL_NULL_HSTMT;
    SQLHSTMT m_freed = SQL_NULL_HSTMT;
};

}  // namespace

TEST_P(StatementFreedDuringTeardownStepTest, TheTeardownGoesThroughOnTheStatementsLeft)
{
    const PlannedTeardownCase& teardown = GetParam();
    const SQLHDBC dbc = m_handles.m_dbc;
    const SQLHDESC descriptor = m_descriptor;

    StepHost host("T:");
    host.HoldAt("Planned_Teardown");
    // Shared with the calls' threads, which a hung call outlives the test with.
    const std::shared_ptr<std::atomic<pid_t>> teardownThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::shared_ptr<std::atomic<pid_t>> freeThread = std::make_shared<std::atomic<pid_t>>(0);
    BoundedCall teardownCall = FollowedCall(host,
                                            [&teardown, dbc, descriptor, teardownThread]()
                                            {
                                                teardownThread->store(KernelThreadId());
                                                return teardown.m_teardown(dbc, descriptor);
                                            });
    ASSERT_TRUE(host.WaitUntilHeld());
    const SQLHSTMT freed = m_freed;
    StepHost freeHost("F:");
    BoundedCall freeCall = FollowedCall(freeHost,
                                        [freed, freeThread]()
                                        {
                                            freeThread->store(KernelThreadId());
                                            return Api().SQLFreeHandle(SQL_HANDLE_STMT, freed);
                                        });
    const FreeProgress progress = WaitForTheFree(freeHost, freeCall, *freeThread, teardownThread->load());
    // Through a driver manager, a free that waits for the teardown's thread before it reaches the driver
    // waits for the manager: what the driver holds for the teardown is judged where it is loaded directly.
    if ((FreeProgress::HELD_BY_THE_TEARDOWN == progress) && !IsDirect())
    {
        host.Release();
        ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT)) << "the teardown never ended";
        ASSERT_TRUE(freeCall.WaitFor(HANG_LIMIT)) << "the statement's free never ended";
        m_freed = SQL_NULL_HSTMT;
        // The manager's lock is held across the whole of the teardown's call of the driver: the free
        // reaches the driver after every step of the teardown, if at all.
        const std::vector<std::uint64_t> teardownPlaces = host.Places();
        const std::vector<std::uint64_t> freePlaces = freeHost.Places();
        ASSERT_TRUE(freePlaces.empty() || (freePlaces.front() > teardownPlaces.back()))
            << "the free waited for a lock of the driver that the held teardown kept";
        GTEST_SKIP() << ManagerName() << " holds the statement's free until the teardown of its "
                     << ((SQL_HANDLE_DBC == teardown.m_handleType) ? "connection" : "descriptor")
                     << " ends: the driver never sees the two at once";
    }
    // The free goes through while the teardown stays held between its plan and its marks. Loaded directly,
    // nothing but the driver stands between the two.
    const bool isFreeThrough = (FreeProgress::REACHED_THE_DRIVER == progress) && freeCall.WaitFor(HANG_LIMIT);
    host.Release();
    ASSERT_NE(FreeProgress::NOWHERE_YET, progress) << "the statement's free never reached the driver";
    ASSERT_TRUE(isFreeThrough) << "the statement's free waits for the held teardown";
    ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT)) << "the teardown never ended";
    m_freed = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, freeCall.Result());
    EXPECT_EQ(SQL_SUCCESS, teardownCall.Result())
        << ReadDiagRec(teardown.m_handleType, (SQL_HANDLE_DBC == teardown.m_handleType) ? SQLHANDLE(dbc)
                                                                                         : SQLHANDLE(descriptor))
               .m_message;
    if (SQL_HANDLE_DESC == teardown.m_handleType)
    {
        m_descriptor = SQL_NULL_HDESC;
        // The statement left is back on its own ARD.
        SQLHANDLE ard = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_kept, SQL_ATTR_APP_ROW_DESC, &ard, SQL_IS_POINTER, nullptr));
        EXPECT_NE(descriptor, ard);
    }
    else
    {
        m_kept = SQL_NULL_HSTMT;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, StatementFreedDuringTeardownStepTest,
    ::testing::Values(PlannedTeardownCase{"Disconnect", SQL_HANDLE_DBC,
                                          [](SQLHDBC in_dbc, SQLHDESC) { return Api().SQLDisconnect(in_dbc); }},
                      PlannedTeardownCase{"FreeOfTheDescriptor", SQL_HANDLE_DESC,
                                          [](SQLHDBC, SQLHDESC in_descriptor)
                                          { return Api().SQLFreeHandle(SQL_HANDLE_DESC, in_descriptor); }}),
    [](const ::testing::TestParamInfo<PlannedTeardownCase>& in_info) { return std::string(in_info.param.m_name); });
