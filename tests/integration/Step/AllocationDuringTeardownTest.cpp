// A statement allocated on a connection while another thread disconnects it or frees it, and executed
// at once: the teardown answers at once (HY010, or success with the execute refused), nothing waits on
// anything else, and SQLCancel reaches an execute that runs.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::StepHost;

namespace
{

// Every call the test waits for answers within HANG_LIMIT, a hang check with room for a loaded machine:
// a teardown that answers at once on idle CPUs does so within milliseconds, printed beside it.
const milliseconds HANG_LIMIT(30000);
// A latched execute that no cancel reaches runs past the hang check.
const int LATCH_SECONDS = 90;

struct ConnectionTeardown
{
    const char* name;
    SQLRETURN (*call)(SQLHDBC);
    // The handle goes with a successful call.
    bool isFree;
};

const ConnectionTeardown TEARDOWNS[] = {
    {"SQLDisconnect", [](SQLHDBC in_dbc) { return Api().SQLDisconnect(in_dbc); }, false},
    {"SQLFreeHandle(SQL_HANDLE_DBC)", [](SQLHDBC in_dbc) { return Api().SQLFreeHandle(SQL_HANDLE_DBC, in_dbc); },
     true},
};

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

std::string LatchPath(const char* in_what)
{
    return FilesFolder() + "/latch-" + in_what + "-" + std::to_string(::getpid());
}

// Through a driver manager an execute waits for the teardown's answer, and runs only after a refusal:
// the manager frees its own records of the connection's statements with a successful disconnect, so an
// execute racing that would race the manager, not the driver. Loaded alone, it runs at once.
class ExecuteGate
{
public:
    void Answer(SQLRETURN in_result)
    {
        m_answer = in_result;
        m_isAnswered = true;
    }

    bool MayExecute() const
    {
        if (IsDirect())
        {
            return true;
        }
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while (!m_isAnswered.load() && (Clock::now() < end))
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return m_isAnswered.load() && (SQL_SUCCESS != m_answer.load());
    }

private:
    std::atomic<bool> m_isAnswered{false};
    std::atomic<SQLRETURN> m_answer{SQL_ERROR};
};

// The connection's handles after its teardown: a freed connection is no longer the fixture's to free.
void Forget(Handles& io_handles, const ConnectionTeardown& in_teardown, SQLRETURN in_result)
{
    if (SQL_SUCCESS != in_result)
    {
        return;
    }
    io_handles.m_isConnected = false;
    if (in_teardown.isFree)
    {
        io_handles.m_dbc = SQL_NULL_HDBC;
    }
}

#ifdef DIVERO_TEST_TSAN
const int STRESS_ROUNDS = 300;
#else
const int STRESS_ROUNDS = 2000;
#endif

class AllocationDuringTeardownTest : public ::testing::TestWithParam<ConnectionTeardown>
{
protected:
    void SetUp() override
    {
        if (GetParam().isFree && !IsDirect())
        {
            GTEST_SKIP() << "a driver manager refuses to free a connected connection itself (HY010)";
        }
    }

    void TearDown() override { StepHost::Uninstall(); }
};

}  // namespace

// The allocation is held where it holds the connection and has not yet listed its statement; the
// teardown comes then, and the allocation goes on; its thread executes a query that runs until a cancel.
TEST_P(AllocationDuringTeardownTest, AStatementAllocatedWhileTheConnectionIsTornDownNeverHangsIt)
{
    if ("unixODBC" == ManagerName())
    {
        // Once the driver has answered, unixODBC's SQLAllocHandle asks it for the statement's
        // descriptors through the connection's table of driver functions, which the disconnect's success
        // on the other thread has let go: that crashes inside the manager, whatever the driver does.
        // iODBC disconnects only once its SQLAllocHandle has returned.
        GTEST_SKIP() << "the manager's SQLAllocHandle races its own SQLDisconnect";
    }
    const ConnectionTeardown& teardown = GetParam();
    const std::string latch = LatchPath("allocation");
    FakeExecutionLatch::Close(latch);
    Handles handles;
    handles.Connect();
    const SQLHDBC dbc = handles.m_dbc;

    StepHost host("A:");
    host.HoldAt("GetConnectionLock_SQLAllocHandle");
    std::atomic<SQLHSTMT> statement{SQL_NULL_HSTMT};
    std::atomic<SQLRETURN> allocated{SQL_ERROR};
    std::atomic<bool> isExecuteStarted{false};
    ExecuteGate gate;
    BoundedCall allocation(
        [&]()
        {
            host.Install();
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            const SQLRETURN result = Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            StepHost::Uninstall();
            statement = stmt;
            allocated = result;
            if ((SQL_SUCCESS != result) || !gate.MayExecute())
            {
                return result;
            }
            isExecuteStarted = true;
            return Api().SQLExecDirect(stmt, Text(FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS)),
                                       SQL_NTS);
        });
    ASSERT_TRUE(host.WaitUntilHeld());

    BoundedCall teardownCall(
        [&teardown, &gate, dbc]()
        {
            const SQLRETURN result = teardown.call(dbc);
            gate.Answer(result);
            return result;
        });
    // The teardown waits for the allocation under way, and for nothing else.
    EXPECT_FALSE(teardownCall.WaitFor(milliseconds(200)));
    const Clock::time_point released = Clock::now();
    host.Release();
    ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT)) << teardown.name << " waits past the allocation";
    const SQLRETURN tornDown = teardownCall.Result();
    std::printf("%s answered %d %lld ms after the allocation was released (hang check %lld ms)\n",
                teardown.name, static_cast<int>(tornDown), MillisBetween(released, teardownCall.EndedAt()),
                static_cast<long long>(HANG_LIMIT.count()));

    // The allocation returns, or its thread goes on to the execute.
    const Clock::time_point givenUp = Clock::now() + HANG_LIMIT;
    while (!allocation.HasReturned() && !isExecuteStarted.load() && (Clock::now() < givenUp))
    {
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(allocation.HasReturned() || isExecuteStarted.load());
    EXPECT_EQ(SQL_SUCCESS, allocated.load()) << "the allocation began before the teardown";
    if (SQL_SUCCESS == tornDown)
    {
        // The teardown marked the new statement first: its execute was refused (HY010), or came once
        // the statement had gone with the connection.
        ASSERT_TRUE(allocation.WaitFor(HANG_LIMIT));
        if (isExecuteStarted.load())
        {
            EXPECT_TRUE((SQL_ERROR == allocation.Result()) || (SQL_INVALID_HANDLE == allocation.Result()))
                << allocation.Result();
        }
        Forget(handles, teardown, tornDown);
    }
    else
    {
        // The execute held the statement first: the teardown was refused, and SQLCancel ends it.
        EXPECT_EQ(SQL_ERROR, tornDown);
        EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_DBC, dbc).m_state);
        if (!allocation.HasReturned())
        {
            EXPECT_TRUE(FakeExecutionLatch::WaitUntilEntered(latch));
            const Clock::time_point cancelled = Clock::now();
            EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(statement.load()));
            const bool isEnded = allocation.WaitFor(HANG_LIMIT);
            if (!isEnded)
            {
                FakeExecutionLatch::Open(latch);
            }
            ASSERT_TRUE(isEnded) << "the execute outlives its cancel";
            std::printf("The execute ended %lld ms after its cancel\n",
                        MillisBetween(cancelled, allocation.EndedAt()));
        }
        const SQLRETURN again = teardown.call(dbc);
        EXPECT_EQ(SQL_SUCCESS, again) << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        Forget(handles, teardown, again);
    }
    FakeExecutionLatch::Close(latch);
}

// Allocations with a query at once (through a manager, once the teardown was refused), against the
// teardown 0 to 200 microseconds later, many rounds: every teardown answers, and the connection goes in
// the end.
TEST_P(AllocationDuringTeardownTest, AllocateAndExecuteAgainstTheTeardownEveryTeardownAnswers)
{
    if (!IsDirect())
    {
        // unixODBC frees its own record of every statement of the connection in a successful
        // SQLDisconnect, also one another thread's SQLAllocHandle is still filling in after the driver
        // answered: that crashes inside the manager, whatever the driver does.
        GTEST_SKIP() << "the manager's SQLAllocHandle races its own SQLDisconnect";
    }
    const ConnectionTeardown& teardown = GetParam();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayMicros(0, 200);
    int refused = 0;
    std::vector<long long> teardownMicros;
    for (int round = 0; round < STRESS_ROUNDS; ++round)
    {
        Handles handles;
        handles.Connect();
        const SQLHDBC dbc = handles.m_dbc;
        ExecuteGate gate;
        BoundedCall allocateAndExecute(
            [dbc, &gate]()
            {
                SQLHSTMT stmt = SQL_NULL_HSTMT;
                const SQLRETURN result = Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
                if ((SQL_SUCCESS != result) || !gate.MayExecute())
                {
                    return result;
                }
                return Api().SQLExecDirect(stmt, Text("COLUMNS n INTEGER ROWS 1"), SQL_NTS);
            });
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        const Clock::time_point start = Clock::now();
        BoundedCall teardownCall(
            [&teardown, &gate, dbc]()
            {
                const SQLRETURN result = teardown.call(dbc);
                gate.Answer(result);
                return result;
            });
        ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT)) << "round " << round << ": " << teardown.name;
        teardownMicros.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(teardownCall.EndedAt() - start).count());
        ASSERT_TRUE(allocateAndExecute.WaitFor(HANG_LIMIT)) << "round " << round;
        SQLRETURN tornDown = teardownCall.Result();
        if (SQL_SUCCESS != tornDown)
        {
            ++refused;
            ASSERT_EQ(SQL_ERROR, tornDown) << "round " << round;
            tornDown = teardown.call(dbc);
            ASSERT_EQ(SQL_SUCCESS, tornDown) << "round " << round << ": " << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        }
        Forget(handles, teardown, tornDown);
    }
    std::sort(teardownMicros.begin(), teardownMicros.end());
    const long long longestMicros = teardownMicros.back();
    const long long medianMicros = teardownMicros[teardownMicros.size() / 2];
    std::printf(
        "%s: %d rounds, %d teardowns refused; a teardown answered in %lld us at the median, %lld us at "
        "the longest (hang check %lld ms)\n",
        teardown.name, STRESS_ROUNDS, refused, medianMicros, longestMicros,
        static_cast<long long>(HANG_LIMIT.count()));
    RecordProperty("refusedTeardowns", refused);
    RecordProperty("medianTeardownMicros", static_cast<int>(medianMicros));
    RecordProperty("longestTeardownMicros", static_cast<int>(longestMicros));
}

INSTANTIATE_TEST_SUITE_P(EachTeardown, AllocationDuringTeardownTest, ::testing::ValuesIn(TEARDOWNS),
                         [](const ::testing::TestParamInfo<ConnectionTeardown>& in_info)
                         { return (0 == in_info.index) ? std::string("Disconnect") : std::string("FreeConnection"); });
