// Statement functions run as tasks on the pool: polling, refusals meanwhile, events and failures of the run.
#include "ExportTestSupport.h"

#include <functional>
#include <future>
#include <thread>

using namespace OdbcTest;

namespace
{

// Starts SQLExecute on a statement with asynchronous execution enabled, so the export answers
// SQL_STILL_EXECUTING while a worker does the run, and collects the outcome by repeating the same
// call through Poll. As nothing is prepared, a collected run ends in SQL_ERROR, which gives the
// tests a predictable result and record. EventRecorder observes the run, and where a test needs
// the pending state it holds the worker at its start event; that hold must be set before the run
// starts and released before the final poll.
class TaskConcurrencyTest : public ExportTest
{
protected:
    // An asynchronous SQLExecute of nothing prepared: it fails on the worker.
    SQLRETURN StartRun()
    {
        EnableAsync();
        return Run();
    }

    // Serves both to start a run and to poll it: ODBC collects an asynchronous function by calling
    // it again on the same handle.
    SQLRETURN Run() { return SQLExecute(m_stmt); }
};

}  // namespace

TEST_F(TaskConcurrencyTest, AnAsynchronousRunIsCollectedOnceWithItsRecord)
{
    ASSERT_EQ(SQL_STILL_EXECUTING, StartRun());
    const SQLRETURN result = Poll([this]() { return Run(); });
    EXPECT_EQ(SQL_ERROR, result);
    // One record, however many polls it took: a poll that finds the run unfinished leaves nothing
    // behind.
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    const std::string state = StateOf(SQL_HANDLE_STMT, m_stmt);
    EXPECT_FALSE(state.empty());
    // Collected: the next call starts a new run.
    EXPECT_EQ(SQL_STILL_EXECUTING, Run());
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Run(); }));
    EXPECT_EQ(state, StateOf(SQL_HANDLE_STMT, m_stmt));
}

TEST_F(TaskConcurrencyTest, WhileATaskIsPendingOtherFunctionsAreRefused)
{
    EventRecorder::HoldStatementStarts();
    ASSERT_EQ(SQL_STILL_EXECUTING, StartRun());
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    // Repeating the pending function itself is a poll, not a refusal, so it adds no record to the
    // counts below.
    EXPECT_EQ(SQL_STILL_EXECUTING, Run());

    // Each refusal adds its record and clears none: the records are the run's, for its poll.
    SQLSMALLINT columns = 7;
    EXPECT_EQ(SQL_ERROR, SQLNumResultCols(m_stmt, &columns));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    SQLCHAR value[8];
    SQLLEN length = 0;
    EXPECT_EQ(SQL_ERROR, SQLGetData(m_stmt, 1, SQL_C_CHAR, value, sizeof(value), &length));
    EXPECT_EQ(2, RecordCount(SQL_HANDLE_STMT, m_stmt));

    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    EXPECT_EQ(SQL_ERROR,
              SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    // Two from SQLNumResultCols and SQLGetData, plus one from each attribute call, makes four.
    EXPECT_EQ(4, RecordCount(SQL_HANDLE_STMT, m_stmt));
    for (SQLSMALLINT record = 1; record <= 4; ++record)
    {
        EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt, record)) << record;
    }

    // A statement whose run goes on is not freed.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt));

    EventRecorder::Release();
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Run(); }));
    // The same attribute call that was refused above succeeds now, because the poll collected the
    // run and the statement is idle again.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    m_stmt = SQL_NULL_HANDLE;
}

TEST_F(TaskConcurrencyTest, AFinishedUncollectedTaskIsFreedWithItsStatement)
{
    ASSERT_EQ(SQL_STILL_EXECUTING, StartRun());
    // The run's end event follows its stored result.
    ASSERT_TRUE(EventRecorder::WaitForCount(4));
    // Waiting for the end event first matters: a free that met the run still going would be
    // refused, as in the previous test. No poll comes before this free, so the result is still
    // uncollected.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    m_stmt = SQL_NULL_HANDLE;
}

TEST_F(TaskConcurrencyTest, FunctionsThatMayNotRunAsTasksStayOnTheCallingThread)
{
    EnableAsync();
    SQLSMALLINT columns = 7;
    // Only the synchronous answer matters here, so whichever other code the call returns is
    // accepted.
    EXPECT_NE(SQL_STILL_EXECUTING, SQLNumResultCols(m_stmt, &columns));
    SQLCHAR value[8];
    SQLLEN length = 0;
    EXPECT_NE(SQL_STILL_EXECUTING, SQLGetData(m_stmt, 1, SQL_C_CHAR, value, sizeof(value), &length));
    SQLUINTEGER mode = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_dbc, SQL_ASYNC_MODE, &mode, sizeof(mode), nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AM_STATEMENT), mode);
}

// unixODBC cannot take a fetch that answered SQL_STILL_EXECUTING and then SQL_NO_DATA: under it
// both fetch functions stay on the calling thread, under iODBC they run as tasks.
TEST_F(TaskConcurrencyTest, FetchesRunAsTasksUnderIodbcOnly)
{
    EnableAsync();
    const std::function<SQLRETURN()> fetches[] = {[this]() { return SQLFetch(m_stmt); },
                                                  [this]() { return SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0); }};
    for (const std::function<SQLRETURN()>& fetch : fetches)
    {
#ifdef ODBC_TEST_IODBC_LIBRARY
        // The first call merely starts the task; the missing cursor shows up when the same fetch
        // is polled.
        EXPECT_EQ(SQL_STILL_EXECUTING, fetch());
        EXPECT_EQ(SQL_ERROR, Poll(fetch)) << "no cursor";
#else
        EXPECT_EQ(SQL_ERROR, fetch()) << "no cursor, told at once";
#endif
    }
}

TEST_F(TaskConcurrencyTest, AnAsynchronousRunReportsItsEventsOnTheWorker)
{
    ASSERT_EQ(SQL_STILL_EXECUTING, StartRun());
    ASSERT_TRUE(EventRecorder::WaitForCount(4));
    const std::vector<RecordedEvent> events = EventRecorder::Events();
    // The attribute's call, then the run.
    EXPECT_EQ(Orlek::Support::THREAD_EVENT_STMT_FUNCTION_START, events[2].m_event);
    EXPECT_EQ(&Stmt().GetDSIStatement(), events[2].m_payload);
    EXPECT_EQ(Orlek::Support::THREAD_EVENT_FUNCTION_END, events[3].m_event);
    // The end event carries the function's id in the pointer itself, whereas the start event
    // points to the DSI statement.
    EXPECT_EQ(reinterpret_cast<void*>(SQL_API_SQLEXECUTE), events[3].m_payload);
    EXPECT_NE(std::this_thread::get_id(), events[2].m_thread);
    EXPECT_EQ(events[2].m_thread, events[3].m_thread);
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Run(); }));
}

TEST_F(TaskConcurrencyTest, ARunWhoseStartEventThrowsLeavesThatErrorAlone)
{
    EnableAsync();
    // Counted after EnableAsync, so that the attribute call's own events are part of the baseline.
    const std::size_t before = EventRecorder::Events().size();
    // Switched on only now, so that the attribute call above is not the one that throws.
    EventRecorder::ThrowOnStart(true);
    ASSERT_EQ(SQL_STILL_EXECUTING, Run());
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Run(); }));
    EventRecorder::ThrowOnStart(false);
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    EXPECT_NE(std::string::npos, MessageOf(SQL_HANDLE_STMT, m_stmt).find("start refused"));
    // A start that throws is not recorded, and no end event follows it, so the count stays at the
    // baseline.
    EXPECT_EQ(before, EventRecorder::Events().size());
    EXPECT_EQ(1u, CountInDriverLog("SQLExecuteTask::Run:"));
}

TEST_F(TaskConcurrencyTest, CancelFromAnotherThreadReturnsAtOnce)
{
    EventRecorder::HoldStatementStarts();
    ASSERT_EQ(SQL_STILL_EXECUTING, StartRun());
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    std::future<SQLRETURN> cancel = std::async(std::launch::async, [this]() { return SQLCancel(m_stmt); });
    // The worker is still held at its start event, so an answer now proves that the cancel did not
    // wait for the run.
    ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    EventRecorder::Release();
    // Cancelling does not collect the run; its result still has to be polled for.
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Run(); }));
}
