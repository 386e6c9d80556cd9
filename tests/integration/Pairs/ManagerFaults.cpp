// The pairs that unixODBC crashes on by itself. Its thread protection is off for a driver registered
// without a "Threading" key (as a deployment registers it: the level taken from the driver's section, then
// from [ODBC], is 0 when neither names one), and every one of its functions first clears the diagnostics
// of the handle it is called on, before any lock at every level: two threads that call on one handle
// while unixODBC posts records to it free the same records twice. Every crash left out here had only
// unixODBC's frames above the fault.
#include "integration/Pairs/ManagerFaults.h"

#include <iterator>

namespace InterfaceTest
{

namespace
{

// Statement attributes set on a connection that unixODBC answers itself (HY092, a record on the
// connection) and never passes to the driver: their pairs with calls on the connection test unixODBC alone.
const char* const REFUSED_CONNECTION_ATTRIBUTES[] = {
    "SQLSetConnectAttr.CURSOR_SCROLLABLE", "SQLSetConnectAttr.CURSOR_SENSITIVITY",
    "SQLSetConnectAttr.ROW_ARRAY_SIZE",    "SQLSetConnectAttr.PARAM_BIND_TYPE",
    "SQLSetConnectAttr.PARAMSET_SIZE",     "SQLSetConnectAttr.pointers",
};

// The calls on the connection beside them, each with the unixODBC function that frees the connection's
// records as the other thread posts or frees them.
const ManagerFault CONNECTION_ENTRIES[] = {
    {"SQLSetConnectAttr.*", "SQLSetConnectAttr frees the connection's records on entry"},
    {"SQLGetConnectAttr", "SQLGetConnectAttr frees the connection's records on entry"},
    {"SQLGetInfo", "SQLGetInfo frees the connection's records on entry"},
    {"SQLNativeSql", "SQLNativeSql frees the connection's records on entry"},
    {"SQLGetDiagRec.connection", "SQLGetDiagRec reads the connection's records as they are freed"},
    {"SQLEndTran.*", "SQLEndTran frees the connection's records on entry"},
    {"SQLAllocHandle.*", "SQLAllocHandle frees the connection's records on entry"},
};

// The statement calls of the table, on one statement. Those that leave records on it as the other thread
// opens and closes cursors (an invalid cursor state, a sequence error, a value refused) crashed unixODBC
// beside other calls that post, read or free the statement's records; and every call here enters unixODBC
// on the statement (the descriptor copy through SQLGetStmtAttr), which clears them on entry: a pair with a
// posting call crashed beside the copy too, after many runs without.
struct StatementCall
{
    const char* m_name;
    bool m_isPosting;
};

const StatementCall STATEMENT_CALLS[] = {
    {"SQLSetCursorName.distinct", true},
    {"SQLSetCursorName.colliding", true},
    {"SQLSetStmtAttr.values", true},
    {"SQLGetStmtAttr", true},
    {"SQLPrepare", true},
    {"SQLExecDirect.fetch.close", true},
    {"SQLColAttribute", true},
    {"SQLTables", true},
    {"SQLColumns", true},
    {"SQLCloseCursor", true},
    {"SQLGetCursorName", false},
    {"SQLNumResultCols", false},
    {"SQLFreeStmt.UNBIND", false},
    {"SQLSetStmtAttr.APP_ROW_DESC", false},
    {"SQLSetStmtAttr.APP_PARAM_DESC", false},
    {"SQLBindCol", false},
    {"SQLGetDiagRec.statement", false},
    {"SQLCancel", false},
    {"SQLCopyDesc", false},
};

// The calls beside which a reconnect (SQLDisconnect, then SQLDriverConnect: "SQLDisconnect.SQLDriverConnect")
// crashed unixODBC, each with the crash: its signal and its frames from the fault out to the test's call.
// unixODBC's SQLDisconnect releases its own handles of the connection's statements and descriptors and
// frees the connection's records, under no lock that the other thread's call takes: that call crashed in
// unixODBC's function on a handle it had released (SIGSEGV), or glibc aborted on records freed twice
// (SIGABRT in free). Every frame was unixODBC's (libodbc.so.2 of unixODBC 2.3.11, without symbols: "??" is
// one of its own functions), none the driver's, while the same pairs pass with the driver loaded alone;
// through the test library and the Divero driver alike, in six runs of every reconnect pair and five more
// of the rarest. Only SQLGetDiagRec on the connection, which reads the records without freeing them, never
// crashed beside a reconnect, and runs.
struct ReconnectFault
{
    const char* m_call;
    const char* m_crash;
};

const ReconnectFault RECONNECT_FAULTS[] = {
    {"SQLAllocHandle.descriptor.free", "SIGSEGV in ??"},
    {"SQLAllocHandle.statement.free", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLBindCol", "SIGSEGV in SQLBindCol"},
    {"SQLCancel", "SIGSEGV in SQLCancel"},
    {"SQLCloseCursor", "SIGSEGV in ?? < ?? < SQLCloseCursor"},
    {"SQLColAttribute", "SIGSEGV in SQLColAttribute"},
    {"SQLColumns", "SIGSEGV in SQLColumns"},
    {"SQLCopyDesc", "SIGSEGV in SQLGetStmtAttr"},
    {"SQLDisconnect.SQLDriverConnect", "SIGSEGV in SQLEndTran"},
    {"SQLGetConnectAttr", "SIGABRT in free < ?? < SQLGetConnectAttr"},
    {"SQLGetInfo", "SIGABRT in free < ?? < SQLDriverConnect"},
    {"SQLNativeSql", "SIGABRT in free < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.ASYNC_ENABLE", "SIGSEGV in ?? < ?? < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.CONCURRENCY", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.CURSOR_SCROLLABLE", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.CURSOR_SENSITIVITY", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.CURSOR_TYPE", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.MAX_LENGTH", "SIGSEGV in ?? < ?? < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.MAX_ROWS", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.METADATA_ID", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.NOSCAN", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.PARAMSET_SIZE", "SIGABRT in free < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.PARAM_BIND_TYPE", "SIGABRT in free < ?? < SQLDisconnect"},
    {"SQLSetConnectAttr.QUERY_TIMEOUT", "SIGSEGV in ?? < ?? < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.RETRIEVE_DATA", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.ROWSET_SIZE", "SIGSEGV in ?? < ?? < ?? < SQLDriverConnect"},
    {"SQLSetConnectAttr.ROW_ARRAY_SIZE", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.ROW_BIND_TYPE", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.USE_BOOKMARKS", "SIGABRT in free < ?? < SQLEndTran"},
    {"SQLSetConnectAttr.pointers", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLEndTran.COMMIT", "SIGSEGV in SQLEndTran"},
    {"SQLEndTran.ROLLBACK", "SIGSEGV in SQLEndTran"},
    {"SQLExecDirect.fetch.close", "SIGSEGV in SQLFreeStmt"},
    {"SQLFreeStmt.UNBIND", "SIGSEGV in SQLFreeStmt"},
    {"SQLGetCursorName", "SIGSEGV in SQLGetCursorName"},
    {"SQLGetDiagRec.statement", "SIGSEGV in SQLGetDiagRec"},
    {"SQLGetStmtAttr", "SIGSEGV in SQLGetStmtAttr"},
    {"SQLNumResultCols", "SIGSEGV in SQLNumResultCols"},
    {"SQLPrepare", "SIGSEGV in SQLPrepare"},
    {"SQLSetConnectAttr.AUTOCOMMIT", "SIGSEGV in ?? < SQLExecDirect"},
    {"SQLSetConnectAttr.CONNECTION_TIMEOUT", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetConnectAttr.CURRENT_CATALOG", "SIGABRT in free < ?? < SQLSetConnectAttr"},
    {"SQLSetCursorName.colliding", "SIGSEGV in SQLSetCursorName"},
    {"SQLSetCursorName.distinct", "SIGSEGV in SQLSetCursorName"},
    {"SQLSetStmtAttr.APP_PARAM_DESC", "SIGSEGV in SQLSetStmtAttr"},
    {"SQLSetStmtAttr.APP_ROW_DESC", "SIGSEGV in SQLSetStmtAttr"},
    {"SQLSetStmtAttr.values", "SIGSEGV in SQLSetStmtAttr"},
    {"SQLTables", "SIGSEGV in SQLTables"},
};

// "SQLSetCursorName" of "SQLSetCursorName.distinct".
std::string FunctionOf(const char* in_call)
{
    const std::string call = in_call;
    return call.substr(0, call.find('.'));
}

std::vector<ManagerFault> UnixOdbcFaults()
{
    std::vector<ManagerFault> faults;
    for (const char* attribute : REFUSED_CONNECTION_ATTRIBUTES)
    {
        for (const ManagerFault& entry : CONNECTION_ENTRIES)
        {
            faults.push_back({std::string(attribute) + "+" + entry.m_pairs, entry.m_reason});
        }
    }
    const std::vector<ManagerFault> more = {
        // A statement left running asynchronously makes unixODBC refuse a commit or autocommit itself
        // (HY010, a record on the connection) while SQLSetConnectAttr on the other thread frees them.
        {"SQLSetConnectAttr.ASYNC_ENABLE+SQLEndTran.*", "SQLEndTran posts to the connection's records"},
        {"SQLSetConnectAttr.ASYNC_ENABLE+SQLSetConnectAttr.AUTOCOMMIT",
         "SQLSetConnectAttr frees the connection's records on entry"},
    };
    faults.insert(faults.end(), more.begin(), more.end());
    for (const ReconnectFault& fault : RECONNECT_FAULTS)
    {
        faults.push_back({std::string("SQLDisconnect.SQLDriverConnect+") + fault.m_call,
                          std::string("SQLDisconnect frees the handles and records the other call uses: ") +
                              fault.m_crash + " (libodbc.so.2)"});
    }
    // Two calls on one statement (no "@two"), at least one of which leaves records on it.
    for (std::size_t first = 0; first < std::size(STATEMENT_CALLS); ++first)
    {
        for (std::size_t second = first; second < std::size(STATEMENT_CALLS); ++second)
        {
            const StatementCall& one = STATEMENT_CALLS[first];
            const StatementCall& other = STATEMENT_CALLS[second];
            if (one.m_isPosting || other.m_isPosting)
            {
                faults.push_back({std::string(one.m_name) + "+" + other.m_name,
                                  FunctionOf(one.m_name) + " and " + FunctionOf(other.m_name) +
                                      " free the statement's records on entry"});
            }
        }
    }
    return faults;
}

}  // namespace

const std::vector<ManagerFault>& ManagerFaults(const std::string& in_manager)
{
    static const std::vector<ManagerFault> s_none;
    static const std::vector<ManagerFault> s_unixOdbc = UnixOdbcFaults();
    return ("unixODBC" == in_manager) ? s_unixOdbc : s_none;
}

std::string ManagerFaultPatterns(const std::string& in_manager)
{
    std::string patterns;
    for (const ManagerFault& fault : ManagerFaults(in_manager))
    {
        patterns += (patterns.empty() ? "" : ":") + fault.m_pairs;
    }
    return patterns;
}

}  // namespace InterfaceTest
