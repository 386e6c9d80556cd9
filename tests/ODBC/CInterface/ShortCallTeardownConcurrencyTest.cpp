// Every short call, held inside its frame, while its handle's teardown comes: the teardown waits for it
// and goes through afterwards; it never answers HY010 because of it.
#include "ExportTestSupport.h"

#include "ODBC/CInterface/CallHoldKinds.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace OdbcTest;
using Orlek::ODBC::HoldKind;
using Orlek::ODBC::HoldKindOf;

namespace
{

// Every wait of the test ends by then, on both sides.
const std::chrono::seconds WAIT_LIMIT(10);
// A teardown that answers at once instead of waiting does so well within this.
const std::chrono::milliseconds TEARDOWN_GRACE(100);

// Holds the calling thread inside its call, at the call's end event (the handle is still held then),
// until the test opens the latch or the limit passes. Only a thread that asked for it is held, once.
class EndLatch
{
public:
    static void Callback(Orlek::Support::ThreadEventID in_event, void* in_payload)
    {
        if ((Orlek::Support::THREAD_EVENT_FUNCTION_END != in_event) || !t_isHeldAtEnd)
        {
            return;
        }
        t_isHeldAtEnd = false;
        State& state = Get();
        std::unique_lock<std::mutex> lock(state.m_mutex);
        state.m_heldFunction = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(in_payload));
        state.m_isInside = true;
        state.m_changed.notify_all();
        state.m_changed.wait_for(lock, WAIT_LIMIT, [&]() { return state.m_isOpen; });
    }

    static void Reset()
    {
        State& state = Get();
        std::lock_guard<std::mutex> lock(state.m_mutex);
        state.m_isInside = false;
        state.m_isOpen = false;
        state.m_heldFunction = 0;
    }

    // The next call of this thread stays inside until the latch opens.
    static void HoldNextCallHere() { t_isHeldAtEnd = true; }

    // The function a thread is held in, 0 when none came within the limit.
    static std::uint16_t WaitUntilInside()
    {
        State& state = Get();
        std::unique_lock<std::mutex> lock(state.m_mutex);
        return state.m_changed.wait_for(lock, WAIT_LIMIT, [&]() { return state.m_isInside; })
                   ? state.m_heldFunction
                   : 0;
    }

    static void Open()
    {
        State& state = Get();
        std::lock_guard<std::mutex> lock(state.m_mutex);
        state.m_isOpen = true;
        state.m_changed.notify_all();
    }

private:
    struct State
    {
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_isInside = false;
        bool m_isOpen = false;
        std::uint16_t m_heldFunction = 0;
    };

    static State& Get()
    {
        static State s_state;
        return s_state;
    }

    static thread_local bool t_isHeldAtEnd;
};

thread_local bool EndLatch::t_isHeldAtEnd = false;

// Opens the latch on every way out of a case, so that no thread stays held past it.
struct LatchOpener
{
    ~LatchOpener() { EndLatch::Open(); }
};

// The handle a case's call holds and its teardown releases.
enum class Target
{
    ENVIRONMENT,
    CONNECTION,
    CONNECTED,
    STATEMENT,
    DESCRIPTOR
};

// A case's own handles, made through the exports, on an environment of its own.
struct Handles
{
    SQLHANDLE m_env = SQL_NULL_HANDLE;
    SQLHANDLE m_dbc = SQL_NULL_HANDLE;
    SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    SQLHANDLE m_desc = SQL_NULL_HANDLE;
    bool m_isConnected = false;
};

struct ShortCallCase
{
    const char* m_name;
    std::uint16_t m_functionId;
    Target m_target;
    std::function<SQLRETURN(Handles&)> m_call;
};

SQLHANDLE& HandleOf(Handles& io_handles, Target in_target)
{
    switch (in_target)
    {
        case Target::ENVIRONMENT:
            return io_handles.m_env;
        case Target::CONNECTION:
        case Target::CONNECTED:
            return io_handles.m_dbc;
        case Target::STATEMENT:
            return io_handles.m_stmt;
        default:
            return io_handles.m_desc;
    }
}

SQLSMALLINT TypeOf(Target in_target)
{
    switch (in_target)
    {
        case Target::ENVIRONMENT:
            return SQL_HANDLE_ENV;
        case Target::CONNECTION:
        case Target::CONNECTED:
            return SQL_HANDLE_DBC;
        case Target::STATEMENT:
            return SQL_HANDLE_STMT;
        default:
            return SQL_HANDLE_DESC;
    }
}

SQLCHAR* Narrow(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// Buffers the calls bind or fill; the statements and descriptors they go to are freed by the case.
SQLCHAR g_cell[32];
SQLLEN g_indicator;
SQLINTEGER g_value;
SQLULEN g_statementValue;
SQLUSMALLINT g_functions[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE];
// 64 units of the widest SQLWCHAR (iODBC's four bytes).
alignas(4) unsigned char g_wideBytes[64 * 4];

SQLWCHAR* WideName()
{
    return reinterpret_cast<SQLWCHAR*>(g_wideBytes);
}
SQLCHAR g_name[64];

// Every exported call whose kind is short, on the handle a teardown of which it may meet. Allocations
// are given no output pointer: they are refused inside their frame and leave no child that the
// teardown of their parent would have to refuse for.
const std::vector<ShortCallCase>& Cases()
{
    using H = Handles;
    static const std::vector<ShortCallCase> s_cases = {
        {"SQLGetStmtAttrW", SQL_API_SQLGETSTMTATTR, Target::STATEMENT,
         [](H& h) { return SQLGetStmtAttrW(h.m_stmt, SQL_ATTR_QUERY_TIMEOUT, &g_statementValue, 0, nullptr); }},
        {"SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR, Target::STATEMENT,
         [](H& h) { return SQLGetStmtAttr(h.m_stmt, SQL_ATTR_QUERY_TIMEOUT, &g_statementValue, 0, nullptr); }},
        {"SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, Target::STATEMENT,
         [](H& h) { return SQLSetStmtAttrW(h.m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0); }},
        {"SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR, Target::STATEMENT,
         [](H& h) { return SQLSetStmtAttr(h.m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0); }},
        {"SQLBindCol", SQL_API_SQLBINDCOL, Target::STATEMENT,
         [](H& h) { return SQLBindCol(h.m_stmt, 1, SQL_C_CHAR, g_cell, sizeof(g_cell), &g_indicator); }},
        {"SQLBindParameter", SQL_API_SQLBINDPARAMETER, Target::STATEMENT,
         [](H& h)
         { return SQLBindParameter(h.m_stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &g_value, 0, nullptr); }},
        {"SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, Target::STATEMENT,
         [](H& h) { return SQLGetCursorNameW(h.m_stmt, WideName(), 64, nullptr); }},
        {"SQLGetCursorName", SQL_API_SQLGETCURSORNAME, Target::STATEMENT,
         [](H& h) { return SQLGetCursorName(h.m_stmt, g_name, sizeof(g_name), nullptr); }},
        {"SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, Target::STATEMENT,
         [](H& h)
         {
             // In the driver manager's width, with its terminator.
             static std::vector<unsigned char> name = []()
             {
                 std::vector<unsigned char> units = OdbcTest::ToSqlWChar("held");
                 units.resize(units.size() + OdbcTest::SqlWCharSize(), 0);
                 return units;
             }();
             return SQLSetCursorNameW(h.m_stmt, reinterpret_cast<SQLWCHAR*>(name.data()), SQL_NTS);
         }},
        {"SQLSetCursorName", SQL_API_SQLSETCURSORNAME, Target::STATEMENT,
         [](H& h) { return SQLSetCursorName(h.m_stmt, Narrow("held"), SQL_NTS); }},
        {"SQLRowCount", SQL_API_SQLROWCOUNT, Target::STATEMENT,
         [](H& h) { return SQLRowCount(h.m_stmt, &g_indicator); }},
        {"SQLGetConnectAttrW", SQL_API_SQLGETCONNECTATTR, Target::CONNECTION,
         [](H& h) { return SQLGetConnectAttrW(h.m_dbc, SQL_ATTR_LOGIN_TIMEOUT, &g_value, 0, nullptr); }},
        {"SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR, Target::CONNECTION,
         [](H& h) { return SQLGetConnectAttr(h.m_dbc, SQL_ATTR_LOGIN_TIMEOUT, &g_value, 0, nullptr); }},
        {"SQLGetFunctions", SQL_API_SQLGETFUNCTIONS, Target::CONNECTION,
         [](H& h) { return SQLGetFunctions(h.m_dbc, SQL_API_ODBC3_ALL_FUNCTIONS, g_functions); }},
        {"SQLAllocHandle(STMT)", SQL_API_SQLALLOCHANDLE, Target::CONNECTION,
         [](H& h) { return SQLAllocHandle(SQL_HANDLE_STMT, h.m_dbc, nullptr); }},
        {"SQLAllocHandle(DESC)", SQL_API_SQLALLOCHANDLE, Target::CONNECTION,
         [](H& h) { return SQLAllocHandle(SQL_HANDLE_DESC, h.m_dbc, nullptr); }},
        {"SQLGetConnectAttrW, disconnect", SQL_API_SQLGETCONNECTATTR, Target::CONNECTED,
         [](H& h) { return SQLGetConnectAttrW(h.m_dbc, SQL_ATTR_LOGIN_TIMEOUT, &g_value, 0, nullptr); }},
        {"SQLGetFunctions, disconnect", SQL_API_SQLGETFUNCTIONS, Target::CONNECTED,
         [](H& h) { return SQLGetFunctions(h.m_dbc, SQL_API_ODBC3_ALL_FUNCTIONS, g_functions); }},
        {"SQLAllocHandle(STMT), disconnect", SQL_API_SQLALLOCHANDLE, Target::CONNECTED,
         [](H& h) { return SQLAllocHandle(SQL_HANDLE_STMT, h.m_dbc, nullptr); }},
        {"SQLGetEnvAttr", SQL_API_SQLGETENVATTR, Target::ENVIRONMENT,
         [](H& h) { return SQLGetEnvAttr(h.m_env, SQL_ATTR_ODBC_VERSION, &g_value, 0, nullptr); }},
        {"SQLSetEnvAttr", SQL_API_SQLSETENVATTR, Target::ENVIRONMENT,
         [](H& h) { return SQLSetEnvAttr(h.m_env, SQL_ATTR_OUTPUT_NTS, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0); }},
        {"SQLAllocHandle(DBC)", SQL_API_SQLALLOCHANDLE, Target::ENVIRONMENT,
         [](H& h) { return SQLAllocHandle(SQL_HANDLE_DBC, h.m_env, nullptr); }},
        {"SQLGetDescFieldW", SQL_API_SQLGETDESCFIELD, Target::DESCRIPTOR,
         [](H& h) { return SQLGetDescFieldW(h.m_desc, 0, SQL_DESC_COUNT, &g_value, 0, nullptr); }},
        {"SQLGetDescField", SQL_API_SQLGETDESCFIELD, Target::DESCRIPTOR,
         [](H& h) { return SQLGetDescField(h.m_desc, 0, SQL_DESC_COUNT, &g_value, 0, nullptr); }},
        {"SQLSetDescFieldW", SQL_API_SQLSETDESCFIELD, Target::DESCRIPTOR,
         [](H& h)
         { return SQLSetDescFieldW(h.m_desc, 0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0); }},
        {"SQLSetDescField", SQL_API_SQLSETDESCFIELD, Target::DESCRIPTOR,
         [](H& h)
         { return SQLSetDescField(h.m_desc, 0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0); }},
        {"SQLGetDescRecW", SQL_API_SQLGETDESCREC, Target::DESCRIPTOR,
         [](H& h)
         { return SQLGetDescRecW(h.m_desc, 1, WideName(), 64, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"SQLGetDescRec", SQL_API_SQLGETDESCREC, Target::DESCRIPTOR,
         [](H& h)
         { return SQLGetDescRec(h.m_desc, 1, g_name, sizeof(g_name), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"SQLSetDescRec", SQL_API_SQLSETDESCREC, Target::DESCRIPTOR,
         [](H& h) { return SQLSetDescRec(h.m_desc, 1, SQL_C_LONG, 0, 4, 0, 0, &g_value, nullptr, nullptr); }},
    };
    return s_cases;
}

// Short by kind, but not a case above: the teardowns themselves (a teardown that meets another one
// is refused by design), and functions no export of the driver makes (the driver manager maps them).
const std::uint16_t SHORT_WITHOUT_A_CASE[] = {SQL_API_SQLFREEHANDLE,      SQL_API_SQLDISCONNECT,
                                              SQL_API_SQLGETSTMTOPTION,   SQL_API_SQLSETSTMTOPTION,
                                              SQL_API_SQLGETCONNECTOPTION, SQL_API_SQLBINDPARAM};

class ShortCallTeardownConcurrencyTest : public ExportTest, public ::testing::WithParamInterface<std::size_t>
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override
    {
        ExportTest::Configure(io_config);
        io_config.m_eventHandler = &EndLatch::Callback;
    }

    void TearDown() override
    {
        EndLatch::Open();
        ExportTest::TearDown();
    }

    // What in_target needs, and no more: an environment with a child cannot be freed.
    Handles Open(Target in_target)
    {
        Handles handles;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.m_env));
        EXPECT_EQ(SQL_SUCCESS, SQLSetEnvAttr(handles.m_env, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
        if (Target::ENVIRONMENT == in_target)
        {
            return handles;
        }
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, handles.m_env, &handles.m_dbc));
        if (Target::CONNECTION == in_target)
        {
            return handles;
        }
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDriverConnect(handles.m_dbc, nullptr, Narrow("DSN=Sales"), SQL_NTS, nullptr, 0,
                                                &length, SQL_DRIVER_NOPROMPT));
        handles.m_isConnected = true;
        if (Target::CONNECTED == in_target)
        {
            // The disconnect would free them.
            return handles;
        }
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &handles.m_stmt));
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, handles.m_dbc, &handles.m_desc));
        return handles;
    }

    // The teardown of in_target: a free, or for a connected connection its disconnect.
    static SQLRETURN TearDownTarget(Handles& io_handles, Target in_target)
    {
        if (Target::CONNECTED == in_target)
        {
            const SQLRETURN result = SQLDisconnect(io_handles.m_dbc);
            io_handles.m_isConnected = (SQL_SUCCESS != result);
            return result;
        }
        return SQLFreeHandle(TypeOf(in_target), HandleOf(io_handles, in_target));
    }

    static void Close(Handles& io_handles)
    {
        if (SQL_NULL_HANDLE != io_handles.m_desc)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, io_handles.m_desc));
        }
        if (SQL_NULL_HANDLE != io_handles.m_stmt)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, io_handles.m_stmt));
        }
        if (io_handles.m_isConnected)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(io_handles.m_dbc));
        }
        if (SQL_NULL_HANDLE != io_handles.m_dbc)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, io_handles.m_dbc));
        }
        if (SQL_NULL_HANDLE != io_handles.m_env)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, io_handles.m_env));
        }
    }
};

std::string CaseName(const ::testing::TestParamInfo<std::size_t>& in_info)
{
    std::string name;
    for (const char c : std::string(Cases()[in_info.param].m_name))
    {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace

// The table covers every function whose kind is short.
TEST(ShortCallCasesTest, EveryShortFunctionHasACaseOrAReasonForNone)
{
    std::set<std::uint16_t> covered(std::begin(SHORT_WITHOUT_A_CASE), std::end(SHORT_WITHOUT_A_CASE));
    for (const ShortCallCase& shortCall : Cases())
    {
        EXPECT_EQ(HoldKind::SHORT_CALL, HoldKindOf(shortCall.m_functionId)) << shortCall.m_name;
        covered.insert(shortCall.m_functionId);
    }
    std::set<std::uint16_t> shortOnes;
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id)
    {
        if (HoldKind::SHORT_CALL == HoldKindOf(static_cast<std::uint16_t>(id)))
        {
            shortOnes.insert(static_cast<std::uint16_t>(id));
        }
    }
    EXPECT_EQ(shortOnes, covered);
}

// The call is held inside its frame when the teardown of its handle comes: the teardown does not answer
// while the call runs, and goes through once it ends.
TEST_P(ShortCallTeardownConcurrencyTest, TheTeardownWaitsForTheCallAndGoesThrough)
{
    const ShortCallCase& shortCall = Cases()[GetParam()];
    Handles handles = Open(shortCall.m_target);
    ASSERT_FALSE(HasFailure());
    EndLatch::Reset();
    std::future<SQLRETURN> teardown;
    std::future<SQLRETURN> call;
    {
        const LatchOpener opener;
        call = std::async(std::launch::async,
                          [&]()
                          {
                              EndLatch::HoldNextCallHere();
                              return shortCall.m_call(handles);
                          });
        // The teardown's answer is checked whatever function the frame reported: an export that holds
        // its handle as another kind than its own shows there.
        const std::uint16_t inside = EndLatch::WaitUntilInside();
        ASSERT_NE(0, inside) << "the call never came inside its frame";
        EXPECT_EQ(shortCall.m_functionId, inside);
        teardown = std::async(std::launch::async, [&]() { return TearDownTarget(handles, shortCall.m_target); });
        EXPECT_EQ(std::future_status::timeout, teardown.wait_for(TEARDOWN_GRACE))
            << "the teardown answered while the call ran";
    }
    ASSERT_EQ(std::future_status::ready, call.wait_for(WAIT_LIMIT));
    call.get();
    ASSERT_EQ(std::future_status::ready, teardown.wait_for(WAIT_LIMIT));
    const SQLRETURN tornDown = teardown.get();
    SQLHANDLE& target = HandleOf(handles, shortCall.m_target);
    EXPECT_EQ(SQL_SUCCESS, tornDown) << StateOf(TypeOf(shortCall.m_target), target);
    if ((SQL_SUCCESS == tornDown) && (Target::CONNECTED != shortCall.m_target))
    {
        EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(TypeOf(shortCall.m_target), target));
        target = SQL_NULL_HANDLE;
    }
    Close(handles);
}

INSTANTIATE_TEST_SUITE_P(EveryShortCall, ShortCallTeardownConcurrencyTest,
                         ::testing::Range(std::size_t(0), Cases().size()), CaseName);
