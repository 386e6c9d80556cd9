// What the tests of the exported functions share: a statement reached through the exports, and a recording event callback.
#pragma once

#include "../Statement/StatementTestSupport.h"
#include "Support/ThreadPool.h"
#include "fakes/DSI/FakeExecutionLatch.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace OdbcTest
{

// One call of the data source's event callback.
struct RecordedEvent
{
    Orlek::Support::ThreadEventID m_event;
    void* m_payload;
    std::thread::id m_thread;
};

// The callback the fake driver hands out: it records every ODBC call event
// (the pool's own thread events are left out), and can throw on a start or
// an end, or hold a start until released.
class EventRecorder
{
public:
    static void Callback(Orlek::Support::ThreadEventID in_event, void* in_payload);

    static void Reset();
    static std::vector<RecordedEvent> Events();
    static void ThrowOnStart(bool in_isThrowing);
    static void ThrowOnEnd(bool in_isThrowing);
    // The next statement start on another thread (a pool worker's) waits until Release (bounded).
    static void HoldStatementStarts();
    static void Release();
    // Waits (bounded) until a start is held.
    static bool WaitUntilHeld();
    // Waits (bounded) until n events were recorded.
    static bool WaitForCount(std::size_t in_count);
};

// A connected statement whose driver reports events to the recorder.
class ExportTest : public StatementTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override;
    void TearDown() override;

    // The SQLSTATE of a record read through SQLGetDiagRec, "" when there is none.
    std::string StateOf(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record = 1);
    std::string MessageOf(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record = 1);
    SQLINTEGER RecordCount(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // Calls in_call until it stops answering SQL_STILL_EXECUTING (bounded).
    template <typename Call>
    SQLRETURN Poll(Call in_call);
    void EnableAsync();
    std::string DriverLog();
    // How many times in_text stands in the driver log (which closes it).
    std::size_t CountInDriverLog(const std::string& in_text);
};

template <typename Call>
SQLRETURN ExportTest::Poll(Call in_call)
{
    SQLRETURN result = SQL_STILL_EXECUTING;
    for (int i = 0; (i < 5000) && (SQL_STILL_EXECUTING == result); ++i)
    {
        result = in_call();
        if (SQL_STILL_EXECUTING == result)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return result;
}

// A direct execution of the statement held on the fake's latch, which the
// test opens (and the tear-down opens in any case). The data source's
// executions report three rows.
class LatchedExecutionTest : public ExportTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    SQLCHAR* Query() { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(m_query.c_str())); }
    SQLRETURN ExecDirect() { return SQLExecDirect(m_stmt, Query(), SQL_NTS); }
    SQLLEN RowCount();
    // Starts the held run on the pool and waits until it is inside the data source.
    void StartHeldRun();
    // Opens the latch of the held run and waits (bounded) until the run has ended, with time for its
    // task to end after its query: false when it never did.
    bool LetTheHeldRunEnd();
    // in_call, run on another thread, waits while the run holds the
    // connection and answers once the latch opens.
    template <typename Call>
    SQLRETURN ExpectHeldUntilTheRunEnds(Call in_call);

    std::string m_latch;
    std::string m_query;
};

template <typename Call>
SQLRETURN LatchedExecutionTest::ExpectHeldUntilTheRunEnds(Call in_call)
{
    std::future<SQLRETURN> call = std::async(std::launch::async, in_call);
    EXPECT_EQ(std::future_status::timeout, call.wait_for(std::chrono::milliseconds(200)));
    Orlek::DSI::Fake::FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(std::future_status::ready, call.wait_for(std::chrono::seconds(5)));
    return call.get();
}

}  // namespace OdbcTest
