// Calls on threads of their own, waited for within a bound, for tests whose calls may hang on the code
// under test: a call still inside the driver at the end of a test is left running, the test fails.
#pragma once

#include "integration/Support/OdbcApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Under ThreadSanitizer a race test's rounds run some twenty times slower: such tests run fewer.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DIVERO_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DIVERO_UNDER_TSAN 1
#endif

namespace InterfaceTest
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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
                          std::fprintf(stderr,
                                       "FAILED: %s made no progress for %lld ms; ending the process\n",
                                       in_what, static_cast<long long>(in_limit.count()));
                          std::fflush(stderr);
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
