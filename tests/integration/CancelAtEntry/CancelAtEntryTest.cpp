// A cancel that comes in the first microseconds of a cancelable call ends that call, on a thread that makes
// its first call as on one that called the driver before: the cancel belongs to the call from its entry
// into the driver. Judged from the program's side: the library loaded in the driver's place numbers the
// call's begin in the witness's sequence at its export's first instructions (through a driver manager,
// after the manager's own work) and jumps to the driver's export, and a cancel numbered after that begin
// must end the call. The driver reads its count of cancels before it sets up anything of the thread's
// state, as the loader tells at its read. One case is excused: a cancel numbered between the begin and the
// driver's read, which a thread stalled there (switched out, or a fresh stack's page mapped, or the machine
// stalled) stretches from a few instructions to hundreds of microseconds. Its share is bounded, the more
// tightly for the rounds whose thread ran throughout (the kernel's count of its switches and page faults),
// so that a driver that does work of its own before its read, which the excuse would hide, fails.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/CancelWitnessHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A call the cancel reached ends within a millisecond or two; one still running after LOST_AFTER lost its
// cancel (the latch holds it until RUN_SECONDS). Both leave room for a loaded machine.
const int RUN_SECONDS = 60;
const milliseconds LOST_AFTER(5000);
const milliseconds HANG_LIMIT(30000);

// Rounds of each call: CANCEL_AT_ENTRY_ROUNDS when set (a measurement, every round run), else as many as
// CALL_TIME allows, never fewer than LEAST_ROUNDS. CANCEL_AT_ENTRY_CALLS (names separated by ",") runs
// only the calls it names.
int MostRounds()
{
    const char* rounds = std::getenv("CANCEL_AT_ENTRY_ROUNDS");
    return (nullptr != rounds) ? std::max(1, std::atoi(rounds)) : 100000;
}
bool IsTimed()
{
    return nullptr == std::getenv("CANCEL_AT_ENTRY_ROUNDS");
}
// CANCEL_AT_ENTRY_JUDGE=prologue judges the time from each call's begin to the driver's read and every
// call's answer, but not the shares of cancels excused in that window: those count how the machine
// schedules the two threads, which the run without the variable judges already.
bool IsExcusedShareJudged()
{
    const char* judge = std::getenv("CANCEL_AT_ENTRY_JUDGE");
    return (nullptr == judge) || (std::string("prologue") != judge);
}
bool IsChosen(const std::string& in_name)
{
    const char* calls = std::getenv("CANCEL_AT_ENTRY_CALLS");
    return (nullptr == calls) || (std::string(",") + calls + ",").find("," + in_name + ",") != std::string::npos;
}
const int LEAST_ROUNDS = 100;
const std::chrono::seconds CALL_TIME(3);
// A driver that loses cancels has shown it by then: each lost round waits LOST_AFTER.
const int MOST_LOSSES = 5;
// The cancel comes up to this long after the program saw the call begin; every other round within the
// first microseconds, where a driver that works a few microseconds before its read is met (a cancel takes
// some microseconds itself to reach its count). Sooner, the driver's own first instructions on a fresh
// thread of a Debug build are met as well.
const long long MOST_DELAY_NANOSECONDS = 250000;
const long long MOST_SHORT_DELAY_NANOSECONDS = 5000;
// The excused rounds allowed: those whose thread ran from its begin to the driver's read without a stall (the
// cancel came while the driver ran instructions of its own, or the machine stalled), one in
// EXCUSED_RUNNING_PER of the rounds of all calls and one more; all of them, one in EXCUSED_PER and one more.
// On a machine whose CPUs are all taken, a correct driver shows up to 1 in 1,000 of the first (30,000
// rounds of a call, Release) and 1 in 1,000 of all; a driver that spins 3 us before its read 1 in 300 of
// the first, one that spins 70 us 1 in 15 (a driver that sets up the thread's state first fails every
// round on its own).
const int EXCUSED_RUNNING_PER = 500;
const int EXCUSED_PER = 100;
// Loaded without a manager, every fourth round aims its cancel at the call's begin instead: both threads
// wait for one instant, the call starts then and the cancel is made at an offset from it, within
// AIM_JITTER_NANOSECONDS of the aim. A cancel takes microseconds of its own to reach its count, how many
// depends on the build and the machine: the aim moves by AIM_STEP_NANOSECONDS after each round, later when
// the cancel was counted before the begin, sooner when after the driver's read, so that the counts
// gather around the call's first instructions, where a driver that works before its read is met. One
// counted before the begin is made again once the begin is seen. (A manager's own start of a call, before
// the begin, clears the statement's records as its SQLCancel does, without a lock: no cancel is made
// there.) The aimed rounds excused with the thread running throughout are bounded on their own: one in
// EXCUSED_AIMED_RUNNING_PER and one more. A correct driver in a Debug build shows from 1 in 65 (two CPUs, one
// of them busy) to 1 in 8 of them; one that spins 3 us before its read 1 in 4 on CPUs of its own, but no
// more than a correct one once other work shares its CPUs: the cancel's own path then varies by more than
// the stall. What finds such a driver on any machine and through every manager is the time from the begin
// to the driver's read (PrologueTimes), timed in every fourth round.
const long long AIM_FIRST_NANOSECONDS = -5000;
const long long AIM_JITTER_NANOSECONDS = 2000;
const long long AIM_STEP_NANOSECONDS = 250;
const int EXCUSED_AIMED_RUNNING_PER = 4;

bool IsAimedRound(int in_round)
{
    return IsDirect() && (3 == in_round % 4);
}

// Every fourth round times its call's prologue (PrologueTimes).
bool IsTimedRound(int in_round)
{
    return 1 == in_round % 4;
}

// Every third round warms its thread up first: it calls the driver (a call that no cancel ends) before its
// cancelable call, so that the driver's thread-locals are set up when the call enters.
bool IsWarmRound(int in_round)
{
    return 2 == in_round % 3;
}

// The rounds of one call by how the cancel stood to the call's begin (the witness's numbers): a call the
// cancel did not end lost it when the cancel was counted after the begin, unless it was counted before the
// driver's read (excused, on a fresh thread only while the driver had set up nothing of the thread's
// state; a need-data call whose need data such a cancel ended first answers HY010, excused as well). The
// canceller waits for the begin, so none should come before it.
struct Rounds
{
    int m_rounds = 0;
    int m_warm = 0;
    int m_ended = 0;
    int m_lost = 0;
    int m_excused = 0;
    int m_excusedWarm = 0;
    int m_excusedRunning = 0;
    int m_aimed = 0;
    int m_excusedAimed = 0;
    int m_excusedAimedRunning = 0;
    int m_stateFirst = 0;
    int m_beforeBegin = 0;
    int m_unnumbered = 0;
    int m_otherAnswers = 0;
    long long m_lostDelayLeast = -1;
    long long m_lostDelayMost = -1;
};

// A DSN whose connect waits on the latch at in_latch, as a service that does not answer: added to the
// process's odbc.ini at its first use (SQLConnect reads nothing but the DSN's section).
const std::string& HeldConnectDataSource(const std::string& in_latch)
{
    static const std::string s_name = [&in_latch]()
    {
        std::ofstream ini(FilesFolder() + "odbc.ini", std::ios::app);
        ini << "\n[HeldConnect]\nDriver=DiveroUnderTest\nFakeConnectLatch=" << RUN_SECONDS << "s " << in_latch
            << "\n";
        return std::string("HeldConnect");
    }();
    return s_name;
}

class CancelAtEntryTest : public ConnectedStatementTest
{
protected:
    void SetUp() override
    {
        ConnectedStatementTest::SetUp();
        m_latch = FilesFolder() + "/latch-cancel-at-entry-" + std::to_string(::getpid());
        FakeExecutionLatch::Close(m_latch);
        m_heldConnectDataSource = HeldConnectDataSource(m_latch);
    }

    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        ConnectedStatementTest::TearDown();
        FakeExecutionLatch::Close(m_latch);
    }

    std::string m_latch;
    std::string m_heldConnectDataSource;
};

SQLCHAR* Narrow(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// in_text in the width of in_like, the held text a row's call was given: in_wide holds the wide form.
SQLCHAR* TextAs(SQLCHAR*, const std::string& in_text, WideText&)
{
    return Narrow(in_text);
}
SQLWCHAR* TextAs(SQLWCHAR*, const std::string&, WideText& in_wide)
{
    return in_wide.Data();
}

// One cancelable call that the driver holds until a cancel ends it: made ready on the test's thread (the
// handle it runs on), made on the round's thread, and undone after. in_held is the text that holds it
// (a latched query, a catalog argument naming the latch, a connection string), made before the call
// begins, so that nothing of the program's runs between the begin and the export.
struct CancelableCall
{
    std::string m_name;
    bool m_isOnConnection;
    // From the latched query ("LATCH <n>s <path>").
    std::string m_prefix = std::string();
    // The handle the call and its cancel name (a statement ready for the call, or a new connection).
    std::function<SQLHANDLE(SQLHSTMT in_stmt, SQLHENV in_env, const std::string& in_held)> m_ready;
    std::function<SQLRETURN(SQLHANDLE in_handle, const std::string& in_held)> m_call;
    // A cancel with nothing running ends the handle's need data: no cancel is aimed before the begin.
    bool m_isNeedData = false;
    // The wide twin of a narrow row: the same work in the driver behind another export, whose own frame
    // is what the row judges, in its LEAST_ROUNDS.
    bool m_isWide = false;
};

// A statement in need data of a parameter sent at execution, its value put: the SQLParamData that follows
// runs the held query. The value and its length outlive the round.
SQLHANDLE InNeedData(SQLHSTMT in_stmt, SQLHENV, const std::string& in_held)
{
    static char s_value[] = "abc";
    static SQLLEN s_atExecution = SQL_DATA_AT_EXEC;
    s_atExecution = SQL_DATA_AT_EXEC;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLBindParameter(in_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                  s_value, 0, &s_atExecution));
    EXPECT_EQ(SQL_NEED_DATA, Api().SQLExecDirect(in_stmt, Narrow(in_held), SQL_NTS));
    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQL_NEED_DATA, Api().SQLParamData(in_stmt, &token));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLPutData(in_stmt, s_value, 3));
    return in_stmt;
}

SQLHANDLE NewConnection(SQLHSTMT, SQLHENV in_env, const std::string&)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc));
    return static_cast<SQLHANDLE>(dbc);
}

SQLHANDLE TheStatement(SQLHSTMT in_stmt, SQLHENV, const std::string&)
{
    return in_stmt;
}

// A result whose first page the service answers late: the fetch waits.
SQLHANDLE ExecutedForFetch(SQLHSTMT in_stmt, SQLHENV, const std::string& in_held)
{
    EXPECT_EQ(SQL_SUCCESS, Api().SQLExecDirect(in_stmt, Narrow(in_held), SQL_NTS));
    return in_stmt;
}

template <typename Call>
CancelableCall OnStatement(const std::string& in_name, Call in_call)
{
    return CancelableCall{in_name, false, std::string(), &TheStatement, in_call};
}

// A call of both widths: in_args(export, handle, text) makes it with the held text in the export's own
// width. The wide one converts its text before the call, ahead of the begin the export numbers; a manager
// without the wide export gets no wide row.
template <typename NarrowExport, typename WideExport, typename Args>
void AddBothWidths(std::vector<CancelableCall>& io_calls, const CancelableCall& in_narrow,
                   NarrowExport OdbcApi::*in_narrowExport, WideExport OdbcApi::*in_wideExport, Args in_args,
                   bool in_isWideJudged = true)
{
    CancelableCall narrow = in_narrow;
    narrow.m_call = [in_narrowExport, in_args](SQLHANDLE in_handle, const std::string& in_held)
    { return in_args(Api().*in_narrowExport, in_handle, Narrow(in_held)); };
    io_calls.push_back(narrow);
    if (in_isWideJudged && (nullptr != Api().*in_wideExport))
    {
        CancelableCall wide = in_narrow;
        wide.m_name += "W";
        wide.m_isWide = true;
        wide.m_call = [in_wideExport, in_args](SQLHANDLE in_handle, const std::string& in_held)
        {
            WideText text(in_held);
            return in_args(Api().*in_wideExport, in_handle, text.Data());
        };
        io_calls.push_back(wide);
    }
}

// A catalog function that names the latch in its table or procedure name, in_args(export, statement, name).
template <typename NarrowExport, typename WideExport, typename Args>
void AddCatalog(std::vector<CancelableCall>& io_calls, const char* in_name, NarrowExport OdbcApi::*in_narrowExport,
                WideExport OdbcApi::*in_wideExport, Args in_args)
{
    AddBothWidths(io_calls, CancelableCall{in_name, false, std::string(), &TheStatement, nullptr}, in_narrowExport,
                  in_wideExport, in_args);
}

// Every call the driver reads a count for and the fake holds, in each width it is exported in: executions (one
// the end of need data runs), a preparation, the fetch of a page answered late, each catalog function that
// runs a query (its table or procedure name names the latch), and connects to a service that does not answer
// (by connection string, by in_heldDataSource, and browsing the latter).
// iODBC has no SQLCancelHandle: the connects are cancelled only without it. unixODBC hands a wide connect
// on after a connection attribute of its own (SQLSetConnectAttr, numbered at its begin as well): the begin
// the program sees first is that call's, and a cancel made then finds nothing running.
bool AreWideConnectsJudged()
{
    return "unixODBC" != ManagerName();
}

std::vector<CancelableCall> CancelableCalls(const std::string& in_heldDataSource)
{
    std::vector<CancelableCall> calls;
    AddBothWidths(calls, CancelableCall{"SQLExecDirect", false, std::string(), &TheStatement, nullptr},
                  &OdbcApi::SQLExecDirect, &OdbcApi::SQLExecDirectW,
                  [](auto in_export, SQLHANDLE in_stmt, auto* in_text) { return in_export(in_stmt, in_text, SQL_NTS); });
    calls.push_back(CancelableCall{"SQLExecute", false, std::string(),
                                   [](SQLHSTMT in_stmt, SQLHENV, const std::string& in_held)
                                   {
                                       EXPECT_EQ(SQL_SUCCESS, Api().SQLPrepare(in_stmt, Narrow(in_held), SQL_NTS));
                                       return static_cast<SQLHANDLE>(in_stmt);
                                   },
                                   [](SQLHANDLE in_stmt, const std::string&) { return Api().SQLExecute(in_stmt); }});
    AddBothWidths(calls, CancelableCall{"SQLPrepare", false, "PREPARE ", &TheStatement, nullptr},
                  &OdbcApi::SQLPrepare, &OdbcApi::SQLPrepareW,
                  [](auto in_export, SQLHANDLE in_stmt, auto* in_text) { return in_export(in_stmt, in_text, SQL_NTS); });
    calls.push_back(CancelableCall{"SQLFetch", false, "FETCH ", &ExecutedForFetch,
                                   [](SQLHANDLE in_stmt, const std::string&) { return Api().SQLFetch(in_stmt); }});
    calls.push_back(
        CancelableCall{"SQLFetchScroll", false, "FETCH ", &ExecutedForFetch, [](SQLHANDLE in_stmt, const std::string&)
                       { return Api().SQLFetchScroll(in_stmt, SQL_FETCH_NEXT, 0); }});
    calls.push_back(CancelableCall{"SQLExtendedFetch", false, "FETCH ", &ExecutedForFetch,
                                   [](SQLHANDLE in_stmt, const std::string&)
                                   {
                                       SQLULEN rows = 0;
                                       SQLUSMALLINT statuses[1] = {0};
                                       return Api().SQLExtendedFetch(in_stmt, SQL_FETCH_NEXT, 0, &rows, statuses);
                                   }});
    AddCatalog(calls, "SQLTables", &OdbcApi::SQLTables, &OdbcApi::SQLTablesW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, nullptr, 0); });
    AddCatalog(calls, "SQLColumns", &OdbcApi::SQLColumns, &OdbcApi::SQLColumnsW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, nullptr, 0); });
    AddCatalog(calls, "SQLPrimaryKeys", &OdbcApi::SQLPrimaryKeys, &OdbcApi::SQLPrimaryKeysW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS); });
    AddCatalog(calls, "SQLForeignKeys", &OdbcApi::SQLForeignKeys, &OdbcApi::SQLForeignKeysW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               {
                   return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, nullptr, 0, nullptr, 0, nullptr,
                                    0);
               });
    AddCatalog(calls, "SQLStatistics", &OdbcApi::SQLStatistics, &OdbcApi::SQLStatisticsW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, SQL_INDEX_ALL, SQL_QUICK); });
    AddCatalog(calls, "SQLSpecialColumns", &OdbcApi::SQLSpecialColumns, &OdbcApi::SQLSpecialColumnsW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               {
                   return in_export(in_stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, in_text, SQL_NTS, SQL_SCOPE_CURROW,
                                    SQL_NULLABLE);
               });
    AddCatalog(calls, "SQLTablePrivileges", &OdbcApi::SQLTablePrivileges, &OdbcApi::SQLTablePrivilegesW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS); });
    AddCatalog(calls, "SQLColumnPrivileges", &OdbcApi::SQLColumnPrivileges, &OdbcApi::SQLColumnPrivilegesW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, nullptr, 0); });
    AddCatalog(calls, "SQLProcedures", &OdbcApi::SQLProcedures, &OdbcApi::SQLProceduresW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS); });
    AddCatalog(calls, "SQLProcedureColumns", &OdbcApi::SQLProcedureColumns, &OdbcApi::SQLProcedureColumnsW,
               [](auto in_export, SQLHANDLE in_stmt, auto* in_text)
               { return in_export(in_stmt, nullptr, 0, nullptr, 0, in_text, SQL_NTS, nullptr, 0); });
    // Last of the statement's: iODBC refuses the statement's next preparation (S1010) once a need-data
    // sequence ended this way, whatever the driver answered.
    calls.push_back(CancelableCall{"SQLParamData", false, "PARAMETER ", &InNeedData,
                                   [](SQLHANDLE in_stmt, const std::string&)
                                   {
                                       SQLPOINTER token = nullptr;
                                       return Api().SQLParamData(in_stmt, &token);
                                   },
                                   true});
    if (nullptr != Api().SQLCancelHandle)
    {
        AddBothWidths(calls,
                      CancelableCall{"SQLDriverConnect", true, "DSN=" + DataSourceName() + ";FakeConnectLatch=",
                                     &NewConnection, nullptr},
                      &OdbcApi::SQLDriverConnect, &OdbcApi::SQLDriverConnectW,
                      [](auto in_export, SQLHANDLE in_dbc, auto* in_text)
                      {
                          std::remove_pointer_t<decltype(in_text)> out[512] = {0};
                          SQLSMALLINT length = 0;
                          return in_export(in_dbc, nullptr, in_text, SQL_NTS, out, 512, &length, SQL_DRIVER_NOPROMPT);
                      },
                      AreWideConnectsJudged());
        // The held data source's name in place of the latch's text.
        AddBothWidths(calls, CancelableCall{"SQLConnect", true, std::string(), &NewConnection, nullptr},
                      &OdbcApi::SQLConnect, &OdbcApi::SQLConnectW,
                      [in_heldDataSource](auto in_export, SQLHANDLE in_dbc, auto* in_like)
                      {
                          WideText wide(in_heldDataSource);
                          return in_export(in_dbc, TextAs(in_like, in_heldDataSource, wide), SQL_NTS, nullptr, 0,
                                           nullptr, 0);
                      },
                      AreWideConnectsJudged());
        // A manager browses with the data source's name alone: the held one's settings hold the connect.
        AddBothWidths(calls, CancelableCall{"SQLBrowseConnect", true, std::string(), &NewConnection, nullptr},
                      &OdbcApi::SQLBrowseConnect, &OdbcApi::SQLBrowseConnectW,
                      [in_heldDataSource](auto in_export, SQLHANDLE in_dbc, auto* in_like)
                      {
                          const std::string dsn = "DSN=" + in_heldDataSource;
                          WideText wide(dsn);
                          auto* text = TextAs(in_like, dsn, wide);
                          std::remove_pointer_t<decltype(text)> out[512] = {0};
                          SQLSMALLINT length = 0;
                          return in_export(in_dbc, text, SQL_NTS, out, 512, &length);
                      },
                      AreWideConnectsJudged());
    }
    return calls;
}

// The exports the library in the driver's place numbers that no row above holds, and why: neither the fake
// nor the local service has anything that keeps them waiting. (SQLBulkOperations is no export of the driver.)
struct NotHeld
{
    const char* m_name;
    const char* m_why;
};
const NotHeld NOT_HELD[] = {
    {"SQLCloseCursor", "drops the result the driver holds; nothing is asked of the service"},
    {"SQLColAttribute", "answered from the IRD that the preparation or execution filled"},
    {"SQLColAttributeW", "answered from the IRD that the preparation or execution filled"},
    {"SQLDescribeCol", "answered from the IRD that the preparation or execution filled"},
    {"SQLDescribeColW", "answered from the IRD that the preparation or execution filled"},
    {"SQLDescribeParam", "answered from the IPD that the preparation filled"},
    {"SQLNumParams", "answered from the IPD that the preparation filled"},
    {"SQLNumResultCols", "answered from the IRD that the preparation or execution filled"},
    {"SQLEndTran", "the service has no transactions, and the fake ends its own at once: nothing waits"},
    {"SQLGetData", "reads the row the fetch brought; the fetch is the row that waits for a page"},
    {"SQLGetInfo", "answered from the connection's settings"},
    {"SQLGetInfoW", "answered from the connection's settings"},
    {"SQLGetTypeInfo", "the fake answers the types at once, and the call names nothing a latch can be named by"},
    {"SQLGetTypeInfoW", "the fake answers the types at once, and the call names nothing a latch can be named by"},
    {"SQLMoreResults", "every result of the fake and of the service comes with its execution: the next is "
                       "handed over without a request"},
    {"SQLNativeSql", "translated in the driver"},
    {"SQLNativeSqlW", "translated in the driver"},
    {"SQLPutData", "kept in the driver until the SQLParamData that runs the statement (a row above)"},
    {"SQLSetConnectAttr", "kept in the driver; nothing is asked of the service"},
    {"SQLSetConnectAttrW", "kept in the driver; nothing is asked of the service"},
    {"SQLSetPos", "the cursor only moves forward: refused in the driver"},
};

// The exports the library in the driver's place numbers at their begin.
std::vector<std::string> NumberedExports()
{
    std::vector<std::string> names;
#define PASS_THROUGH(Name)
#define NUMBERED(Name, HandleRegister) names.push_back(#Name);
#include "integration/PassThrough/PassThroughFunctions.def"
#undef NUMBERED
#undef PASS_THROUGH
    return names;
}

}  // namespace

// Each export numbered at its begin has a row above, or a reason that nothing holds it (iODBC has no
// SQLCancelHandle, and the connects no rows there; unixODBC's wide connects none either).
TEST_F(CancelAtEntryTest, EveryNumberedExportHasARowOrAReasonForNone)
{
    const std::vector<CancelableCall> calls = CancelableCalls(m_heldConnectDataSource);
    for (const std::string& name : NumberedExports())
    {
        const bool hasRow = std::any_of(calls.begin(), calls.end(),
                                        [&name](const CancelableCall& in_call) { return name == in_call.m_name; });
        const bool hasReason = std::any_of(std::begin(NOT_HELD), std::end(NOT_HELD),
                                           [&name](const NotHeld& in_none) { return name == in_none.m_name; });
        const bool isConnect = (name.find("Connect") != std::string::npos) && (name.find("Attr") == std::string::npos);
        const bool isWide = 'W' == name.back();
        const bool isConnectUnjudged =
            isConnect && ((nullptr == Api().SQLCancelHandle) || (isWide && !AreWideConnectsJudged()));
        EXPECT_TRUE((hasRow != hasReason) || (isConnectUnjudged && !hasRow && !hasReason))
            << name << (hasRow ? " has a row and a reason for none" : " has neither a row nor a reason for none");
    }
}

// Each round a thread makes one cancelable call that the driver holds until cancelled: a new thread, its
// first call (or, every third round, after a call that warmed it up), and the cancel comes 0-5 us or
// 0-250 us after the program saw the call begin. Every call ends with HY008; a fresh thread's driver had
// set up nothing of the thread's state when it read its count; the rounds excused stay within their bounds.
TEST_F(CancelAtEntryTest, ACancelJustAfterACallBeganEndsIt)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long long> delay(0, MOST_DELAY_NANOSECONDS);
    std::uniform_int_distribution<long long> shortDelay(0, MOST_SHORT_DELAY_NANOSECONDS);
    std::uniform_int_distribution<long long> jitter(-AIM_JITTER_NANOSECONDS, AIM_JITTER_NANOSECONDS);
    const int mostRounds = MostRounds();
    Rounds all;
    PrologueTimes allPrologues;
    for (const CancelableCall& call : CancelableCalls(m_heldConnectDataSource))
    {
        if (!IsChosen(call.m_name))
        {
            continue;
        }
        const bool isStatement = !call.m_isOnConnection;
        const SQLSMALLINT handleType = isStatement ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
        // A catalog function's argument names the latch as a query does, and a connect's setting (";" ends
        // it) as the query's text after its "LATCH ".
        const std::string query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
        const std::string held = call.m_prefix + (call.m_isOnConnection
                                                      ? query.substr(std::string(FakeExecutionLatch::PREFIX).size()) + ";"
                                                      : query);
        const Clock::time_point end = Clock::now() + (call.m_isWide ? Clock::duration::zero() : CALL_TIME);
        WitnessedSteps cancels;
        const WitnessedThread canceller(cancels);
        Rounds figures;
        PrologueTimes prologues;
        long long aimNs = AIM_FIRST_NANOSECONDS;
        for (; (figures.m_rounds < mostRounds) &&
               (figures.m_lost + figures.m_stateFirst + figures.m_unnumbered < MOST_LOSSES) &&
               (!IsTimed() || (figures.m_rounds < LEAST_ROUNDS) || (Clock::now() < end));
             ++figures.m_rounds)
        {
            const int round = figures.m_rounds;
            const bool isWarmedUp = IsWarmRound(round);
            // Through a manager a connect's thread has met the driver before the driver's connect: the manager
            // allocated the driver's handles on it.
            const bool isWarm = isWarmedUp || (call.m_isOnConnection && !IsDirect());
            const bool isAimed = IsAimedRound(round) && !call.m_isNeedData;
            const bool isTimed = IsTimedRound(round);
            const SQLHANDLE handle = call.m_ready(m_stmt, m_handles.m_env, held);
            // The instant an aimed call starts at.
            std::atomic<Clock::rep> startAt{0};
            WitnessedSteps steps;
            std::atomic<bool> isDone{false};
            std::atomic<bool> isStarted{false};
            std::atomic<bool> isGo{false};
            SQLRETURN result = SQL_SUCCESS;
            std::string state;
            std::thread caller(
                [&]()
                {
                    if (isWarmedUp)
                    {
                        // A call on the test's statement that no cancel ends sets up the driver's thread-locals.
                        SQLULEN rows = 0;
                        Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr);
                    }
                    MapStackAhead();
                    steps.m_isTimed.store(isTimed);
                    const WitnessedThread witnessed(steps);
                    isStarted.store(true);
                    const Clock::time_point go = Clock::now() + HANG_LIMIT;
                    while (!isGo.load() && (Clock::now() < go))
                    {
                    }
                    // A fresh slice of its CPU for the call: the spin above may have spent the last. Not for a
                    // timed call, whose prologue would then start from the system call's cold caches.
                    if (!isTimed)
                    {
                        sched_yield();
                    }
                    while (Clock::now() < Clock::time_point(Clock::duration(startAt.load())))
                    {
                    }
                    // The library in the driver's place numbers the begin at its export (through a manager,
                    // once the manager hands the call over).
                    result = call.m_call(handle, held);
                    state = ReadDiagRec(handleType, handle).m_state;
                    isDone.store(true);
                });
            const Clock::time_point started = Clock::now() + HANG_LIMIT;
            while (!isStarted.load() && (Clock::now() < started))
            {
            }
            const Clock::time_point startsAt = Clock::now() + std::chrono::microseconds(100);
            const long long offsetNs = aimNs + jitter(random);
            if (isAimed)
            {
                startAt.store(startsAt.time_since_epoch().count());
            }
            isGo.store(true);
            if (isAimed)
            {
                while (Clock::now() < startsAt + std::chrono::nanoseconds(offsetNs))
                {
                }
                EXPECT_EQ(SQL_SUCCESS,
                          isStatement ? Api().SQLCancel(handle) : Api().SQLCancelHandle(handleType, handle));
            }
            const std::uint64_t aimedCancel = isAimed ? cancels.m_cancel.load() : 0;
            while ((0 == steps.m_begin.load()) && !isDone.load() && (Clock::now() < started))
            {
            }
            const Clock::time_point begunAt = Clock::now();
            if (0 == steps.m_begin.load())
            {
                FakeExecutionLatch::Open(m_latch);
                caller.join();
                ADD_FAILURE() << call.m_name << " round " << round << ": the call's begin was not numbered (it answered "
                              << result << " " << state << ")";
                break;
            }
            const long long delayNs = (0 == round % 2) ? shortDelay(random) : delay(random);
            // An aimed cancel counted before the begin is no cancel of the call's: the next is made at once.
            if (!isAimed || (cancels.m_cancel.load() < steps.m_begin.load()))
            {
                while (!isAimed && (Clock::now() - begunAt < std::chrono::nanoseconds(delayNs)))
                {
                }
                EXPECT_EQ(SQL_SUCCESS,
                          isStatement ? Api().SQLCancel(handle) : Api().SQLCancelHandle(handleType, handle));
            }
            // A cancel between the begin and the driver's read: whether the thread was fresh or not, the
            // driver did nothing of its own meanwhile.
            const auto isBeforeRead = [&]()
            {
                const CancelOrder order = OrderOf(steps, cancels);
                return (CancelOrder::IN_PROLOGUE == order) ||
                       (isWarm && (CancelOrder::AFTER_BEGIN == order) && (cancels.m_cancel.load() < steps.m_entry.load()));
            };
            // Waited for only while the cancel may be the call's.
            const Clock::time_point lostAt = Clock::now() + LOST_AFTER;
            while (!isDone.load() && (Clock::now() < lostAt) && !isBeforeRead())
            {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            // A call still running has entered the driver (it waits on its latch there): its entry is numbered.
            const bool isEnded = isDone.load();
            const CancelOrder order = OrderOf(steps, cancels);
            const long long delayUs = isAimed ? offsetNs / 1000 : delayNs / 1000;
            if (isAimed && (0 != steps.m_entry.load()))
            {
                aimNs += (aimedCancel < steps.m_begin.load())   ? AIM_STEP_NANOSECONDS
                         : (aimedCancel > steps.m_entry.load()) ? -AIM_STEP_NANOSECONDS
                                                                : 0;
            }
            figures.m_warm += isWarm ? 1 : 0;
            figures.m_aimed += isAimed ? 1 : 0;
            prologues.Add(steps, cancels.m_cancel.load());
            if (!isWarm && (ThreadStateAtEntry::SET_UP == steps.m_stateAtEntry.load()))
            {
                ++figures.m_stateFirst;
                ADD_FAILURE() << call.m_name << " round " << round << ": the driver had set up the thread's state "
                              << "before it read its count of cancels: a cancel counted meanwhile is lost ("
                              << OrderName(order) << ")";
            }
            else if (ThreadStateAtEntry::NOT_KNOWN == steps.m_stateAtEntry.load())
            {
                ADD_FAILURE() << call.m_name << " round " << round
                              << ": the loader did not say what the driver had set up at its read";
            }
            if (CancelOrder::UNKNOWN == order)
            {
                ++figures.m_unnumbered;
                ADD_FAILURE() << call.m_name << " round " << round << ": the witness numbered the call's begin "
                              << steps.m_begin.load() << ", its entry " << steps.m_entry.load() << " and the cancel "
                              << cancels.m_cancel.load() << " (on one handle: "
                              << (steps.m_entryCounter.load() == cancels.m_cancelCounter.load()) << ")";
            }
            else if (!isEnded && isBeforeRead())
            {
                const int running = IsStalledBeforeEntry(steps) ? 0 : 1;
                if (isAimed)
                {
                    ++figures.m_excusedAimed;
                    figures.m_excusedAimedRunning += running;
                }
                else
                {
                    ++(isWarm ? figures.m_excusedWarm : figures.m_excused);
                    figures.m_excusedRunning += running;
                }
            }
            else if (!isEnded && (CancelOrder::AFTER_BEGIN == order))
            {
                ++figures.m_lost;
                std::printf("%s round %d%s: a cancel lost, %lld us after the call began%s, numbered %llu after its "
                            "begin %llu (the driver's read of the count: %llu)\n",
                            call.m_name.c_str(), round, isWarm ? " (warm thread)" : "", delayUs,
                            isAimed ? " (aimed: after the instant it began at)" : "",
                            static_cast<unsigned long long>(cancels.m_cancel.load()),
                            static_cast<unsigned long long>(steps.m_begin.load()),
                            static_cast<unsigned long long>(steps.m_entry.load()));
                figures.m_lostDelayLeast =
                    (figures.m_lostDelayLeast < 0) ? delayUs : std::min(figures.m_lostDelayLeast, delayUs);
                figures.m_lostDelayMost = std::max(figures.m_lostDelayMost, delayUs);
            }
            else if (CancelOrder::BEFORE_BEGIN == order)
            {
                ++figures.m_beforeBegin;
                ADD_FAILURE() << call.m_name << " round " << round
                              << ": the cancel was numbered before the begin it waited for";
            }
            else if (isEnded)
            {
                ++figures.m_ended;
            }
            if (!isEnded)
            {
                // The call runs on; its latch ends it (a second cancel while the call returns makes
                // unixODBC free its records of the statement twice).
                FakeExecutionLatch::Open(m_latch);
                const Clock::time_point hang = Clock::now() + HANG_LIMIT;
                while (!isDone.load() && (Clock::now() < hang))
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (!isDone.load())
                {
                    DumpThreadStacks("a call outlived its cancel and its latch");
                    std::_Exit(1);
                }
                FakeExecutionLatch::Close(m_latch);
            }
            caller.join();
            // A cancel counted before the driver's read is no cancel of the call's: with nothing running on
            // the statement it ended the need data, and the call found none (HY010). Excused as the others.
            const bool isNeedDataEndedFirst = isEnded && call.m_isNeedData && (SQL_ERROR == result) &&
                                              ("HY010" == state) && isBeforeRead();
            if (isNeedDataEndedFirst)
            {
                --figures.m_ended;
                ++(isWarm ? figures.m_excusedWarm : figures.m_excused);
                figures.m_excusedRunning += IsStalledBeforeEntry(steps) ? 0 : 1;
            }
            else if (isEnded && ((SQL_ERROR != result) || ("HY008" != state)))
            {
                ++figures.m_otherAnswers;
                ADD_FAILURE() << call.m_name << " round " << round << ": " << result << " " << state << " ("
                              << OrderName(OrderOf(steps, cancels)) << ")";
            }
            // Leaves no record for the next call's start to clear: unixODBC clears a statement's records at a
            // call's start and in SQLCancel alike, without a lock (two threads free them).
            if (isStatement)
            {
                Api().SQLFreeStmt(handle, SQL_CLOSE);
            }
            else
            {
                if (SQL_SUCCEEDED(result))
                {
                    Api().SQLDisconnect(handle);
                }
                Api().SQLFreeHandle(SQL_HANDLE_DBC, handle);
            }
        }
        const std::string lostDelays = (0 == figures.m_lost) ? std::string()
                                                               : " " + std::to_string(figures.m_lostDelayLeast) + "-" +
                                                                     std::to_string(figures.m_lostDelayMost) +
                                                                     " us after the begin";
        const int madeAfterBegin = figures.m_rounds - figures.m_aimed;
        std::printf("%s %s: %d rounds (%d on warm threads, %d aimed); ended by the cancel: %d; not ended: %d cancels "
                    "lost (counted after the call began%s), %d excused of the %d made after the begin (counted "
                    "before the driver's read: %d on fresh threads, %d on warm ones, %.5f; %d with the thread running "
                    "throughout, %.5f), %d excused of the aimed (%.5f; %d with the thread running throughout, %.5f); "
                    "%d counted before the begin, %d not numbered; "
                    "%d other answers; %d fresh threads' reads of the count after their state was set up\n",
                    ManagerName().c_str(), call.m_name.c_str(), figures.m_rounds, figures.m_warm, figures.m_aimed,
                    figures.m_ended, figures.m_lost, lostDelays.c_str(), figures.m_excused + figures.m_excusedWarm,
                    madeAfterBegin, figures.m_excused, figures.m_excusedWarm,
                    static_cast<double>(figures.m_excused + figures.m_excusedWarm) / std::max(1, madeAfterBegin),
                    figures.m_excusedRunning, static_cast<double>(figures.m_excusedRunning) / std::max(1, madeAfterBegin),
                    figures.m_excusedAimed, static_cast<double>(figures.m_excusedAimed) / std::max(1, figures.m_aimed),
                    figures.m_excusedAimedRunning,
                    static_cast<double>(figures.m_excusedAimedRunning) / std::max(1, figures.m_aimed),
                    figures.m_beforeBegin, figures.m_unnumbered, figures.m_otherAnswers, figures.m_stateFirst);
        std::printf("%s %s: from the begin to the driver's read, of %zu calls timed: the shortest %lld ns (at most %lld "
                    "allowed), a tenth within %lld ns, half within %lld ns, the longest %lld ns\n",
                    ManagerName().c_str(), call.m_name.c_str(), prologues.Count(), prologues.Shortest(),
                    ShortestPrologueBound(), prologues.LowestTenth(), prologues.Median(),
                    prologues.Longest());
        std::fflush(stdout);
        EXPECT_EQ(0, figures.m_lost) << call.m_name << ": cancels counted after the call began were lost";
        allPrologues.Add(prologues);
        all.m_rounds += madeAfterBegin;
        all.m_excused += figures.m_excused + figures.m_excusedWarm;
        all.m_excusedRunning += figures.m_excusedRunning;
        all.m_aimed += figures.m_aimed;
        all.m_excusedAimed += figures.m_excusedAimed;
        all.m_excusedAimedRunning += figures.m_excusedAimedRunning;
        FakeExecutionLatch::Open(m_latch);
        if (isStatement)
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt)) << call.m_name << ": a cancel with nothing running";
            const SQLRETURN next = call.m_call(call.m_ready(m_stmt, m_handles.m_env, held), held);
            EXPECT_TRUE(SQL_SUCCEEDED(next) || (SQL_NO_DATA == next)) << call.m_name << ": and the next runs: " << next;
            Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
            Api().SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
        }
        FakeExecutionLatch::Close(m_latch);
    }
    const int excusedAllowed = 1 + all.m_rounds / EXCUSED_PER;
    const int excusedRunningAllowed = 1 + all.m_rounds / EXCUSED_RUNNING_PER;
    const int excusedAimedRunningAllowed = 1 + all.m_aimed / EXCUSED_AIMED_RUNNING_PER;
    std::printf("%s: %d rounds cancelled after the begin, %d excused (%.5f; at most %d allowed), %d of them with the "
                "thread running throughout (%.5f; at most %d allowed); %d aimed, %d excused (%.5f), %d of them with "
                "the thread running throughout (%.5f; at most %d allowed)\n",
                ManagerName().c_str(), all.m_rounds, all.m_excused,
                static_cast<double>(all.m_excused) / std::max(1, all.m_rounds), excusedAllowed, all.m_excusedRunning,
                static_cast<double>(all.m_excusedRunning) / std::max(1, all.m_rounds), excusedRunningAllowed,
                all.m_aimed, all.m_excusedAimed, static_cast<double>(all.m_excusedAimed) / std::max(1, all.m_aimed),
                all.m_excusedAimedRunning, static_cast<double>(all.m_excusedAimedRunning) / std::max(1, all.m_aimed),
                excusedAimedRunningAllowed);
    std::printf("%s: from the begin to the driver's read, of %zu calls timed: the shortest %lld ns (at most %lld "
                "allowed), a tenth within %lld ns, half within %lld ns\n",
                ManagerName().c_str(), allPrologues.Count(), allPrologues.Shortest(), ShortestPrologueBound(),
                allPrologues.LowestTenth(), allPrologues.Median());
    EXPECT_TRUE(allPrologues.IsJudged()) << "too few calls timed from the begin to the driver's read";
    EXPECT_TRUE(allPrologues.IsWithinBound())
        << "the shortest of the calls timed took " << allPrologues.Shortest()
        << " ns from the begin to the driver's read: the driver works before its read, and the cancels counted "
           "meanwhile are excused";
    if (!IsExcusedShareJudged())
    {
        return;
    }
    EXPECT_LE(all.m_excusedAimedRunning, excusedAimedRunningAllowed)
        << "more cancels aimed at the call's begin counted before the driver's read, with the thread running, than "
           "a driver that reads its count first shows: the driver works before its read";
    EXPECT_LE(all.m_excusedRunning, excusedRunningAllowed)
        << "more cancels counted between the call's begin and the driver's read, with the thread running, than "
           "a driver that reads its count first shows: the driver works before its read";
    EXPECT_LE(all.m_excused, excusedAllowed)
        << "more cancels counted between the call's begin and the driver's read than a driver that reads its "
           "count first shows, even on a machine whose CPUs are all taken";
}
