// Calls on threads of their own, waited for within a bound, for tests whose calls may hang on the code
// under test: a call still inside the driver at the end of a test is left running, the test fails.
#pragma once

#include "SanitizerBuild.h"
#include "integration/Support/OdbcApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

// Under ThreadSanitizer a race test's rounds run some twenty times slower: such tests run fewer.

namespace InterfaceTest
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The time of day (UTC, to the millisecond), as the local services write it in their logs.
inline std::string UtcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char stamp[32] = "";
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d.%03lld", parts.tm_hour, parts.tm_min, parts.tm_sec,
                  millis);
    return stamp;
}

// Before a test ends the process over a call that never returned: every thread's stack, so the report
// tells a call stuck in the driver from one waiting for a late answer of the service, and the wall
// time, to set beside the service's own log. gdb gets a bound of its own.
inline void DumpThreadStacks(const char* in_why)
{
    std::fprintf(stderr, "%s (UTC %s); the stacks of process %d:\n", in_why, UtcNow().c_str(),
                 static_cast<int>(getpid()));
    std::fflush(stderr);
    const std::string command = "timeout -s KILL 60 gdb -batch -nx -q -p " + std::to_string(getpid()) +
                                " -ex 'set pagination off' -ex 'thread apply all bt' 1>&2 </dev/null";
    if (0 != std::system(command.c_str()))
    {
        std::fprintf(stderr, "(gdb could not read the stacks)\n");
    }
    std::fflush(stderr);
}

// The kernel's id of the calling thread.
inline pid_t KernelThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The thread that owns the lock in_thread sleeps on, as the kernel and glibc tell: the futex word the
// thread waits at, and the owner's id that a mutex keeps two words after it. 0 when the thread waits for
// no lock.
inline pid_t LockOwnerAwaitedBy(pid_t in_thread)
{
    std::ifstream call("/proc/self/task/" + std::to_string(in_thread) + "/syscall");
    long number = -1;
    std::string word;
    if (!(call >> number >> word) || (SYS_futex != number))
    {
        return 0;
    }
    // Read through the process's memory file, which answers an error where a read could fault.
    std::ifstream memory("/proc/self/mem", std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(std::stoull(word, nullptr, 16) + 2 * sizeof(int)));
    int owner = 0;
    memory.read(reinterpret_cast<char*>(&owner), sizeof(owner));
    return memory ? static_cast<pid_t>(owner) : 0;
}

// One ODBC call running on a thread of its own from construction on.
class BoundedCall
{
public:
    explicit BoundedCall(std::function<SQLRETURN()> in_call) : m_state(std::make_shared<State>())
    {
        const std::shared_ptr<State> state = m_state;
        m_thread = std::thread(
            [state, in_call]()
            {
                const SQLRETURN result = in_call();
                std::lock_guard<std::mutex> lock(state->m_mutex);
                state->m_result = result;
                state->m_endedAt = Clock::now();
                state->m_isDone = true;
                state->m_done.notify_all();
            });
    }

    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    // A call that never came back is left behind: joining it would hang the test.
    ~BoundedCall()
    {
        if (HasReturned())
        {
            m_thread.join();
        }
        else
        {
            m_thread.detach();
        }
    }

    // Whether the call has returned within in_limit.
    bool WaitFor(milliseconds in_limit)
    {
        std::unique_lock<std::mutex> lock(m_state->m_mutex);
        return m_state->m_done.wait_for(lock, in_limit, [this]() { return m_state->m_isDone; });
    }

    bool HasReturned() { return WaitFor(milliseconds(0)); }

    SQLRETURN Result()
    {
        std::lock_guard<std::mutex> lock(m_state->m_mutex);
        return m_state->m_result;
    }

    Clock::time_point EndedAt()
    {
        std::lock_guard<std::mutex> lock(m_state->m_mutex);
        return m_state->m_endedAt;
    }

private:
    // Shared with the thread, which may outlive the object.
    struct State
    {
        std::mutex m_mutex;
        std::condition_variable m_done;
        bool m_isDone = false;
        SQLRETURN m_result = SQL_ERROR;
        Clock::time_point m_endedAt;
    };

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// Ends the process, failed, when the counter it watches has not moved for in_limit: a call stuck in the
// driver (on the state of a handle freed under it) must not hang the suite.
class StallWatchdog
{
public:
    StallWatchdog(const std::atomic<int>& in_progress, milliseconds in_limit, const char* in_what)
        : m_thread(
              [this, &in_progress, in_limit, in_what]()
              {
                  int seen = in_progress.load();
                  Clock::time_point moved = Clock::now();
                  std::unique_lock<std::mutex> lock(m_mutex);
                  while (!m_done.wait_for(lock, milliseconds(100), [this]() { return m_isDone; }))
                  {
                      if (seen != in_progress.load())
                      {
                          seen = in_progress.load();
                          moved = Clock::now();
                      }
                      else if (Clock::now() - moved > in_limit)
                      {
                          std::fprintf(stderr, "FAILED: %s made no progress for %lld ms\n", in_what,
                                       static_cast<long long>(in_limit.count()));
                          DumpThreadStacks("ending the process");
                          std::_Exit(1);
                      }
                  }
              })
    {
    }

    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;

    ~StallWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_isDone = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_isDone = false;
    std::thread m_thread;
};

// in_step on a thread of its own, waited for at most in_limit; false when it took longer (the step is
// left running, the test fails and the process ends with it).
inline bool WithinLimit(std::function<SQLRETURN()> in_step, milliseconds in_limit, SQLRETURN& out_result,
                        milliseconds& out_took)
{
    const Clock::time_point start = Clock::now();
    std::unique_ptr<BoundedCall> call(new BoundedCall(std::move(in_step)));
    if (!call->WaitFor(in_limit))
    {
        out_took = in_limit;
        call.release();
        return false;
    }
    out_took = std::chrono::duration_cast<milliseconds>(call->EndedAt() - start);
    out_result = call->Result();
    return true;
}

// Raises io_isDone and joins the threads on every way out of a test, a failed assertion too.
class ThreadsJoinedOnExit
{
public:
    ThreadsJoinedOnExit(std::vector<std::thread>& io_threads, std::atomic<bool>& io_isDone)
        : m_threads(io_threads), m_isDone(io_isDone)
    {
    }
    ~ThreadsJoinedOnExit()
    {
        m_isDone = true;
        for (std::thread& thread : m_threads)
        {
            if (thread.joinable())
            {
                thread.join();
            }
        }
    }

    ThreadsJoinedOnExit(const ThreadsJoinedOnExit&) = delete;
    ThreadsJoinedOnExit& operator=(const ThreadsJoinedOnExit&) = delete;

private:
    std::vector<std::thread>& m_threads;
    std::atomic<bool>& m_isDone;
};

inline long long MillisBetween(Clock::time_point in_from, Clock::time_point in_to)
{
    return std::chrono::duration_cast<milliseconds>(in_to - in_from).count();
}

// After a race test: the driver serves a new environment, which connects with in_keys and queries.
inline void ExpectANewConnectionToQuery(const std::string& in_keys)
{
    Handles handles;
    handles.Connect(in_keys);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(stmt));
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
    EXPECT_EQ(1, value);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
}

}  // namespace InterfaceTest
