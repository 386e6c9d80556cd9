// The calls that the pairs test runs two at a time on the handles of one connection, and those handles.
#include "integration/Pairs/PairCalls.h"

#ifdef ODBC_INTERFACE_DIVERO_SERVICE
#include "fakes/ServiceClients/LocalDivero.h"
#endif

#include <chrono>
#include <thread>

namespace InterfaceTest
{

namespace
{

// What the connection queries and lists: the local Divero service's sample table, or the fake's rows
// (which answer any text and any catalog call).
#ifdef ODBC_INTERFACE_DIVERO_SERVICE
const char* const QUERY = "SELECT id, name FROM sample -- call pairs";
const char* const CONNECT_KEYS = "";

// The service answers the test's queries at once: its default time queued and running would make every
// round of an execute, and every prepare, last a tenth of a second and more.
void ScriptInstantQueries()
{
    static const LocalDivero::Script s_script(
        LocalDivero::UniqueName("call-pairs"),
        R"({"pattern": "call pairs", "queued_seconds": 0, "running_seconds": 0})");
}
#else
void ScriptInstantQueries() {}

const char* const QUERY = "SELECT rows";
// Transactions, so that autocommit off leaves one open until a commit or a rollback.
const char* const CONNECT_KEYS = "FakeRows=a,1|b,2|c,3;FakeTransactions=Y;";
#endif
const char* const SCHEMA = "default";
const char* const TABLE = "sample";
const char* const SHARED_CURSOR_NAME = "PAIR_CURSOR";

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

SQLPOINTER Value(SQLULEN in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

// The value of the round: the first on even rounds, the second on odd ones.
SQLULEN Alternate(const CallSite& in_site, SQLULEN in_first, SQLULEN in_second)
{
    return (0 == in_site.m_round % 2) ? in_first : in_second;
}

struct StatementDefault
{
    const char* m_name;
    SQLINTEGER m_attribute;
    bool m_isPointer;
    SQLULEN m_first;
    SQLULEN m_second;
};

const std::vector<StatementDefault>& StatementDefaults()
{
    static const std::vector<StatementDefault> s_defaults = {
#define STATEMENT_DEFAULT(Attribute, First, Second) {#Attribute, Attribute, false, First, Second},
#define STATEMENT_DEFAULT_POINTER(Attribute) {#Attribute, Attribute, true, 0, 0},
#include "integration/Pairs/StatementDefaults.def"
    };
    return s_defaults;
}

// The name without its "SQL_ATTR_" (or "SQL_").
std::string ShortName(const char* in_name)
{
    const std::string name = in_name;
    for (const char* prefix : {"SQL_ATTR_", "SQL_"})
    {
        if (0 == name.compare(0, std::string(prefix).size(), prefix))
        {
            return name.substr(std::string(prefix).size());
        }
    }
    return name;
}

// The slot of m_running that follows in_stmt: the last one for a statement no longer among the pair's.
std::atomic<AsyncCall>& RunningOn(PairHandles& io_pair, SQLHSTMT in_stmt)
{
    const SQLHSTMT statements[4] = {io_pair.m_statements[0], io_pair.m_statements[1], io_pair.m_own[0],
                                    io_pair.m_own[1]};
    std::size_t slot = 0;
    while ((slot < 4) && (statements[slot] != in_stmt))
    {
        ++slot;
    }
    return io_pair.m_running[slot];
}

// Calls in_call on in_stmt, the same call each time, so that a call again polls a run it left under way;
// the statement keeps note of a run left under way until the call answers something else.
SQLRETURN CallAsync(PairHandles& io_pair, SQLHSTMT in_stmt, AsyncCall in_call)
{
    SQLRETURN result = SQL_ERROR;
    switch (in_call)
    {
        case AsyncCall::EXECUTE:
            result = Api().SQLExecDirect(in_stmt, Text(QUERY), SQL_NTS);
            break;
        case AsyncCall::TABLES:
            result =
                Api().SQLTables(in_stmt, nullptr, 0, Text(SCHEMA), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0);
            break;
        case AsyncCall::COLUMNS:
            result = Api().SQLColumns(in_stmt, nullptr, 0, Text(SCHEMA), SQL_NTS, Text(TABLE), SQL_NTS,
                                      Text("%"), SQL_NTS);
            break;
        case AsyncCall::NONE:
            break;
    }
    std::atomic<AsyncCall>& running = RunningOn(io_pair, in_stmt);
    if (SQL_STILL_EXECUTING == result)
    {
        running = in_call;
    }
    else
    {
        AsyncCall ended = in_call;
        running.compare_exchange_strong(ended, AsyncCall::NONE);
    }
    return result;
}

// The statement runs the query, fetches a few rows and closes its cursor. An asynchronous run answers
// SQL_STILL_EXECUTING: the next round's call polls it.
void ExecuteFetchClose(PairHandles& io_pair, SQLHSTMT in_stmt)
{
    if (SQL_STILL_EXECUTING == CallAsync(io_pair, in_stmt, AsyncCall::EXECUTE))
    {
        return;
    }
    for (int row = 0; (row < 5) && SQL_SUCCEEDED(Api().SQLFetch(in_stmt)); ++row)
    {
    }
    Api().SQLFreeStmt(in_stmt, SQL_CLOSE);
}

// With autocommit off, an execute on the thread's own statement opens a transaction, which stays open after
// the close.
void OpenTransaction(PairHandles& io_pair, const CallSite& in_site)
{
    const SQLHSTMT own = io_pair.m_own[in_site.m_thread];
    CallAsync(io_pair, own, AsyncCall::EXECUTE);
    Api().SQLFreeStmt(own, SQL_CLOSE);
}

// A catalog call's rows are fetched, each row's name read, as an application lists them; then its cursor is
// closed, so that the next round's call may open one again.
void ListCatalog(PairHandles& io_pair, SQLHSTMT in_stmt, AsyncCall in_call)
{
    const SQLRETURN listed = CallAsync(io_pair, in_stmt, in_call);
    if (SQL_STILL_EXECUTING == listed)
    {
        return;
    }
    if (SQL_SUCCEEDED(listed))
    {
        for (int row = 0; (row < 5) && SQL_SUCCEEDED(Api().SQLFetch(in_stmt)); ++row)
        {
            SQLCHAR name[128] = {0};
            SQLLEN length = 0;
            Api().SQLGetData(in_stmt, 3, SQL_C_CHAR, name, sizeof(name), &length);
        }
    }
    Api().SQLFreeStmt(in_stmt, SQL_CLOSE);
}

// The connection's text, and autocommit off once connected. The Divero service has no transactions: its
// driver refuses autocommit off, and a commit has nothing to end there.
SQLRETURN ConnectPair(SQLHDBC in_dbc)
{
    const std::string text = "DSN=" + DataSourceName() + ";" + CONNECT_KEYS;
    SQLCHAR out[512] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN connected = Api().SQLDriverConnect(in_dbc, nullptr, Text(text.c_str()), SQL_NTS, out,
                                                       sizeof(out), &length, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(connected))
    {
        Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_OFF), 0);
    }
    return connected;
}

// The statement takes the explicit descriptor as its in_attribute, and then its own again.
void SwapDescriptor(PairHandles& io_pair, const CallSite& in_site, SQLINTEGER in_attribute)
{
    Api().SQLSetStmtAttr(in_site.m_stmt, in_attribute, io_pair.m_explicit, 0);
    Api().SQLSetStmtAttr(in_site.m_stmt, in_attribute, SQL_NULL_HDESC, 0);
}

SQLPOINTER DefaultValue(PairHandles& io_pair, const StatementDefault& in_default, const CallSite& in_site)
{
    if (in_default.m_isPointer)
    {
        return (0 == in_site.m_round % 2) ? nullptr : io_pair.m_attributeBlock;
    }
    return Value(Alternate(in_site, in_default.m_first, in_default.m_second));
}

std::vector<PairCall> StatementCalls()
{
    return {
        {"SQLSetCursorName.distinct", true,
         [](PairHandles&, const CallSite& in_site)
         {
             // A name of the thread's own, changed every round.
             const std::string name = "PAIR_CURSOR_" + std::to_string(in_site.m_thread) + "_" +
                                      std::to_string(in_site.m_round % 2);
             Api().SQLSetCursorName(in_site.m_stmt, Text(name.c_str()), SQL_NTS);
         }},
        {"SQLSetCursorName.colliding", true,
         [](PairHandles&, const CallSite& in_site)
         { Api().SQLSetCursorName(in_site.m_stmt, Text(SHARED_CURSOR_NAME), SQL_NTS); }},
        {"SQLGetCursorName", true,
         [](PairHandles&, const CallSite& in_site)
         {
             SQLCHAR name[64] = {0};
             SQLSMALLINT length = 0;
             Api().SQLGetCursorName(in_site.m_stmt, name, sizeof(name), &length);
         }},
        {"SQLSetStmtAttr.values", true,
         [](PairHandles&, const CallSite& in_site)
         {
             for (const StatementDefault& value : StatementDefaults())
             {
                 if (!value.m_isPointer)
                 {
                     Api().SQLSetStmtAttr(in_site.m_stmt, value.m_attribute,
                                          Value(Alternate(in_site, value.m_first, value.m_second)), 0);
                 }
             }
         }},
        {"SQLGetStmtAttr", true,
         [](PairHandles&, const CallSite& in_site)
         {
             for (SQLINTEGER attribute :
                  {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_ROW_DESC,
                   SQL_ATTR_IMP_PARAM_DESC, SQL_ATTR_ROW_NUMBER})
             {
                 SQLULEN value = 0;
                 Api().SQLGetStmtAttr(in_site.m_stmt, attribute, &value, 0, nullptr);
             }
             for (const StatementDefault& value : StatementDefaults())
             {
                 SQLULEN read = 0;
                 Api().SQLGetStmtAttr(in_site.m_stmt, value.m_attribute, &read, 0, nullptr);
             }
         }},
        {"SQLSetStmtAttr.APP_ROW_DESC", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         { SwapDescriptor(io_pair, in_site, SQL_ATTR_APP_ROW_DESC); }},
        {"SQLSetStmtAttr.APP_PARAM_DESC", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         { SwapDescriptor(io_pair, in_site, SQL_ATTR_APP_PARAM_DESC); }},
        {"SQLBindCol", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             const int thread = in_site.m_thread;
             Api().SQLBindCol(in_site.m_stmt, 1, SQL_C_CHAR, io_pair.m_column[thread],
                              static_cast<SQLLEN>(PAIR_ROW_SIZE), io_pair.m_lengths[thread]);
             Api().SQLBindCol(in_site.m_stmt, 1, SQL_C_CHAR, nullptr, 0, nullptr);
         }},
        {"SQLPrepare", true,
         [](PairHandles&, const CallSite& in_site)
         { Api().SQLPrepare(in_site.m_stmt, Text(QUERY), SQL_NTS); }},
        {"SQLExecDirect.fetch.close", true,
         [](PairHandles& io_pair, const CallSite& in_site) { ExecuteFetchClose(io_pair, in_site.m_stmt); }},
        {"SQLNumResultCols", true,
         [](PairHandles&, const CallSite& in_site)
         {
             SQLSMALLINT count = 0;
             Api().SQLNumResultCols(in_site.m_stmt, &count);
         }},
        {"SQLCloseCursor", true,
         [](PairHandles&, const CallSite& in_site) { Api().SQLCloseCursor(in_site.m_stmt); }},
        {"SQLFreeStmt.UNBIND", true,
         [](PairHandles&, const CallSite& in_site) { Api().SQLFreeStmt(in_site.m_stmt, SQL_UNBIND); }},
        {"SQLColAttribute", true,
         [](PairHandles&, const CallSite& in_site)
         {
             SQLCHAR name[64] = {0};
             SQLSMALLINT length = 0;
             SQLLEN number = 0;
             Api().SQLColAttribute(in_site.m_stmt, 1, SQL_DESC_NAME, name, sizeof(name), &length, nullptr);
             Api().SQLColAttribute(in_site.m_stmt, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &number);
             Api().SQLColAttribute(in_site.m_stmt, 1, SQL_DESC_COUNT, nullptr, 0, nullptr, &number);
         }},
        {"SQLTables", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         { ListCatalog(io_pair, in_site.m_stmt, AsyncCall::TABLES); }},
        {"SQLColumns", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         { ListCatalog(io_pair, in_site.m_stmt, AsyncCall::COLUMNS); }},
        {"SQLGetDiagRec.statement", true,
         [](PairHandles&, const CallSite& in_site) { ReadDiagRec(SQL_HANDLE_STMT, in_site.m_stmt); }},
        {"SQLCancel", true, [](PairHandles&, const CallSite& in_site) { Api().SQLCancel(in_site.m_stmt); }},
        {"SQLCopyDesc", true,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             // The statement's row descriptors, which the other thread may be changing, go to the explicit
             // one, which may be the statement's own row descriptor at the time.
             for (SQLINTEGER attribute : {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_IMP_ROW_DESC})
             {
                 SQLHDESC source = SQL_NULL_HDESC;
                 if (SQL_SUCCEEDED(Api().SQLGetStmtAttr(in_site.m_stmt, attribute, &source, 0, nullptr)))
                 {
                     Api().SQLCopyDesc(source, io_pair.m_explicit);
                 }
             }
         }},
    };
}

std::vector<PairCall> ConnectionCalls()
{
    std::vector<PairCall> calls = {
        {"SQLAllocHandle.statement.free", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             SQLHSTMT third = SQL_NULL_HSTMT;
             if (SQL_SUCCEEDED(Api().SQLAllocHandle(SQL_HANDLE_STMT, io_pair.m_handles.m_dbc, &third)))
             {
                 Api().SQLFreeHandle(SQL_HANDLE_STMT, third);
             }
         }},
        {"SQLAllocHandle.descriptor.free", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             SQLHDESC descriptor = SQL_NULL_HDESC;
             if (SQL_SUCCEEDED(Api().SQLAllocHandle(SQL_HANDLE_DESC, io_pair.m_handles.m_dbc, &descriptor)))
             {
                 Api().SQLFreeHandle(SQL_HANDLE_DESC, descriptor);
             }
         }},
        {"SQLEndTran.COMMIT", false,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             OpenTransaction(io_pair, in_site);
             Api().SQLEndTran(SQL_HANDLE_DBC, io_pair.m_handles.m_dbc, SQL_COMMIT);
         }},
        {"SQLEndTran.ROLLBACK", false,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             OpenTransaction(io_pair, in_site);
             Api().SQLEndTran(SQL_HANDLE_DBC, io_pair.m_handles.m_dbc, SQL_ROLLBACK);
         }},
        {"SQLSetConnectAttr.AUTOCOMMIT", false,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             // Autocommit on commits the open transaction.
             OpenTransaction(io_pair, in_site);
             const SQLHDBC dbc = io_pair.m_handles.m_dbc;
             Api().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_ON), 0);
             Api().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_OFF), 0);
         }},
        {"SQLSetConnectAttr.CURRENT_CATALOG", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             Api().SQLSetConnectAttr(io_pair.m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG,
                                     Text(io_pair.m_catalog.c_str()), SQL_NTS);
         }},
        {"SQLSetConnectAttr.CONNECTION_TIMEOUT", false,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             Api().SQLSetConnectAttr(io_pair.m_handles.m_dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                                     Value(Alternate(in_site, 0, 30)), 0);
         }},
        {"SQLDisconnect.SQLDriverConnect", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             // An application ends its transaction before it disconnects. The disconnect frees the
             // pair's statements and descriptor, even as the other thread calls on them; once connected
             // again, this thread makes them anew, and the other thread's next round takes those.
             const SQLHDBC dbc = io_pair.m_handles.m_dbc;
             Api().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
             Api().SQLDisconnect(dbc);
             if (SQL_SUCCEEDED(ConnectPair(dbc)))
             {
                 io_pair.MakeHandles();
             }
         }},
    };
    for (const StatementDefault& value : StatementDefaults())
    {
        if (!value.m_isPointer)
        {
            calls.push_back({"SQLSetConnectAttr." + ShortName(value.m_name), false,
                             [value](PairHandles& io_pair, const CallSite& in_site)
                             {
                                 Api().SQLSetConnectAttr(io_pair.m_handles.m_dbc, value.m_attribute,
                                                         DefaultValue(io_pair, value, in_site), 0);
                             }});
        }
    }
    const std::vector<PairCall> more = {
        {"SQLSetConnectAttr.pointers", false,
         [](PairHandles& io_pair, const CallSite& in_site)
         {
             for (const StatementDefault& value : StatementDefaults())
             {
                 if (value.m_isPointer)
                 {
                     Api().SQLSetConnectAttr(io_pair.m_handles.m_dbc, value.m_attribute,
                                             DefaultValue(io_pair, value, in_site), 0);
                 }
             }
         }},
        {"SQLGetConnectAttr", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             const SQLHDBC dbc = io_pair.m_handles.m_dbc;
             SQLCHAR catalog[256] = {0};
             SQLINTEGER length = 0;
             Api().SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &length);
             for (SQLINTEGER attribute : {SQL_ATTR_AUTOCOMMIT, SQL_ATTR_ACCESS_MODE, SQL_ATTR_TXN_ISOLATION,
                                          SQL_ATTR_LOGIN_TIMEOUT, SQL_ATTR_CONNECTION_DEAD})
             {
                 SQLULEN read = 0;
                 Api().SQLGetConnectAttr(dbc, attribute, &read, 0, nullptr);
             }
             for (const StatementDefault& value : StatementDefaults())
             {
                 SQLULEN read = 0;
                 Api().SQLGetConnectAttr(dbc, value.m_attribute, &read, 0, nullptr);
             }
         }},
        {"SQLGetInfo", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             for (SQLUSMALLINT info : {SQL_DBMS_NAME, SQL_DATABASE_NAME, SQL_CURSOR_COMMIT_BEHAVIOR,
                                       SQL_ASYNC_MODE, SQL_TXN_CAPABLE, SQL_USER_NAME})
             {
                 SQLCHAR value[256] = {0};
                 SQLSMALLINT length = 0;
                 Api().SQLGetInfo(io_pair.m_handles.m_dbc, info, value, sizeof(value), &length);
             }
         }},
        {"SQLNativeSql", false,
         [](PairHandles& io_pair, const CallSite&)
         {
             SQLCHAR text[256] = {0};
             SQLINTEGER length = 0;
             Api().SQLNativeSql(io_pair.m_handles.m_dbc, Text("SELECT {fn UCASE('a')}"), SQL_NTS, text,
                                sizeof(text), &length);
         }},
        {"SQLGetDiagRec.connection", false,
         [](PairHandles& io_pair, const CallSite&) { ReadDiagRec(SQL_HANDLE_DBC, io_pair.m_handles.m_dbc); }},
    };
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// Frees a statement that a run of another thread may still hold: the free answers HY010 until a cancel has
// ended the run, and, through a driver manager, until the call left running has been called again to its
// end. False when it never went through.
bool FreeStatement(PairHandles& io_pair, SQLHSTMT in_stmt)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, in_stmt);
        if ((SQL_SUCCESS == freed) || (SQL_INVALID_HANDLE == freed))
        {
            return true;
        }
        Api().SQLCancel(in_stmt);
        const AsyncCall running = RunningOn(io_pair, in_stmt);
        if (AsyncCall::NONE != running)
        {
            CallAsync(io_pair, in_stmt, running);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Disconnects a connection whose canceled runs may still be ending (the stop request of a canceled run on
// the Divero service): the disconnect answers HY010 until they have. A reconnect's connect may have failed
// and left it unconnected. False when it never went through.
bool Disconnect(SQLHDBC in_dbc)
{
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        if ((SQL_SUCCESS == Api().SQLDisconnect(in_dbc)) ||
            ("08003" == ReadDiagRec(SQL_HANDLE_DBC, in_dbc).m_state))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

const std::vector<PairCall>& PairCalls()
{
    static const std::vector<PairCall> s_calls = []()
    {
        std::vector<PairCall> calls = StatementCalls();
        const std::vector<PairCall> connection = ConnectionCalls();
        calls.insert(calls.end(), connection.begin(), connection.end());
        return calls;
    }();
    return s_calls;
}

std::string PairHandles::Open(int in_prepared)
{
    ScriptInstantQueries();
    const SQLHDBC dbc = m_handles.m_dbc;
    if (!SQL_SUCCEEDED(ConnectPair(dbc)))
    {
        return "the connect failed: " + ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
    }
    m_handles.m_isConnected = true;
    SQLCHAR catalog[256] = {0};
    SQLINTEGER catalogLength = 0;
    if (SQL_SUCCEEDED(
            Api().SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &catalogLength)))
    {
        m_catalog = reinterpret_cast<char*>(catalog);
    }
    m_prepared = in_prepared;
    return MakeHandles();
}

std::string PairHandles::MakeHandles()
{
    const SQLHDBC dbc = m_handles.m_dbc;
    SQLHSTMT statements[4] = {SQL_NULL_HSTMT, SQL_NULL_HSTMT, SQL_NULL_HSTMT, SQL_NULL_HSTMT};
    std::string problem;
    for (SQLHSTMT& stmt : statements)
    {
        if (problem.empty() && (SQL_SUCCESS != Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        {
            problem = "a statement could not be allocated: " + ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        }
    }
    SQLHDESC descriptor = SQL_NULL_HDESC;
    if (problem.empty() && (SQL_SUCCESS != Api().SQLAllocHandle(SQL_HANDLE_DESC, dbc, &descriptor)))
    {
        problem = "the descriptor could not be allocated: " + ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
    }
    // Prepared, so that a description or a copy of the rows has something to read from the start (only
    // those the calls use: a prepare is a query of the Divero service).
    for (int i = 0; problem.empty() && (i < m_prepared); ++i)
    {
        if (SQL_SUCCESS != Api().SQLPrepare(statements[i], Text(QUERY), SQL_NTS))
        {
            problem = "the prepare failed: " + ReadDiagRec(SQL_HANDLE_STMT, statements[i]).m_message;
        }
    }
    // What was made is the pair's, to be freed by Close (or by a disconnect) whatever went wrong.
    for (std::atomic<AsyncCall>& running : m_running)
    {
        running = AsyncCall::NONE;
    }
    m_statements[0] = statements[0];
    m_statements[1] = statements[1];
    m_own[0] = statements[2];
    m_own[1] = statements[3];
    m_explicit = descriptor;
    return problem;
}

std::string PairHandles::Close()
{
    std::string problem;
    for (SQLHSTMT stmt : {m_statements[0].load(), m_statements[1].load(), m_own[0].load(), m_own[1].load()})
    {
        if ((SQL_NULL_HSTMT != stmt) && !FreeStatement(*this, stmt))
        {
            problem = "a statement could not be freed: " + ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
        }
    }
    if (SQL_NULL_HDESC != m_explicit.load())
    {
        Api().SQLFreeHandle(SQL_HANDLE_DESC, m_explicit.load());
    }
    const SQLHDBC dbc = m_handles.m_dbc;
    if (m_handles.m_isConnected)
    {
        Api().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        if (!Disconnect(dbc))
        {
            problem = "the disconnect failed: " + ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        }
        m_handles.m_isConnected = false;
    }
    return problem;
}

}  // namespace InterfaceTest
