// Eight threads that never pause read the diagnostics of one statement (ANSI, wide, by field) and cancel
// it, while the main thread frees that statement and allocates the next, round after round; in some
// rounds a query that runs until stopped is executing on it (in some of those the service answers its
// start and its stop late), in others a short one. Every call answers
// (a number of a freed statement as SQL_INVALID_HANDLE), every round ends, and the driver serves the
// next connection. DIVERO_STORM_SECONDS runs each storm that long instead of the suite's short while.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

const int CALLERS = 8;
const std::chrono::seconds SHORT_STORM(20);
// A round waits this long at most for its execute to end (the storm cancels it at once) and for the
// free, which waits for the cancels under way: their stop requests end within twice the request timeout.
// ThreadSanitizer runs the driver some twenty times slower.
#ifdef DIVERO_TEST_TSAN
const milliseconds STEP_LIMIT(90000);
#else
const milliseconds STEP_LIMIT(45000);
#endif
// Neither a round nor any caller moved for this long: a call is stuck in the driver.
const milliseconds STALL_LIMIT(STEP_LIMIT + milliseconds(30000));

// A cancel's requests end within twice this request timeout.
const std::string KEYS = "ConnectionTest=0;RequestTimeout=10;";

std::chrono::seconds StormLength()
{
    const char* const seconds = std::getenv("DIVERO_STORM_SECONDS");
    if ((nullptr == seconds) || (std::atoi(seconds) <= 0))
    {
        return SHORT_STORM;
    }
    return std::chrono::seconds(std::atoi(seconds));
}

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

enum class StormCall
{
    ANSI_DIAG_REC,
    WIDE_DIAG_REC,
    DIAG_FIELD,
    CANCEL,
    CANCEL_CONNECTION
};

SQLRETURN CallOn(StormCall in_call, SQLHSTMT in_stmt, SQLHDBC in_dbc, long in_n)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLSMALLINT record = static_cast<SQLSMALLINT>(1 + in_n % 2);
    switch (in_call)
    {
        case StormCall::ANSI_DIAG_REC:
        {
            SQLCHAR state[6] = {0};
            SQLCHAR message[256] = {0};
            return Api().SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, record, state, &native, message,
                                       sizeof(message), &length);
        }
        case StormCall::WIDE_DIAG_REC:
        {
            WideText state(6);
            WideText message(256);
            return Api().SQLGetDiagRecW(SQL_HANDLE_STMT, in_stmt, record, state.Data(), &native, message.Data(),
                                        256, &length);
        }
        case StormCall::DIAG_FIELD:
        {
            if (0 == in_n % 2)
            {
                SQLINTEGER count = 0;
                return Api().SQLGetDiagField(SQL_HANDLE_STMT, in_stmt, 0, SQL_DIAG_NUMBER, &count, 0, &length);
            }
            SQLCHAR state[6] = {0};
            return Api().SQLGetDiagField(SQL_HANDLE_STMT, in_stmt, 1, SQL_DIAG_SQLSTATE, state, sizeof(state),
                                         &length);
        }
        case StormCall::CANCEL:
            return Api().SQLCancel(in_stmt);
        case StormCall::CANCEL_CONNECTION:
        default:
            return Api().SQLCancelHandle(SQL_HANDLE_DBC, in_dbc);
    }
}

bool IsAnAnswer(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result) || (SQL_NO_DATA == in_result) ||
           (SQL_ERROR == in_result) || (SQL_INVALID_HANDLE == in_result);
}

// What a round runs on its statement while the storm goes on.
enum class RoundKind
{
    IDLE,
    ENDLESS_QUERY,
    SHORT_QUERY,
    // The service answers its start and its stop late: the cancels meet the start under way, and the
    // statement's free meets a cancel still sending its stop.
    SLOW_ENDLESS_QUERY,
    KINDS
};

struct StormFigures
{
    int rounds = 0;
    int endlessRounds = 0;
    int cancelledExecutes = 0;
    long calls = 0;
    milliseconds longestExecute{0};
    milliseconds longestFree{0};
};

// The storm on one connection for in_length; in_callers names each caller's call.
void RunStorm(const std::vector<StormCall>& in_callers, std::chrono::seconds in_length, StormFigures& out_figures)
{
    // Runs until the service is asked to stop it.
    const std::string endless = LocalDivero::UniqueSql("SELECT n FROM storm_endless");
    LocalDivero::Script endlessScript(LocalDivero::UniqueName("storm"),
                                      LocalDivero::ScriptedRows(endless, 3, R"("states": [{"state": "RUNNING"}])"));
    const std::string slow = LocalDivero::UniqueSql("SELECT n FROM storm_slow_endless");
    LocalDivero::Script slowScript(
        LocalDivero::UniqueName("storm"),
        LocalDivero::ScriptedRows(slow, 3,
                                  R"("states": [{"state": "RUNNING"}], )"
                                  R"("response_delay_seconds": {"StartQueryExecution": 0.2, "StopQueryExecution": 0.3})"));
    const std::string quick = LocalDivero::UniqueSql("SELECT n FROM storm_quick");
    LocalDivero::Script quickScript(LocalDivero::UniqueName("storm"),
                                    LocalDivero::ScriptedRows(quick, 3));

    Handles handles;
    handles.Connect(KEYS);
    const SQLHDBC dbc = handles.m_dbc;
    std::atomic<SQLHSTMT> current{SQL_NULL_HSTMT};
    std::atomic<bool> isDone{false};
    std::atomic<long> calls{0};
    std::atomic<int> progress{0};
    std::atomic<int> unexpected{0};
    std::atomic<int> lastUnexpected{0};
    // Watches the joins below too.
    const StallWatchdog watchdog(progress, STALL_LIMIT, "the cancel and diagnostics storm");
    std::vector<std::thread> callers;
    const ThreadsJoinedOnExit joinCallers(callers, isDone);
    for (std::size_t caller = 0; caller < in_callers.size(); ++caller)
    {
        const StormCall call = in_callers[caller];
        callers.emplace_back(
            [&, call]()
            {
                for (long n = 0; !isDone.load(std::memory_order_relaxed); ++n)
                {
                    const SQLHSTMT stmt = current.load();
                    if (SQL_NULL_HSTMT == stmt)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    const SQLRETURN result = CallOn(call, stmt, dbc, n);
                    if (!IsAnAnswer(result))
                    {
                        ++unexpected;
                        lastUnexpected = result;
                    }
                    ++calls;
                    ++progress;
                }
            });
    }

    const Clock::time_point end = Clock::now() + in_length;
    int round = 0;
    // Every kind of round runs at least once, however slow the machine.
    for (; (round < static_cast<int>(RoundKind::KINDS)) || (Clock::now() < end); ++round)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)) << "round " << round;
        // The number stays for the callers after the free: calls on it then meet no statement, or the
        // next one.
        current = stmt;
        const RoundKind kind = static_cast<RoundKind>(round % static_cast<int>(RoundKind::KINDS));
        SQLRETURN result = SQL_ERROR;
        milliseconds took(0);
        if (RoundKind::IDLE != kind)
        {
            const std::string& sql = (RoundKind::ENDLESS_QUERY == kind)        ? endless
                                     : (RoundKind::SLOW_ENDLESS_QUERY == kind) ? slow
                                                                               : quick;
            ASSERT_TRUE(WithinLimit([stmt, &sql]() { return Api().SQLExecDirect(stmt, Text(sql), SQL_NTS); },
                                    STEP_LIMIT, result, took))
                << "round " << round << ": the execute did not end";
            out_figures.longestExecute = std::max(out_figures.longestExecute, took);
            if (RoundKind::SHORT_QUERY != kind)
            {
                // Only a cancel ends it.
                ++out_figures.endlessRounds;
                EXPECT_EQ(SQL_ERROR, result) << "round " << round;
            }
            if (SQL_ERROR == result)
            {
                ++out_figures.cancelledExecutes;
            }
        }
        ++progress;
        // The free waits for the cancels and diagnostics under way, each bounded.
        ASSERT_TRUE(
            WithinLimit([stmt]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt); }, STEP_LIMIT, result, took))
            << "round " << round << ": the free did not return";
        EXPECT_EQ(SQL_SUCCESS, result) << "round " << round << ": "
                                       << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
        out_figures.longestFree = std::max(out_figures.longestFree, took);
        ++progress;
    }
    isDone = true;
    out_figures.rounds = round;
    out_figures.calls = calls.load();
    EXPECT_EQ(0, unexpected.load()) << "last unexpected answer: " << lastUnexpected.load();
}

void Report(const char* in_name, const StormFigures& in_figures, std::chrono::seconds in_length)
{
    std::printf("%s: %d rounds in %lld s (%d with an endless query, %d executes ended in error), %ld storm "
                "calls; longest execute %lld ms, longest free %lld ms\n",
                in_name, in_figures.rounds, static_cast<long long>(in_length.count()), in_figures.endlessRounds,
                in_figures.cancelledExecutes, in_figures.calls,
                static_cast<long long>(in_figures.longestExecute.count()),
                static_cast<long long>(in_figures.longestFree.count()));
    std::fflush(stdout);
    ::testing::Test::RecordProperty("rounds", in_figures.rounds);
    ::testing::Test::RecordProperty("calls", static_cast<int>(std::min<long>(in_figures.calls, 2000000000L)));
}

}  // namespace

// Two callers of each: SQLGetDiagRec, SQLGetDiagRecW, SQLGetDiagField and SQLCancel.
TEST(CancelDiagnosticsStormTest, StatementCancelsAndDiagnosticsMeetEveryFreeAndAllocation)
{
    const std::chrono::seconds length = StormLength();
    std::vector<StormCall> callers;
    for (int caller = 0; caller < CALLERS; ++caller)
    {
        callers.push_back(static_cast<StormCall>(caller % 4));
    }
    StormFigures figures;
    RunStorm(callers, length, figures);
    Report("statement cancels", figures, length);
    EXPECT_LT(0, figures.endlessRounds);
    EXPECT_LT(0, figures.calls);
    ExpectANewConnectionToQuery(KEYS);
}

// As above, with one of each two cancelling callers cancelling the connection instead.
TEST(CancelDiagnosticsStormTest, ConnectionCancelsJoinTheStorm)
{
    const std::chrono::seconds length = StormLength();
    const std::vector<StormCall> callers = {StormCall::ANSI_DIAG_REC, StormCall::WIDE_DIAG_REC,
                                            StormCall::DIAG_FIELD,    StormCall::CANCEL,
                                            StormCall::ANSI_DIAG_REC, StormCall::WIDE_DIAG_REC,
                                            StormCall::DIAG_FIELD,    StormCall::CANCEL_CONNECTION};
    StormFigures figures;
    RunStorm(callers, length, figures);
    Report("statement and connection cancels", figures, length);
    EXPECT_LT(0, figures.endlessRounds);
    EXPECT_LT(0, figures.calls);
    ExpectANewConnectionToQuery(KEYS);
}
