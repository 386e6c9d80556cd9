// A call that waits for a lock or run another thread's call holds gets it when that call returns, before the
// same thread's next call: a thread running calls back to back never keeps a waiter out.
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

// A hang check, with room for a loaded machine; no case waits for it when the driver behaves.
const auto BOUND = std::chrono::seconds(60);

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// The calls the running thread makes back to back.
enum class Runner
{
    // Executions, each holding the connection's lock throughout.
    EXECUTIONS,
    // A fetch loop on one statement, each fetch holding the statement's lock and run throughout.
    FETCHES
};

struct Case
{
    const char* m_name;
    Runner m_runner;
    // The other thread's call, on the runner's connection or statement.
    SQLRETURN (*m_call)(SQLHDBC, SQLHSTMT);
    // What it waits for: the kind of lock (Support/LockRank.h), or "Run" for the statement's run.
    const char* m_waitsFor;
};

SQLRETURN GetInfo(SQLHDBC in_dbc, SQLHSTMT)
{
    SQLCHAR name[64] = {0};
    return Api().SQLGetInfo(in_dbc, SQL_DBMS_NAME, name, sizeof(name), nullptr);
}

SQLRETURN SetAutocommit(SQLHDBC in_dbc, SQLHSTMT)
{
    return Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                                   SQL_IS_UINTEGER);
}

SQLRETURN GetStmtAttr(SQLHDBC, SQLHSTMT in_stmt)
{
    SQLULEN value = 0;
    return Api().SQLGetStmtAttr(in_stmt, SQL_ATTR_MAX_ROWS, &value, SQL_IS_UINTEGER, nullptr);
}

SQLRETURN NumResultCols(SQLHDBC, SQLHSTMT in_stmt)
{
    SQLSMALLINT count = 0;
    return Api().SQLNumResultCols(in_stmt, &count);
}

// The runner's next call, and the step point inside it, where it holds what the other call waits for.
SQLRETURN RunOnce(Runner in_runner, SQLHSTMT in_stmt)
{
    if (Runner::EXECUTIONS == in_runner)
    {
        return Api().SQLExecDirect(in_stmt, Text("UPDATE"), SQL_NTS);
    }
    return Api().SQLFetch(in_stmt);
}

// An execution of "UPDATE" changes no row: SQL_NO_DATA.
bool IsAnswered(SQLRETURN in_result)
{
    return SQL_SUCCEEDED(in_result) || (SQL_NO_DATA == in_result);
}

const char* HeldStepOf(Runner in_runner)
{
    return (Runner::EXECUTIONS == in_runner) ? "GetConnectionLock_SQLExecDirect" : "Moved_FakeRow";
}

bool HasMessage(StepHost& io_host, const std::string& in_message)
{
    const std::vector<std::string> messages = io_host.Messages();
    return messages.end() != std::find(messages.begin(), messages.end(), in_message);
}

// Until the waiting call has queued in the driver, or returned (a manager that answers it itself, or keeps it
// from the driver until the runner's call returns, which the hang check then tells).
enum class Waiting
{
    QUEUED,
    RETURNED,
    NOWHERE
};

Waiting AwaitQueued(StepHost& io_host, std::future<SQLRETURN>& io_call, const std::string& in_queued)
{
    const auto end = std::chrono::steady_clock::now() + BOUND;
    while (std::chrono::steady_clock::now() < end)
    {
        if (HasMessage(io_host, in_queued))
        {
            return Waiting::QUEUED;
        }
        if (std::future_status::ready == io_call.wait_for(std::chrono::milliseconds(1)))
        {
            return HasMessage(io_host, in_queued) ? Waiting::QUEUED : Waiting::RETURNED;
        }
    }
    return Waiting::NOWHERE;
}

// Until the runner's next call has queued behind the waiter (true), or gone ahead of it to the held point.
bool IsQueuedBehind(StepHost& io_runner, const std::string& in_queued, const std::string& in_held)
{
    const auto end = std::chrono::steady_clock::now() + BOUND;
    while (std::chrono::steady_clock::now() < end)
    {
        if (HasMessage(io_runner, in_queued))
        {
            return true;
        }
        if (HasMessage(io_runner, in_held))
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class WaitingCallServedNextTest : public ::testing::Test
{
};

}  // namespace

// The runner's first call is held inside, holding the connection's lock (an execution) or the statement's
// lock and run (a fetch); the other thread's call queues for it and is held right there, before it even
// waits; the runner's call is let go. Its next call queues behind the waiter instead of going ahead to the
// held point, and once the waiter is let go, the runner's next call reaches that point only after the
// waiter's take. Each thread follows its own steps only, so the order is the driver's whatever the scheduler.
TEST_F(WaitingCallServedNextTest, ACallWaitingBesideCallsBackToBackIsServedBeforeTheNextOne)
{
    const Case cases[] = {
        {"SQLGetInfo beside executions", Runner::EXECUTIONS, GetInfo, "CONNECTION"},
        {"SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT) beside executions", Runner::EXECUTIONS, SetAutocommit,
         "CONNECTION"},
        {"SQLGetStmtAttr beside a fetch loop", Runner::FETCHES, GetStmtAttr, "STATEMENT"},
        {"SQLNumResultCols beside a fetch loop", Runner::FETCHES, NumResultCols, "Run"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Handles handles;
        handles.Connect();
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        if (Runner::FETCHES == c.m_runner)
        {
            ASSERT_EQ(SQL_SUCCESS,
                      Api().SQLExecDirect(stmt, Text("COLUMNS n INTEGER ROWS 1|2|3 STEPPED"), SQL_NTS));
        }
        const std::string queued = std::string("Queued_") + c.m_waitsFor;
        const std::string held = HeldStepOf(c.m_runner);

        StepHost first("R1:");
        StepHost second("R2:");
        StepHost waiter("W:");
        first.HoldAt(held);
        second.HoldAt(held);
        waiter.HoldAt(queued);
        std::future<SQLRETURN> running = std::async(std::launch::async,
                                                    [&]()
                                                    {
                                                        first.Install();
                                                        const SQLRETURN result = RunOnce(c.m_runner, stmt);
                                                        second.Install();
                                                        const SQLRETURN next = RunOnce(c.m_runner, stmt);
                                                        StepHost::Uninstall();
                                                        return IsAnswered(result) ? next : result;
                                                    });
        const bool isFirstHeld = first.WaitUntilHeld();
        std::future<SQLRETURN> waiting;
        Waiting waiterState = Waiting::NOWHERE;
        // The state of a refusal, read by the waiting thread as its call returns.
        std::string refusal;
        if (isFirstHeld)
        {
            waiting = std::async(std::launch::async,
                                 [&]()
                                 {
                                     waiter.Install();
                                     const SQLRETURN result = c.m_call(handles.m_dbc, stmt);
                                     StepHost::Uninstall();
                                     if (SQL_ERROR == result)
                                     {
                                         refusal = ReadDiagRec(SQL_HANDLE_STMT, stmt).m_state;
                                     }
                                     return result;
                                 });
            waiterState = AwaitQueued(waiter, waiting, "W:" + queued);
        }
        first.Release();
        const bool isRunnerBehind =
            (Waiting::QUEUED == waiterState) && IsQueuedBehind(second, "R2:" + queued, "R2:" + held);
        waiter.Release();
        const bool isSecondHeld = isFirstHeld && second.WaitUntilHeld();
        // Read while the runner's next call holds the point: a waiter still queued now waits behind it.
        const bool isTakenFirst = HasMessage(waiter, "W:Took_" + std::string(c.m_waitsFor));
        second.Release();
        if ((std::future_status::ready != running.wait_for(BOUND)) ||
            (waiting.valid() && (std::future_status::ready != waiting.wait_for(BOUND))))
        {
            ADD_FAILURE() << "a call was still inside the driver after the bound";
            std::_Exit(1);
        }
        ASSERT_TRUE(isFirstHeld) << "the runner's call never reached " << held;
        if ((Waiting::RETURNED == waiterState) && ("iODBC" == ManagerName()) && (Runner::FETCHES == c.m_runner) &&
            (SQL_ERROR == waiting.get()) && (refusal == "S1010"))
        {
            // iODBC refuses a call on a statement while another thread's call runs on it, with its own S1010:
            // the two never meet in the driver. The driver's HY010 would be a refusal of its own, a fault.
            std::printf("%s: iODBC answered %s itself\n", c.m_name, refusal.c_str());
            EXPECT_TRUE(IsAnswered(running.get()));
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
            continue;
        }
        ASSERT_EQ(Waiting::QUEUED, waiterState) << "the other call never queued in the driver";
        ASSERT_TRUE(isSecondHeld) << "the runner's next call never reached " << held;
        EXPECT_TRUE(isRunnerBehind) << "the runner's next call went ahead of the waiting call";
        EXPECT_TRUE(isTakenFirst) << "the runner's next call took what the other call waited for first";
        EXPECT_TRUE(IsAnswered(running.get()));
        EXPECT_TRUE(SQL_SUCCEEDED(waiting.get()));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    }
}

// Three calls wait for the connection beside one thread's executions back to back: the first for the
// connection's lock, which the runner's first execution holds; the two others, begun once the one before
// them queued, for the connection's run, which the first holds until its call returns. Each is held where
// it queued until the runner's next execution has queued too. Once they are let go, the runner's next
// execution reaches the held point only after all three took the lock, in the order they began to wait.
TEST_F(WaitingCallServedNextTest, EveryCallWaitingBesideCallsBackToBackIsServedInTurnBeforeTheNextOne)
{
    Handles handles;
    handles.Connect();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    const std::string held = HeldStepOf(Runner::EXECUTIONS);
    const std::string took = "Took_CONNECTION";

    StepHost first("R1:");
    StepHost second("R2:");
    first.HoldAt(held);
    second.HoldAt(held);
    struct Waiter
    {
        const char* m_prefix;
        // Where it waits: the first for the lock, the others for the run the first holds.
        const char* m_queued;
    };
    // iODBC answers a call on a connection while another thread's call runs on it itself (S1010): the calls
    // waiting behind the first there are executions of sibling statements, which wait for the lock alone.
    const bool isIodbc = "iODBC" == ManagerName();
    const Waiter waiters[] = {{"W1:", "Queued_CONNECTION"},
                              {"W2:", isIodbc ? "Queued_CONNECTION" : "Queued_Run"},
                              {"W3:", isIodbc ? "Queued_CONNECTION" : "Queued_Run"}};
    const std::size_t count = sizeof(waiters) / sizeof(waiters[0]);
    std::vector<SQLHSTMT> siblings(count, SQL_NULL_HSTMT);
    for (std::size_t i = 1; isIodbc && (i < count); ++i)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &siblings[i]));
    }
    std::vector<std::unique_ptr<StepHost>> hosts;
    std::vector<std::future<SQLRETURN>> calls(count);
    std::vector<Waiting> states(count, Waiting::NOWHERE);
    // The state of a refusal, read by each waiting thread as its call returns.
    std::vector<std::string> refusals(count);

    std::future<SQLRETURN> running = std::async(std::launch::async,
                                                [&]()
                                                {
                                                    first.Install();
                                                    const SQLRETURN result = RunOnce(Runner::EXECUTIONS, stmt);
                                                    second.Install();
                                                    const SQLRETURN next = RunOnce(Runner::EXECUTIONS, stmt);
                                                    StepHost::Uninstall();
                                                    return IsAnswered(result) ? next : result;
                                                });
    const bool isFirstHeld = first.WaitUntilHeld();
    // Each waiter begins once the one before it queued, or returned.
    for (std::size_t i = 0; isFirstHeld && (i < count); ++i)
    {
        hosts.push_back(std::make_unique<StepHost>(waiters[i].m_prefix));
        StepHost& host = *hosts.back();
        host.HoldAt(waiters[i].m_queued);
        calls[i] = std::async(std::launch::async,
                              [&, i]()
                              {
                                  host.Install();
                                  const bool isExecution = SQL_NULL_HSTMT != siblings[i];
                                  const SQLRETURN result = isExecution ? RunOnce(Runner::EXECUTIONS, siblings[i])
                                                                       : SetAutocommit(handles.m_dbc, stmt);
                                  StepHost::Uninstall();
                                  if (SQL_ERROR == result)
                                  {
                                      refusals[i] = isExecution
                                                        ? ReadDiagRec(SQL_HANDLE_STMT, siblings[i]).m_state
                                                        : ReadDiagRec(SQL_HANDLE_DBC, handles.m_dbc).m_state;
                                  }
                                  return result;
                              });
        states[i] = AwaitQueued(host, calls[i], waiters[i].m_prefix + std::string(waiters[i].m_queued));
    }
    first.Release();
    const bool isEveryWaiterQueued =
        isFirstHeld && std::all_of(states.begin(), states.end(), [](Waiting s) { return Waiting::QUEUED == s; });
    const bool isRunnerBehind = isEveryWaiterQueued && IsQueuedBehind(second, "R2:Queued_CONNECTION", "R2:" + held);
    for (const std::unique_ptr<StepHost>& host : hosts)
    {
        host->Release();
    }
    const bool isSecondHeld = isFirstHeld && second.WaitUntilHeld();
    // Read while the runner's next execution holds the lock: a waiter that has not taken it by now comes after.
    std::vector<std::uint64_t> tookAt(count, 0);
    for (std::size_t i = 0; i < hosts.size(); ++i)
    {
        const std::vector<std::string> messages = hosts[i]->Messages();
        const std::vector<std::uint64_t> places = hosts[i]->Places();
        const auto found = std::find(messages.begin(), messages.end(), waiters[i].m_prefix + took);
        if (messages.end() != found)
        {
            tookAt[i] = places[static_cast<std::size_t>(found - messages.begin())];
        }
    }
    second.Release();
    bool isEveryCallBack = std::future_status::ready == running.wait_for(BOUND);
    for (std::future<SQLRETURN>& call : calls)
    {
        isEveryCallBack = isEveryCallBack && (!call.valid() || (std::future_status::ready == call.wait_for(BOUND)));
    }
    if (!isEveryCallBack)
    {
        ADD_FAILURE() << "a call was still inside the driver after the bound";
        std::_Exit(1);
    }
    ASSERT_TRUE(isFirstHeld) << "the runner's call never reached " << held;
    for (std::size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(waiters[i].m_prefix);
        ASSERT_EQ(Waiting::QUEUED, states[i]) << "the call never queued in the driver; answered "
                                              << (calls[i].valid() ? calls[i].get() : SQL_SUCCESS) << " "
                                              << refusals[i];
    }
    ASSERT_TRUE(isSecondHeld) << "the runner's next execution never reached " << held;
    EXPECT_TRUE(isRunnerBehind) << "the runner's next execution went ahead of the waiting calls";
    for (std::size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(waiters[i].m_prefix);
        EXPECT_NE(0u, tookAt[i]) << "the runner's next execution took the lock before this waiting call";
        if ((0 < i) && (0 != tookAt[i]))
        {
            EXPECT_LT(tookAt[i - 1], tookAt[i]) << "a call that began waiting later took the lock first";
        }
        EXPECT_TRUE(IsAnswered(calls[i].get())) << refusals[i];
        if (SQL_NULL_HSTMT != siblings[i])
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, siblings[i]));
        }
    }
    EXPECT_TRUE(IsAnswered(running.get()));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
}
