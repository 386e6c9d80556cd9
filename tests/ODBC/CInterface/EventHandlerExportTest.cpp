// Which exported calls report their start and end to the data source's event callback.
#include "ExportTestSupport.h"

#include "Support/ILogger.h"

using namespace OdbcTest;

namespace
{

class EventHandlerExportTest : public ExportTest
{
};

}  // namespace

TEST_F(EventHandlerExportTest, ADirectStatementCallReportsStartAndEndOnTheCallingThread)
{
    // Drops whatever the fixture's own calls recorded, so the two events counted below belong to
    // this one call.
    EventRecorder::Reset();
    SQLULEN value = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr));
    const std::vector<RecordedEvent> events = EventRecorder::Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(Orlek::Support::THREAD_EVENT_STMT_FUNCTION_START, events[0].m_event);
    // A start event carries the data source's object for the handle, while an end event carries
    // the ODBC function number cast to a pointer. The two payloads are therefore compared in
    // different ways.
    EXPECT_EQ(&Stmt().GetDSIStatement(), events[0].m_payload);
    EXPECT_EQ(Orlek::Support::THREAD_EVENT_FUNCTION_END, events[1].m_event);
    EXPECT_EQ(reinterpret_cast<void*>(SQL_API_SQLGETSTMTATTR), events[1].m_payload);
    EXPECT_EQ(std::this_thread::get_id(), events[0].m_thread);
}

TEST_F(EventHandlerExportTest, ADescriptorCallIsReportedAsItsConnections)
{
    SQLHANDLE ard = SQL_NULL_HANDLE;
    // Fetching the descriptor handle is itself a reported statement call, so it has to come before
    // the Reset.
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
    EventRecorder::Reset();
    SQLINTEGER count = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    const std::vector<RecordedEvent> events = EventRecorder::Events();
    ASSERT_EQ(2u, events.size());
    // The descriptor has no start event of its own here: the call arrives as a connection start,
    // with the payload of the connection that owns the statement.
    EXPECT_EQ(Orlek::Support::THREAD_EVENT_CONN_FUNCTION_START, events[0].m_event);
    EXPECT_EQ(&Conn().GetDSIConnection(), events[0].m_payload);
    EXPECT_EQ(reinterpret_cast<void*>(SQL_API_SQLGETDESCFIELD), events[1].m_payload);
}

TEST_F(EventHandlerExportTest, DispatchedCallsOnTheCallingThreadAndDiagnosticsReportNothing)
{
    EventRecorder::Reset();
    SQLSMALLINT columns = 0;
    // Only the absence of SQL_STILL_EXECUTING matters. Asynchronous execution was not enabled, so
    // the call stays on this thread.
    EXPECT_NE(SQL_STILL_EXECUTING, SQLNumResultCols(m_stmt, &columns));
    // Nothing has been executed, so the fetch fails. That also leaves a record for the diagnostic
    // calls below to read.
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_stmt));
    SQLCHAR message[64];
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, m_stmt, 1, nullptr, nullptr, message, sizeof(message), &length);
    SQLGetDiagRecW(SQL_HANDLE_STMT, m_stmt, 1, nullptr, nullptr, nullptr, 0, &length);
    EXPECT_TRUE(EventRecorder::Events().empty());
}

TEST_F(EventHandlerExportTest, AnEndEventThatThrowsLeavesTheResultAndIsLoggedOnce)
{
    EventRecorder::ThrowOnEnd(true);
    SQLULEN value = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr));
    // Throwing stops before DriverLog frees the environments, so an end event from that freeing
    // cannot add a second line to the log.
    EventRecorder::ThrowOnEnd(false);
    const std::string log = DriverLog();
    const std::size_t at = log.find("EventHandlerHelper::~EventHandlerHelper:");
    EXPECT_NE(std::string::npos, at) << log;
    // The search resumes one character after the first match, so finding nothing proves a single
    // entry. If there was no first match, at + 1 wraps to 0 and this check passes, leaving the
    // expectation above to report the failure.
    EXPECT_EQ(std::string::npos, log.find("EventHandlerHelper::~EventHandlerHelper:", at + 1));
}

TEST_F(EventHandlerExportTest, AStartEventThatThrowsFailsTheCallWithoutAnEnd)
{
    EventRecorder::Reset();
    EventRecorder::ThrowOnStart(true);
    SQLULEN value = 0;
    EXPECT_EQ(SQL_ERROR, SQLGetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr));
    EventRecorder::ThrowOnStart(false);
    // The callback throws before it stores an event, so the refused start is not in the list. An
    // empty list therefore means that no end event followed it either.
    EXPECT_TRUE(EventRecorder::Events().empty());
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    // This text is the message parameter of the exception thrown by the recorder, so the
    // callback's own error reached the statement's diagnostics.
    EXPECT_NE(std::string::npos, MessageOf(SQL_HANDLE_STMT, m_stmt).find("start refused"));
}

namespace
{

// The driver log at TRACE: every export writes its entrance and exit lines.
class FrameLogTest : public ExportTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override
    {
        ExportTest::Configure(io_config);
        // The base Configure asks for level ERROR, so TRACE has to be set after it.
        UseSettings({{"LogLevel", "TRACE"}});
        // One column for each level in ALevelChangeTakesEffectAtTheNextCall, which reads a new
        // column at every step.
        io_config.m_columnCount = 4;
        io_config.m_rows = {{Orlek::Support::orlek_wstring(L"a"), Orlek::Support::orlek_wstring(L"b"),
                             Orlek::Support::orlek_wstring(L"c"), Orlek::Support::orlek_wstring(L"d")}};
    }

    static void SetLevel(Orlek::Support::LogLevel in_level)
    {
        Orlek::ODBC::Driver::GetDriver()->GetDSILog()->SetLogLevel(in_level);
    }

    // Moves on by one character after each match, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    static std::size_t Count(const std::string& in_log, const std::string& in_text)
    {
        std::size_t count = 0;
        for (std::size_t at = in_log.find(in_text); std::string::npos != at; at = in_log.find(in_text, at + 1))
        {
            ++count;
        }
        return count;
    }
};

}  // namespace

TEST_F(FrameLogTest, ACallWritesItsEntranceAndExitAndADescriptorCallTwoEntrances)
{
    SQLHANDLE ard = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
    SQLSMALLINT count = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    // A connection handle where a statement is expected: the call returns before any statement is
    // reached, and leaves the log line checked last.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFetch(m_dbc));
    // Reading the log frees the environments, so it comes after the last use of a handle.
    const std::string log = DriverLog();
    EXPECT_EQ(1u, Count(log, "CInterface::SQLGetStmtAttrW: +++++ enter +++++")) << log;
    EXPECT_EQ(1u, Count(log, "CInterface::SQLGetStmtAttrW: ----- exit -----"));
    EXPECT_EQ(2u, Count(log, "CInterface::SQLGetDescField: +++++ enter +++++"));
    EXPECT_EQ(1u, Count(log, "CInterface::SQLGetDescField: ----- exit -----"));
    EXPECT_EQ(1u, Count(log, "CInterface::SQLFetch: Invalid statement handle."));
}

// The level is read at every call: each frame of one call writes its entrance at TRACE, none
// below it, whatever the level was at the call before.
TEST_F(FrameLogTest, ALevelChangeTakesEffectAtTheNextCall)
{
    // Executing and fetching are logged at TRACE as well, but the lines counted below all name
    // SQLGetData, so these calls do not change the counts.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
    char value[8];
    SQLLEN length = 0;
    const Orlek::Support::LogLevel levels[] = {Orlek::Support::LOG_TRACE, Orlek::Support::LOG_ERROR,
                                               Orlek::Support::LOG_TRACE, Orlek::Support::LOG_DEBUG};
    SQLUSMALLINT column = 0;
    for (Orlek::Support::LogLevel level : levels)
    {
        SetLevel(level);
        // Columns 1 to 4 are read at TRACE, ERROR, TRACE and DEBUG. That covers lowering the
        // level, raising it again, and the level just below TRACE.
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_stmt, ++column, SQL_C_CHAR, value, sizeof(value), &length))
            << StateOf(SQL_HANDLE_STMT, m_stmt) << " " << MessageOf(SQL_HANDLE_STMT, m_stmt);
    }
    SetLevel(Orlek::Support::LOG_TRACE);
    const std::string log = DriverLog();
    const char* const lines[] = {"CInterface::SQLGetData: +++++ enter +++++", "Statement::SQLGetData: +++++ enter +++++",
                                 "StatementStateCursor::SQLGetData: +++++ enter +++++",
                                 "CInterface::SQLGetData: ----- exit -----"};
    for (const char* line : lines)
    {
        // Two of the four calls ran at TRACE, so each line appears twice. A level remembered from
        // the previous call would shift or change that count.
        EXPECT_EQ(2u, Count(log, line)) << line << "\n" << log;
    }
}
