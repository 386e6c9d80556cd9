// What the tests of the exported functions share: a statement reached through the exports, and a recording event callback.
#include "ExportTestSupport.h"

#include "Support/ComponentId.h"
#include "Support/ErrorException.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace OdbcTest
{

namespace
{

// One mutex guards all the fields, and one condition variable serves several conditions: a hold
// taken, a hold released, an event added. Changes therefore wake all waiters, and each rechecks
// its own condition.
struct RecorderState
{
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RecordedEvent> m_events;
    bool m_isThrowingOnStart = false;
    bool m_isThrowingOnEnd = false;
    bool m_isHolding = false;
    // The thread that asked for the hold: its own calls are never held.
    std::thread::id m_holder;
    // Only the first start on another thread is held.
    bool m_isHoldTaken = false;
};

RecorderState& State()
{
    static RecorderState s_state;
    return s_state;
}

// Relies on the call start events being numbered in one run from the environment's to the
// statement's. A new event placed between them would count as a start.
bool IsCallStart(Orlek::Support::ThreadEventID in_event)
{
    return (Orlek::Support::THREAD_EVENT_ENV_FUNCTION_START <= in_event) &&
           (Orlek::Support::THREAD_EVENT_STMT_FUNCTION_START >= in_event);
}

}  // namespace

// Runs on whichever thread reports the event. The order is hold, then throw, then record, so an
// event that throws is never stored.
void EventRecorder::Callback(Orlek::Support::ThreadEventID in_event, void* in_payload)
{
    // Events about a thread's own life are left out, so the tests' counts cover calls only.
    if ((Orlek::Support::THREAD_EVENT_START == in_event) || (Orlek::Support::THREAD_EVENT_END == in_event))
    {
        return;
    }
    RecorderState& state = State();
    std::unique_lock<std::mutex> lock(state.m_mutex);
    // A held start may still throw once released.
    if ((Orlek::Support::THREAD_EVENT_STMT_FUNCTION_START == in_event) && state.m_isHolding &&
        !state.m_isHoldTaken && (std::this_thread::get_id() != state.m_holder))
    {
        state.m_isHoldTaken = true;
        // Wakes WaitUntilHeld before this thread sleeps. The wait then gives up the mutex, so the
        // test can change the flags and call Release. Without a Release the call goes on after 10
        // seconds.
        state.m_changed.notify_all();
        state.m_changed.wait_for(lock, std::chrono::seconds(10), [&state]() { return !state.m_isHolding; });
    }
    // Read after the hold, so a test can hold a start, call ThrowOnStart(true) and then Release to
    // make that same start fail.
    if (IsCallStart(in_event) && state.m_isThrowingOnStart)
    {
        throw Orlek::Support::ErrorException(Orlek::Support::DIAG_GENERAL_ERROR, Orlek::Support::ODBC_ERROR,
                                             Orlek::Support::orlek_wstring("GenErr1"),
                                             {Orlek::Support::orlek_wstring("start refused")});
    }
    if ((Orlek::Support::THREAD_EVENT_FUNCTION_END == in_event) && state.m_isThrowingOnEnd)
    {
        throw std::runtime_error("end refused");
    }
    state.m_events.push_back({in_event, in_payload, std::this_thread::get_id()});
    state.m_changed.notify_all();
}

// Ends a hold without waking the thread in it, which is why TearDown calls Release first.
void EventRecorder::Reset()
{
    RecorderState& state = State();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_events.clear();
    state.m_isThrowingOnStart = false;
    state.m_isThrowingOnEnd = false;
    state.m_isHolding = false;
}

std::vector<RecordedEvent> EventRecorder::Events()
{
    std::lock_guard<std::mutex> lock(State().m_mutex);
    // Returns a copy made under the lock, so a test can inspect it while other threads go on
    // recording.
    return State().m_events;
}

void EventRecorder::ThrowOnStart(bool in_isThrowing)
{
    std::lock_guard<std::mutex> lock(State().m_mutex);
    State().m_isThrowingOnStart = in_isThrowing;
}

void EventRecorder::ThrowOnEnd(bool in_isThrowing)
{
    std::lock_guard<std::mutex> lock(State().m_mutex);
    State().m_isThrowingOnEnd = in_isThrowing;
}

// Must be called on the thread that makes the test's calls, since that thread becomes the exempt
// one. Each call arms a single hold; later starts on other threads pass until it is called again.
void EventRecorder::HoldStatementStarts()
{
    std::lock_guard<std::mutex> lock(State().m_mutex);
    State().m_isHolding = true;
    State().m_isHoldTaken = false;
    State().m_holder = std::this_thread::get_id();
}

void EventRecorder::Release()
{
    std::lock_guard<std::mutex> lock(State().m_mutex);
    State().m_isHolding = false;
    State().m_changed.notify_all();
}

// Stays true after Release, until the next HoldStatementStarts clears the flag. False means that
// no start was held within 10 seconds.
bool EventRecorder::WaitUntilHeld()
{
    RecorderState& state = State();
    std::unique_lock<std::mutex> lock(state.m_mutex);
    return state.m_changed.wait_for(lock, std::chrono::seconds(10), [&state]() { return state.m_isHoldTaken; });
}

// Satisfied by at least in_count events since the last Reset, so more may have arrived by the time
// it returns.
bool EventRecorder::WaitForCount(std::size_t in_count)
{
    RecorderState& state = State();
    std::unique_lock<std::mutex> lock(state.m_mutex);
    return state.m_changed.wait_for(lock, std::chrono::seconds(10),
                                    [&state, in_count]() { return state.m_events.size() >= in_count; });
}

void ExportTest::Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config)
{
    UseSettings({{"LogLevel", "ERROR"}});
    // The recorder is shared by all tests in the process, so leftovers are cleared before the
    // callback is installed.
    EventRecorder::Reset();
    io_config.m_eventHandler = &EventRecorder::Callback;
}

void ExportTest::TearDown()
{
    // A worker still held would keep its statement busy, so it is let go before the base tears
    // down. The Reset at the end drops the events of the teardown itself.
    EventRecorder::Release();
    StatementTest::TearDown();
    EventRecorder::Reset();
}

std::string ExportTest::StateOf(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record)
{
    // Five characters of SQLSTATE and the terminating null.
    SQLCHAR state[6] = {0};
    SQLCHAR message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(in_handleType, in_handle, in_record, state, &native, message, sizeof(message), &length)))
    {
        return "";
    }
    return reinterpret_cast<char*>(state);
}

std::string ExportTest::MessageOf(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record)
{
    SQLCHAR state[6] = {0};
    SQLCHAR message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // The result is not checked: without such a record the zeroed buffer gives an empty string. A
    // message longer than 511 characters is cut to fit.
    SQLGetDiagRec(in_handleType, in_handle, in_record, state, &native, message, sizeof(message), &length);
    return reinterpret_cast<char*>(message);
}

SQLINTEGER ExportTest::RecordCount(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // Stays -1 if the call fails, which a test can tell from 0 records.
    SQLINTEGER count = -1;
    // The number of records is a header field, hence record number 0.
    SQLGetDiagField(in_handleType, in_handle, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    return count;
}

void ExportTest::EnableAsync()
{
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                           reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), SQL_IS_UINTEGER));
}

std::string ExportTest::DriverLog()
{
    // Frees the environments before the file is read, so the test's handles are not to be used
    // afterwards. Diagnostics have to be read first.
    FreeAllEnvs();
    return m_files.ReadFile("driver.log");
}

std::size_t ExportTest::CountInDriverLog(const std::string& in_text)
{
    const std::string log = DriverLog();
    std::size_t count = 0;
    for (std::size_t at = log.find(in_text); std::string::npos != at; at = log.find(in_text, at + 1))
    {
        ++count;
    }
    return count;
}

void LatchedExecutionTest::SetUp()
{
    ExportTest::SetUp();
    m_latch = m_files.GetPath() + "latch";
    // The query is built from the latch's name, which ties a run of it to this test's latch. The
    // name lies under the path of m_files.
    m_query = Orlek::DSI::Fake::FakeExecutionLatch::QueryFor(m_latch);
    // The value that RowCount reports after a completed run.
    Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_rowCount = 3;
}

// A run still held ends before its statement goes.
void LatchedExecutionTest::TearDown()
{
    Orlek::DSI::Fake::FakeExecutionLatch::Open(m_latch);
    ExportTest::TearDown();
}

SQLLEN LatchedExecutionTest::RowCount()
{
    // Neither the 3 rows of a completed run nor the -1 that ODBC uses for an unknown count, so an
    // output left unwritten shows up.
    SQLLEN rows = -7;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_stmt, &rows));
    return rows;
}

// Returns once the run is inside the latch, so the calls that follow meet a run in progress. The
// run is not collected: the test still has to open the latch, or cancel, and then poll.
void LatchedExecutionTest::StartHeldRun()
{
    EnableAsync();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    ASSERT_TRUE(Orlek::DSI::Fake::FakeExecutionLatch::WaitUntilEntered(m_latch));
}

bool LatchedExecutionTest::LetTheHeldRunEnd()
{
    using Clock = std::chrono::steady_clock;
    // A hang check with room for a loaded machine.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    Orlek::DSI::Fake::FakeExecutionLatch::Open(m_latch);
    // Checks every millisecond for up to 20 seconds. Nothing here polls the statement, so the
    // result remains to be collected.
    while (!Orlek::DSI::Fake::FakeExecutionLatch::HasEnded(m_latch) && (Clock::now() < end))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Asked again after the pause, so a run that ends within those last 100 milliseconds still
    // counts as ended.
    return Orlek::DSI::Fake::FakeExecutionLatch::HasEnded(m_latch);
}

}  // namespace OdbcTest
