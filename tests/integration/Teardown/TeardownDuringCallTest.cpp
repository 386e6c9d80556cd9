// A teardown that meets a long call of another thread on its statement or connection answers HY010 at once
// and leaves every handle as it was, so that SQLCancel still reaches the call; once the call has ended, the
// statement runs its next query and the teardown succeeds. Deleting a statement or disconnecting while a
// sibling statement waits for the connection never hangs.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Whether any record of the handle has that state.
bool HasRecordOf(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const std::string& in_state)
{
    for (SQLSMALLINT record = 1; record <= 8; ++record)
    {
        const DiagRecord read = ReadDiagRec(in_handleType, in_handle, record);
        if (!SQL_SUCCEEDED(read.m_result))
        {
            return false;
        }
        if (in_state == read.m_state)
        {
            return true;
        }
    }
    return false;
}

// From the start of the long call: the teardown comes while it runs, the cancel a second later (or once
// the teardown has answered).
constexpr milliseconds TEARDOWN_AT(500);
constexpr milliseconds CANCEL_AT(1500);
// Every call the test waits for answers within HANG_LIMIT, a hang check with room for a loaded machine:
// a teardown or a cancel that answers at once on idle CPUs does so within milliseconds, printed beside it.
constexpr milliseconds HANG_LIMIT(30000);
// Unless a cancel reaches it, a long call ends by itself this long after it began: the teardown that
// waited for it returns then, and the test ends instead of hanging. Past the teardown's hang check, so
// that a teardown that waits for the call never passes for one that answered.
constexpr int SELF_END_SECONDS = 45;
static_assert(SELF_END_SECONDS * 1000 > CANCEL_AT.count() + HANG_LIMIT.count(),
              "the long call outlasts the waits for the teardown and the cancel");
// A call still inside the driver this long after the test gave up on it never returns.
const milliseconds STRAGGLER_LIMIT = HANG_LIMIT;

// The teardowns an application may call while another thread's call runs.
struct Teardown
{
    const char* name;
    // Where its record is: on the statement, or on the connection.
    SQLSMALLINT recordType;
    SQLRETURN (*call)(SQLHDBC, SQLHSTMT);
};

const Teardown FREE_STATEMENT = {"SQLFreeHandle(SQL_HANDLE_STMT)", SQL_HANDLE_STMT,
                                 [](SQLHDBC, SQLHSTMT in_stmt)
                                 { return Api().SQLFreeHandle(SQL_HANDLE_STMT, in_stmt); }};
const Teardown DROP = {"SQLFreeStmt(SQL_DROP)", SQL_HANDLE_STMT,
                       [](SQLHDBC, SQLHSTMT in_stmt) { return Api().SQLFreeStmt(in_stmt, SQL_DROP); }};
const Teardown CLOSE = {"SQLFreeStmt(SQL_CLOSE)", SQL_HANDLE_STMT,
                        [](SQLHDBC, SQLHSTMT in_stmt) { return Api().SQLFreeStmt(in_stmt, SQL_CLOSE); }};
const Teardown DISCONNECT = {"SQLDisconnect", SQL_HANDLE_DBC,
                             [](SQLHDBC in_dbc, SQLHSTMT) { return Api().SQLDisconnect(in_dbc); }};
const Teardown FREE_CONNECTION = {"SQLFreeHandle(SQL_HANDLE_DBC)", SQL_HANDLE_DBC,
                                  [](SQLHDBC in_dbc, SQLHSTMT)
                                  { return Api().SQLFreeHandle(SQL_HANDLE_DBC, in_dbc); }};

// unixODBC keeps no record of a refused SQLFreeHandle(SQL_HANDLE_STMT) for SQLGetDiagRec to read
// (SQLFreeStmt's are read); the driver posts it all the same, as the direct calls show.
bool IsRecordReadable(const Teardown& in_teardown)
{
    return IsDirect() || (&in_teardown != &FREE_STATEMENT);
}

// A call on a statement that runs until a cancel reaches it (or SELF_END_SECONDS): the connection keys it
// needs, what the statement does first, and the call.
struct LongCall
{
    const char* name;
    std::string keys;
    std::function<SQLRETURN(SQLHSTMT)> prepare;
    std::function<SQLRETURN(SQLHSTMT)> run;
    std::shared_ptr<LocalDivero::Script> script;
};

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// The bound of every request to the service, a stop's included.
const int REQUEST_TIMEOUT_SECONDS = 60;
const std::string COMMON_KEYS =
    "ConnectionTest=0;RequestTimeout=" + std::to_string(REQUEST_TIMEOUT_SECONDS) + ";";

// A query that the service keeps RUNNING.
LongCall EndlessExecute()
{
    const std::string sql = LocalDivero::UniqueSql("SELECT n FROM teardown_execute");
    return {"an endless execute", COMMON_KEYS, [](SQLHSTMT) { return SQL_SUCCESS; },
            [sql](SQLHSTMT in_stmt) { return Api().SQLExecDirect(in_stmt, Text(sql), SQL_NTS); },
            std::make_shared<LocalDivero::Script>(
                LocalDivero::UniqueName("teardown"),
                LocalDivero::ScriptedRows(sql, 3,
                                          R"("states": [{"state": "RUNNING", "seconds": )" +
                                              std::to_string(SELF_END_SECONDS) + "}]"))};
}

// Fetches whose second page the service holds back halfway through.
LongCall StalledFetch()
{
    const std::string sql = LocalDivero::UniqueSql("SELECT n FROM teardown_fetch");
    return {"a stalled fetch", COMMON_KEYS + "UseResultsetStreaming=0;UseMultipleBuffering=0;",
            [sql](SQLHSTMT in_stmt) { return Api().SQLExecDirect(in_stmt, Text(sql), SQL_NTS); },
            [](SQLHSTMT in_stmt)
            {
                SQLRETURN result = SQL_SUCCESS;
                while (SQL_SUCCESS == result)
                {
                    result = Api().SQLFetch(in_stmt);
                }
                return result;
            },
            std::make_shared<LocalDivero::Script>(
                LocalDivero::UniqueName("teardown"),
                LocalDivero::ScriptedRows(
                    sql, 20,
                    R"("page_size": 5, "faults": [{"operation": "GetQueryResults", "kind": "stall", )"
                    R"("seconds": )" +
                        std::to_string(SELF_END_SECONDS) + R"(, "count": 100, "skip": 1}])"))};
}

// SQLTables through Glue, whose list of databases comes late. The page size tells this process's
// requests from those of the other tests, which the script leaves alone.
LongCall SlowCatalog()
{
    const std::string pageSize = std::to_string(50 + (getpid() % 47));
    const std::string schemas = LocalDivero::UniqueName("noschema") + "%";
    return {"a slow catalog call",
            COMMON_KEYS + "MetadataRetrievalMethod=Glue;RowsToFetchPerBlock=" + pageSize +
                ";GlueEndpointOverride=" + LocalDivero::Get().endpoint + ";",
            [](SQLHSTMT) { return SQL_SUCCESS; },
            [schemas](SQLHSTMT in_stmt) {
                return Api().SQLTables(in_stmt, nullptr, 0, Text(schemas), SQL_NTS, Text("%"), SQL_NTS,
                                       nullptr, 0);
            },
            std::make_shared<LocalDivero::Script>(
                LocalDivero::UniqueName("teardown"),
                R"({"operation": "AWSGlue.GetDatabases", "request": {"MaxResults": )" + pageSize +
                    R"(}, "response_delay_seconds": )" + std::to_string(SELF_END_SECONDS) + "}")};
}

// The first record's state, read within the bound (a driver manager may queue the read behind the call).
std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    const auto state = std::make_shared<std::string>();
    BoundedCall read(
        [in_type, in_handle, state]()
        {
            const DiagRecord record = ReadDiagRec(in_type, in_handle);
            *state = record.m_state;
            return record.m_result;
        });
    if (!read.WaitFor(HANG_LIMIT))
    {
        return "(SQLGetDiagRec has not returned)";
    }
    return *state;
}

bool IsCancelledState(const std::string& in_state)
{
    return ("HY008" == in_state) || ("S1008" == in_state);
}

// Calls still inside the driver when the test has to end: the process ends now, failed, rather than
// hang or crash in the teardown of handles those calls still use.
void EndOnStragglers(const std::vector<BoundedCall*>& in_calls, const char* in_what)
{
    for (BoundedCall* call : in_calls)
    {
        if (!call->WaitFor(STRAGGLER_LIMIT))
        {
            std::fprintf(stderr, "FAILED: %s never returned\n", in_what);
            DumpThreadStacks("ending the process");
            std::_Exit(1);
        }
    }
}

// The handles as the teardown that succeeded left them, so that Handles frees only what is left.
void Forget(const Teardown& in_teardown, Handles& io_handles, SQLHSTMT& io_stmt)
{
    if ((&in_teardown == &FREE_STATEMENT) || (&in_teardown == &DROP))
    {
        io_stmt = SQL_NULL_HSTMT;
    }
    else if (&in_teardown == &DISCONNECT)
    {
        io_handles.m_isConnected = false;
        io_stmt = SQL_NULL_HSTMT;
    }
    else if (&in_teardown == &FREE_CONNECTION)
    {
        io_handles.m_isConnected = false;
        io_handles.m_dbc = SQL_NULL_HDBC;
        io_stmt = SQL_NULL_HSTMT;
    }
}

void ExpectSelectOne(SQLHSTMT in_stmt)
{
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(in_stmt, SQL_CLOSE))
        << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(in_stmt, Text("SELECT 1"), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(in_stmt)) << ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_message;
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(in_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
    EXPECT_EQ(1, value);
}

// Thread A runs the long call; at TEARDOWN_AT thread B calls the teardown, at CANCEL_AT thread C cancels
// the statement.
void ExpectTeardownAnsweredAtOnce(const LongCall& in_long, const Teardown& in_teardown)
{
    SCOPED_TRACE(std::string(in_long.name) + ", " + in_teardown.name);
    Handles handles;
    handles.Connect(in_long.keys);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    ASSERT_EQ(SQL_SUCCESS, in_long.prepare(stmt)) << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    const SQLHDBC dbc = handles.m_dbc;
    const std::function<SQLRETURN(SQLHSTMT)> run = in_long.run;
    const Clock::time_point started = Clock::now();
    BoundedCall longCall([run, stmt]() { return run(stmt); });

    std::this_thread::sleep_until(started + TEARDOWN_AT);
    const auto tearDown = in_teardown.call;
    const Clock::time_point tornDown = Clock::now();
    BoundedCall teardown([tearDown, dbc, stmt]() { return tearDown(dbc, stmt); });
    if (!teardown.WaitFor(HANG_LIMIT))
    {
        BoundedCall cancel([stmt]() { return Api().SQLCancel(stmt); });
        EndOnStragglers({&cancel, &longCall, &teardown}, in_teardown.name);
        ADD_FAILURE() << in_teardown.name << " has not returned " << HANG_LIMIT.count()
                      << " ms after it was called: it waited for " << in_long.name << " (which answered "
                      << longCall.Result() << "), and answered " << teardown.Result()
                      << "; the SQLCancel called meanwhile answered " << cancel.Result();
        if (SQL_SUCCESS == teardown.Result())
        {
            Forget(in_teardown, handles, stmt);
        }
        return;
    }
    const bool isLongCallRunning = !longCall.HasReturned();
    const long long teardownMillis = MillisBetween(tornDown, teardown.EndedAt());
    EXPECT_TRUE(isLongCallRunning) << in_teardown.name << " answered only once " << in_long.name
                                   << " had ended";
    EXPECT_EQ(SQL_ERROR, teardown.Result());
    const bool isTornDown = (SQL_SUCCESS == teardown.Result());
    if (!isTornDown && IsRecordReadable(in_teardown))
    {
        const SQLHANDLE recordHandle = (SQL_HANDLE_STMT == in_teardown.recordType) ? stmt : dbc;
        EXPECT_EQ("HY010", StateOf(in_teardown.recordType, recordHandle));
    }

    std::this_thread::sleep_until(started + CANCEL_AT);
    const Clock::time_point cancelled = Clock::now();
    BoundedCall cancel([stmt]() { return Api().SQLCancel(stmt); });
    if (!cancel.WaitFor(HANG_LIMIT) || !longCall.WaitFor(HANG_LIMIT))
    {
        ADD_FAILURE() << "SQLCancel or " << in_long.name << " has not returned";
        EndOnStragglers({&cancel, &longCall}, in_long.name);
    }
    std::printf(
        "%s, %s: the teardown answered %d in %lld ms; the cancel answered in %lld ms, and the call "
        "ended %lld ms after it (hang check %lld ms)\n",
        in_long.name, in_teardown.name, static_cast<int>(teardown.Result()), teardownMillis,
        MillisBetween(cancelled, cancel.EndedAt()), MillisBetween(cancelled, longCall.EndedAt()),
        static_cast<long long>(HANG_LIMIT.count()));
    EXPECT_EQ(SQL_SUCCESS, cancel.Result()) << "the teardown left the statement out of SQLCancel's reach";
    EXPECT_EQ(SQL_ERROR, longCall.Result());
    if (isTornDown)
    {
        Forget(in_teardown, handles, stmt);
        return;
    }
    const std::string state = StateOf(SQL_HANDLE_STMT, stmt);
    EXPECT_TRUE(IsCancelledState(state)) << state;

    // Every handle as it was: the statement runs its next query, and the teardown goes through now.
    ExpectSelectOne(stmt);
    if (&in_teardown == &FREE_CONNECTION)
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(dbc)) << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
    }
    const SQLRETURN again = in_teardown.call(dbc, stmt);
    EXPECT_EQ(SQL_SUCCESS, again) << ReadDiagRec(in_teardown.recordType,
                                                 (SQL_HANDLE_STMT == in_teardown.recordType) ? stmt : dbc)
                                         .m_message;
    if (SQL_SUCCESS == again)
    {
        Forget(in_teardown, handles, stmt);
    }
}

class TeardownDuringCallTest : public ::testing::Test
{
};

}  // namespace

// Every teardown against the call that waits on the service longest.
TEST_F(TeardownDuringCallTest, EveryTeardownAnswersHY010AtOnceDuringAnEndlessExecute)
{
    for (const Teardown* teardown : {&FREE_STATEMENT, &DROP, &CLOSE, &DISCONNECT, &FREE_CONNECTION})
    {
        ExpectTeardownAnsweredAtOnce(EndlessExecute(), *teardown);
    }
}

// One teardown that closes the cursor the fetch reads, one that deletes the statement.
TEST_F(TeardownDuringCallTest, ATeardownAnswersHY010AtOnceDuringAStalledFetch)
{
    for (const Teardown* teardown : {&CLOSE, &FREE_STATEMENT})
    {
        ExpectTeardownAnsweredAtOnce(StalledFetch(), *teardown);
    }
}

TEST_F(TeardownDuringCallTest, ATeardownAnswersHY010AtOnceDuringASlowCatalogCall)
{
    for (const Teardown* teardown : {&FREE_STATEMENT, &FREE_CONNECTION})
    {
        ExpectTeardownAnsweredAtOnce(SlowCatalog(), *teardown);
    }
}

// Statement S1 executes a query that the service keeps running, holding the connection; S2's execute
// waits for it; then another thread disconnects or frees S2. The teardown meets a long call on a
// statement it marks and answers at once, while S1's execute still runs, and the cancels come only
// then; the other calls end at the cancels, and the connection disconnects afterwards.
TEST_F(TeardownDuringCallTest, ATeardownWhileASiblingWaitsForTheConnectionEndsAtTheCancels)
{
    for (const Teardown* teardown : {&DISCONNECT, &FREE_STATEMENT})
    {
        SCOPED_TRACE(teardown->name);
        const LongCall running = EndlessExecute();
        const std::string waiting = LocalDivero::UniqueSql("SELECT n FROM teardown_waiting");
        LocalDivero::Script waitingScript(LocalDivero::UniqueName("teardown"),
                                          LocalDivero::ScriptedRows(waiting, 3));
        Handles handles;
        handles.Connect(running.keys);
        SQLHSTMT first = SQL_NULL_HSTMT;
        SQLHSTMT second = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &first));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &second));
        const SQLHDBC dbc = handles.m_dbc;
        const std::function<SQLRETURN(SQLHSTMT)> run = running.run;

        const Clock::time_point started = Clock::now();
        BoundedCall holder([run, first]() { return run(first); });
        std::this_thread::sleep_until(started + milliseconds(300));
        BoundedCall waiter([second, waiting]()
                           { return Api().SQLExecDirect(second, Text(waiting), SQL_NTS); });
        std::this_thread::sleep_until(started + milliseconds(600));
        const auto tearDown = teardown->call;
        const Clock::time_point tornDownAt = Clock::now();
        BoundedCall teardownCall([tearDown, dbc, second]() { return tearDown(dbc, second); });

        std::this_thread::sleep_until(started + CANCEL_AT);
        const bool isAnswered = teardownCall.WaitFor(HANG_LIMIT);
        const bool isHolderRunning = !holder.HasReturned();
        const Clock::time_point cancelled = Clock::now();
        BoundedCall cancelFirst([first]() { return Api().SQLCancel(first); });
        BoundedCall cancelSecond([second]() { return Api().SQLCancel(second); });
        const std::vector<std::pair<const char*, BoundedCall*>> calls = {
            {"S1's execute", &holder},        {"S2's execute", &waiter},
            {teardown->name, &teardownCall},  {"SQLCancel(S1)", &cancelFirst},
            {"SQLCancel(S2)", &cancelSecond},
        };
        bool isHung = false;
        long long longestAfterCancels = 0;
        for (const auto& call : calls)
        {
            if (!call.second->WaitFor(HANG_LIMIT))
            {
                ADD_FAILURE() << call.first << " has not returned " << HANG_LIMIT.count()
                              << " ms after the cancels";
                isHung = true;
                continue;
            }
            longestAfterCancels =
                std::max(longestAfterCancels, MillisBetween(cancelled, call.second->EndedAt()));
        }
        if (isHung)
        {
            EndOnStragglers({&holder, &waiter, &teardownCall, &cancelFirst, &cancelSecond}, "a call");
        }
        EXPECT_TRUE(isAnswered) << teardown->name << " waited for the cancels";
        std::printf(
            "%s beside a waiting sibling: answered %d in %lld ms; the other calls ended at most %lld ms "
            "after the cancels (hang check %lld ms)\n",
            teardown->name, static_cast<int>(teardownCall.Result()),
            MillisBetween(tornDownAt, teardownCall.EndedAt()), longestAfterCancels,
            static_cast<long long>(HANG_LIMIT.count()));
        if (SQL_SUCCESS == teardownCall.Result())
        {
            if (teardown == &DISCONNECT)
            {
                handles.m_isConnected = false;
            }
            continue;
        }
        EXPECT_TRUE(isHolderRunning) << teardown->name << " was refused only once S1's execute had ended";
        // The refusal is a record of its own beside S2's HY008, which the cancelled execute posted
        // and which comes first.
        if (IsRecordReadable(*teardown))
        {
            EXPECT_TRUE(HasRecordOf(teardown->recordType,
                                    (SQL_HANDLE_STMT == teardown->recordType) ? second : dbc, "HY010"));
        }
        EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(dbc)) << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        handles.m_isConnected = false;
    }
}

namespace
{

// How late the service answers the stop of a cancelled query: the cancel is under way for that long after
// its execute has ended, room for a loaded machine to end the execute and start the free meanwhile.
const int STOP_ANSWERED_AFTER_SECONDS = 10;

// in_call on a thread of its own; the process ends, failed, when it never comes back.
SQLRETURN WithinBound(std::function<SQLRETURN()> in_call, const char* in_what)
{
    BoundedCall call(std::move(in_call));
    EndOnStragglers({&call}, in_what);
    return call.Result();
}

// The states of all the handle's records, in order.
std::vector<std::string> StatesOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    const auto states = std::make_shared<std::vector<std::string>>();
    WithinBound(
        [in_type, in_handle, states]()
        {
            for (SQLSMALLINT record = 1; record <= 8; ++record)
            {
                const DiagRecord read = ReadDiagRec(in_type, in_handle, record);
                if (!SQL_SUCCEEDED(read.m_result))
                {
                    return read.m_result;
                }
                states->push_back(read.m_state);
            }
            return SQLRETURN(SQL_SUCCESS);
        },
        "SQLGetDiagRec");
    return *states;
}

SQLRETURN ReadQueryTimeout(SQLHSTMT in_stmt)
{
    return WithinBound(
        [in_stmt]()
        {
            SQLULEN timeout = 0;
            return Api().SQLGetStmtAttr(in_stmt, SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr);
        },
        "SQLGetStmtAttr");
}

using States = std::vector<std::string>;

}  // namespace

// A watchdog's SQLCancel has ended the execute (HY008) and still waits for the service to answer its stop;
// a free of the statement waits for that cancel. A call refused meanwhile runs beside no other call: its
// HY010 is the statement's one record, as any new call's records are, and not a second one after the
// ended execute's HY008.
TEST_F(TeardownDuringCallTest, ACallRefusedWhileAFreeWaitsForACancelHasTheOnlyRecord)
{
    const std::string sql = LocalDivero::UniqueSql("SELECT n FROM teardown_late_stop");
    LocalDivero::Script script(
        LocalDivero::UniqueName("teardown"),
        LocalDivero::ScriptedRows(sql, 3,
                                  R"("states": [{"state": "RUNNING", "seconds": )" +
                                      std::to_string(SELF_END_SECONDS) +
                                      R"(}], "response_delay_seconds": {"StopQueryExecution": )" +
                                      std::to_string(STOP_ANSWERED_AFTER_SECONDS) + "}"));
    Handles handles;
    handles.Connect(COMMON_KEYS);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));

    const Clock::time_point started = Clock::now();
    BoundedCall execute([stmt, sql]() { return Api().SQLExecDirect(stmt, Text(sql), SQL_NTS); });
    std::this_thread::sleep_until(started + TEARDOWN_AT);
    const std::string cancelledAt = UtcNow();
    const Clock::time_point cancelled = Clock::now();
    BoundedCall watchdog([stmt]() { return Api().SQLCancel(stmt); });
    const bool isExecuteEnded = execute.WaitFor(HANG_LIMIT);
    if (!isExecuteEnded || watchdog.HasReturned())
    {
        ADD_FAILURE() << (isExecuteEnded ? "the stop was answered before the free could wait for the cancel"
                                         : "the cancel did not end the execute");
        EndOnStragglers({&execute, &watchdog}, "the cancelled execute");
        return;
    }
    EXPECT_EQ(SQL_ERROR, execute.Result());
    EXPECT_TRUE(IsCancelledState(StateOf(SQL_HANDLE_STMT, stmt)));

    const Clock::time_point freed = Clock::now();
    BoundedCall freeCall([stmt]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt); });
    // The free marks the statement at once, then waits for the cancel: the calls from then on are refused.
    SQLRETURN read = SQL_SUCCESS;
    const Clock::time_point givenUp = freed + HANG_LIMIT;
    while ((SQL_ERROR != read) && !watchdog.HasReturned() && (Clock::now() < givenUp))
    {
        std::this_thread::sleep_for(milliseconds(50));
        read = ReadQueryTimeout(stmt);
    }
    const Clock::time_point refused = Clock::now();
    const bool isFreeWaiting = !freeCall.HasReturned() && !watchdog.HasReturned();
    EXPECT_EQ(SQL_ERROR, read);
    EXPECT_EQ(States{"HY010"}, StatesOf(SQL_HANDLE_STMT, stmt));
    EXPECT_EQ(SQL_ERROR, ReadQueryTimeout(stmt));
    EXPECT_EQ(States{"HY010"}, StatesOf(SQL_HANDLE_STMT, stmt));
    EXPECT_TRUE(isFreeWaiting) << "the free did not wait for the cancel: the refusals came after it";

    // The cancel waits for the stop's answer, which a loaded service sends late, for as long as the stop's
    // request timeout: only past that does it hang. The free follows the cancel at once.
    if (!watchdog.WaitFor(milliseconds(REQUEST_TIMEOUT_SECONDS * 1000) + HANG_LIMIT) ||
        !freeCall.WaitFor(HANG_LIMIT))
    {
        ADD_FAILURE() << "SQLCancel or SQLFreeHandle has not returned; the SQLCancel was called at UTC "
                      << cancelledAt << " (the service's log tells when it answered the stop)";
        DumpThreadStacks("SQLCancel or SQLFreeHandle has not returned");
        EndOnStragglers({&watchdog, &freeCall}, "SQLCancel or SQLFreeHandle");
    }
    std::printf(
        "The execute ended %lld ms after the cancel, a call was refused %lld ms after the free began; "
        "the cancel answered after %lld ms (the stop's answer delayed %d s), the free %lld ms after it\n",
        MillisBetween(cancelled, execute.EndedAt()), MillisBetween(freed, refused),
        MillisBetween(cancelled, watchdog.EndedAt()), STOP_ANSWERED_AFTER_SECONDS,
        MillisBetween(watchdog.EndedAt(), freeCall.EndedAt()));
    EXPECT_EQ(SQL_SUCCESS, watchdog.Result());
    EXPECT_EQ(SQL_SUCCESS, freeCall.Result());
}

// While the execute runs, each refused SQL_CLOSE goes beside the records on the statement, clearing
// none; once the cancel ends the execute, its HY008 comes first and the refusals stay after it.
TEST_F(TeardownDuringCallTest, RefusalsWhileALongCallRunsGoBesideItsRecords)
{
    const LongCall running = EndlessExecute();
    Handles handles;
    handles.Connect(running.keys);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    const std::function<SQLRETURN(SQLHSTMT)> run = running.run;

    const Clock::time_point started = Clock::now();
    BoundedCall execute([run, stmt]() { return run(stmt); });
    std::this_thread::sleep_until(started + TEARDOWN_AT);
    const auto close = [stmt]() { return Api().SQLFreeStmt(stmt, SQL_CLOSE); };
    EXPECT_EQ(SQL_ERROR, WithinBound(close, "SQLFreeStmt(SQL_CLOSE)"));
    EXPECT_EQ(SQL_ERROR, WithinBound(close, "SQLFreeStmt(SQL_CLOSE)"));
    const bool isStillRunning = !execute.HasReturned();
    EXPECT_EQ((States{"HY010", "HY010"}), StatesOf(SQL_HANDLE_STMT, stmt));
    EXPECT_TRUE(isStillRunning) << "the execute ended before the refusals: they show nothing";

    BoundedCall cancel([stmt]() { return Api().SQLCancel(stmt); });
    if (!cancel.WaitFor(HANG_LIMIT) || !execute.WaitFor(HANG_LIMIT))
    {
        ADD_FAILURE() << "SQLCancel or the execute has not returned";
        EndOnStragglers({&cancel, &execute}, "SQLCancel or the execute");
    }
    EXPECT_EQ(SQL_ERROR, execute.Result());
    const States states = StatesOf(SQL_HANDLE_STMT, stmt);
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(IsCancelledState(states.front())) << states.front();
    EXPECT_EQ(2, std::count(states.begin(), states.end(), "HY010"));
}
