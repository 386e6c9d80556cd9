// Random calls of every kind, from several threads, on handles they share, with the test library loaded
// alone: allocations, connects (some held by the fake on a latch), executes (synchronous and asynchronous,
// some held on a latch), fetches, need-data sequences, descriptors and their copies, attributes,
// transactions, diagnostics, cancels and every teardown. A share of the calls is made from a thread
// started for it, whose first call into the driver it is.
//
// The fuzzer keeps a model as it goes: which handles are live (allocated, and not freed with success),
// which statement has a run and whose turn it is, and every cancel made on a handle, from its entry to its
// return. Every answer is judged against it (HandleFuzzJudge.h, whose rules HandleFuzzJudgeTest feeds wrong
// answers): SQL_INVALID_HANDLE only on a handle that is gone, or that a free which went through ended during
// the call (a refused teardown leaves every handle it touched answering as before; a descriptor taken as a
// value and freed meanwhile excuses the value's refusal, not a missing record); HY008 only for a call
// during which a cancel on its handle (its connection's, for a connect) was made, or, for a fetch, during
// the run it fetches from; a cancel that reached a run that cannot end by itself (a latch nobody may open
// first) ends it with HY008, the run's own record first; every call answers a return code of its kind's
// table (a free never warns); a SQL_ERROR carries its own record (a state of its kind's table, the HY008
// of a cancel that reached it, the HY010 of a call after need data ended or beside a run), and a
// SQL_SUCCESS_WITH_INFO its warning, first unless another call on the handle overlapped it, whose records
// may come before it: only a call still under way there once it returned (or a cancel made then) may have
// taken them, and the records read are some call's states all the same; a refusal (HY010) is a call's own
// only for what makes one (a call beside it on its handle or on what its teardown deletes, a teardown of
// its handle, a state a call that ended left, a call on a statement that uses the descriptor or belongs
// to the connection, or the state by which the driver refuses the few kinds that have one, unless the model
// knows the handle out of it: a fetch right after an execute that answered rows, the free of a connection
// right after its disconnect, with no other call on them since; never a free's, a close's, a binding's or
// an attribute's); a query timeout's HYT00 only on a statement where it or its connection held one; a
// cancel in need data ends need data (the SQLPutData after it is refused); the diagnostics warn only of a text cut short, and an execute finds
// no row only for a statement that counts them; the rows read are the
// fake's, in order. Steps on a thread's own statement judge a cancel that comes 0-250 us into a fresh
// thread's first call (a cancel that the driver's witness numbers after the call's entry read its count
// must end it; one numbered before is not the call's), the rows of a query, a short call on a
// statement with no run while a copy from its sibling's running IPD waits, a close or free of a
// statement, with nothing of its own under way, while its sibling, sharing its explicit ARD or APD, runs,
// and the free of a descriptor that only detaches such a statement while its call waits for that run.
//
// Each call must also answer within its bound; a watchdog ends the process with every thread's call and
// the seed when one does not. A short call's bound (15 s) is well below a latch's own (40 s): a short call
// that waits behind a run nobody follows passes it.
//
// Two runs: one with synchronous runs only, where several threads execute and fetch on one statement at
// once, and one that adds asynchronous runs, where a statement's execute or fetch is one thread's at a
// time (another thread's call of the same function would poll it).
//
// FUZZ_HANDLES_SEED repeats the calls each thread picks (the handles they land on depend on the timing);
// FUZZ_HANDLES_SECONDS (45 a run), FUZZ_HANDLES_THREADS (8), FUZZ_HANDLES_STEPS (steps per thread, no limit
// when 0) and FUZZ_HANDLES_ACTIONS (a comma-separated list of action names, all when empty) narrow a run
// down to a finding; FUZZ_HANDLES_PROGRESS=1 prints every thread's call every 2 s, and
// FUZZ_HANDLES_TRACE=<file> writes every call, by start time, to the file at the end;
// FUZZ_HANDLES_ASYNC=1 makes only the run with asynchronous execution, FUZZ_HANDLES_ASYNC=0 only the other.
// FUZZ_HANDLES_KNOWN (comma-separated) lists rules, by their names in brackets, whose findings are printed
// as KNOWN and fail nothing, and may name what a known fault turns into a hang, to leave it out:
// held-connect, cancel-in-need-data, end-tran, stmt-defaults (the statement attributes a connection gives
// its statements, set on shared connections), cursor-name (SQLSetCursorName and SQLGetCursorName on shared
// statements) (see IsListedKnown). Unset, it lists the findings still open (HANDLE_FUZZ_OPEN_FINDINGS in
// tests/integration/CMakeLists.txt); "none" lists nothing. FUZZ_HANDLES_ODBC2=<thread> makes that thread
// an ODBC 2 application on its own environment (-1: none; unset, half of the seeds pick one).
//
// Values are judged too: a statement's ARD and APD name its implicit descriptor or a live explicit one of
// its connection; an attribute read answers what the sets on its handle may have left, by the table's
// order stamps (the latest set that returned before it began, or a set beside it; the default when none
// returned), a statement's sets and its connection's in one order, and the autocommit off that a connect
// under way may apply; a cursor name read is the statement's own
// (its sets', or the driver's implicit SQL_CUR and its handle's number), and no two statements of a
// connection hold one name once their sets returned; on a thread's own connection, which no other thread
// calls, every value set reads back (statement
// attributes, a connection's statement defaults on a statement allocated after them, a cursor name that
// the connection's other statement may not take, the autocommit mode around a commit or a rollback), and a
// cancel with nothing running leaves an ODBC 3 application's cursor and closes an ODBC 2 application's.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/HandleFuzz/HandleFuzzJudge.h"
#include "integration/Support/CancelWitnessHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using HandleFuzz::CallKind;
using HandleFuzz::Joined;
using HandleFuzz::Observation;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A call that ends by itself (a teardown too, and a call whose run was cancelled, counted from the
// cancel): room for a loaded CPU and the sanitizers.
const milliseconds CALL_LIMIT(30000);
// A latched run that nobody opens or cancels ends by itself after this.
const int LATCH_SECONDS = 40;
// The first-call cancels excused (counted before the driver's read) allowed: one in this many, and one more;
// of them, with the thread running without a stall from its begin to the read, one in the second.
const long FIRST_CALL_EXCUSED_PER = 100;
const long FIRST_CALL_EXCUSED_RUNNING_PER = 1000;
// Half the first-call cancels are aimed at the call's begin instead of made once it was seen: both threads
// wait for one instant, the call starts then and the cancel is made at an offset from it, within AIM_JITTER
// of the aim (one for all threads). A cancel takes microseconds of its own to reach its count, how many
// depends on the build and the machine: the aim moves by AIM_STEP after each, later when the cancel was
// counted before the begin, sooner when after the driver's read, so that the counts gather around the call's first
// instructions, where a driver that works before its read is met. Of the aimed cancels excused with the
// thread running throughout, one in FIRST_CALL_AIMED_EXCUSED_RUNNING_PER and one more: a correct driver in a
// Debug build shows 1 in 20 to 1 in 50 of them. (Eight threads share the CPUs: a cancel's own path varies by
// tens of microseconds, and a driver that spins 3 us before its read shows no more. The time from the begin to
// the driver's read finds it: PrologueTimes, over a third of the calls whose cancel is not aimed.)
const std::chrono::nanoseconds AIM_FIRST(-5000);
const std::chrono::nanoseconds AIM_JITTER(2000);
const std::chrono::nanoseconds AIM_STEP(500);
const long FIRST_CALL_AIMED_EXCUSED_RUNNING_PER = 8;
const milliseconds LONG_LIMIT(LATCH_SECONDS * 1000 + 30000);
// A short call may wait for a lock that a run holds, and the run for its turn behind its connection's
// other runs, each of which a release opens or the timer cancels within seconds: well below a latch's
// own bound, so that a short call waiting behind a run that nobody follows (an orphan, or a cancel that
// was lost) passes it.
const milliseconds SHORT_LIMIT(15000);
// After a cancel that surely reached a run that cannot end by itself, the run ends within this (well
// before the calls queued behind it pass their own bound).
const milliseconds CANCELLED_LIMIT(8000);
// The rows every query of the fake answers (set at the start), as a fetch of both columns reads them.
const char* const FAKE_ROWS = "a,1|b,2|c,3";
const std::vector<std::string> FAKE_ROW_CELLS{"a,1", "b,2", "c,3"};
// The cursor names the fuzzer gives the statements of the table: few, so that a name another statement
// of the connection holds is refused now and then.
const std::vector<std::string> CURSOR_NAMES{"fuzz_cur_0", "fuzz_cur_1", "fuzz_cur_2"};
// A wait of the table's gate lasts as long as the calls it waits for; then the gate gives up by itself.
const milliseconds GATE_LIMIT(LONG_LIMIT + milliseconds(10000));
// The watch reports a gate still shut this long after its own limit: a gate that gave up wakes from its
// wait some milliseconds late on busy CPUs, and an action of a thread's own allocation (a latched run
// among others) may keep every gate shut that long.
const milliseconds GATE_WAKE_SLACK(5000);
const std::size_t HISTORY = 24;
const std::size_t OTHERS_HISTORY = 8;
// For Observe: the records' read is the last that ErrorStates made on this thread.
const SQLRETURN LAST_READ = -1000;
const std::size_t MOST_FINDINGS = 40;
// A short call or teardown that took this long is printed.
const long long SLOW_MS = 2000;
// A run held on a latch that no release opens is cancelled after this, as by a query timer.
const milliseconds OVERDUE(3000);

enum Kind
{
    ENV,
    DBC,
    STMT,
    DESC,
    IMP_DESC
};

const char* const KIND_NAMES[] = {"env", "dbc", "stmt", "desc", "impdesc"};
const SQLSMALLINT HANDLE_TYPES[] = {SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT, SQL_HANDLE_DESC,
                                    SQL_HANDLE_DESC};
// Slots of the shared table, by kind (a statement's implicit descriptors go with it).
const std::size_t SLOTS[] = {2, 4, 8, 4};
// A statement's implicit descriptors, in this order.
const SQLINTEGER IMPLICIT_ATTRIBUTES[] = {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_ROW_DESC,
                                          SQL_ATTR_IMP_PARAM_DESC};
const char* const IMPLICIT_NAMES[] = {"ARD", "APD", "IRD", "IPD"};

// What a call is to its statement's runs. The driver runs an execute or a fetch as a run whether or not
// it is asynchronous, and a call refused beside a run reads that run's records first; the model notes
// when each began. An asynchronous run (or a connect, or need data) is also the thread's own to follow to
// its end: the model holds the statement for it.
enum class RunHold
{
    NONE,
    NOTED,
    HELD
};

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

std::string Hex(SQLHANDLE in_handle)
{
    std::ostringstream out;
    out << reinterpret_cast<std::uintptr_t>(in_handle);
    return out.str();
}

// One object the fuzzer allocated. Its number is never given to the driver once another object may own
// it: see Table.
struct Entry
{
    Entry(Kind in_kind, SQLHANDLE in_handle, Entry* in_parent, long in_id, const std::string& in_role = "")
        : m_kind(in_kind), m_handle(in_handle), m_parent(in_parent), m_id(in_id), m_role(in_role)
    {
    }

    std::string Name() const
    {
        std::string name = std::string(KIND_NAMES[m_kind]) + "#" + std::to_string(m_id) + m_role + "(h=" + Hex(m_handle);
        return name + (m_parent ? ", of " + std::string(KIND_NAMES[m_parent->m_kind]) + "#" +
                                      std::to_string(m_parent->m_id)
                                : std::string()) +
               ")";
    }

    bool Descends(const Entry* in_ancestor) const
    {
        for (const Entry* parent = m_parent; nullptr != parent; parent = parent->m_parent)
        {
            if (parent == in_ancestor)
            {
                return true;
            }
        }
        return false;
    }

    const Kind m_kind;
    const SQLHANDLE m_handle;
    Entry* const m_parent;
    const long m_id;
    const std::string m_role;
    // A statement's ARD, APD, IRD and IPD, set before the statement is published.
    std::vector<Entry*> m_implicit;
    // Guarded by the table's mutex. A statement's: the explicit descriptors an adoption on it named, from the
    // adoption's start on (one of them may be its ARD or APD, and its free then resets the statement).
    std::set<const Entry*> m_adopted;
    // A query timeout other than zero was set on it (a statement's, or a connection's, which it passes on to
    // its statements); a connection's also, on one of its statements.
    bool m_hasHeldTimeout = false;
    bool m_hasStatementTimeout = false;
    // A statement's: when the last execute that went through and answered rows began, a cursor open since;
    // a connection's: when the last disconnect that went through began, disconnected since. The model
    // knows the state only while no other call on it (on its connection, for a statement) came since
    // (Table::IsStateKnown).
    Clock::time_point m_knownSince;

    // Guarded by the table's mutex.
    bool m_isDead = false;
    // In the table (an implicit descriptor goes with its statement).
    bool m_isPlaced = false;
    int m_users = 0;
    // Calls that began on it: another call's records may replace those of a call that overlapped it.
    long m_calls = 0;
    int m_teardowns = 0;
    long m_teardownStarts = 0;
    // Teardowns of its children: the free of a statement clears its connection's records too.
    int m_childTeardowns = 0;
    long m_childTeardownStarts = 0;
    // A statement's execute or fetch is under way (asynchronous runs only): another thread's call of the
    // same function would poll that run and could take its end, and the first thread's next poll would
    // then start a run of its own that nobody follows.
    bool m_isRunning = false;
    // The cancels made on it: when each entered (logged before it was called) and returned (the far
    // future while it runs).
    std::deque<std::pair<Clock::time_point, Clock::time_point>> m_cancels;
    // When the calls on it under way began.
    std::multiset<Clock::time_point> m_activeStarts;
    // When the last execute that went through began: a cancel made during it may stop the query it
    // started, and the first fetch then answers HY008.
    Clock::time_point m_lastRunStart;
    // When the last runs began (executes, fetches, need data), whatever they answered: a call refused
    // beside one reads its records first.
    std::deque<Clock::time_point> m_runStarts;
    // When the last calls on it (cancels apart, which m_cancels keeps) and the teardowns of its children
    // began and ended (the far future while under way): any of them may clear its records.
    std::deque<std::pair<Clock::time_point, Clock::time_point>> m_callSpans;
    // The sets of its attributes' values, by attribute, and of its cursor name (a statement's), each with
    // the table's stamps of its beginning and its return: a getter answers what they may have left
    // (HandleFuzz::PossibleValues). A connection's are its statements' defaults too, and passed on to them.
    std::map<SQLINTEGER, std::vector<HandleFuzz::ValueSet<SQLULEN>>> m_sets;
    std::vector<HandleFuzz::ValueSet<std::string>> m_cursorNames;
    // When a free that went through ended it.
    Clock::time_point m_diedAt;
    // When teardowns of it (as their target) began and ended (the far future while under way).
    std::deque<std::pair<Clock::time_point, Clock::time_point>> m_teardownSpans;
    // A statement's: when a call that ended may have left it waiting (the far future while it may still
    // wait), and whether need data (which a cancel ends) or an asynchronous run (whose end a poll takes).
    struct Left
    {
        Clock::time_point m_from;
        Clock::time_point m_to;
        bool m_isNeedData;
    };
    std::deque<Left> m_left;
};

// When a call returned and when the read of its records after it ended: a call on its handle that was
// under way between the two may have cleared them. Where the driver numbers exits and clears (the witness
// this program exports), the order of its numbers decides instead (HandleFuzz::Observation): the call's
// exit (0: not numbered) and the latest clear of the records read, taken at the read's end.
struct ReadTimes
{
    Clock::time_point m_returned;
    Clock::time_point m_readEnd;
    std::uint64_t m_exit = 0;
    WitnessedClear m_clear;
};

// The label of a thread started for one call of worker k (LabelThread): FRESH_LABEL + k.
const int FRESH_LABEL = 100;

// On the thread that made a call (or adopted its exit), right after it returned: the number of its exit
// from the driver, when the thread's last exit was on in_handle (0 otherwise).
std::uint64_t ExitOn(SQLHANDLE in_handle)
{
    const WitnessedExit exit = LastExit();
    return (exit.m_handle == in_handle) ? exit.m_number : 0;
}

// What a call holds of the table: the entries it names, as they were when it began.
struct Use
{
    std::vector<Entry*> m_entries;
    std::vector<bool> m_wasDead;
    std::vector<bool> m_isRaced;
    std::vector<long> m_starts;
    std::vector<long> m_callsAt;
    std::vector<long> m_childTeardownsAt;
    // Another call on the entry overlapped this one.
    std::vector<bool> m_isShared;
    // A teardown's: what it deletes when it goes through.
    std::vector<Entry*> m_covered;
    bool m_isTeardown = false;
    bool m_isAllocation = false;
    // Holds its statement's turn for runs (Entry::m_isRunning).
    bool m_isRun = false;
    // A cancel, set before the call enters the table: its span is the cancel's own (Entry::m_cancels).
    bool m_isCancel = false;
    // When it began, when the earliest call on each entry that overlapped it began, and when it left.
    Clock::time_point m_start;
    std::vector<Clock::time_point> m_earliest;
    Clock::time_point m_end;
    // A teardown that went through ended the entry while the call ran.
    std::vector<bool> m_isEndedDuring;

    bool WasDead(std::size_t in_index) const { return (in_index < m_wasDead.size()) && m_wasDead[in_index]; }
    bool IsRaced(std::size_t in_index) const { return (in_index < m_isRaced.size()) && m_isRaced[in_index]; }
    bool IsShared(std::size_t in_index) const { return (in_index < m_isShared.size()) && m_isShared[in_index]; }
    bool IsEndedDuring(std::size_t in_index) const
    {
        return (in_index < m_isEndedDuring.size()) && m_isEndedDuring[in_index];
    }
};

// The shared handles. The driver gives a freed number to the next allocation, so a call on a number that
// may have been given back (its object freed, or a teardown of it under way) never runs beside an
// allocation: then a call on a freed entry must answer SQL_INVALID_HANDLE, and a call on a live one never
// does unless a teardown of it raced the call. Allocations wait for the teardowns under way and for the
// calls on freed entries; those wait for the allocations under way, and stand behind those waiting.
// Teardowns and allocations take turns in the order they came: each waits for those of the other kind
// under way and for those that began to wait before it, so that a stream of either never shuts the
// other out.
class Table
{
public:
    Table()
    {
        for (int kind = ENV; kind <= DESC; ++kind)
        {
            m_slots[kind].resize(SLOTS[kind], nullptr);
        }
    }

    using Picker = std::function<bool(std::vector<Entry*>&)>;

    // Holds for a call what in_pick picks under the lock; false when it picked nothing or the gate
    // stayed shut past its bound. A held run holds its statement (a connect its connection), the first
    // entry, for itself: none when another run has it.
    bool EnterCall(const Picker& in_pick, Use& out_use, RunHold in_run = RunHold::NONE)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        // Whether this call on a freed entry holds back the allocations that would start
        // (m_deadUsersWaiting) while it waits for those under way.
        bool isHoldingBack = false;
        auto standDown = [&]()
        {
            if (isHoldingBack)
            {
                isHoldingBack = false;
                --m_deadUsersWaiting;
                m_changed.notify_all();
            }
        };
        for (;;)
        {
            std::vector<Entry*> entries;
            if (!in_pick(entries))
            {
                standDown();
                return false;
            }
            const bool isAnyDead =
                std::any_of(entries.begin(), entries.end(), [](const Entry* in_entry) { return in_entry->m_isDead; });
            if ((RunHold::HELD == in_run) && entries.front()->m_isRunning)
            {
                standDown();
                return false;
            }
            // A call on a freed entry goes once no allocation is under way (one could take the entry's
            // number). One that found allocations under way holds back those that would start, so that it
            // gets its turn; one that found allocations only waiting stands behind them, unseen, and holds
            // back nothing: allocations wait for every call on a freed entry, and a steady stream of such
            // calls, each going in its turn, would keep them out past their bound.
            const bool mayGo = !isAnyDead || ((0 == m_allocations) && (isHoldingBack || (0 == m_allocationsWaiting)));
            if (mayGo)
            {
                standDown();
                Register(entries, out_use);
                if (RunHold::HELD == in_run)
                {
                    entries.front()->m_isRunning = true;
                    out_use.m_isRun = true;
                }
                if (RunHold::NONE != in_run)
                {
                    std::deque<Clock::time_point>& starts = entries.front()->m_runStarts;
                    starts.push_back(out_use.m_start);
                    if (starts.size() > 8)
                    {
                        starts.pop_front();
                    }
                }
                return true;
            }
            if (!isHoldingBack && (0 != m_allocations))
            {
                isHoldingBack = true;
                ++m_deadUsersWaiting;
            }
            if (std::cv_status::timeout == m_changed.wait_until(lock, deadline))
            {
                standDown();
                return false;
            }
        }
    }

    // What the gates count, for a report of a wait past its bound; empty when the table is busy.
    std::string Counts()
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
        {
            return std::string();
        }
        return "allocations " + std::to_string(m_allocations) + " (" + std::to_string(m_allocationsWaiting) +
               " waiting), teardowns " + std::to_string(m_teardowns) + " (" +
               std::to_string(m_teardownTickets.size()) + " waiting), calls on freed entries " +
               std::to_string(m_deadUsers) + " (" + std::to_string(m_deadUsersWaiting) + " holding allocations back)";
    }

    // Holds for a teardown of in_pick's first entry; what it deletes when it succeeds: the entry and what
    // it owns (a disconnect deletes the statements only, and leaves the connection and its explicit
    // descriptors).
    bool EnterTeardown(const Picker& in_pick, bool in_isDisconnect, Use& out_use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        const std::uint64_t ticket = m_nextTicket++;
        m_teardownTickets.insert(ticket);
        bool isTurn = true;
        while (isTurn && ((0 != m_allocations) || IsAnyBefore(m_allocationTickets, ticket)))
        {
            isTurn = (std::cv_status::timeout != m_changed.wait_until(lock, deadline));
        }
        m_teardownTickets.erase(m_teardownTickets.find(ticket));
        m_changed.notify_all();
        if (!isTurn)
        {
            return false;
        }
        std::vector<Entry*> entries;
        if (!in_pick(entries))
        {
            return false;
        }
        Register(entries, out_use);
        out_use.m_isTeardown = true;
        Entry* target = entries.front();
        out_use.m_covered.push_back(target);
        ForEachLive(
            [&](Entry* in_entry)
            {
                if (in_entry->Descends(target) && !(in_isDisconnect && (DESC == in_entry->m_kind)))
                {
                    out_use.m_covered.push_back(in_entry);
                }
            });
        for (Entry* entry : out_use.m_covered)
        {
            ++entry->m_teardowns;
            ++entry->m_teardownStarts;
        }
        if (nullptr != target->m_parent)
        {
            ++target->m_parent->m_childTeardowns;
            ++target->m_parent->m_childTeardownStarts;
            OpenSpan(target->m_parent, out_use.m_start);
        }
        out_use.m_starts[0] = target->m_teardownStarts;
        Open(target->m_teardownSpans, out_use.m_start);
        ++m_teardowns;
        return true;
    }

    // Waits, within the gate's limit, until no teardown and no user of a dead entry stands or waits, as
    // an allocation may take the number of a freed entry; whether the turn came.
    bool AwaitAllocationTurn(std::unique_lock<std::mutex>& io_lock)
    {
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        ++m_allocationsWaiting;
        const std::uint64_t ticket = m_nextTicket++;
        m_allocationTickets.insert(ticket);
        bool isTurn = true;
        while (isTurn && ((0 != m_teardowns) || IsAnyBefore(m_teardownTickets, ticket) || (0 != m_deadUsers) ||
                          (0 != m_deadUsersWaiting)))
        {
            isTurn = (std::cv_status::timeout != m_changed.wait_until(io_lock, deadline));
        }
        m_allocationTickets.erase(m_allocationTickets.find(ticket));
        --m_allocationsWaiting;
        m_changed.notify_all();
        return isTurn;
    }

    // Holds for an allocation into slot in_slot of in_kind (which must be empty or hold a freed entry)
    // on the parent in_pick picks (none for an environment).
    bool EnterAllocation(Kind in_kind, std::size_t in_slot, const Picker& in_pick, Use& out_use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!AwaitAllocationTurn(lock))
        {
            return false;
        }
        Entry* held = m_slots[in_kind][in_slot];
        std::vector<Entry*> entries;
        if (((nullptr != held) && !held->m_isDead) || !in_pick(entries) ||
            std::any_of(entries.begin(), entries.end(), [](const Entry* in_entry) { return in_entry->m_isDead; }))
        {
            return false;
        }
        Register(entries, out_use);
        out_use.m_isAllocation = true;
        ++m_allocations;
        return true;
    }

    // Holds for an allocation of a thread's own, outside the table, which may take the number of a freed
    // entry as any allocation does: it waits as one, and ends with Leave.
    bool EnterOwnAllocation(Use& out_use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!AwaitAllocationTurn(lock))
        {
            return false;
        }
        out_use.m_start = Clock::now();
        out_use.m_isAllocation = true;
        ++m_allocations;
        return true;
    }

    // Ends what Enter* began. A teardown that went through deletes what it covered; an allocation places
    // its new entry (with its implicit descriptors) and answers what the driver's numbering did wrong.
    //
    // A call that answered SQL_INVALID_HANDLE (in_isSettling) on an entry that a teardown under way
    // covers waits, bounded, for that teardown's end: whether the handle went decides the answer.
    std::string Leave(Use& io_use, bool in_hasSucceeded, bool in_keepsTarget, Entry* in_new = nullptr,
                      std::size_t in_slot = 0, bool in_isSettling = false)
    {
        std::string wrong;
        std::unique_lock<std::mutex> lock(m_mutex);
        io_use.m_end = Clock::now();
        if (in_isSettling)
        {
            const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
            // A teardown's own mark on its target is not another's.
            const int own = io_use.m_isTeardown ? 1 : 0;
            auto isUnderTeardown = [&]()
            {
                for (std::size_t i = 0; i < io_use.m_entries.size(); ++i)
                {
                    const Entry* entry = io_use.m_entries[i];
                    if (!entry->m_isDead && (entry->m_teardowns - ((0 == i) ? own : 0) > 0))
                    {
                        return true;
                    }
                }
                return false;
            };
            while (isUnderTeardown() && (std::cv_status::timeout != m_changed.wait_until(lock, deadline)))
            {
            }
        }
        if (io_use.m_isRun)
        {
            io_use.m_entries.front()->m_isRunning = false;
        }
        for (std::size_t i = 0; i < io_use.m_entries.size(); ++i)
        {
            Entry* entry = io_use.m_entries[i];
            if (!io_use.m_isCancel)
            {
                CloseSpan(entry, io_use.m_start, io_use.m_end);
            }
            --entry->m_users;
            auto started = entry->m_activeStarts.find(io_use.m_start);
            if (started != entry->m_activeStarts.end())
            {
                entry->m_activeStarts.erase(started);
            }
            if (entry->m_isDead)
            {
                --m_deadUsers;
            }
            if (entry->m_teardownStarts != io_use.m_starts[i])
            {
                io_use.m_isRaced[i] = true;
            }
            io_use.m_isEndedDuring.push_back(entry->m_isDead && !io_use.m_wasDead[i] &&
                                             (io_use.m_isRaced[i] || (0 != entry->m_teardowns)));
            if ((entry->m_calls != io_use.m_callsAt[i]) || (0 != entry->m_users) ||
                (entry->m_childTeardownStarts != io_use.m_childTeardownsAt[i]) || (0 != entry->m_childTeardowns))
            {
                io_use.m_isShared[i] = true;
            }
        }
        if (io_use.m_isTeardown)
        {
            Entry* target = io_use.m_covered.front();
            Close(target->m_teardownSpans, io_use.m_start, io_use.m_end);
            if (nullptr != target->m_parent)
            {
                --target->m_parent->m_childTeardowns;
                CloseSpan(target->m_parent, io_use.m_start, io_use.m_end);
            }
            for (Entry* entry : io_use.m_covered)
            {
                --entry->m_teardowns;
                if (in_hasSucceeded && !(in_keepsTarget && (entry == io_use.m_covered.front())))
                {
                    Kill(entry);
                }
            }
            --m_teardowns;
        }
        if (io_use.m_isAllocation)
        {
            if (nullptr != in_new)
            {
                wrong = Place(in_new, in_slot);
            }
            --m_allocations;
        }
        m_changed.notify_all();
        return wrong;
    }

    // A new entry's identity (its object is the caller's until Leave places it).
    Entry* Make(Kind in_kind, SQLHANDLE in_handle, Entry* in_parent, const std::string& in_role = "")
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.emplace_back(new Entry(in_kind, in_handle, in_parent, m_nextId++, in_role));
        return m_all.back().get();
    }

    // Under the lock (from a Picker): the entry of a slot, null when empty.
    Entry* Slot(Kind in_kind, std::uint64_t in_draw) const
    {
        return m_slots[in_kind][in_draw % m_slots[in_kind].size()];
    }

    // Under the lock: one of the explicit descriptors or of a statement's implicit ones.
    Entry* AnyDescriptor(std::uint64_t in_draw) const
    {
        const std::uint64_t explicitCount = m_slots[DESC].size();
        const std::uint64_t pick = in_draw % (explicitCount + 4 * m_slots[STMT].size());
        if (pick < explicitCount)
        {
            return m_slots[DESC][pick];
        }
        Entry* stmt = m_slots[STMT][(pick - explicitCount) / 4];
        return (nullptr == stmt) ? nullptr : stmt->m_implicit[(pick - explicitCount) % 4];
    }

    // The live explicit descriptor of that number, null when none: one a statement adopted was in a slot,
    // and a live one leaves its slot to no other.
    Entry* LiveDescriptor(SQLHANDLE in_handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry* entry : m_slots[DESC])
        {
            if ((nullptr != entry) && !entry->m_isDead && (in_handle == entry->m_handle))
            {
                return entry;
            }
        }
        return nullptr;
    }

    // What is still live, once every thread has stopped: statements first, environments last.
    std::vector<Entry*> Live()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Entry*> live;
        for (int kind : {STMT, DESC, DBC, ENV})
        {
            for (const std::unique_ptr<Entry>& entry : m_all)
            {
                if ((kind == entry->m_kind) && !entry->m_isDead && entry->m_isPlaced)
                {
                    live.push_back(entry.get());
                }
            }
        }
        return live;
    }

    // A cancel on in_entry enters now: logged before the driver is called, so that a call that ends
    // meanwhile sees it. Answers the cancel's mark for CancelReturned.
    Clock::time_point CancelEnters(Entry* in_entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        std::deque<std::pair<Clock::time_point, Clock::time_point>>& cancels = in_entry->m_cancels;
        while (!cancels.empty() && (cancels.size() > 4096 || (now - cancels.front().second > std::chrono::minutes(3))))
        {
            cancels.pop_front();
        }
        cancels.emplace_back(now, Clock::time_point::max());
        return now;
    }

    void CancelReturned(Entry* in_entry, Clock::time_point in_entered)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::pair<Clock::time_point, Clock::time_point>& cancel : in_entry->m_cancels)
        {
            if ((cancel.first == in_entered) && (Clock::time_point::max() == cancel.second))
            {
                cancel.second = Clock::now();
                return;
            }
        }
    }

    // Whether a cancel on in_entry was under way at some time between in_from and in_to.
    bool IsCancelBetween(const Entry* in_entry, Clock::time_point in_from, Clock::time_point in_to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::any_of(in_entry->m_cancels.begin(), in_entry->m_cancels.end(),
                           [&](const std::pair<Clock::time_point, Clock::time_point>& in_cancel)
                           { return (in_cancel.first < in_to) && (in_cancel.second > in_from); });
    }

    // Whether a run whose records in_entry's may read may have ended at a query timeout: for a statement
    // (or its implicit descriptor), one other than zero was set on it or on its connection, which passes it
    // on; for any other handle, on its connection or one of the connection's statements.
    bool MayHaveTimedOut(const Entry* in_entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Entry* stmt = (nullptr == in_entry) ? nullptr
                            : (STMT == in_entry->m_kind) ? in_entry
                            : (IMP_DESC == in_entry->m_kind) ? in_entry->m_parent
                                                             : nullptr;
        if (nullptr != stmt)
        {
            return stmt->m_hasHeldTimeout || stmt->m_parent->m_hasHeldTimeout;
        }
        for (const Entry* entry = in_entry; nullptr != entry; entry = entry->m_parent)
        {
            if ((DBC == entry->m_kind) && (entry->m_hasHeldTimeout || entry->m_hasStatementTimeout))
            {
                return true;
            }
        }
        return false;
    }

    // A call on io_entry that began at in_start went through and left it in a state the model knows (a
    // statement's cursor open, a connection disconnected): only when no other call on it, and no cancel,
    // overlapped it, as one could have changed the state after it.
    void StateLearnt(Entry* io_entry, Clock::time_point in_start)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        io_entry->m_knownSince =
            IsOtherCallBetween(io_entry, in_start, in_start, Clock::now()) ? Clock::time_point() : in_start;
    }

    // Whether in_entry is still in the state the model learnt (StateLearnt) as a call on it that began at
    // in_start begins: no other call on it (on its connection, for a statement) and no cancel came between.
    bool IsStateKnown(const Entry* in_entry, Clock::time_point in_start)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point since = in_entry->m_knownSince;
        return (Clock::time_point() != since) && !IsOtherCallBetween(in_entry, since, since, in_start);
    }

    Clock::time_point LastRunStart(const Entry* in_entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return in_entry->m_lastRunStart;
    }

    // The start of the latest run on the entry that began before in_time, other than the call's own
    // (in_own); the epoch when none did.
    Clock::time_point OtherRunStartBefore(const Entry* in_entry, Clock::time_point in_time, Clock::time_point in_own)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Clock::time_point latest;
        for (const Clock::time_point start : in_entry->m_runStarts)
        {
            if ((start < in_time) && (start != in_own))
            {
                latest = std::max(latest, start);
            }
        }
        return latest;
    }

    void RunWentThrough(Entry* in_entry, Clock::time_point in_start)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        in_entry->m_lastRunStart = std::max(in_entry->m_lastRunStart, in_start);
    }

    // Whether a call on in_entry other than the one that began at in_own may have cleared the records
    // of that call, read as in_times says: a cancel that entered between its return and the read's end
    // (from in_own on, when in_isCancelable is false: a cancel that finds no cancelable call under way is
    // a call of its own) or, when its exit was not numbered, a call under way at some time then. A
    // numbered exit leaves the other calls to the driver's numbers (HandleFuzz::Observation): a call
    // under way then may have cleared them before the call left the driver.
    bool IsClearable(const Entry* in_entry, Clock::time_point in_own, const ReadTimes& in_times, bool in_isCancelable)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool isOwnSkipped = false;
        for (const std::pair<Clock::time_point, Clock::time_point>& span : in_entry->m_callSpans)
        {
            if (0 != in_times.m_exit)
            {
                // Numbered: the driver's order decides, not the spans.
                break;
            }
            if (!isOwnSkipped && (in_own == span.first))
            {
                isOwnSkipped = true;
                continue;
            }
            if ((span.first < in_times.m_readEnd) && (span.second > in_times.m_returned))
            {
                return true;
            }
        }
        // A cancel that entered while a cancelable call ran finds it, unless it returned after the call did.
        return std::any_of(in_entry->m_cancels.begin(), in_entry->m_cancels.end(),
                           [&](const std::pair<Clock::time_point, Clock::time_point>& in_cancel)
                           {
                               if (in_cancel.first >= in_times.m_readEnd)
                               {
                                   return false;
                               }
                               return in_isCancelable ? ((in_cancel.first > in_own) && (in_cancel.second > in_times.m_returned))
                                                      : (in_cancel.second > in_own);
                           });
    }

    // What may have refused (HY010) a call on in_entry made from in_from to in_to, besides the calls on the
    // entry itself: see HandleFuzz::Observation.
    struct Causes
    {
        bool m_isTeardownDuring = false;
        bool m_isUserBusy = false;
        bool m_isStateLeft = false;
    };
    Causes CausesOf(const Entry* in_entry, Clock::time_point in_from, Clock::time_point in_to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Causes causes;
        // The calls and the states of the statements that use or belong to it.
        auto users = [&](const Entry* in_stmt)
        {
            causes.m_isUserBusy = causes.m_isUserBusy || IsAnyBetween(in_stmt->m_callSpans, in_from, in_to);
            causes.m_isStateLeft = causes.m_isStateLeft || IsLeftBetween(in_stmt, in_from, in_to);
        };
        switch (in_entry->m_kind)
        {
            case STMT:
            {
                causes.m_isStateLeft = IsLeftBetween(in_entry, in_from, in_to);
                // The free of an explicit descriptor marks the statements that use it (it resets them to
                // their own): only one an adoption on the statement named may be its.
                for (const Entry* desc : in_entry->m_adopted)
                {
                    causes.m_isTeardownDuring =
                        causes.m_isTeardownDuring || IsAnyBetween(desc->m_teardownSpans, in_from, in_to);
                }
                break;
            }
            case IMP_DESC:
                users(in_entry->m_parent);
                break;
            case DESC:
            {
                // Any statement of its connection may use it; their teardowns and its connection's reset
                // what they hold of it.
                const Entry* dbc = in_entry->m_parent;
                causes.m_isTeardownDuring = IsAnyBetween(dbc->m_teardownSpans, in_from, in_to);
                ForEachStatement(
                    [&](const Entry* in_stmt)
                    {
                        if (dbc == in_stmt->m_parent)
                        {
                            users(in_stmt);
                            causes.m_isTeardownDuring = causes.m_isTeardownDuring ||
                                                        IsAnyBetween(in_stmt->m_teardownSpans, in_from, in_to);
                        }
                    });
                break;
            }
            case DBC:
                ForEachStatement(
                    [&](const Entry* in_stmt)
                    {
                        if (in_entry == in_stmt->m_parent)
                        {
                            users(in_stmt);
                        }
                    });
                break;
            case ENV:
                for (Entry* dbc : m_slots[DBC])
                {
                    causes.m_isUserBusy = causes.m_isUserBusy ||
                                          ((nullptr != dbc) && (in_entry == dbc->m_parent) &&
                                           IsAnyBetween(dbc->m_callSpans, in_from, in_to));
                }
                ForEachStatement(
                    [&](const Entry* in_stmt)
                    {
                        if (in_entry == in_stmt->m_parent->m_parent)
                        {
                            users(in_stmt);
                        }
                    });
                break;
        }
        return causes;
    }

    // Whether a call ran on one of in_entries between in_from and in_to (a teardown's: on what it deletes).
    bool IsCallBetween(const std::vector<Entry*>& in_entries, Clock::time_point in_from, Clock::time_point in_to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::any_of(in_entries.begin(), in_entries.end(),
                           [&](const Entry* in_entry) { return IsAnyBetween(in_entry->m_callSpans, in_from, in_to); });
    }

    // A call that ended may have left in_stmt waiting: need data, or an asynchronous run nobody polls.
    void LeftWaiting(Entry* in_stmt, bool in_isNeedData)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        in_stmt->m_left.push_back(Entry::Left{Clock::now(), Clock::time_point::max(), in_isNeedData});
        while ((in_stmt->m_left.size() > 64) && (Clock::time_point::max() != in_stmt->m_left.front().m_to))
        {
            in_stmt->m_left.pop_front();
        }
    }

    // in_stmt waits no more, as a run that went through or a cancel that ended need data shows (a cancel
    // ends need data, not a run left to its poll).
    void NoLongerWaiting(Entry* in_stmt, bool in_isCancel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        for (Entry::Left& left : in_stmt->m_left)
        {
            if ((Clock::time_point::max() == left.m_to) && (!in_isCancel || left.m_isNeedData))
            {
                left.m_to = now;
            }
        }
    }

    // The table's order: each stamp comes after every stamp taken before it, under the lock. A call
    // stamped before the driver is called and again once it answered is ordered by them against every
    // other call so stamped: one whose end comes before another's beginning returned before that began.
    std::uint64_t Stamp()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ++m_order;
    }

    // A set of in_value on in_entry's in_attribute begins: answers its stamp, for SetReturned.
    std::uint64_t SetBegins(Entry* in_entry, SQLINTEGER in_attribute, SQLULEN in_value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((SQL_ATTR_QUERY_TIMEOUT == in_attribute) && (0 != in_value))
        {
            in_entry->m_hasHeldTimeout = true;
            if (STMT == in_entry->m_kind)
            {
                in_entry->m_parent->m_hasStatementTimeout = true;
            }
        }
        return Begins(in_entry->m_sets[in_attribute], in_value);
    }

    void SetReturned(Entry* in_entry, SQLINTEGER in_attribute, std::uint64_t in_begin, SQLRETURN in_result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Returned(in_entry->m_sets[in_attribute], in_begin, in_result);
    }

    // The values a getter of in_attribute on in_entry that began at in_begin (a stamp) and answers now may
    // read: what its sets may have left, from the default; on a statement, its own sets and its
    // connection's in one order, as the connection passes its values on to its statements.
    std::vector<SQLULEN> Values(const Entry* in_entry, SQLINTEGER in_attribute, SQLULEN in_default,
                                std::uint64_t in_begin)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t end = ++m_order;
        if (STMT == in_entry->m_kind)
        {
            return HandleFuzz::StatementValues(SetsOf(in_entry, in_attribute), SetsOf(in_entry->m_parent, in_attribute),
                                               in_begin, end, in_default);
        }
        return HandleFuzz::PossibleValues(SetsOf(in_entry, in_attribute), in_begin, end, in_default);
    }

    // A connect of in_dbc begins: answers its stamp, for ConnectReturned. A connection not connected
    // refuses autocommit off (HYC00) when it cannot tell yet whether its data source has transactions,
    // and remembers the request: every successful connect after it turns autocommit off, before it
    // returns. The model does not follow the connection's state, so after a refused off (or one under
    // way) such a connect may set it off, from its beginning on: a read beside it may find it off.
    std::uint64_t ConnectBegins(Entry* in_dbc)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t begin = ++m_order;
        HandleFuzz::ConnectBegins(in_dbc->m_sets[SQL_ATTR_AUTOCOMMIT], begin);
        return begin;
    }

    // The connect that began at in_begin answered in_result (HandleFuzz::ConnectReturned).
    void ConnectReturned(Entry* in_dbc, std::uint64_t in_begin, SQLRETURN in_result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HandleFuzz::ConnectReturned(in_dbc->m_sets[SQL_ATTR_AUTOCOMMIT], in_begin, ++m_order, SQL_SUCCEEDED(in_result));
    }

    // A statement's SQLSetCursorName of in_name begins: answers its stamp, for NameReturned.
    std::uint64_t NameBegins(Entry* in_stmt, const std::string& in_name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Begins(in_stmt->m_cursorNames, in_name);
    }

    void NameReturned(Entry* in_stmt, std::uint64_t in_begin, SQLRETURN in_result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Returned(in_stmt->m_cursorNames, in_begin, in_result);
    }

    // The cursor names a read on in_stmt that began at in_begin and answers now may read: its implicit
    // name, or one its sets gave it.
    std::vector<std::string> CursorNames(const Entry* in_stmt, std::uint64_t in_begin)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t end = ++m_order;
        return HandleFuzz::PossibleValues(in_stmt->m_cursorNames, in_begin, end,
                                          HandleFuzz::ImplicitCursorName(in_stmt->m_handle));
    }

    // Once a set of in_stmt's cursor name returned: a name it surely holds now that another live
    // statement of its connection surely holds too (neither under a teardown, no set of either under
    // way); empty when none.
    std::string JudgeCursorNamesApart(const Entry* in_stmt)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t now = ++m_order;
        auto held = [now](const Entry* in_entry)
        {
            return HandleFuzz::PossibleValues(in_entry->m_cursorNames, now, now,
                                              HandleFuzz::ImplicitCursorName(in_entry->m_handle));
        };
        if (in_stmt->m_isDead || (0 != in_stmt->m_teardowns))
        {
            return std::string();
        }
        const std::vector<std::string> names = held(in_stmt);
        std::string wrong;
        ForEachLive(
            [&](Entry* in_entry)
            {
                if (!wrong.empty() || (STMT != in_entry->m_kind) || (in_entry == in_stmt) ||
                    (in_entry->m_parent != in_stmt->m_parent) || (0 != in_entry->m_teardowns))
                {
                    return;
                }
                wrong = HandleFuzz::JudgeCursorNamesApart(names, held(in_entry));
                wrong += wrong.empty() ? std::string() : " (and by " + in_entry->Name() + ")";
            });
        return wrong;
    }

    // Whether in_desc, which in_stmt named as its ARD (in_index 0) or APD (1) in a call that began at
    // in_since, is a descriptor it may name: its own implicit one, or an explicit one of its connection
    // that no free had ended when the call began.
    std::string JudgeAppDescriptor(const Entry* in_stmt, std::size_t in_index, SQLHANDLE in_desc, Clock::time_point in_since)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (in_stmt->m_implicit[in_index]->m_handle == in_desc)
        {
            return std::string();
        }
        std::string freed;
        for (const std::unique_ptr<Entry>& entry : m_all)
        {
            if ((DESC != entry->m_kind) || (in_desc != entry->m_handle) || !entry->m_isPlaced)
            {
                continue;
            }
            if ((entry->m_parent == in_stmt->m_parent) && (!entry->m_isDead || (entry->m_diedAt > in_since)))
            {
                return std::string();
            }
            freed += " " + entry->Name() + (entry->m_isDead ? "[freed]" : "");
        }
        return std::string("[value] its ") + ((0 == in_index) ? "ARD" : "APD") + " read " + Hex(in_desc) +
               ", neither its implicit one nor a live descriptor of its connection" +
               (freed.empty() ? std::string() : " (that number was:" + freed + ")");
    }

    bool IsDead(const Entry* in_entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return in_entry->m_isDead;
    }

    long Allocated()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nextId - 1;
    }

private:
    template <typename Value>
    std::uint64_t Begins(std::vector<HandleFuzz::ValueSet<Value>>& io_sets, const Value& in_value)
    {
        HandleFuzz::ValueSet<Value> set;
        set.m_begin = ++m_order;
        set.m_value = in_value;
        io_sets.push_back(set);
        return set.m_begin;
    }

    template <typename Value>
    void Returned(std::vector<HandleFuzz::ValueSet<Value>>& io_sets, std::uint64_t in_begin,
                  SQLRETURN in_result)
    {
        const std::uint64_t end = ++m_order;
        for (HandleFuzz::ValueSet<Value>& set : io_sets)
        {
            if (in_begin == set.m_begin)
            {
                set.m_end = end;
                set.m_hasSucceeded = SQL_SUCCEEDED(in_result);
                return;
            }
        }
    }

    const std::vector<HandleFuzz::ValueSet<SQLULEN>>& SetsOf(const Entry* in_entry,
                                                             SQLINTEGER in_attribute) const
    {
        static const std::vector<HandleFuzz::ValueSet<SQLULEN>> NONE;
        const auto found = in_entry->m_sets.find(in_attribute);
        return (found == in_entry->m_sets.end()) ? NONE : found->second;
    }

    void Register(const std::vector<Entry*>& in_entries, Use& out_use)
    {
        out_use.m_start = Clock::now();
        for (Entry* entry : in_entries)
        {
            out_use.m_earliest.push_back(entry->m_activeStarts.empty()
                                             ? out_use.m_start
                                             : std::min(out_use.m_start, *entry->m_activeStarts.begin()));
            entry->m_activeStarts.insert(out_use.m_start);
            ++entry->m_users;
            if (entry->m_isDead)
            {
                ++m_deadUsers;
            }
            out_use.m_entries.push_back(entry);
            out_use.m_wasDead.push_back(entry->m_isDead);
            out_use.m_isRaced.push_back(0 != entry->m_teardowns);
            out_use.m_starts.push_back(entry->m_teardownStarts);
            out_use.m_callsAt.push_back(++entry->m_calls);
            out_use.m_childTeardownsAt.push_back(entry->m_childTeardownStarts);
            // A teardown of a child under way clears the entry's records once it reaches the driver's
            // parent, which may be after this call posted its own.
            out_use.m_isShared.push_back((entry->m_users > 1) || (0 != entry->m_childTeardowns));
            if (!out_use.m_isCancel)
            {
                OpenSpan(entry, out_use.m_start);
            }
        }
    }

    void OpenSpan(Entry* io_entry, Clock::time_point in_start) { Open(io_entry->m_callSpans, in_start); }

    void CloseSpan(Entry* io_entry, Clock::time_point in_start, Clock::time_point in_end)
    {
        Close(io_entry->m_callSpans, in_start, in_end);
    }

    static void Open(std::deque<std::pair<Clock::time_point, Clock::time_point>>& io_spans, Clock::time_point in_start)
    {
        io_spans.emplace_back(in_start, Clock::time_point::max());
        // Ended spans go first; an open one is kept while any call can still be under way. Enough are kept
        // for the calls that overlapped the longest run to find it.
        while ((io_spans.size() > 256) && (Clock::time_point::max() != io_spans.front().second))
        {
            io_spans.pop_front();
        }
    }

    static void Close(std::deque<std::pair<Clock::time_point, Clock::time_point>>& io_spans, Clock::time_point in_start,
                      Clock::time_point in_end)
    {
        for (std::pair<Clock::time_point, Clock::time_point>& span : io_spans)
        {
            if ((in_start == span.first) && (Clock::time_point::max() == span.second))
            {
                span.second = in_end;
                return;
            }
        }
    }

    static bool IsAnyBetween(const std::deque<std::pair<Clock::time_point, Clock::time_point>>& in_spans,
                             Clock::time_point in_from, Clock::time_point in_to)
    {
        return std::any_of(in_spans.begin(), in_spans.end(),
                           [&](const std::pair<Clock::time_point, Clock::time_point>& in_span)
                           { return (in_span.first < in_to) && (in_span.second > in_from); });
    }

    // Under the lock: whether a call on in_entry (or on its connection, for a statement) other than the one
    // that began at in_own, or a cancel on it, ran at some time between in_from and in_to (one that began
    // at in_to is the asking call's own); true, too, when the spans kept no longer reach back to in_own.
    static bool IsOtherCallBetween(const Entry* in_entry, Clock::time_point in_own, Clock::time_point in_from,
                                   Clock::time_point in_to)
    {
        const auto isOwn = [in_own](const std::pair<Clock::time_point, Clock::time_point>& in_span)
        { return in_own == in_span.first; };
        if (std::none_of(in_entry->m_callSpans.begin(), in_entry->m_callSpans.end(), isOwn))
        {
            return true;
        }
        const auto isBetween = [&](const std::pair<Clock::time_point, Clock::time_point>& in_span)
        { return !isOwn(in_span) && (in_span.first < in_to) && (in_span.second >= in_from); };
        return std::any_of(in_entry->m_callSpans.begin(), in_entry->m_callSpans.end(), isBetween) ||
               std::any_of(in_entry->m_cancels.begin(), in_entry->m_cancels.end(), isBetween) ||
               ((STMT == in_entry->m_kind) &&
                (std::any_of(in_entry->m_parent->m_callSpans.begin(), in_entry->m_parent->m_callSpans.end(), isBetween) ||
                 std::any_of(in_entry->m_parent->m_cancels.begin(), in_entry->m_parent->m_cancels.end(), isBetween)));
    }

    static bool IsLeftBetween(const Entry* in_stmt, Clock::time_point in_from, Clock::time_point in_to)
    {
        return std::any_of(in_stmt->m_left.begin(), in_stmt->m_left.end(),
                           [&](const Entry::Left& in_left) { return (in_left.m_from < in_to) && (in_left.m_to > in_from); });
    }

    // Under the lock: every statement in the table, freed ones too (a call may have overlapped one
    // before its free went through).
    template <typename Visit>
    void ForEachStatement(Visit in_visit) const
    {
        for (Entry* entry : m_slots[STMT])
        {
            if (nullptr != entry)
            {
                in_visit(entry);
            }
        }
        for (Entry* entry : m_orphans)
        {
            if (STMT == entry->m_kind)
            {
                in_visit(entry);
            }
        }
    }

    void Kill(Entry* in_entry)
    {
        if (!in_entry->m_isDead)
        {
            in_entry->m_isDead = true;
            in_entry->m_diedAt = Clock::now();
            m_deadUsers += in_entry->m_users;
        }
    }

    template <typename Visit>
    void ForEachLive(Visit in_visit)
    {
        for (int kind = ENV; kind <= DESC; ++kind)
        {
            for (Entry* entry : m_slots[kind])
            {
                if ((nullptr == entry) || entry->m_isDead)
                {
                    continue;
                }
                in_visit(entry);
                for (Entry* implicit : entry->m_implicit)
                {
                    in_visit(implicit);
                }
            }
        }
        for (Entry* entry : m_orphans)
        {
            if (!entry->m_isDead)
            {
                in_visit(entry);
                for (Entry* implicit : entry->m_implicit)
                {
                    in_visit(implicit);
                }
            }
        }
    }

    // Freed entries whose number came back are dropped from the table (no call is on them: allocations
    // wait for those); a live one whose number came back is the driver's fault.
    std::string Place(Entry* in_new, std::size_t in_slot)
    {
        std::string wrong;
        std::vector<SQLHANDLE> numbers{in_new->m_handle};
        for (Entry* implicit : in_new->m_implicit)
        {
            numbers.push_back(implicit->m_handle);
        }
        auto collides = [&](const Entry* in_entry)
        {
            if (std::find(numbers.begin(), numbers.end(), in_entry->m_handle) == numbers.end())
            {
                return false;
            }
            if (!in_entry->m_isDead)
            {
                wrong += "number " + Hex(in_entry->m_handle) + " of the live " + in_entry->Name() +
                         " was issued again, to " + in_new->Name() + "; ";
            }
            return true;
        };
        for (int kind = ENV; kind <= DESC; ++kind)
        {
            for (Entry*& entry : m_slots[kind])
            {
                if (nullptr == entry)
                {
                    continue;
                }
                bool isHit = collides(entry);
                for (Entry* implicit : entry->m_implicit)
                {
                    isHit = collides(implicit) || isHit;
                }
                if (isHit && entry->m_isDead)
                {
                    entry = nullptr;
                }
            }
        }
        std::vector<Entry*>& slots = m_slots[in_new->m_kind];
        if ((nullptr != slots[in_slot]) && !slots[in_slot]->m_isDead)
        {
            // Another allocation filled the slot meanwhile.
            auto free = std::find_if(slots.begin(), slots.end(),
                                     [](const Entry* in_entry) { return (nullptr == in_entry) || in_entry->m_isDead; });
            if (free == slots.end())
            {
                m_orphans.push_back(in_new);
                in_new->m_isPlaced = true;
                return wrong;
            }
            in_slot = static_cast<std::size_t>(free - slots.begin());
        }
        slots[in_slot] = in_new;
        in_new->m_isPlaced = true;
        return wrong;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry*> m_slots[4];
    std::vector<Entry*> m_orphans;
    std::vector<std::unique_ptr<Entry>> m_all;
    long m_nextId = 1;
    int m_allocations = 0;
    int m_allocationsWaiting = 0;
    int m_teardowns = 0;
    long m_deadUsers = 0;
    int m_deadUsersWaiting = 0;
    // The turns of the allocations and the teardowns that wait, numbered in the order they came.
    std::uint64_t m_nextTicket = 0;
    // The last stamp of the table's order (Stamp).
    std::uint64_t m_order = 0;
    std::multiset<std::uint64_t> m_allocationTickets;
    std::multiset<std::uint64_t> m_teardownTickets;

    static bool IsAnyBefore(const std::multiset<std::uint64_t>& in_tickets, std::uint64_t in_ticket)
    {
        return !in_tickets.empty() && (*in_tickets.begin() < in_ticket);
    }
};

std::string EnvironmentValue(const char* in_name, const std::string& in_default)
{
    const char* value = std::getenv(in_name);
    return ((nullptr == value) || ('\0' == *value)) ? in_default : std::string(value);
}

struct Settings
{
    std::uint64_t m_seed = 0;
    int m_threads = 8;
    double m_seconds = 60;
    long m_steps = 0;
    std::string m_actions;
    bool m_isShowingProgress = false;
    std::string m_trace;
    bool m_isAsync = false;
    // Rules (their names, comma-separated) whose findings are reported as known and fail nothing.
    std::string m_known;
    // The thread whose own environment is an ODBC 2 application's (-1: none), in half of the runs.
    int m_odbc2Thread = -1;
};

Settings ReadSettings()
{
    Settings settings;
    const std::string seed = EnvironmentValue("FUZZ_HANDLES_SEED", "");
    settings.m_seed = seed.empty() ? ((static_cast<std::uint64_t>(std::random_device()()) << 32) ^ std::random_device()())
                                   : std::stoull(seed, nullptr, 0);
    settings.m_threads = std::max(1, std::stoi(EnvironmentValue("FUZZ_HANDLES_THREADS", "8")));
    settings.m_seconds = std::stod(EnvironmentValue("FUZZ_HANDLES_SECONDS", "45"));
    settings.m_steps = std::stol(EnvironmentValue("FUZZ_HANDLES_STEPS", "0"));
    settings.m_actions = EnvironmentValue("FUZZ_HANDLES_ACTIONS", "");
    settings.m_isShowingProgress = !EnvironmentValue("FUZZ_HANDLES_PROGRESS", "").empty();
    settings.m_trace = EnvironmentValue("FUZZ_HANDLES_TRACE", "");
    // Unset, the findings still open in the driver are listed (the run of make test); make fuzz-handles
    // sets it to "none", and every finding counts.
    settings.m_known = EnvironmentValue("FUZZ_HANDLES_KNOWN", HANDLE_FUZZ_OPEN_FINDINGS);
    // FUZZ_HANDLES_ODBC2=<thread> or -1 overrides the seed's choice.
    const std::string odbc2 = EnvironmentValue("FUZZ_HANDLES_ODBC2", "");
    settings.m_odbc2Thread = !odbc2.empty() ? std::stoi(odbc2)
                             : (0 == (settings.m_seed >> 20) % 2)
                                 ? static_cast<int>((settings.m_seed >> 21) % static_cast<std::uint64_t>(settings.m_threads))
                                 : -1;
    return settings;
}

enum class Phase
{
    IDLE,
    GATE,
    SHORT,
    TEARDOWN,
    LONG,
    LATCHED
};

const char* const PHASE_NAMES[] = {"idle", "waiting for the table's gate", "short call", "teardown",
                                   "long call", "latched run"};

// Where one fuzzing thread stands, for the watchdog, and what it did last.
struct ThreadState
{
    std::mutex m_mutex;
    Phase m_phase = Phase::IDLE;
    std::string m_call;
    Clock::time_point m_since;
    // A latched run's latch and statement, and when a cancel that surely reached the run returned.
    std::string m_latch;
    const Entry* m_stmt = nullptr;
    bool m_isCancelled = false;
    Clock::time_point m_cancelledAt;
    // The cancel reached the run while its latch stayed shut: the run cannot end by itself.
    bool m_isCancelReaching = false;
    // The run went on past CANCELLED_LIMIT after such a cancel: reported, and its latch opened.
    bool m_isLostReported = false;
    long m_step = 0;
    std::deque<std::string> m_history;
};

// A latch some run waits on, and when a release may open it (never: only a cancel or the fake's bound
// ends the run).
struct Latch
{
    std::string m_path;
    Clock::time_point m_openAt;
    bool m_isNever;
    // The statement of a latched run, or the connection of a latched connect.
    Entry* m_stmt;
    Clock::time_point m_since;
    // The timer's cancel surely reached its run; until then the timer cancels again every second (a
    // cancel that comes before the execute holds its statement does not reach the run).
    bool m_isTimed = false;
    Clock::time_point m_lastCancel;
    bool m_isConnect = false;
};

struct Figures
{
    std::mutex m_mutex;
    long long m_longestTeardownMs = 0;
    std::string m_longestTeardown;
    long long m_longestCancelledMs = -1;
    std::string m_longestCancelled;
    long long m_longestShortMs = 0;
    std::string m_longestShort;
    long m_cancelledRuns = 0;
    std::vector<std::string> m_slow;
    long m_latchedRuns = 0;
    long m_refusedTeardowns = 0;
    long m_teardowns = 0;
    long m_freshThreadCalls = 0;
    // Errors judged with no exit numbered on their handle (their records judged by the spans of calls).
    long m_unnumberedErrors = 0;
    long m_firstCallCancels = 0;
    long m_firstCallCancelsAfterEntry = 0;
    long m_firstCallCancelsLost = 0;
    // Those whose first cancel was counted in the driver's first instructions (CancelOrder::IN_PROLOGUE),
    // and of them those whose thread ran without a stall from its begin to the driver's read.
    long m_firstCallCancelsExcused = 0;
    long m_firstCallCancelsExcusedRunning = 0;
    // The same of the aimed ones (with those on a thread that had called the driver before).
    long m_aimedCancels = 0;
    long m_aimedCancelsWarm = 0;
    long m_aimedCancelsExcused = 0;
    long m_aimedCancelsExcusedRunning = 0;
    long long m_aimSumNs = 0;
    // The first calls' times from the begin to the driver's read.
    PrologueTimes m_prologues;
    // Where the first-call cancels are aimed, from the instant the call starts at.
    std::atomic<long long> m_aimNs{AIM_FIRST.count()};
    long m_needDataSequences = 0;
    long m_needDataCancels = 0;
    long m_rowChecks = 0;
    long m_latchedConnects = 0;
    long m_cancelledConnects = 0;
    long m_adoptionsDuringFree = 0;
    long m_closesOfEndedRuns = 0;
    long m_freesBesideSharedRuns = 0;
    // Of them, frees of a descriptor that only detaches the statement whose set was seen waiting for the run.
    long m_detachesBesideWaits = 0;
    // Refusals by state that the model knew the handle out of (a fetch right after its execute, the free of
    // a connection right after its disconnect): each the judge would take as a finding.
    long m_statesKnown = 0;
    // SQLSTATEs of SQL_ERROR answers, by call kind, for the report.
    std::map<std::string, long> m_states;
    // Refusals (HY010 among the records), by call kind and what made them (HandleFuzz::RefusalCause).
    std::map<std::string, long> m_refusals;
};

enum Action
{
    ALLOC_ENV,
    ALLOC_DBC,
    ALLOC_STMT,
    ALLOC_DESC,
    CONNECT,
    EXECUTE,
    EXECUTE_LATCHED,
    FETCH,
    COPY_DESC,
    DESC_FIELD,
    STMT_ATTR,
    CONN_ATTR,
    ENV_ATTR,
    SET_APP_DESC,
    DIAGNOSTICS,
    CANCEL,
    RELEASE_LATCH,
    FREE_STMT,
    FREE_STMT_OPTION,
    FREE_DESC,
    DISCONNECT,
    FREE_DBC,
    FREE_ENV,
    FIRST_CALL_CANCEL,
    ROWS,
    NEED_DATA,
    ADOPT_DURING_FREE,
    COPY_FROM_RUN,
    CLOSE_ENDED_RUN,
    CURSOR_NAME,
    OWN_VALUES,
    CANCEL_IDLE,
    FREE_BESIDE_SHARED_RUN,
    ACTION_COUNT
};

struct ActionInfo
{
    const char* m_name;
    int m_weight;
};

const ActionInfo ACTIONS[ACTION_COUNT] = {
    {"alloc_env", 2},      {"alloc_dbc", 3},     {"alloc_stmt", 6},     {"alloc_desc", 3},
    {"connect", 4},        {"execute", 6},       {"execute_latched", 5}, {"fetch", 6},
    {"copy_desc", 6},      {"desc_field", 6},    {"stmt_attr", 6},      {"conn_attr", 3},
    {"env_attr", 2},       {"set_app_desc", 5},  {"diagnostics", 8},    {"cancel", 6},
    {"release_latch", 5},  {"free_stmt", 4},     {"free_stmt_option", 4}, {"free_desc", 3},
    {"disconnect", 2},     {"free_dbc", 2},      {"free_env", 1},
    {"first_call_cancel", 6}, {"rows", 2},       {"need_data", 5},      {"adopt_during_free", 3},
    {"copy_from_run", 1},  {"close_ended_run", 1}, {"cursor_name", 4},    {"own_values", 2},
    {"cancel_idle", 2},    {"free_beside_shared_run", 2},
};

// The text of a SQL_C_WCHAR cell of the interface's width (ASCII only).
std::string WideCell(const std::vector<unsigned char>& in_cell)
{
    std::string text;
    const std::size_t width = WideWidth();
    for (std::size_t at = 0; at + width <= in_cell.size(); at += width)
    {
        unsigned long unit = 0;
        for (std::size_t byte = 0; byte < width; ++byte)
        {
            unit |= static_cast<unsigned long>(in_cell[at + byte]) << (8 * byte);
        }
        if (0 == unit)
        {
            break;
        }
        text += (unit < 128) ? static_cast<char>(unit) : '?';
    }
    return text;
}

// Whether a call that answered in_result left records of its own: an error's, or a warning's.
bool HasRecords(SQLRETURN in_result)
{
    return (SQL_ERROR == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}

// The states of a handle's records; empty when none could be read (another thread's call replaced them,
// or the handle went). All of them: refusals beside a long call come before a call's own, up to the
// driver's bound on those (64).
// out_read: the first read's answer, or that of a later read that failed otherwise than with SQL_NO_DATA:
// a handle freed between two reads leaves the records read so far cut short, to be judged as unread.
std::vector<std::string> States(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLRETURN* out_read = nullptr)
{
    const SQLSMALLINT MOST_READ = 100;
    std::vector<std::string> states;
    for (SQLSMALLINT record = 1; record <= MOST_READ; ++record)
    {
        const DiagRecord read = ReadDiagRec(in_type, in_handle, record, 256);
        if ((nullptr != out_read) && ((1 == record) || (!SQL_SUCCEEDED(read.m_result) && (SQL_NO_DATA != read.m_result))))
        {
            *out_read = read.m_result;
        }
        if (!SQL_SUCCEEDED(read.m_result))
        {
            break;
        }
        states.push_back(read.m_state);
    }
    return states;
}

// A thread's own connected statement, which no other thread calls: what its calls answer depends on its
// own calls alone (a cancel on a thread's first call, the rows read).
struct Private
{
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    // A second statement of the same connection, with no run of its own.
    SQLHSTMT m_other = SQL_NULL_HSTMT;
    // Its environment is an ODBC 2 application's: the states it reads are the ODBC 2 ones.
    bool m_isOdbc2 = false;
};

// The ODBC 3 form of a state an ODBC 2 application read (S1xxx for HYxxx; the renamed ones the fuzzer
// meets are of that form), for the judge's tables.
std::vector<std::string> Odbc3States(const std::vector<std::string>& in_states, bool in_isOdbc2)
{
    std::vector<std::string> states;
    for (const std::string& state : in_states)
    {
        states.push_back((in_isOdbc2 && (0 == state.rfind("S1", 0))) ? "HY" + state.substr(2) : state);
    }
    return states;
}

// A thread's need-data parameter: its indicator and its token live as long as the run, since a statement
// keeps the binding until it is reset.
struct NeedDataBuffers
{
    SQLLEN m_indicator = SQL_DATA_AT_EXEC;
    char m_token[256] = "token";
    // A column bound on the thread's second own statement.
    char m_cell[256] = "";
    SQLLEN m_cellLength = 0;
    // A binding no reset took away yet: its statement, and the explicit descriptor that was its APD.
    Entry* m_boundStmt = nullptr;
    Entry* m_boundApd = nullptr;
};

// A need-data sequence binds its thread's buffers into its statement's APD, the implicit one or an
// explicit descriptor. A copy from that APD would carry them into any descriptor, an ARD among them,
// where another thread's fetch writes into them while the sequence reads them: a race of the
// application's own, not the driver's. So from the bind until a reset took the binding away, no copy
// reads an APD or an explicit descriptor, and no statement takes another APD (the binding would stay
// in the old one); whichever side comes second skips its step.
class BindingGate
{
public:
    bool TryBind() { return TryEnter(m_bindings, m_spreads, nullptr); }
    void Unbind() { Leave(m_bindings); }
    bool TrySpread() { return TryEnter(m_spreads, m_bindings, &m_skipped); }
    void EndSpread() { Leave(m_spreads); }

    // Copies and APD changes skipped beside a binding.
    long Skipped()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_skipped;
    }

private:
    // The counts are read and changed under the mutex.
    bool TryEnter(int& io_side, const int& in_other, long* io_skipped)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (0 != in_other)
        {
            if (nullptr != io_skipped)
            {
                ++*io_skipped;
            }
            return false;
        }
        ++io_side;
        return true;
    }

    void Leave(int& io_side)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --io_side;
    }

    std::mutex m_mutex;
    int m_bindings = 0;
    int m_spreads = 0;
    long m_skipped = 0;
};

class Fuzzer
{
public:
    explicit Fuzzer(const Settings& in_settings)
        // The last state is the main thread's, which opens latches and cancels overdue runs.
        : m_settings(in_settings), m_states(static_cast<std::size_t>(in_settings.m_threads) + 1),
          m_timer{in_settings.m_threads, m_states.back(), std::mt19937_64(in_settings.m_seed)}
    {
        int total = 0;
        for (int action = 0; action < ACTION_COUNT; ++action)
        {
            const bool isChosen = m_settings.m_actions.empty() ||
                                  (("," + m_settings.m_actions + ",").find(std::string(",") + ACTIONS[action].m_name +
                                                                           ",") != std::string::npos);
            total += isChosen ? ACTIONS[action].m_weight : 0;
            m_cumulative[action] = total;
        }
        m_totalWeight = total;
    }

    void Run()
    {
        MakePrivateHandles();
        m_start = Clock::now();
        m_running = m_settings.m_threads;
        std::thread watchdog([this]() { Watch(); });
        // The timer's calls (this thread's) are T<threads> in a report.
        LabelThread(m_settings.m_threads);
        std::vector<std::thread> threads;
        for (int index = 0; index < m_settings.m_threads; ++index)
        {
            threads.emplace_back([this, index]() { Body(index); });
        }
        const Clock::time_point end =
            m_start + std::chrono::milliseconds(static_cast<long long>(m_settings.m_seconds * 1000));
        Clock::time_point shown = m_start;
        while ((Clock::now() < end) && (m_running.load() > 0))
        {
            std::this_thread::sleep_for(milliseconds(10));
            OpenDueLatches();
            CancelOverdueRuns();
            ReportLostCancels();
            if (m_settings.m_isShowingProgress && (Clock::now() - shown > std::chrono::seconds(2)))
            {
                shown = Clock::now();
                std::printf("handle fuzz: %lld ms, %ld calls:%s\n", MillisBetween(m_start, shown), m_calls.load(),
                            OthersNow(-1).c_str());
                std::fflush(stdout);
            }
        }
        m_isStopping = true;
        // Every run still held ends: its latch opens, and the runs after it find theirs open at once.
        while (m_running.load() > 0)
        {
            OpenEveryLatch();
            std::this_thread::sleep_for(milliseconds(5));
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        m_elapsed = Clock::now() - m_start;
        CleanUp();
        m_isDone = true;
        watchdog.join();
    }

    void Report()
    {
        if (!m_settings.m_trace.empty())
        {
            std::lock_guard<std::mutex> trace(m_traceMutex);
            FILE* file = std::fopen(m_settings.m_trace.c_str(), "w");
            for (const std::string& line : m_trace)
            {
                std::fprintf(file, "%s\n", line.c_str());
            }
            std::fclose(file);
        }
        const double seconds = std::chrono::duration<double>(m_elapsed).count();
        std::lock_guard<std::mutex> lock(m_figures.m_mutex);
        std::printf("handle fuzz: seed=%llu threads=%d %.1f s, %ld steps, %ld calls (%.0f calls/s), %ld handles "
                    "allocated\n",
                    static_cast<unsigned long long>(m_settings.m_seed), m_settings.m_threads, seconds, m_steps.load(),
                    m_calls.load(), m_calls.load() / std::max(seconds, 0.001), m_table.Allocated());
        std::printf("handle fuzz: longest teardown %lld ms (%s); %ld teardowns, %ld refused with HY010\n",
                    m_figures.m_longestTeardownMs, m_figures.m_longestTeardown.c_str(), m_figures.m_teardowns,
                    m_figures.m_refusedTeardowns);
        std::printf("handle fuzz: longest cancelled call %lld ms after its cancel (%s); %ld latched runs, %ld "
                    "cancelled\n",
                    m_figures.m_longestCancelledMs, m_figures.m_longestCancelled.c_str(), m_figures.m_latchedRuns,
                    m_figures.m_cancelledRuns);
        std::printf("handle fuzz: longest short call %lld ms (%s); bounds: short %lld ms, teardown %lld ms\n",
                    m_figures.m_longestShortMs, m_figures.m_longestShort.c_str(),
                    static_cast<long long>(SHORT_LIMIT.count()), static_cast<long long>(CALL_LIMIT.count()));
        std::printf("handle fuzz: %ld errors judged without a numbered exit\n", m_figures.m_unnumberedErrors);
        std::printf("handle fuzz: %ld calls on fresh threads; %ld first-call cancels (%ld counted after the call "
                    "began, by the witness; %ld in the driver's first instructions, %ld of them with the thread running "
                    "throughout; %ld calls lost a cancel); "
                    "%ld need-data sequences (%ld cancelled, %ld steps skipped beside their bindings); %ld row checks; %ld latched connects (%ld cancels "
                    "reached them); %ld adoptions during a free; %ld closes of an ended run before its poll; %ld "
                    "teardowns beside a sibling's run on a shared descriptor (%ld frees of a descriptor that only "
                    "detaches a waiting statement); %ld answers judged in a state the model knew\n",
                    m_figures.m_freshThreadCalls, m_figures.m_firstCallCancels, m_figures.m_firstCallCancelsAfterEntry,
                    m_figures.m_firstCallCancelsExcused, m_figures.m_firstCallCancelsExcusedRunning,
                    m_figures.m_firstCallCancelsLost, m_figures.m_needDataSequences, m_figures.m_needDataCancels, m_bindingGate.Skipped(), m_figures.m_rowChecks,
                    m_figures.m_latchedConnects, m_figures.m_cancelledConnects, m_figures.m_adoptionsDuringFree,
                    m_figures.m_closesOfEndedRuns, m_figures.m_freesBesideSharedRuns, m_figures.m_detachesBesideWaits,
                    m_figures.m_statesKnown);
        std::printf("handle fuzz: %ld first-call cancels aimed at the begin (%ld on warm threads; %ld in the "
                    "driver's first instructions, %ld of them with the thread running throughout; made %lld ns "
                    "from the call's start on average)\n",
                    m_figures.m_aimedCancels, m_figures.m_aimedCancelsWarm, m_figures.m_aimedCancelsExcused,
                    m_figures.m_aimedCancelsExcusedRunning,
                    m_figures.m_aimSumNs / std::max(1L, m_figures.m_aimedCancels));
        std::printf("handle fuzz: first calls from the begin to the driver's read, of %zu timed: the shortest %lld ns "
                    "(at most %lld allowed), a tenth within %lld ns, half within %lld ns\n",
                    m_figures.m_prologues.Count(), m_figures.m_prologues.Shortest(), ShortestPrologueBound(),
                    m_figures.m_prologues.LowestTenth(), m_figures.m_prologues.Median());
        std::string states;
        for (const std::pair<const std::string, long>& state : m_figures.m_states)
        {
            states += " " + state.first + ":" + std::to_string(state.second);
        }
        std::printf("handle fuzz: SQL_ERROR answers by call and first state:%s\n", states.c_str());
        std::string refusals;
        for (const std::pair<const std::string, long>& refusal : m_figures.m_refusals)
        {
            refusals += "; " + refusal.first + ": " + std::to_string(refusal.second);
        }
        std::printf("handle fuzz: refusals (HY010) by call and what made them%s\n", refusals.c_str());
        for (const std::string& slow : m_figures.m_slow)
        {
            std::printf("SLOW: %s\n", slow.c_str());
        }
        std::lock_guard<std::mutex> findingsLock(m_findingsMutex);
        // The first-call cancels excused (counted in the driver's first instructions) stay as rare as a driver
        // that reads its count first shows them, the more so those whose thread ran without a stall: more hide work
        // the driver does before its read.
        const long excusedAllowed = 1 + m_figures.m_firstCallCancels / FIRST_CALL_EXCUSED_PER;
        const long excusedRunningAllowed = 1 + m_figures.m_firstCallCancels / FIRST_CALL_EXCUSED_RUNNING_PER;
        if ((m_figures.m_firstCallCancelsExcused > excusedAllowed) ||
            (m_figures.m_firstCallCancelsExcusedRunning > excusedRunningAllowed))
        {
            ++m_findingCount;
            m_findings.push_back("seed=" + std::to_string(m_settings.m_seed) + ": [cancel-excuse] " +
                                 std::to_string(m_figures.m_firstCallCancelsExcused) + " of " +
                                 std::to_string(m_figures.m_firstCallCancels) +
                                 " first-call cancels made after the begin counted in the driver's first "
                                 "instructions, before its read (at most " + std::to_string(excusedAllowed) + "), " +
                                 std::to_string(m_figures.m_firstCallCancelsExcusedRunning) +
                                 " of them with the thread running throughout (at most " +
                                 std::to_string(excusedRunningAllowed) + "): the driver works before its read");
        }
        const long aimedRunningAllowed = 1 + m_figures.m_aimedCancels / FIRST_CALL_AIMED_EXCUSED_RUNNING_PER;
        if (m_figures.m_aimedCancelsExcusedRunning > aimedRunningAllowed)
        {
            ++m_findingCount;
            m_findings.push_back("seed=" + std::to_string(m_settings.m_seed) + ": [cancel-excuse] " +
                                 std::to_string(m_figures.m_aimedCancelsExcusedRunning) + " of " +
                                 std::to_string(m_figures.m_aimedCancels) +
                                 " first-call cancels aimed at the begin counted in the driver's first instructions, "
                                 "before its read, with the thread running throughout (at most " +
                                 std::to_string(aimedRunningAllowed) + "): the driver works before its read");
        }
        if (!m_figures.m_prologues.IsWithinBound())
        {
            ++m_findingCount;
            m_findings.push_back("seed=" + std::to_string(m_settings.m_seed) + ": [cancel-prologue] the shortest of " +
                                 std::to_string(m_figures.m_prologues.Count()) +
                                 " first calls timed from the begin to the driver's read took " +
                                 std::to_string(m_figures.m_prologues.Shortest()) + " ns (at most " +
                                 std::to_string(ShortestPrologueBound()) +
                                 "): the driver works before its read, and the cancels counted meanwhile are excused");
        }
        for (const std::string& finding : m_known)
        {
            std::printf("KNOWN: %s\n", finding.c_str());
        }
        std::string byRule;
        for (const std::pair<const std::string, long>& rule : m_knownByRule)
        {
            byRule += " " + rule.first + ":" + std::to_string(rule.second);
        }
        std::printf("handle fuzz: findings of the known rules, by rule:%s\n", byRule.empty() ? " none" : byRule.c_str());
        for (const std::string& finding : m_findings)
        {
            std::printf("FINDING: %s\n", finding.c_str());
        }
        std::printf("handle fuzz: seed=%llu: %ld findings (and %ld of the known rules %s), %ld steps, %ld calls; longest short call %lld ms, longest "
                    "teardown %lld ms\n",
                    static_cast<unsigned long long>(m_settings.m_seed), m_findingCount, m_knownCount,
                    m_settings.m_known.empty() ? "(none)" : m_settings.m_known.c_str(), m_steps.load(), m_calls.load(),
                    m_figures.m_longestShortMs, m_figures.m_longestTeardownMs);
        std::fflush(stdout);
        ::testing::Test::RecordProperty("seed", std::to_string(m_settings.m_seed));
        ::testing::Test::RecordProperty("calls", static_cast<int>(std::min<long>(m_calls.load(), 2000000000L)));
        ::testing::Test::RecordProperty("longestTeardownMs", static_cast<int>(m_figures.m_longestTeardownMs));
        ::testing::Test::RecordProperty("longestCancelledMs", static_cast<int>(m_figures.m_longestCancelledMs));
    }

    long Findings()
    {
        std::lock_guard<std::mutex> lock(m_findingsMutex);
        return m_findingCount;
    }

    long Calls() const { return m_calls.load(); }

private:
    struct Context
    {
        int m_index;
        ThreadState& m_state;
        std::mt19937_64 m_random;
        std::uint64_t m_a = 0;
        std::uint64_t m_b = 0;
        std::uint64_t m_p = 0;
        long m_latches = 0;
    };

    void Body(int in_index)
    {
        LabelThread(in_index);
        ThreadState& state = m_states[static_cast<std::size_t>(in_index)];
        Context context{in_index, state,
                        std::mt19937_64(m_settings.m_seed ^ (0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(in_index + 1)))};
        try
        {
            for (long step = 0; !m_isStopping.load() && ((0 == m_settings.m_steps) || (step < m_settings.m_steps));
                 ++step)
            {
                // Four draws a step, whatever the step does: a thread's choices follow from the seed alone.
                const std::uint64_t draw = context.m_random();
                context.m_a = context.m_random();
                context.m_b = context.m_random();
                context.m_p = context.m_random();
                {
                    std::lock_guard<std::mutex> lock(state.m_mutex);
                    state.m_step = step;
                }
                if (0 == m_totalWeight)
                {
                    break;
                }
                const int point = static_cast<int>(draw % static_cast<std::uint64_t>(m_totalWeight));
                const int action = static_cast<int>(std::upper_bound(m_cumulative, m_cumulative + ACTION_COUNT, point) -
                                                    m_cumulative);
                ResetLeftBinding(context);
                Dispatch(context, static_cast<Action>(action));
                ++m_steps;
            }
        }
        catch (const std::exception& in_error)
        {
            Finding(context, std::string("exception in the thread: ") + in_error.what());
        }
        catch (...)
        {
            Finding(context, "exception in the thread");
        }
        --m_running;
    }

    void Dispatch(Context& io_context, Action in_action)
    {
        switch (in_action)
        {
            case ALLOC_ENV: return Allocate(io_context, ENV);
            case ALLOC_DBC: return Allocate(io_context, DBC);
            case ALLOC_STMT: return Allocate(io_context, STMT);
            case ALLOC_DESC: return Allocate(io_context, DESC);
            case CONNECT: return Connect(io_context);
            case EXECUTE: return Execute(io_context, false);
            case EXECUTE_LATCHED: return Execute(io_context, true);
            case FETCH: return Fetch(io_context);
            case COPY_DESC: return CopyDesc(io_context);
            case DESC_FIELD: return DescField(io_context);
            case STMT_ATTR: return StmtAttr(io_context);
            case CONN_ATTR: return ConnAttr(io_context);
            case ENV_ATTR: return EnvAttr(io_context);
            case SET_APP_DESC: return SetAppDesc(io_context);
            case DIAGNOSTICS: return Diagnostics(io_context);
            case CANCEL: return Cancel(io_context);
            case RELEASE_LATCH: return ReleaseLatch(io_context);
            case FREE_STMT: return Teardown(io_context, STMT, (0 == io_context.m_p % 2) ? "SQLFreeHandle(STMT)" : "SQLFreeStmt(SQL_DROP)");
            case FREE_STMT_OPTION: return FreeStmtOption(io_context);
            case FREE_DESC: return FreeDesc(io_context);
            case DISCONNECT: return Teardown(io_context, DBC, "SQLDisconnect");
            case FREE_DBC: return Teardown(io_context, DBC, "SQLFreeHandle(DBC)");
            case FREE_ENV: return Teardown(io_context, ENV, "SQLFreeHandle(ENV)");
            case FIRST_CALL_CANCEL: return FirstCallCancel(io_context);
            case ROWS: return Rows(io_context);
            case NEED_DATA: return NeedData(io_context);
            case ADOPT_DURING_FREE: return AdoptDuringFree(io_context);
            case COPY_FROM_RUN: return CopyFromRun(io_context);
            case CLOSE_ENDED_RUN: return CloseEndedRun(io_context);
            case CURSOR_NAME: return CursorName(io_context);
            case OWN_VALUES: return OwnValues(io_context);
            case CANCEL_IDLE: return CancelIdle(io_context);
            case FREE_BESIDE_SHARED_RUN: return FreeBesideSharedRun(io_context);
            default: return;
        }
    }

    // --- The watchdog's view and the figures.

    void Begin(Context& io_context, Phase in_phase, const std::string& in_call)
    {
        std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
        io_context.m_state.m_phase = in_phase;
        io_context.m_state.m_call = in_call;
        io_context.m_state.m_since = Clock::now();
        io_context.m_state.m_isCancelled = false;
        io_context.m_state.m_history.push_back("#" + std::to_string(io_context.m_state.m_step) + " " + in_call);
        if (io_context.m_state.m_history.size() > HISTORY)
        {
            io_context.m_state.m_history.pop_front();
        }
    }

    // Ends the call; answers how long it took.
    long long End(Context& io_context, const std::string& in_answer)
    {
        ++m_calls;
        std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
        ThreadState& state = io_context.m_state;
        const Clock::time_point now = Clock::now();
        const long long took = MillisBetween(state.m_since, now);
        if (!state.m_history.empty())
        {
            state.m_history.back() += " -> " + in_answer + " (" + std::to_string(took) + " ms)";
            if (!m_settings.m_trace.empty())
            {
                std::lock_guard<std::mutex> trace(m_traceMutex);
                m_trace.push_back(std::to_string(MillisBetween(m_start, state.m_since)) + " ms T" +
                                  std::to_string(io_context.m_index) + " " + state.m_history.back());
            }
        }
        {
            std::lock_guard<std::mutex> figures(m_figures.m_mutex);
            if (state.m_isCancelled)
            {
                const long long afterCancel = MillisBetween(state.m_cancelledAt, now);
                ++m_figures.m_cancelledRuns;
                if (afterCancel > m_figures.m_longestCancelledMs)
                {
                    m_figures.m_longestCancelledMs = afterCancel;
                    m_figures.m_longestCancelled = state.m_call;
                }
            }
            if (Phase::TEARDOWN == state.m_phase)
            {
                ++m_figures.m_teardowns;
                if (took > m_figures.m_longestTeardownMs)
                {
                    m_figures.m_longestTeardownMs = took;
                    m_figures.m_longestTeardown = state.m_call + " -> " + in_answer;
                }
            }
            if ((Phase::SHORT == state.m_phase) && (took > m_figures.m_longestShortMs))
            {
                m_figures.m_longestShortMs = took;
                m_figures.m_longestShort = state.m_call + " -> " + in_answer;
            }
            // A call that ends by itself and took long waited for something: worth a look, not a failure.
            const bool isBounded = (Phase::SHORT == state.m_phase) || (Phase::TEARDOWN == state.m_phase);
            if (isBounded && (took >= SLOW_MS) && (m_figures.m_slow.size() < MOST_FINDINGS))
            {
                std::string history;
                for (const std::string& line : state.m_history)
                {
                    history += "\n      T" + std::to_string(io_context.m_index) + " " + line;
                }
                m_figures.m_slow.push_back("thread " + std::to_string(io_context.m_index) + ": " + state.m_call +
                                           " took " + std::to_string(took) + " ms; its last calls:" + history +
                                           "\n    the others at its end:" + OthersNow(io_context.m_index));
            }
        }
        state.m_phase = Phase::IDLE;
        state.m_latch.clear();
        state.m_stmt = nullptr;
        state.m_isCancelled = false;
        state.m_isCancelReaching = false;
        state.m_isLostReported = false;
        return took;
    }

    // What the other threads do now (their state locks are taken one at a time, after in_index's).
    std::string OthersNow(int in_index)
    {
        std::string text;
        const Clock::time_point now = Clock::now();
        for (std::size_t index = 0; index < m_states.size(); ++index)
        {
            if (static_cast<int>(index) == in_index)
            {
                continue;
            }
            ThreadState& state = m_states[index];
            std::unique_lock<std::mutex> lock(state.m_mutex, std::try_to_lock);
            if (!lock.owns_lock())
            {
                text += "\n      T" + std::to_string(index) + " (busy)";
                continue;
            }
            text += "\n      T" + std::to_string(index) + " " + PHASE_NAMES[static_cast<int>(state.m_phase)] +
                    ((Phase::IDLE == state.m_phase) ? std::string()
                                                    : " " + state.m_call + " for " +
                                                          std::to_string(MillisBetween(state.m_since, now)) + " ms");
        }
        return text;
    }

    void Gate(Context& io_context, const std::string& in_what)
    {
        std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
        io_context.m_state.m_phase = Phase::GATE;
        io_context.m_state.m_call = in_what;
        io_context.m_state.m_since = Clock::now();
    }

    void Ungate(Context& io_context)
    {
        std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
        io_context.m_state.m_phase = Phase::IDLE;
    }

    // Names in FUZZ_HANDLES_KNOWN that leave out what a known fault turns into a hang, which no rule can
    // report and go on: "held-connect" (connects the fake holds, whose cancel may be lost),
    // "cancel-in-need-data" (a cancel in need data, which meets the other calls on the statement) and "end-tran"
    // (what ends a transaction during the run, SQLEndTran or autocommit turned on again: its closing of
    // the statements' cursors meets an allocation in the connection's locks), "stmt-defaults" (statement
    // attributes set on shared connections) and "cursor-name" (cursor names, on shared statements and on
    // a thread's own).
    bool IsListedKnown(const std::string& in_name) const
    {
        return ("," + m_settings.m_known + ",").find("," + in_name + ",") != std::string::npos;
    }

    // A finding of a rule listed as known (FUZZ_HANDLES_KNOWN) is printed, and fails nothing: the rule's
    // name, empty when none is listed.
    std::string KnownRule(const std::string& in_what) const
    {
        std::istringstream names(m_settings.m_known);
        std::string name;
        while (std::getline(names, name, ','))
        {
            if (!name.empty() && (std::string::npos != in_what.find("[" + name + "]")))
            {
                return name;
            }
        }
        return std::string();
    }

    void Finding(Context& io_context, const std::string& in_what)
    {
        std::string history;
        {
            std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
            for (const std::string& line : io_context.m_state.m_history)
            {
                history += "\n      T" + std::to_string(io_context.m_index) + " " + line;
            }
        }
        // And the others' last calls, which a teardown or a cancel on the same handles may be among.
        std::string others;
        for (std::size_t index = 0; index < m_states.size(); ++index)
        {
            if (static_cast<int>(index) == io_context.m_index)
            {
                continue;
            }
            ThreadState& state = m_states[index];
            std::lock_guard<std::mutex> lock(state.m_mutex);
            const std::size_t first = (state.m_history.size() > OTHERS_HISTORY) ? state.m_history.size() - OTHERS_HISTORY : 0;
            for (std::size_t line = first; line < state.m_history.size(); ++line)
            {
                others += "\n      T" + std::to_string(index) + " " + state.m_history[line];
            }
            if (Phase::IDLE != state.m_phase)
            {
                others += "\n      T" + std::to_string(index) + " now: " + state.m_call;
            }
        }
        std::lock_guard<std::mutex> lock(m_findingsMutex);
        const std::string knownRule = KnownRule(in_what);
        const bool isKnown = !knownRule.empty();
        (isKnown ? m_knownCount : m_findingCount) += 1;
        if (isKnown)
        {
            ++m_knownByRule[knownRule];
        }
        std::vector<std::string>& findings = isKnown ? m_known : m_findings;
        if (findings.size() < MOST_FINDINGS)
        {
            findings.push_back("seed=" + std::to_string(m_settings.m_seed) + " thread " +
                                 std::to_string(io_context.m_index) + ": " + in_what + "; its last calls:" + history +
                                 "\n    the others' last calls:" + others);
        }
    }

    void Watch()
    {
        while (!m_isDone.load())
        {
            std::this_thread::sleep_for(milliseconds(50));
            for (std::size_t index = 0; index < m_states.size(); ++index)
            {
                ThreadState& state = m_states[index];
                std::lock_guard<std::mutex> lock(state.m_mutex);
                const Clock::time_point now = Clock::now();
                milliseconds limit = CALL_LIMIT;
                Clock::time_point from = state.m_since;
                switch (state.m_phase)
                {
                    case Phase::IDLE: continue;
                    case Phase::GATE: limit = GATE_LIMIT + GATE_WAKE_SLACK; break;
                    // A short call may wait for its statement's lock, or a descriptor's, which a run
                    // holds while it waits for its turn behind the other runs of its connection: it
                    // ends with them, well before a latch nobody opens would. A teardown never waits
                    // for a run.
                    case Phase::SHORT: limit = SHORT_LIMIT; break;
                    case Phase::LATCHED:
                    case Phase::LONG: limit = LONG_LIMIT; break;
                    default: break;
                }
                if (state.m_isCancelled)
                {
                    limit = std::min(limit, CALL_LIMIT);
                    from = state.m_cancelledAt;
                }
                if (now - from > limit)
                {
                    DumpAndEnd(index, limit);
                }
            }
        }
    }

    // Called with thread in_index's state locked.
    void DumpAndEnd(std::size_t in_index, milliseconds in_limit)
    {
        const Clock::time_point now = Clock::now();
        std::fprintf(stderr,
                     "FAILED: handle fuzz seed=%llu: thread %zu passed its bound of %lld ms; every thread's call "
                     "(FUZZ_HANDLES_SEED=%llu repeats the choices):\n",
                     static_cast<unsigned long long>(m_settings.m_seed), in_index,
                     static_cast<long long>(in_limit.count()), static_cast<unsigned long long>(m_settings.m_seed));
        for (std::size_t index = 0; index < m_states.size(); ++index)
        {
            ThreadState& state = m_states[index];
            std::unique_lock<std::mutex> lock(state.m_mutex, std::defer_lock);
            // No thread holds its state's lock across a driver call.
            if (index != in_index)
            {
                lock.lock();
            }
            const std::string call = (Phase::IDLE == state.m_phase)
                                         ? std::string()
                                         : " " + state.m_call + " for " +
                                               std::to_string(MillisBetween(state.m_since, now)) + " ms";
            std::fprintf(stderr, "  thread %zu%s, step %ld: %s%s%s%s\n", index,
                         (index + 1 == m_states.size()) ? " (the timer)" : "", state.m_step,
                         PHASE_NAMES[static_cast<int>(state.m_phase)], call.c_str(),
                         state.m_isCancelled ? ", cancelled " : "",
                         state.m_isCancelled ? (std::to_string(MillisBetween(state.m_cancelledAt, now)) + " ms ago").c_str()
                                             : "");
            for (const std::string& line : state.m_history)
            {
                std::fprintf(stderr, "      %s\n", line.c_str());
            }
        }
        std::fprintf(stderr, "  the table's gates: %s\n", m_table.Counts().c_str());
        std::fflush(stderr);
        DumpThreadStacks("ending the process");
        std::_Exit(1);
    }

    // --- The latches.

    std::string NewLatch(Context& io_context, Entry* in_stmt, bool in_isConnect = false)
    {
        const std::string path = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(io_context.m_index) + "-" + std::to_string(io_context.m_latches++);
        FakeExecutionLatch::Close(path);
        // A connect's draw decided its kind first: its latch takes the next digits.
        const std::uint64_t kind = (in_isConnect ? io_context.m_p / 12 : io_context.m_p) % 10;
        Latch latch{path, Clock::now(), false, in_stmt, Clock::now(), false, Clock::time_point(), in_isConnect};
        // Most runs are held briefly: every call on their connection waits for them.
        if (kind >= 9)
        {
            latch.m_isNever = true;
        }
        else if (kind >= 7)
        {
            latch.m_openAt += milliseconds(200 + static_cast<long>((io_context.m_p / 120) % 1300));
        }
        else if (kind >= 4)
        {
            latch.m_openAt += milliseconds(1 + static_cast<long>((io_context.m_p / 120) % 200));
        }
        std::lock_guard<std::mutex> lock(m_latchesMutex);
        m_latches.push_back(latch);
        return path;
    }

    void DropLatch(const std::string& in_path)
    {
        {
            std::lock_guard<std::mutex> lock(m_latchesMutex);
            m_latches.erase(std::remove_if(m_latches.begin(), m_latches.end(),
                                           [&](const Latch& in_latch) { return in_path == in_latch.m_path; }),
                            m_latches.end());
        }
        FakeExecutionLatch::Close(in_path);
    }

    void OpenEveryLatch()
    {
        std::lock_guard<std::mutex> lock(m_latchesMutex);
        for (const Latch& latch : m_latches)
        {
            FakeExecutionLatch::Open(latch.m_path);
        }
    }

    // The main thread's: latches due are opened whatever the fuzzing threads do (all of them may wait
    // behind latched runs on one connection), a little after a fuzzing thread's release may have.
    void OpenDueLatches()
    {
        std::lock_guard<std::mutex> lock(m_latchesMutex);
        for (const Latch& latch : m_latches)
        {
            if (!latch.m_isNever && (Clock::now() >= latch.m_openAt + milliseconds(20)))
            {
                FakeExecutionLatch::Open(latch.m_path);
            }
        }
    }

    void ReleaseLatch(Context& io_context)
    {
        std::lock_guard<std::mutex> lock(m_latchesMutex);
        std::vector<const Latch*> due;
        for (const Latch& latch : m_latches)
        {
            if (!latch.m_isNever && (Clock::now() >= latch.m_openAt))
            {
                due.push_back(&latch);
            }
        }
        if (!due.empty())
        {
            FakeExecutionLatch::Open(due[io_context.m_a % due.size()]->m_path);
        }
    }

    // --- Judging answers.

    // The model's view of a call that ended: what it knew of the handles the call named (the first
    // in_handles of its entries; the rest passed as values) and of the cancels made on its handle, with
    // the records read from its entry in_recordsOf, its own handle: a teardown that ended another entry
    // while it ran excuses what it answered of that entry, not its own records.
    Observation Observe(const Use& in_use, CallKind in_kind, SQLRETURN in_result,
                        const std::vector<std::string>& in_states, std::size_t in_handles,
                        std::size_t in_recordsOf = 0, SQLRETURN in_read = LAST_READ, const ReadTimes* in_times = nullptr)
    {
        Observation call;
        call.m_kind = in_kind;
        call.m_result = in_result;
        call.m_states = in_states;
        call.m_recordsRead = (LAST_READ == in_read) ? LastRead() : in_read;
        for (std::size_t i = 0; i < in_use.m_entries.size(); ++i)
        {
            (i < in_handles ? call.m_isHandleGone : call.m_isValueGone) |= in_use.WasDead(i);
            (i == in_recordsOf ? call.m_isEndedDuring : call.m_isOtherEndedDuring) |= in_use.IsEndedDuring(i);
        }
        call.m_isShared = in_use.IsShared(in_recordsOf);
        // What may have refused it: calls on its handle (and on what its teardown deletes), a teardown of
        // any handle it named, and the state of the handles that use or belong to them.
        call.m_isCallBeside = call.m_isShared;
        if (in_use.m_covered.size() > 1)
        {
            call.m_isCallBeside = call.m_isCallBeside ||
                                  m_table.IsCallBetween(std::vector<Entry*>(in_use.m_covered.begin() + 1, in_use.m_covered.end()),
                                                        in_use.m_start, in_use.m_end);
        }
        for (std::size_t i = 0; i < in_use.m_entries.size(); ++i)
        {
            const Table::Causes causes = m_table.CausesOf(in_use.m_entries[i], in_use.m_start, in_use.m_end);
            call.m_isTeardownDuring = call.m_isTeardownDuring || in_use.IsRaced(i) || causes.m_isTeardownDuring;
            call.m_isUserBusy = call.m_isUserBusy || causes.m_isUserBusy;
            // In a run with asynchronous runs a sibling's call may be one; need data, which the model does not
            // tell from a sibling's other calls, refuses a descriptor's change and a connection attribute's set.
            // An allocation waits for a sibling's run, as for its synchronous call.
            call.m_isUserRunPending =
                call.m_isUserRunPending ||
                ((CallKind::ALLOCATE != in_kind) && causes.m_isUserBusy &&
                 (m_settings.m_isAsync || (CallKind::DESC_FIELD == in_kind) || (CallKind::CONN_ATTR == in_kind)));
            call.m_isStateLeft = call.m_isStateLeft || causes.m_isStateLeft;
        }
        const Entry* first = in_use.m_entries.empty() ? nullptr : in_use.m_entries.front();
        call.m_mayRunTimeOut = m_table.MayHaveTimedOut(first);
        if ((nullptr != first) && ((STMT == first->m_kind) || (DBC == first->m_kind)))
        {
            // From the start of the earliest call that overlapped it: another call's records may be read. A
            // fetch reads its run's end, and a call refused beside a run (HY010) reads the run's records
            // first, its own after them: from the run's start.
            Clock::time_point from = in_use.m_earliest.front();
            const Clock::time_point lastRun = m_table.LastRunStart(first);
            if ((CallKind::FETCH == in_kind) && (Clock::time_point() != lastRun))
            {
                from = std::min(from, lastRun);
            }
            const bool isRefused = std::find(in_states.begin(), in_states.end(), "HY010") != in_states.end();
            const Clock::time_point runBefore = m_table.OtherRunStartBefore(first, in_use.m_end, in_use.m_start);
            if (isRefused && (Clock::time_point() != runBefore))
            {
                // Beside a run no call clears: the run's records, and those of other calls refused beside
                // it, come before this one's; the run may be a fetch whose HY008 is its execute's, and a
                // run that has not cleared yet leaves the records of the run before it.
                call.m_isBesideRun = true;
                from = std::min(from, runBefore);
                const Clock::time_point runBeforeThat = m_table.OtherRunStartBefore(first, runBefore, in_use.m_start);
                if (Clock::time_point() != runBeforeThat)
                {
                    from = std::min(from, runBeforeThat);
                }
                if (Clock::time_point() != lastRun)
                {
                    from = std::min(from, lastRun);
                }
            }
            call.m_isCancelDuring = m_table.IsCancelBetween(first, from, in_use.m_end);
        }
        if (HasRecords(in_result) && (in_recordsOf < in_use.m_entries.size()))
        {
            const ReadTimes times = (nullptr == in_times) ? LastReadTimes() : *in_times;
            const bool isCancelable = (CallKind::EXECUTE == in_kind) || (CallKind::FETCH == in_kind) ||
                                      (CallKind::NEED_DATA == in_kind) || (CallKind::CONNECT == in_kind);
            call.m_isClearable =
                m_table.IsClearable(in_use.m_entries[in_recordsOf], in_use.m_start, times, isCancelable);
            call.m_isShared = call.m_isShared || call.m_isClearable;
            call.m_exitNumber = times.m_exit;
            call.m_clearNumber = times.m_clear.m_number;
            call.m_clearBy = (times.m_clear.m_label < 0)
                                 ? std::string("an unlabelled thread")
                                 : (times.m_clear.m_label >= FRESH_LABEL)
                                       ? "T" + std::to_string(times.m_clear.m_label - FRESH_LABEL) + "'s fresh thread"
                                       : "T" + std::to_string(times.m_clear.m_label);
            if ((SQL_ERROR == in_result) && (0 == times.m_exit))
            {
                std::lock_guard<std::mutex> lock(m_figures.m_mutex);
                ++m_figures.m_unnumberedErrors;
            }
        }
        return call;
    }

    // Every rule the answer broke is a finding.
    void Conclude(Context& io_context, const std::string& in_call, const Observation& in_observed)
    {
        if ((SQL_ERROR == in_observed.m_result) && !in_observed.m_states.empty())
        {
            const std::string kind = HandleFuzz::KindName(in_observed.m_kind);
            const bool isRefused = std::find(in_observed.m_states.begin(), in_observed.m_states.end(), "HY010") !=
                                   in_observed.m_states.end();
            const std::string cause = isRefused ? HandleFuzz::RefusalCause(in_observed) : std::string();
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_states[kind + " " + in_observed.m_states.front()];
            if (isRefused)
            {
                ++m_figures.m_refusals[kind + " (" + (cause.empty() ? std::string("nothing") : cause) + ")"];
            }
        }
        for (const std::string& broken : HandleFuzz::Judge(in_observed))
        {
            Finding(io_context, in_call + ": " + broken);
        }
    }

    // The records of in_entry's handle after a call that answered SQL_ERROR or SQL_SUCCESS_WITH_INFO; read
    // while the call still holds the table, so that the number cannot go to another object meanwhile.
    std::vector<std::string> ErrorStates(SQLRETURN in_result, const Entry* in_entry)
    {
        SQLRETURN read = SQL_NO_DATA;
        std::vector<std::string> states;
        ReadTimes times;
        times.m_returned = Clock::now();
        times.m_exit = ExitOn(in_entry->m_handle);
        if (HasRecords(in_result))
        {
            states = States(HANDLE_TYPES[in_entry->m_kind], in_entry->m_handle, &read);
        }
        times.m_readEnd = Clock::now();
        times.m_clear = LatestClear(in_entry->m_handle);
        std::lock_guard<std::mutex> lock(m_readsMutex);
        m_reads[std::this_thread::get_id()] = read;
        m_readTimes[std::this_thread::get_id()] = times;
        return states;
    }

    ReadTimes LastReadTimes()
    {
        std::lock_guard<std::mutex> lock(m_readsMutex);
        return m_readTimes[std::this_thread::get_id()];
    }

    // Whether a call's answer (or the read of its records) said its handle was gone, or it failed or warned
    // with no record left (a teardown under way clears the records of what it deletes): then whether a
    // teardown under way goes through decides whether it may.
    bool Settles(SQLRETURN in_result)
    {
        return (SQL_INVALID_HANDLE == in_result) || (SQL_INVALID_HANDLE == LastRead()) ||
               (HasRecords(in_result) && (SQL_NO_DATA == LastRead()));
    }

    // The answer of the read of the records that ErrorStates made last on this thread (States' out_read).
    SQLRETURN LastRead()
    {
        std::lock_guard<std::mutex> lock(m_readsMutex);
        return m_reads[std::this_thread::get_id()];
    }

    // Runs in_call on this thread, or, on the steps that draw it, on a thread started for it, whose
    // first call into the driver it is.
    template <typename Call>
    SQLRETURN OnSomeThread(Context& io_context, Call in_call)
    {
        if (0 != (io_context.m_b >> 48) % 6)
        {
            return in_call();
        }
        SQLRETURN result = SQL_ERROR;
        WitnessedExit exit;
        std::thread fresh(
            [&]()
            {
                LabelThread(FRESH_LABEL + io_context.m_index);
                try
                {
                    result = in_call();
                }
                catch (...)
                {
                    result = -100;
                }
                exit = LastExit();
            });
        fresh.join();
        // The call's exit is this thread's, for the read of its records.
        AdoptExit(exit);
        std::lock_guard<std::mutex> lock(m_figures.m_mutex);
        ++m_figures.m_freshThreadCalls;
        return result;
    }

    // --- The calls.

    std::string Describe(const std::string& in_call, const Use& in_use)
    {
        std::string text = in_call + " on";
        for (std::size_t i = 0; i < in_use.m_entries.size(); ++i)
        {
            text += " " + in_use.m_entries[i]->Name() + (in_use.WasDead(i) ? "[freed]" : "");
        }
        return text;
    }

    // Runs in_call (which makes the ODBC calls and answers the last result) with the entries in_pick
    // picks held (a run holding its statement's turn: Table::EnterCall), and judges its answer, the
    // records read from entry in_recordsOf; nothing when nothing was picked.
    // in_observed adds what the calls alone know to the model's view (a text cut short, say).
    template <typename Calls>
    void Perform(Context& io_context, const std::string& in_name, Phase in_phase, CallKind in_kind,
                 const Table::Picker& in_pick, std::size_t in_handles, Calls in_call, RunHold in_run = RunHold::NONE,
                 std::size_t in_recordsOf = 0,
                 const std::function<void(Observation&, const Use&)>& in_observed =
                     std::function<void(Observation&, const Use&)>())
    {
        Use use;
        Gate(io_context, in_name);
        if (!m_table.EnterCall(in_pick, use, in_run))
        {
            Ungate(io_context);
            return;
        }
        const std::string call = Describe(in_name, use);
        Begin(io_context, in_phase, call);
        std::string answer;
        const SQLRETURN result = OnSomeThread(io_context, [&]() { return in_call(use.m_entries, answer); });
        const std::vector<std::string> states = ErrorStates(result, use.m_entries[in_recordsOf]);
        End(io_context, std::to_string(result) + answer + (HasRecords(result) ? " " + Joined(states) : ""));
        m_table.Leave(use, false, false, nullptr, 0, Settles(result));
        Observation observed = Observe(use, in_kind, result, states, in_handles, in_recordsOf);
        if (in_observed)
        {
            in_observed(observed, use);
        }
        Conclude(io_context, call, observed);
    }

    void CountKnownState(const Observation& in_observed)
    {
        if (in_observed.m_isStateKnownReady)
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_statesKnown;
        }
    }

    // An execute's or a fetch's: with asynchronous runs on, the thread polls the run to its end.
    RunHold Runs() const { return m_settings.m_isAsync ? RunHold::HELD : RunHold::NOTED; }

    Table::Picker One(Kind in_kind, std::uint64_t in_draw)
    {
        return [this, in_kind, in_draw](std::vector<Entry*>& out_entries)
        {
            Entry* entry = (IMP_DESC == in_kind) ? m_table.AnyDescriptor(in_draw) : m_table.Slot(in_kind, in_draw);
            if (nullptr == entry)
            {
                return false;
            }
            out_entries.push_back(entry);
            return true;
        };
    }

    void Allocate(Context& io_context, Kind in_kind)
    {
        const std::size_t slot = static_cast<std::size_t>(io_context.m_a % SLOTS[in_kind]);
        const Kind parentKind = (DBC == in_kind) ? ENV : DBC;
        Table::Picker pick = (ENV == in_kind) ? Table::Picker([](std::vector<Entry*>&) { return true; })
                                              : One(parentKind, io_context.m_b);
        Use use;
        const std::string name = std::string("SQLAllocHandle(") + KIND_NAMES[in_kind] + ")";
        Gate(io_context, name);
        if (!m_table.EnterAllocation(in_kind, slot, pick, use))
        {
            Ungate(io_context);
            return;
        }
        Entry* parent = use.m_entries.empty() ? nullptr : use.m_entries.front();
        const std::string call = Describe(name, use);
        Begin(io_context, Phase::SHORT, call);
        SQLHANDLE handle = SQL_NULL_HANDLE;
        SQLRETURN result =
            Api().SQLAllocHandle(HANDLE_TYPES[in_kind], (nullptr == parent) ? SQL_NULL_HANDLE : parent->m_handle, &handle);
        Entry* made = nullptr;
        std::string answer = std::to_string(result);
        std::string implicitAnswers;
        if (SQL_SUCCEEDED(result))
        {
            made = m_table.Make(in_kind, handle, parent);
            answer += " " + made->Name();
            if (ENV == in_kind)
            {
                const SQLULEN version = (0 == io_context.m_p % 2) ? SQL_OV_ODBC3_80 : SQL_OV_ODBC3;
                const SQLRETURN set =
                    Api().SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(version), 0);
                answer += set == SQL_SUCCESS ? "" : ", version " + std::to_string(set);
            }
            if (STMT == in_kind)
            {
                // The implicit descriptors' numbers come with the statement, read before it is shared.
                for (int i = 0; i < 4; ++i)
                {
                    SQLHANDLE implicit = SQL_NULL_HANDLE;
                    const SQLRETURN read =
                        Api().SQLGetStmtAttr(handle, IMPLICIT_ATTRIBUTES[i], &implicit, SQL_IS_POINTER, nullptr);
                    if (SQL_SUCCESS != read)
                    {
                        implicitAnswers += std::string(" ") + IMPLICIT_NAMES[i] + " " + std::to_string(read);
                    }
                    made->m_implicit.push_back(m_table.Make(IMP_DESC, implicit, made, std::string(".") + IMPLICIT_NAMES[i]));
                }
            }
        }
        const std::vector<std::string> states =
            (nullptr == parent) ? std::vector<std::string>() : ErrorStates(result, parent);
        End(io_context, answer + ((SQL_ERROR == result) ? " " + Joined(states) : ""));
        const std::string wrong = m_table.Leave(use, false, false, made, slot, Settles(result));
        if (!wrong.empty())
        {
            Finding(io_context, call + ": " + wrong);
        }
        if (!implicitAnswers.empty())
        {
            Finding(io_context, call + ": reading its implicit descriptors answered" + implicitAnswers);
        }
        if ((ENV == in_kind) && !SQL_SUCCEEDED(result))
        {
            Finding(io_context, call + " answered " + std::to_string(result));
        }
        if (nullptr != parent)
        {
            Conclude(io_context, call, Observe(use, CallKind::ALLOCATE, result, states, 1));
        }
    }

    // Now and then a connect that the fake holds on a latch, as a service that does not answer: a cancel
    // of the connection ends it.
    void Connect(Context& io_context)
    {
        const bool isDriverConnect = (0 != io_context.m_p % 3);
        const bool isLatched = isDriverConnect && (0 == (io_context.m_p / 3) % 4) && !IsListedKnown("held-connect");
        Use use;
        Gate(io_context, "connect");
        // A run of its connection: a call refused beside it reads the connect's records (its HY008) first.
        if (!m_table.EnterCall(One(DBC, io_context.m_a), use, RunHold::HELD))
        {
            Ungate(io_context);
            return;
        }
        Entry* dbc = use.m_entries[0];
        const std::string latch = isLatched ? NewLatch(io_context, dbc, true) : std::string();
        const std::string keys = "DSN=" + DataSourceName() + ";" +
                                 (isLatched ? "FakeConnectLatch=" + std::to_string(LATCH_SECONDS) + "s " + latch + ";"
                                            : std::string());
        const std::string call = Describe(std::string(isDriverConnect ? "SQLDriverConnect" : "SQLConnect") +
                                              (isLatched ? " (latched " + latch + ")" : ""),
                                          use);
        Begin(io_context, isLatched ? Phase::LATCHED : Phase::LONG, call);
        if (isLatched)
        {
            std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
            io_context.m_state.m_latch = latch;
            io_context.m_state.m_stmt = dbc;
        }
        const std::uint64_t begin = m_table.ConnectBegins(dbc);
        const SQLRETURN result = OnSomeThread(
            io_context,
            [&]()
            {
                if (!isDriverConnect)
                {
                    return Api().SQLConnect(dbc->m_handle, Text(DataSourceName()), SQL_NTS, nullptr, 0, nullptr, 0);
                }
                SQLCHAR out[512] = {0};
                SQLSMALLINT length = 0;
                return Api().SQLDriverConnect(dbc->m_handle, nullptr, Text(keys), SQL_NTS, out, sizeof(out), &length,
                                              SQL_DRIVER_NOPROMPT);
            });
        m_table.ConnectReturned(dbc, begin, result);
        const std::vector<std::string> states = ErrorStates(result, dbc);
        const bool isReached = IsCancelReaching(io_context);
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : ""));
        m_table.Leave(use, false, false, nullptr, 0, Settles(result));
        if (isLatched)
        {
            DropLatch(latch);
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_latchedConnects;
            m_figures.m_cancelledConnects += isReached ? 1 : 0;
        }
        Observation observed = Observe(use, CallKind::CONNECT, result, states, 1);
        observed.m_isCancelReachingRun = isReached;
        Conclude(io_context, call, observed);
    }

    // Whether a cancel surely reached this thread's latched call (read before End forgets it).
    bool IsCancelReaching(Context& io_context)
    {
        std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
        return io_context.m_state.m_isCancelReaching;
    }

    // The same call again while it answers SQL_STILL_EXECUTING (an asynchronous run), within its bound.
    // The run is this thread's alone: no other thread's call of the same function polls it.
    template <typename Again>
    SQLRETURN Polled(SQLRETURN in_first, Again in_again, milliseconds in_limit)
    {
        SQLRETURN result = in_first;
        const Clock::time_point end = Clock::now() + in_limit;
        while ((SQL_STILL_EXECUTING == result) && (Clock::now() < end))
        {
            std::this_thread::sleep_for(milliseconds(1));
            result = in_again();
        }
        return result;
    }

    void Execute(Context& io_context, bool in_isLatched)
    {
        // A latched query is never prepared: another thread's SQLExecute on the shared statement would
        // run it, a latched run nobody follows that the model does not know of.
        const std::uint64_t mode = in_isLatched ? 1 + (io_context.m_p % 3) : io_context.m_p % 4;
        Use use;
        Gate(io_context, "execute");
        if (!m_table.EnterCall(One(STMT, io_context.m_a), use, Runs()))
        {
            Ungate(io_context);
            return;
        }
        Entry* stmt = use.m_entries[0];
        const std::string latch = in_isLatched ? NewLatch(io_context, stmt) : std::string();
        const std::string query =
            in_isLatched ? FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS) : std::string("SELECT rows");
        const char* name = (0 == mode) ? "SQLPrepare+SQLExecute" : (1 == mode) ? "SQLExecDirectW" : "SQLExecDirect";
        const std::string call = Describe(std::string(name) + (in_isLatched ? " (latched " + latch + ")" : ""), use);
        Begin(io_context, in_isLatched ? Phase::LATCHED : Phase::LONG, call);
        if (in_isLatched)
        {
            std::lock_guard<std::mutex> lock(io_context.m_state.m_mutex);
            io_context.m_state.m_latch = latch;
            io_context.m_state.m_stmt = stmt;
        }
        SQLHSTMT handle = stmt->m_handle;
        const milliseconds limit = LONG_LIMIT;
        // For the query timeouts the statement may hold as its run begins.
        const std::uint64_t timeoutSince = m_table.Stamp();
        // Whether the call that answered last went on as an asynchronous run, its end taken by the polls.
        bool isPolledEnd = false;
        auto polled = [&](SQLRETURN in_first, const std::function<SQLRETURN()>& in_again)
        {
            isPolledEnd = (SQL_STILL_EXECUTING == in_first);
            return Polled(in_first, in_again, limit);
        };
        const SQLRETURN result = OnSomeThread(
            io_context,
            [&]()
            {
                if (0 == mode)
                {
                    const SQLRETURN prepared = polled(Api().SQLPrepare(handle, Text(query), SQL_NTS),
                                                      [&]() { return Api().SQLPrepare(handle, Text(query), SQL_NTS); });
                    return SQL_SUCCEEDED(prepared)
                               ? polled(Api().SQLExecute(handle), [&]() { return Api().SQLExecute(handle); })
                               : prepared;
                }
                if (1 == mode)
                {
                    WideText wide(query);
                    return polled(Api().SQLExecDirectW(handle, wide.Data(), SQL_NTS),
                                  [&]() { return Api().SQLExecDirectW(handle, wide.Data(), SQL_NTS); });
                }
                return polled(Api().SQLExecDirect(handle, Text(query), SQL_NTS),
                              [&]() { return Api().SQLExecDirect(handle, Text(query), SQL_NTS); });
            });
        const std::vector<std::string> states = ErrorStates(result, stmt);
        const bool isReached = IsCancelReaching(io_context);
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : ""));
        if (in_isLatched)
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_latchedRuns;
        }
        if (SQL_SUCCEEDED(result))
        {
            m_table.RunWentThrough(stmt, use.m_start);
        }
        LeftOrEnded(stmt, isPolledEnd, result, states);
        m_table.Leave(use, false, false, nullptr, 0, Settles(result));
        if (SQL_SUCCEEDED(result) && !in_isLatched)
        {
            // A query that answered rows: its cursor is open.
            m_table.StateLearnt(stmt, use.m_start);
        }
        if (in_isLatched)
        {
            DropLatch(latch);
        }
        Observation observed = Observe(use, CallKind::EXECUTE, result, states, 1);
        observed.m_isCancelReachingRun = isReached;
        // The fake's latched query is an UPDATE, which counts its rows; every other query answers rows.
        observed.m_isRowCount = in_isLatched;
        observed.m_isExecuteOfPrepared = (0 == mode);
        // The fake ends a held run at its statement's query timeout, and the timeout ends any execute's wait
        // for its turn behind another thread's run.
        {
            const std::vector<SQLULEN> timeouts = m_table.Values(stmt, SQL_ATTR_QUERY_TIMEOUT, 0, timeoutSince);
            observed.m_mayTimeOut =
                std::any_of(timeouts.begin(), timeouts.end(), [](SQLULEN in_timeout) { return 0 != in_timeout; });
        }
        // An asynchronous run is this thread's alone once it began: its end is its own records. A call that
        // answered at once (cancelled while another thread's run held the statement, say) did not begin one.
        observed.m_isRunEnd = isPolledEnd;
        Conclude(io_context, call, observed);
    }

    // After an execute's or a fetch's answer on in_stmt: a run that went through (or found no row) shows
    // the statement waits for nothing; an asynchronous run whose poll was refused (HY010, a teardown's
    // marks meeting it) may be left to nobody, until a poll of another call takes its end.
    void LeftOrEnded(Entry* in_stmt, bool in_isPolled, SQLRETURN in_result, const std::vector<std::string>& in_states)
    {
        if (SQL_SUCCEEDED(in_result) || (SQL_NO_DATA == in_result))
        {
            m_table.NoLongerWaiting(in_stmt, false);
        }
        else if (in_isPolled && (SQL_ERROR == in_result) &&
                 (std::find(in_states.begin(), in_states.end(), "HY010") != in_states.end()))
        {
            m_table.LeftWaiting(in_stmt, false);
        }
    }

    void Fetch(Context& io_context)
    {
        const bool isWide = (0 == io_context.m_p % 2);
        // Whether a call of the fetch went on as an asynchronous run, and the answer of the last.
        bool isPolled = false;
        SQLRETURN last = SQL_SUCCESS;
        Entry* fetched = nullptr;
        Perform(io_context, isWide ? "SQLFetch+SQLGetData(W)" : "SQLFetch+SQLGetData", Phase::LONG, CallKind::FETCH, One(STMT, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string& out_answer)
             {
                 SQLHSTMT stmt = in_entries[0]->m_handle;
                 fetched = in_entries[0];
                 auto fetch = [stmt]() { return Api().SQLFetch(stmt); };
                 SQLRETURN result = fetch();
                 isPolled = (SQL_STILL_EXECUTING == result);
                 result = last = Polled(result, fetch, LONG_LIMIT);
                 if (!SQL_SUCCEEDED(result))
                 {
                     return result;
                 }
                 SQLLEN length = 0;
                 std::vector<unsigned char> cell(256, 0);
                 auto getData = [&]()
                 {
                     return Api().SQLGetData(stmt, 1, isWide ? SQL_C_WCHAR : SQL_C_CHAR, cell.data(),
                                             static_cast<SQLLEN>(cell.size()), &length);
                 };
                 result = getData();
                 isPolled = isPolled || (SQL_STILL_EXECUTING == result);
                 result = last = Polled(result, getData, LONG_LIMIT);
                 out_answer = " (SQLFetch succeeded; the last result is SQLGetData's)";
                 // Whichever row the shared cursor stood on, it is one of the fake's.
                 const std::string text = isWide ? WideCell(cell) : std::string(reinterpret_cast<const char*>(cell.data()));
                 if (SQL_SUCCEEDED(result) && ((1 != text.size()) || (std::string("abc").find(text) == std::string::npos)))
                 {
                     out_answer += " read \"" + text + "\"";
                     Finding(io_context, "[rows] SQLGetData on " + in_entries[0]->Name() + " read \"" + text +
                                             "\", a cell of no row the fake was given");
                 }
                 return result;
             },
             Runs(), 0,
             [&](Observation& io_observed, const Use& in_use)
             {
                 if (nullptr != fetched)
                 {
                     LeftOrEnded(fetched, isPolled, last, io_observed.m_states);
                     // Not yet taken as a known state: right after an execute that answered rows, with no
                     // call or cancel on the statement or its connection since, a fetch was refused with
                     // HY010 twice (seeds 2651668320327717284 under ThreadSanitizer, 10571049655717068693),
                     // and what closed the cursor (the driver, or a call the model does not count) is not
                     // known. m_table.IsStateKnown(fetched, in_use.m_start) says it once it is.
                     static_cast<void>(in_use);
                 }
             });
    }

    void CopyDesc(Context& io_context)
    {
        const std::uint64_t a = io_context.m_a;
        const std::uint64_t b = io_context.m_b;
        // Long: a copy from a statement's IRD or IPD, or into a descriptor an execution holds, waits for
        // that run.
        bool isSpreading = false;
        Perform(io_context, "SQLCopyDesc", Phase::LONG, CallKind::COPY_DESC,
             [this, a, b, &isSpreading](std::vector<Entry*>& out_entries)
             {
                 Entry* source = m_table.AnyDescriptor(a);
                 Entry* target = m_table.AnyDescriptor(b);
                 if ((nullptr == source) || (nullptr == target))
                 {
                     return false;
                 }
                 const bool mayHoldParameters = (DESC == source->m_kind) || (source->m_parent->m_implicit[1] == source);
                 if (mayHoldParameters && !isSpreading)
                 {
                     if (!m_bindingGate.TrySpread())
                     {
                         return false;
                     }
                     isSpreading = true;
                 }
                 out_entries = {source, target};
                 return true;
             },
             2,
             [&](std::vector<Entry*>& in_entries, std::string&)
             { return Api().SQLCopyDesc(in_entries[0]->m_handle, in_entries[1]->m_handle); },
             RunHold::NONE, 1);
        if (isSpreading)
        {
            m_bindingGate.EndSpread();
        }
    }

    void DescField(Context& io_context)
    {
        const std::uint64_t p = io_context.m_p;
        const std::uint64_t op = p % 5;
        const char* names[] = {"SQLGetDescField(COUNT)", "SQLSetDescField(COUNT)", "SQLGetDescField(1, TYPE)",
                               "SQLSetDescField(1, TYPE)", "SQLSetDescField(ARRAY_SIZE)"};
        Perform(io_context, names[op], Phase::SHORT, CallKind::DESC_FIELD, One(IMP_DESC, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHDESC desc = in_entries[0]->m_handle;
                 SQLSMALLINT value = 0;
                 switch (op)
                 {
                     case 0:
                         return Api().SQLGetDescField(desc, 0, SQL_DESC_COUNT, &value, 0, nullptr);
                     case 1:
                         return Api().SQLSetDescField(desc, 0, SQL_DESC_COUNT,
                                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>((p / 5) % 3)), 0);
                     case 2:
                         return Api().SQLGetDescField(desc, 1, SQL_DESC_TYPE, &value, 0, nullptr);
                     case 3:
                         return Api().SQLSetDescField(desc, 1, SQL_DESC_TYPE,
                                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_C_CHAR)), 0);
                     default:
                         return Api().SQLSetDescField(desc, 0, SQL_DESC_ARRAY_SIZE,
                                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1 + (p / 5) % 2)), 0);
                 }
             });
    }

    void StmtAttr(Context& io_context)
    {
        const std::uint64_t p = io_context.m_p;
        const std::uint64_t op = p % 8;
        const char* names[] = {"SQLGetStmtAttr(ROW_ARRAY_SIZE)", "SQLSetStmtAttr(QUERY_TIMEOUT)",
                               "SQLGetStmtAttrW(QUERY_TIMEOUT)", "SQLSetStmtAttr(ASYNC_ENABLE on)",
                               "SQLSetStmtAttrW(ASYNC_ENABLE off)", "SQLGetStmtAttr(APP_ROW_DESC)",
                               "SQLGetStmtAttr(MAX_ROWS)", "SQLGetStmtAttr(APP_PARAM_DESC)"};
        const SQLULEN asyncOn = m_settings.m_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
        // A query timeout, which ends a latched run now and then (the fake applies it as the service would).
        const SQLULEN timeout = ((p / 8) % 4 == 3) ? 2 : 0;
        Perform(io_context, names[op], Phase::SHORT, CallKind::STMT_ATTR, One(STMT, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string& out_answer)
             {
                 Entry* entry = in_entries[0];
                 SQLHSTMT stmt = entry->m_handle;
                 SQLULEN value = 0;
                 SQLHANDLE desc = SQL_NULL_HANDLE;
                 const Clock::time_point since = Clock::now();
                 const std::uint64_t begin = m_table.Stamp();
                 // What a getter read, judged against what the model allows.
                 auto judged = [&](SQLRETURN in_result, const std::string& in_wrong)
                 {
                     if (SQL_SUCCEEDED(in_result) && !in_wrong.empty())
                     {
                         out_answer = " " + in_wrong;
                         Finding(io_context, names[op] + std::string(" on ") + entry->Name() + ": " + in_wrong);
                     }
                     return in_result;
                 };
                 switch (op)
                 {
                     case 0:
                     {
                         // The ARD's array size: 1, or 2 that a descriptor field set.
                         const SQLRETURN result = Api().SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &value, 0, nullptr);
                         return judged(result, HandleFuzz::JudgeValue("ROW_ARRAY_SIZE", value, {1, 2}));
                     }
                     case 1:
                     {
                         const std::uint64_t set = m_table.SetBegins(entry, SQL_ATTR_QUERY_TIMEOUT, timeout);
                         const SQLRETURN result = Api().SQLSetStmtAttr(
                             stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
                         m_table.SetReturned(entry, SQL_ATTR_QUERY_TIMEOUT, set, result);
                         return result;
                     }
                     case 2:
                     {
                         const SQLRETURN result = Api().SQLGetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
                         return judged(result, HandleFuzz::JudgeValue(
                                                   "QUERY_TIMEOUT", value,
                                                   m_table.Values(entry, SQL_ATTR_QUERY_TIMEOUT, 0, begin)));
                     }
                     case 3:
                         return Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(asyncOn), 0);
                     case 4:
                         return Api().SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                      reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
                     case 5:
                     case 7:
                     {
                         const std::size_t index = (5 == op) ? 0 : 1;
                         const SQLRETURN result = Api().SQLGetStmtAttr(
                             stmt, (0 == index) ? SQL_ATTR_APP_ROW_DESC : SQL_ATTR_APP_PARAM_DESC, &desc, SQL_IS_POINTER,
                             nullptr);
                         return judged(result, m_table.JudgeAppDescriptor(entry, index, desc, since));
                     }
                     default:
                     {
                         const SQLRETURN result = Api().SQLGetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, &value, 0, nullptr);
                         return judged(result, HandleFuzz::JudgeValue(
                                                   "MAX_ROWS", value,
                                                   m_table.Values(entry, SQL_ATTR_MAX_ROWS, 0, begin)));
                     }
                 }
             });
    }

    void ConnAttr(Context& io_context)
    {
        std::uint64_t op = io_context.m_p % 16;
        op = ((7 <= op) && (op <= 9) && IsListedKnown("end-tran")) ? 2 : op;
        // The statement attributes a connection gives its new statements, set on it: left out with
        // "stmt-defaults" listed.
        op = ((10 <= op) && (op <= 12) && IsListedKnown("stmt-defaults")) ? 13 : op;
        const char* names[] = {"SQLGetConnectAttr(LOGIN_TIMEOUT)", "SQLSetConnectAttr(LOGIN_TIMEOUT)",
                               "SQLGetConnectAttrW(AUTOCOMMIT)", "SQLGetConnectAttr(CONNECTION_DEAD)",
                               "SQLSetConnectAttrW(ASYNC_ENABLE on)", "SQLSetConnectAttr(ASYNC_ENABLE off)",
                               "SQLSetConnectAttr(AUTOCOMMIT off)", "SQLSetConnectAttr(AUTOCOMMIT on)",
                               "SQLEndTran(DBC, COMMIT)", "SQLEndTran(DBC, ROLLBACK)",
                               "SQLSetConnectAttr(METADATA_ID)", "SQLSetConnectAttr(QUERY_TIMEOUT)",
                               "SQLSetConnectAttr(MAX_ROWS)", "SQLGetConnectAttr(METADATA_ID)",
                               "SQLGetConnectAttr(QUERY_TIMEOUT)", "SQLGetConnectAttrW(MAX_ROWS)"};
        const SQLULEN asyncOn = m_settings.m_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
        // Setting a connection attribute (or ending a transaction) is long: it waits for the connection's
        // lock, which a statement's run holds; reading one is short.
        const bool isSet = (1 == op) || ((4 <= op) && (op <= 12));
        const bool isEndTran = (8 == op) || (9 == op);
        // The defaults' values: a query timeout (which ends a latched run of its statements, those allocated
        // after it too), a row limit above the fake's rows, the catalog arguments as identifiers.
        const std::uint64_t pick = (io_context.m_p / 16) % 2;
        const SQLINTEGER defaults[] = {SQL_ATTR_METADATA_ID, SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS};
        const SQLULEN values[][2] = {{SQL_FALSE, SQL_TRUE}, {0, 2}, {0, 5}};
        const char* valueNames[] = {"METADATA_ID", "QUERY_TIMEOUT", "MAX_ROWS"};
        Perform(io_context, names[op], isSet ? Phase::LONG : Phase::SHORT, isEndTran ? CallKind::END_TRAN : CallKind::CONN_ATTR, One(DBC, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string& out_answer)
             {
                 Entry* entry = in_entries[0];
                 SQLHDBC dbc = entry->m_handle;
                 SQLUINTEGER value = 0;
                 SQLULEN wide = 0;
                 const std::uint64_t begin = m_table.Stamp();
                 // A set of an attribute's value, its beginning and its answer stamped in the table's order.
                 auto set = [&](SQLINTEGER in_attribute, SQLULEN in_value)
                 {
                     const std::uint64_t stamp = m_table.SetBegins(entry, in_attribute, in_value);
                     const SQLRETURN result = Api().SQLSetConnectAttr(
                         dbc, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
                     m_table.SetReturned(entry, in_attribute, stamp, result);
                     return result;
                 };
                 auto judged = [&](SQLRETURN in_result, const std::string& in_wrong)
                 {
                     if (SQL_SUCCEEDED(in_result) && !in_wrong.empty())
                     {
                         out_answer = " " + in_wrong;
                         Finding(io_context, names[op] + std::string(" on ") + entry->Name() + ": " + in_wrong);
                     }
                     return in_result;
                 };
                 switch (op)
                 {
                     case 0:
                         return Api().SQLGetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, &value, 0, nullptr);
                     case 1:
                         return Api().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
                     case 2:
                     {
                         const SQLRETURN result = Api().SQLGetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr);
                         return judged(result,
                                       HandleFuzz::JudgeValue("AUTOCOMMIT", value,
                                                              m_table.Values(entry, SQL_ATTR_AUTOCOMMIT,
                                                                             SQL_AUTOCOMMIT_ON, begin)));
                     }
                     case 3:
                         return Api().SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &value, 0, nullptr);
                     case 4:
                         return Api().SQLSetConnectAttrW(dbc, SQL_ATTR_ASYNC_ENABLE,
                                                         reinterpret_cast<SQLPOINTER>(asyncOn), 0);
                     case 5:
                         return Api().SQLSetConnectAttr(dbc, SQL_ATTR_ASYNC_ENABLE,
                                                        reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
                     // With autocommit off an execute opens a transaction: a disconnect is then refused
                     // (25000), and a free of the connection or a statement meets it.
                     case 6:
                         return set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
                     case 7:
                         return set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
                     case 8:
                         return Api().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
                     case 9:
                         return Api().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
                     case 10:
                     case 11:
                     case 12:
                         return set(defaults[op - 10], values[op - 10][pick]);
                     default:
                     {
                         const SQLRETURN result = (15 == op)
                                                      ? Api().SQLGetConnectAttrW(dbc, defaults[op - 13], &wide, 0, nullptr)
                                                      : Api().SQLGetConnectAttr(dbc, defaults[op - 13], &wide, 0, nullptr);
                         return judged(result, HandleFuzz::JudgeValue(
                                                   valueNames[op - 13], wide,
                                                   m_table.Values(entry, defaults[op - 13], 0, begin)));
                     }
                 }
             },
             RunHold::NONE, 0,
             // A get waits for a sibling's asynchronous run: nothing of a statement's refuses it.
             [isSet](Observation& io_observed, const Use&) { io_observed.m_isUserRunPending = io_observed.m_isUserRunPending && isSet; });
    }

    void EnvAttr(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 3;
        const char* names[] = {"SQLGetEnvAttr(ODBC_VERSION)", "SQLSetEnvAttr(ODBC_VERSION)", "SQLGetEnvAttr(OUTPUT_NTS)"};
        Perform(io_context, names[op], Phase::SHORT, CallKind::ENV_ATTR, One(ENV, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHENV env = in_entries[0]->m_handle;
                 SQLINTEGER value = 0;
                 switch (op)
                 {
                     case 0:
                         return Api().SQLGetEnvAttr(env, SQL_ATTR_ODBC_VERSION, &value, 0, nullptr);
                     case 1:
                         return Api().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                                    reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0);
                     default:
                         return Api().SQLGetEnvAttr(env, SQL_ATTR_OUTPUT_NTS, &value, 0, nullptr);
                 }
             },
             RunHold::NONE, 0,
             // Only the version's set has a state that refuses it (connections on the environment).
             [op](Observation& io_observed, const Use&) { io_observed.m_isStateKnownReady = (1 != op); });
    }

    void SetAppDesc(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 4;
        const SQLINTEGER attribute = (op % 2 == 0) ? SQL_ATTR_APP_ROW_DESC : SQL_ATTR_APP_PARAM_DESC;
        const bool isUnset = (op >= 2);
        const std::uint64_t a = io_context.m_a;
        const std::uint64_t b = io_context.m_b;
        const std::string name = std::string("SQLSetStmtAttr(") + ((op % 2 == 0) ? "APP_ROW_DESC" : "APP_PARAM_DESC") +
                                 (isUnset ? ", null)" : ", desc)");
        const bool isSpreading = (SQL_ATTR_APP_PARAM_DESC == attribute);
        if (isSpreading && !m_bindingGate.TrySpread())
        {
            return;
        }
        Perform(io_context, name, Phase::SHORT, CallKind::SET_APP_DESC,
             [this, a, b, isUnset](std::vector<Entry*>& out_entries)
             {
                 Entry* stmt = m_table.Slot(STMT, a);
                 Entry* desc = isUnset ? nullptr : m_table.Slot(DESC, b);
                 if ((nullptr == stmt) || (!isUnset && (nullptr == desc)))
                 {
                     return false;
                 }
                 out_entries.push_back(stmt);
                 if (nullptr != desc)
                 {
                     out_entries.push_back(desc);
                     stmt->m_adopted.insert(desc);
                 }
                 return true;
             },
             1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHANDLE desc = (in_entries.size() > 1) ? in_entries[1]->m_handle : SQL_NULL_HANDLE;
                 return Api().SQLSetStmtAttr(in_entries[0]->m_handle, attribute, desc, SQL_IS_POINTER);
             });
        if (isSpreading)
        {
            m_bindingGate.EndSpread();
        }
    }

    void Diagnostics(Context& io_context)
    {
        const std::uint64_t p = io_context.m_p;
        const Kind kind = static_cast<Kind>(p % 5);
        const std::uint64_t op = (p / 5) % 4;
        const char* names[] = {"SQLGetDiagRec", "SQLGetDiagRecW", "SQLGetDiagField(NUMBER)",
                               "SQLGetDiagField(SQLSTATE)"};
        // The length of the text read, against its buffer's (in characters); none for a number.
        SQLSMALLINT textLength = 0;
        SQLSMALLINT textBuffer = 0;
        Perform(io_context, names[op], Phase::SHORT, CallKind::DIAGNOSTICS, One(kind, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHANDLE handle = in_entries[0]->m_handle;
                 const SQLSMALLINT type = HANDLE_TYPES[kind];
                 const SQLSMALLINT record = static_cast<SQLSMALLINT>(1 + (p / 20) % 2);
                 SQLINTEGER native = 0;
                 SQLSMALLINT length = 0;
                 switch (op)
                 {
                     case 0:
                     {
                         SQLCHAR state[6] = {0};
                         SQLCHAR message[256] = {0};
                         textBuffer = sizeof(message);
                         const SQLRETURN result =
                             Api().SQLGetDiagRec(type, handle, record, state, &native, message, sizeof(message), &length);
                         textLength = length;
                         return result;
                     }
                     case 1:
                     {
                         WideText state(6);
                         WideText message(256);
                         textBuffer = 256;
                         const SQLRETURN result = Api().SQLGetDiagRecW(type, handle, record, state.Data(), &native,
                                                                       message.Data(), 256, &length);
                         textLength = length;
                         return result;
                     }
                     case 2:
                     {
                         SQLINTEGER count = 0;
                         return Api().SQLGetDiagField(type, handle, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
                     }
                     default:
                     {
                         SQLCHAR state[16] = {0};
                         textBuffer = sizeof(state);
                         const SQLRETURN result = Api().SQLGetDiagField(type, handle, record, SQL_DIAG_SQLSTATE, state,
                                                                        sizeof(state), &length);
                         textLength = length;
                         return result;
                     }
                 }
             },
             RunHold::NONE, 0,
             [&](Observation& io_observed, const Use&)
             { io_observed.m_isTextCutShort = (0 != textBuffer) && (textLength >= textBuffer); });
    }

    void Cancel(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 3;
        const char* names[] = {"SQLCancel", "SQLCancelHandle(STMT)", "SQLCancelHandle(DBC)"};
        const Kind kind = (2 == op) ? DBC : STMT;
        Use use;
        use.m_isCancel = true;
        Gate(io_context, names[op]);
        if (!m_table.EnterCall(One(kind, io_context.m_a), use))
        {
            Ungate(io_context);
            return;
        }
        Entry* target = use.m_entries[0];
        const std::vector<std::pair<std::size_t, std::string>> reached = RunsReached(target);
        const std::string call = Describe(names[op], use);
        Begin(io_context, Phase::SHORT, call);
        const Clock::time_point entered = m_table.CancelEnters(target);
        const SQLRETURN result = OnSomeThread(io_context,
                                              [&]()
                                              {
                                                  switch (op)
                                                  {
                                                      case 0: return Api().SQLCancel(target->m_handle);
                                                      case 1: return Api().SQLCancelHandle(SQL_HANDLE_STMT, target->m_handle);
                                                      default: return Api().SQLCancelHandle(SQL_HANDLE_DBC, target->m_handle);
                                                  }
                                              });
        m_table.CancelReturned(target, entered);
        const std::vector<std::string> states = ErrorStates(result, target);
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : ""));
        if (SQL_SUCCEEDED(result))
        {
            MarkCancelled(reached, "thread " + std::to_string(io_context.m_index));
            if (STMT == target->m_kind)
            {
                m_table.NoLongerWaiting(target, true);
            }
        }
        m_table.Leave(use, false, false, nullptr, 0, Settles(result));
        Observation observed = Observe(use, CallKind::CANCEL, result, states, 1);
        // A cancel's own answer is never HY008: the cancels it sees are itself.
        observed.m_isCancelDuring = false;
        Conclude(io_context, call, observed);
    }

    // The threads whose latched run on in_stmt (or latched connect of in_stmt, a connection) waits on
    // its latch now, with the latch: a cancel surely reaches those calls.
    std::vector<std::pair<std::size_t, std::string>> RunsReached(const Entry* in_stmt)
    {
        std::vector<std::pair<std::size_t, std::string>> reached;
        for (std::size_t index = 0; index < m_states.size(); ++index)
        {
            std::lock_guard<std::mutex> lock(m_states[index].m_mutex);
            if ((in_stmt == m_states[index].m_stmt) && !m_states[index].m_latch.empty() &&
                (0 == ::access((m_states[index].m_latch + ".entered").c_str(), F_OK)) &&
                (0 != ::access((m_states[index].m_latch + ".ended").c_str(), F_OK)))
            {
                reached.emplace_back(index, m_states[index].m_latch);
            }
        }
        return reached;
    }

    // Whether nobody can open the latch at in_path before the cancel that just returned is seen by its
    // run: it is shut, and either never opens by a release or opens well after now. A run whose latch a
    // release may open first may finish its work before it sees the cancel, and answer success: only the
    // runs held surely are judged.
    bool IsLatchHeld(const std::string& in_path)
    {
        if (m_isStopping.load() || (0 == ::access(in_path.c_str(), F_OK)))
        {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_latchesMutex);
        for (const Latch& latch : m_latches)
        {
            if (in_path == latch.m_path)
            {
                return latch.m_isNever || (latch.m_openAt > Clock::now() + milliseconds(100));
            }
        }
        return false;
    }

    // A latched run (or connect) that a cancel surely reached and that still runs CANCELLED_LIMIT later
    // lost its cancel: a finding, and its latch is opened so that the calls behind it go on.
    void ReportLostCancels()
    {
        const Clock::time_point now = Clock::now();
        for (std::size_t index = 0; index + 1 < m_states.size(); ++index)
        {
            ThreadState& state = m_states[index];
            std::string latch;
            std::string call;
            long long after = 0;
            {
                std::lock_guard<std::mutex> lock(state.m_mutex);
                if (!state.m_isCancelReaching || state.m_isLostReported || state.m_latch.empty() ||
                    (now - state.m_cancelledAt < CANCELLED_LIMIT))
                {
                    continue;
                }
                state.m_isLostReported = true;
                latch = state.m_latch;
                call = state.m_call;
                after = MillisBetween(state.m_cancelledAt, now);
            }
            Context context{static_cast<int>(index), state, std::mt19937_64(0)};
            Finding(context, call + ": [cancel-lost] it still ran " + std::to_string(after) +
                                 " ms after a cancel reached it with its latch shut (the latch is opened now)");
            FakeExecutionLatch::Open(latch);
        }
    }

    void MarkCancelled(const std::vector<std::pair<std::size_t, std::string>>& in_reached, const std::string& in_by)
    {
        const Clock::time_point now = Clock::now();
        for (const std::pair<std::size_t, std::string>& run : in_reached)
        {
            // A run whose latch no release may open first cannot end but by the cancel: it answers HY008.
            const bool isHeld = IsLatchHeld(run.second);
            ThreadState& state = m_states[run.first];
            std::lock_guard<std::mutex> lock(state.m_mutex);
            if ((run.second == state.m_latch) && !state.m_isCancelled)
            {
                state.m_isCancelled = true;
                state.m_cancelledAt = now;
                state.m_isCancelReaching = isHeld;
                state.m_call += " [cancelled by " + in_by + (isHeld ? ", held" : "") + "]";
            }
        }
    }

    // As an application's query timer: a run (or a connect) held on a latch that no release opens is
    // cancelled after a while, so that the calls queued behind it on its connection go on.
    void CancelOverdueRuns()
    {
        std::vector<std::pair<std::string, Entry*>> overdue;
        std::vector<bool> isConnect;
        {
            std::lock_guard<std::mutex> lock(m_latchesMutex);
            for (Latch& latch : m_latches)
            {
                const Clock::time_point now = Clock::now();
                if (latch.m_isNever && !latch.m_isTimed && (now - latch.m_since > OVERDUE) &&
                    (now - latch.m_lastCancel > std::chrono::seconds(1)))
                {
                    latch.m_lastCancel = now;
                    overdue.emplace_back(latch.m_path, latch.m_stmt);
                    isConnect.push_back(latch.m_isConnect);
                }
            }
        }
        for (std::size_t i = 0; i < overdue.size(); ++i)
        {
            const std::pair<std::string, Entry*>& run = overdue[i];
            Use use;
            use.m_isCancel = true;
            Entry* stmt = run.second;
            if (!m_table.EnterCall(
                    [stmt](std::vector<Entry*>& out_entries)
                    {
                        out_entries.push_back(stmt);
                        return !stmt->m_isDead;
                    },
                    use))
            {
                continue;
            }
            const std::vector<std::pair<std::size_t, std::string>> reached = RunsReached(stmt);
            const std::string call =
                Describe(isConnect[i] ? "SQLCancelHandle(DBC) (the timer's)" : "SQLCancel (the timer's)", use);
            Begin(m_timer, Phase::SHORT, call);
            const Clock::time_point entered = m_table.CancelEnters(stmt);
            const SQLRETURN result = isConnect[i] ? Api().SQLCancelHandle(SQL_HANDLE_DBC, stmt->m_handle)
                                                  : Api().SQLCancel(stmt->m_handle);
            m_table.CancelReturned(stmt, entered);
            const std::vector<std::string> states = ErrorStates(result, stmt);
            End(m_timer, std::to_string(result));
            if (SQL_SUCCEEDED(result))
            {
                MarkCancelled(reached, "the timer");
                const bool isReached = std::any_of(reached.begin(), reached.end(),
                                                   [&](const std::pair<std::size_t, std::string>& in_run)
                                                   { return run.first == in_run.second; });
                std::lock_guard<std::mutex> lock(m_latchesMutex);
                for (Latch& latch : m_latches)
                {
                    latch.m_isTimed = latch.m_isTimed || (isReached && (run.first == latch.m_path));
                }
            }
            m_table.Leave(use, false, false, nullptr, 0, Settles(result));
            Observation observed = Observe(use, CallKind::CANCEL, result, states, 1);
            observed.m_isCancelDuring = false;
            Conclude(m_timer, call, observed);
        }
    }

    void FreeStmtOption(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 4;
        const char* names[] = {"SQLFreeStmt(SQL_CLOSE)", "SQLFreeStmt(SQL_UNBIND)", "SQLFreeStmt(SQL_RESET_PARAMS)",
                               "SQLCloseCursor"};
        const SQLUSMALLINT options[] = {SQL_CLOSE, SQL_UNBIND, SQL_RESET_PARAMS, SQL_CLOSE};
        Use use;
        Gate(io_context, names[op]);
        if (!m_table.EnterCall(One(STMT, io_context.m_a), use))
        {
            Ungate(io_context);
            return;
        }
        Entry* stmt = use.m_entries[0];
        const std::string call = Describe(names[op], use);
        // SQLCloseCursor is a statement entry, which waits for the statement's run: a long call.
        Begin(io_context, (0 == op) ? Phase::TEARDOWN : (3 == op) ? Phase::LONG : Phase::SHORT, call);
        const SQLRETURN result = OnSomeThread(
            io_context,
            [&]()
            { return (3 == op) ? Api().SQLCloseCursor(stmt->m_handle) : Api().SQLFreeStmt(stmt->m_handle, options[op]); });
        const std::vector<std::string> states = ErrorStates(result, stmt);
        End(io_context, std::to_string(result) + " " + Joined(states));
        m_table.Leave(use, false, false, nullptr, 0, Settles(result));
        Conclude(io_context, call, Observe(use, (0 == op) ? CallKind::CLOSE : CallKind::STMT_OPTION, result, states, 1));
        if ((0 == op) && (SQL_ERROR == result) && !use.WasDead(0))
        {
            CountRefusal(states);
        }
    }

    void CountRefusal(const std::vector<std::string>& in_states)
    {
        if (std::find(in_states.begin(), in_states.end(), "HY010") != in_states.end())
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_refusedTeardowns;
        }
    }

    void FreeDesc(Context& io_context)
    {
        // Now and then an implicit descriptor, which stays (HY017).
        if (0 == io_context.m_p % 8)
        {
            const std::uint64_t a = io_context.m_a;
            Perform(io_context, "SQLFreeHandle(DESC) of an implicit descriptor", Phase::SHORT, CallKind::FREE_IMPLICIT_DESC,
                 [this, a](std::vector<Entry*>& out_entries)
                 {
                     Entry* stmt = m_table.Slot(STMT, a);
                     if (nullptr == stmt)
                     {
                         return false;
                     }
                     out_entries.push_back(stmt->m_implicit[(a / 8) % 4]);
                     return true;
                 },
                 1,
                 [&](std::vector<Entry*>& in_entries, std::string& out_answer)
                 {
                     const SQLRETURN result = Api().SQLFreeHandle(SQL_HANDLE_DESC, in_entries[0]->m_handle);
                     if (SQL_SUCCEEDED(result))
                     {
                         out_answer = " (an implicit descriptor was freed)";
                         Finding(io_context, "SQLFreeHandle(DESC) freed the implicit " + in_entries[0]->Name());
                     }
                     return result;
                 });
            return;
        }
        Teardown(io_context, DESC, "SQLFreeHandle(DESC)");
    }

    void Teardown(Context& io_context, Kind in_kind, const std::string& in_name)
    {
        Use use;
        const bool isDisconnect = ("SQLDisconnect" == in_name);
        Gate(io_context, in_name);
        if (!m_table.EnterTeardown(One(in_kind, io_context.m_a), isDisconnect, use))
        {
            Ungate(io_context);
            return;
        }
        Entry* target = use.m_entries[0];
        const std::string call = Describe(in_name, use) + " (deletes " + std::to_string(use.m_covered.size()) + ")";
        Begin(io_context, Phase::TEARDOWN, call);
        const SQLRETURN result = OnSomeThread(io_context,
                                              [&]()
                                              {
                                                  if (isDisconnect)
                                                  {
                                                      return Api().SQLDisconnect(target->m_handle);
                                                  }
                                                  if ("SQLFreeStmt(SQL_DROP)" == in_name)
                                                  {
                                                      return Api().SQLFreeStmt(target->m_handle, SQL_DROP);
                                                  }
                                                  return Api().SQLFreeHandle(HANDLE_TYPES[in_kind], target->m_handle);
                                              });
        // Read while the teardown still holds the table: the number cannot go to another object meanwhile.
        const std::vector<std::string> states = ErrorStates(result, target);
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : std::string()));
        m_table.Leave(use, SQL_SUCCEEDED(result), isDisconnect, nullptr, 0, Settles(result));
        if (isDisconnect && SQL_SUCCEEDED(result))
        {
            m_table.StateLearnt(target, use.m_start);
        }
        const CallKind kinds[] = {CallKind::FREE_ENV, CallKind::FREE_DBC, CallKind::FREE_STMT, CallKind::FREE_DESC};
        const CallKind kind = isDisconnect ? CallKind::DISCONNECT : kinds[in_kind];
        Observation observed = Observe(use, kind, result, states, 1);
        // Right after a disconnect that went through, with nothing on the connection since, it is not
        // connected: no state refuses its free.
        observed.m_isStateKnownReady = (CallKind::FREE_DBC == kind) && m_table.IsStateKnown(target, use.m_start);
        CountKnownState(observed);
        Conclude(io_context, call, observed);
        if ((SQL_ERROR == result) && !use.WasDead(0))
        {
            CountRefusal(states);
        }
    }

    // --- Steps on a thread's own handles, and steps of several calls.

    void MakePrivateHandles()
    {
        for (int index = 0; index < m_settings.m_threads; ++index)
        {
            Private own;
            own.m_isOdbc2 = (index == m_settings.m_odbc2Thread);
            Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &own.m_env);
            Api().SQLSetEnvAttr(own.m_env, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(own.m_isOdbc2 ? SQL_OV_ODBC2 : SQL_OV_ODBC3_80), 0);
            Api().SQLAllocHandle(SQL_HANDLE_DBC, own.m_env, &own.m_dbc);
            const SQLRETURN connected = Api().SQLDriverConnect(own.m_dbc, nullptr, Text("DSN=" + DataSourceName() + ";"),
                                                               SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            const SQLRETURN allocated = Api().SQLAllocHandle(SQL_HANDLE_STMT, own.m_dbc, &own.m_stmt);
            const SQLRETURN other = Api().SQLAllocHandle(SQL_HANDLE_STMT, own.m_dbc, &own.m_other);
            if (!SQL_SUCCEEDED(connected) || !SQL_SUCCEEDED(allocated) || !SQL_SUCCEEDED(other))
            {
                ADD_FAILURE() << "a thread's own statement: connect " << connected << ", allocation " << allocated;
            }
            m_private.push_back(own);
            m_needData.emplace_back(new NeedDataBuffers());
        }
    }

    // A freshly started thread's first cancelable call into the driver is an execute that only a cancel
    // ends (a latch nobody opens); one thread in three has made a call that no cancel ends first (warm).
    // The cancel comes 0-250 us after the call began, or, half the time, is aimed at its begin (AIM_BEFORE).
    // The fuzzer numbers the execute's begin right before it calls the export, in the witness's sequence,
    // where the driver numbers each cancel: a cancel counted after the begin ends the execute, with HY008;
    // one counted before is not its own (an aimed one is made again at once), nor one counted in the
    // driver's first instructions before its read of the count when the driver had set up nothing of the
    // thread's state by then (CancelOrder::IN_PROLOGUE), or on a warm thread: it is cancelled again every
    // 100 ms until a cancel of its own ends it. A fresh thread's driver that set up the thread's state before
    // its read is a finding whatever the timing.
    void FirstCallCancel(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const std::string latch = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(io_context.m_index) + "-first-" + std::to_string(io_context.m_latches++);
        FakeExecutionLatch::Close(latch);
        const std::string query = FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS);
        const bool isAimed = (0 == io_context.m_p % 2);
        const bool isWarm = (0 == (io_context.m_p / 2) % 3);
        // A third of the calls made on a fresh thread whose cancel is not aimed are timed (PrologueTimes).
        const bool isTimed = !isAimed && (1 == (io_context.m_p / 2) % 3);
        const long long delayNs = static_cast<long long>(io_context.m_a % 250001);
        const std::chrono::nanoseconds aim =
            std::chrono::nanoseconds(m_figures.m_aimNs.load()) +
            std::chrono::nanoseconds(static_cast<long long>(io_context.m_a % (2 * AIM_JITTER.count() + 1))) - AIM_JITTER;
        const std::string call =
            "SQLExecDirect (a fresh thread's first " + std::string(isWarm ? "cancelable " : "") + "call, latched " +
            latch + ", cancelled " +
            (isAimed ? std::to_string(aim.count()) + " ns after the instant it began at"
                     : std::to_string(delayNs / 1000) + " us after it began") +
            ") on the thread's own statement";
        Begin(io_context, Phase::LONG, call);
        // The statement's last cursor closed: the execute meets nothing but the cancel.
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        std::atomic<int> stage{0};
        WitnessedSteps execution;
        WitnessedSteps cancels;
        const WitnessedThread canceller(cancels);
        SQLRETURN result = SQL_ERROR;
        std::vector<std::string> states;
        SQLRETURN read = SQL_NO_DATA;
        // The instant an aimed call starts at (0 until set).
        std::atomic<Clock::rep> startAt{0};
        std::thread fresh(
            [&]()
            {
                if (isWarm)
                {
                    SQLULEN rows = 0;
                    Api().SQLGetStmtAttr(own.m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr);
                }
                MapStackAhead();
                execution.m_isTimed.store(isTimed);
                const WitnessedThread witnessed(execution);
                stage = 1;
                if (isAimed)
                {
                    const Clock::time_point bound = Clock::now() + CANCELLED_LIMIT;
                    while ((0 == startAt.load()) && (Clock::now() < bound))
                    {
                    }
                    while (Clock::now() < Clock::time_point(Clock::duration(startAt.load())))
                    {
                    }
                }
                NumberCallBegin(own.m_stmt);
                result = Api().SQLExecDirect(own.m_stmt, Text(query), SQL_NTS);
                stage = 2;
            });
        const Clock::time_point started = Clock::now();
        const auto awaitBegin = [&]()
        {
            while ((0 == execution.m_begin.load()) && (Clock::now() - started < CANCELLED_LIMIT))
            {
                std::this_thread::yield();
            }
        };
        Clock::time_point cancelAt;
        if (isAimed)
        {
            while ((0 == stage.load()) && (Clock::now() - started < CANCELLED_LIMIT))
            {
                std::this_thread::yield();
            }
            // Room for both threads to reach their spin.
            const Clock::time_point startsAt = Clock::now() + std::chrono::microseconds(50);
            startAt.store(startsAt.time_since_epoch().count());
            cancelAt = startsAt + aim;
        }
        else
        {
            awaitBegin();
            cancelAt = Clock::now() + std::chrono::nanoseconds(delayNs);
        }
        while (Clock::now() < cancelAt)
        {
        }
        const bool wasRunning = (1 == stage.load());
        const SQLRETURN cancel = Api().SQLCancel(own.m_stmt);
        // Every cancel made, by its number and time, until one is known to be the execute's own.
        std::vector<std::pair<std::uint64_t, Clock::time_point>> made{{cancels.m_cancel.load(), Clock::now()}};
        // On a warm thread the driver's thread state was set up before the call: a cancel counted before the
        // driver's read came in its first instructions all the same.
        const auto orderOf = [&](std::uint64_t in_cancel)
        {
            const CancelOrder order = OrderOf(execution, in_cancel, cancels.m_cancelCounter.load());
            return (isWarm && (CancelOrder::AFTER_BEGIN == order) && (in_cancel < execution.m_entry.load()))
                       ? CancelOrder::IN_PROLOGUE
                       : order;
        };
        const auto firstOwn = [&]()
        {
            std::size_t index = 0;
            while ((index < made.size()) && (CancelOrder::AFTER_BEGIN != orderOf(made[index].first)))
            {
                ++index;
            }
            return index;
        };
        // An aimed cancel counted before the begin is no cancel of the call's: the next is made once the
        // begin is seen, as soon as the call is known to run.
        if (isAimed && ((0 == execution.m_begin.load()) || (made.front().first < execution.m_begin.load())))
        {
            awaitBegin();
            Api().SQLCancel(own.m_stmt);
            made.emplace_back(cancels.m_cancel.load(), Clock::now());
        }
        // The first cancel counted after the begin: the one whose excuse is judged.
        const std::size_t judged = isAimed ? made.size() - 1 : 0;
        const std::uint64_t aimed = made.front().first;
        const Clock::time_point cancelled = made.front().second;
        Clock::time_point lastCancel = cancelled;
        bool isLost = false;
        bool isCancelledAgain = false;
        while ((2 != stage.load()) && (Clock::now() - cancelled < LONG_LIMIT))
        {
            std::this_thread::sleep_for(milliseconds(1));
            const std::size_t ownCancel = firstOwn();
            const Clock::time_point now = Clock::now();
            isLost = isLost || ((ownCancel < made.size()) && (now - made[ownCancel].second > CANCELLED_LIMIT));
            if (((ownCancel == made.size()) || isLost) && (now - lastCancel > milliseconds(100)))
            {
                Api().SQLCancel(own.m_stmt);
                made.emplace_back(cancels.m_cancel.load(), now);
                lastCancel = now;
                isCancelledAgain = true;
            }
        }
        fresh.join();
        if (isAimed && (0 != execution.m_entry.load()))
        {
            m_figures.m_aimNs += (aimed < execution.m_begin.load())   ? AIM_STEP.count()
                                 : (aimed > execution.m_entry.load()) ? -AIM_STEP.count()
                                                                      : 0;
        }
        const std::size_t ownIndex = firstOwn();
        const bool isNumbered = (0 != execution.m_begin.load()) && (0 != execution.m_entry.load()) &&
                                (0 != made.front().first);
        if (SQL_ERROR == result)
        {
            states = Odbc3States(States(SQL_HANDLE_STMT, own.m_stmt, &read), own.m_isOdbc2);
        }
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : "") +
                            ", the cancel " + std::to_string(cancel) + ", " + std::to_string(made.size()) +
                            " cancels made, the first counted after the begin: " +
                            ((ownIndex < made.size()) ? "#" + std::to_string(ownIndex + 1) : std::string("none")));
        FakeExecutionLatch::Close(latch);
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            m_figures.m_firstCallCancelsLost += isLost ? 1 : 0;
            m_figures.m_prologues.Add(execution, made.front().first);
            const bool isExcused = (CancelOrder::IN_PROLOGUE == orderOf(made[judged].first));
            const bool isExcusedRunning = isExcused && !IsStalledBeforeEntry(execution);
            if (isAimed)
            {
                ++m_figures.m_aimedCancels;
                m_figures.m_aimSumNs += aim.count();
                m_figures.m_aimedCancelsWarm += isWarm ? 1 : 0;
                m_figures.m_aimedCancelsExcused += isExcused ? 1 : 0;
                m_figures.m_aimedCancelsExcusedRunning += isExcusedRunning ? 1 : 0;
            }
            else
            {
                ++m_figures.m_firstCallCancels;
                m_figures.m_firstCallCancelsAfterEntry += (0 == ownIndex) ? 1 : 0;
                m_figures.m_firstCallCancelsExcused += isExcused ? 1 : 0;
                m_figures.m_firstCallCancelsExcusedRunning += isExcusedRunning ? 1 : 0;
            }
        }
        const std::string numbers = " (the witness's numbers: the execute's begin " +
                                    std::to_string(execution.m_begin.load()) + ", its entry " +
                                    std::to_string(execution.m_entry.load()) + ", the first cancel " +
                                    std::to_string(made.front().first) +
                                    ((made.size() > 1) ? ", the last " + std::to_string(made.back().first) : std::string()) +
                                    ")";
        if (!isNumbered)
        {
            Finding(io_context, call + ": [witness] the execute's begin, its entry or the cancel has no number" + numbers);
        }
        if (!isWarm && (ThreadStateAtEntry::SET_UP == execution.m_stateAtEntry.load()))
        {
            // The loader's word, whatever the timing: a cancel counted while the driver set up the thread's
            // state (a thread's first touch allocates) is in the count it then read, and is lost.
            Finding(io_context, call + ": [cancel-lost] the driver had set up the thread's state before it read its "
                                       "count of cancels" + numbers);
        }
        Observation observed;
        observed.m_kind = CallKind::EXECUTE;
        observed.m_result = result;
        observed.m_states = states;
        observed.m_recordsRead = read;
        observed.m_isCancelDuring = true;
        // A cancel that came after the execute's end (the first, when the call had already returned) is a
        // call of its own, which clears the statement's records; one made again while the call ran may
        // come as it returns.
        observed.m_isShared = isCancelledAgain || !wasRunning;
        observed.m_isClearable = observed.m_isShared;
        observed.m_isCancelReachingRun = ownIndex < made.size();
        observed.m_isCancelLost = isLost;
        Conclude(io_context, call + numbers, observed);
    }

    // Every row of a query on the thread's own statement, sometimes read by a fresh thread: the fake's rows,
    // in order, then SQL_NO_DATA.
    void Rows(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const std::string call = "SQLExecDirect+SQLFetch+SQLGetData of every row on the thread's own statement";
        Begin(io_context, Phase::LONG, call);
        std::vector<std::string> rows;
        std::string failure;
        OnSomeThread(io_context,
                     [&]()
                     {
                         Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
                         const SQLRETURN executed = Api().SQLExecDirect(own.m_stmt, Text("SELECT rows"), SQL_NTS);
                         if (!SQL_SUCCEEDED(executed))
                         {
                             failure = "the execute answered " + std::to_string(executed) + " " +
                                       Joined(States(SQL_HANDLE_STMT, own.m_stmt));
                             return executed;
                         }
                         SQLRETURN fetched = SQL_SUCCESS;
                         for (int row = 0; (row < 10) && SQL_SUCCEEDED(fetched = Api().SQLFetch(own.m_stmt)); ++row)
                         {
                             std::string cells;
                             for (SQLUSMALLINT column = 1; column <= 2; ++column)
                             {
                                 char cell[64] = {0};
                                 SQLLEN length = 0;
                                 const SQLRETURN got =
                                     Api().SQLGetData(own.m_stmt, column, SQL_C_CHAR, cell, sizeof(cell), &length);
                                 cells += (1 == column ? "" : ",") +
                                          (SQL_SUCCEEDED(got) ? std::string(cell) : "(" + std::to_string(got) + ")");
                             }
                             rows.push_back(cells);
                         }
                         if (SQL_NO_DATA != fetched)
                         {
                             failure = "the fetch after the rows answered " + std::to_string(fetched);
                         }
                         Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
                         return fetched;
                     });
        End(io_context, std::to_string(rows.size()) + " rows" + (failure.empty() ? "" : ", " + failure));
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_rowChecks;
        }
        const std::string wrong = HandleFuzz::JudgeRows(FAKE_ROW_CELLS, rows);
        if (!wrong.empty() || !failure.empty())
        {
            Finding(io_context, call + ": " + (wrong.empty() ? "[rows] " + failure : wrong + " " + failure));
        }
    }

    // A copy from the IPD (now and then the IRD, the control) of the thread's own statement while a run
    // that only a cancel ends holds it, into the ARD of the connection's other statement; then a short
    // call on that other statement, which has no run: it waits for no run, whatever the copy waits for.
    void CopyFromRun(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        NeedDataBuffers& buffers = *m_needData[static_cast<std::size_t>(io_context.m_index)];
        const bool isIrd = (0 == io_context.m_p % 4);
        const bool isBind = (0 == (io_context.m_p / 4) % 2);
        const std::string latch = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(io_context.m_index) + "-copy-" + std::to_string(io_context.m_latches++);
        FakeExecutionLatch::Close(latch);
        const std::string query = FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS);
        const std::string shortCall = isBind ? "SQLBindCol" : "SQLSetStmtAttr(ROW_ARRAY_SIZE)";
        const std::string call = std::string("SQLCopyDesc from the ") + (isIrd ? "IRD" : "IPD") +
                                 " of the thread's own statement while a latched run holds it, into its other "
                                 "statement's ARD; then " + shortCall + " on that other statement";
        Begin(io_context, Phase::LONG, call);
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        Api().SQLFreeStmt(own.m_other, SQL_CLOSE);
        SQLHANDLE source = SQL_NULL_HANDLE;
        SQLHANDLE target = SQL_NULL_HANDLE;
        Api().SQLGetStmtAttr(own.m_stmt, isIrd ? SQL_ATTR_IMP_ROW_DESC : SQL_ATTR_IMP_PARAM_DESC, &source, SQL_IS_POINTER,
                             nullptr);
        Api().SQLGetStmtAttr(own.m_other, SQL_ATTR_APP_ROW_DESC, &target, SQL_IS_POINTER, nullptr);
        std::atomic<bool> isRunDone{false};
        std::atomic<bool> isCopyDone{false};
        std::atomic<bool> isShortDone{false};
        SQLRETURN run = SQL_ERROR;
        SQLRETURN copy = SQL_ERROR;
        SQLRETURN shortAnswer = SQL_ERROR;
        std::thread runner(
            [&]()
            {
                run = Api().SQLExecDirect(own.m_stmt, Text(query), SQL_NTS);
                isRunDone = true;
            });
        const Clock::time_point started = Clock::now();
        while (!FakeExecutionLatch::HasEnded(latch) && (0 != ::access((latch + ".entered").c_str(), F_OK)) &&
               !isRunDone.load() && (Clock::now() - started < CANCELLED_LIMIT))
        {
            std::this_thread::sleep_for(milliseconds(1));
        }
        std::thread copier(
            [&]()
            {
                copy = Api().SQLCopyDesc(source, target);
                isCopyDone = true;
            });
        // Time for the copy to take what it takes before it waits.
        std::this_thread::sleep_for(milliseconds(20));
        const Clock::time_point shortStart = Clock::now();
        std::thread shorter(
            [&]()
            {
                shortAnswer = isBind ? Api().SQLBindCol(own.m_other, 1, SQL_C_CHAR, buffers.m_cell, sizeof(buffers.m_cell),
                                                        &buffers.m_cellLength)
                                     : Api().SQLSetStmtAttr(own.m_other, SQL_ATTR_ROW_ARRAY_SIZE,
                                                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
                isShortDone = true;
            });
        // Listed as known, the finding is made sooner, so that it does not take the run over.
        const milliseconds bound = IsListedKnown("wait-behind-run") ? milliseconds(1000) : CANCELLED_LIMIT;
        while (!isShortDone.load() && !isRunDone.load() && (Clock::now() - shortStart < bound))
        {
            std::this_thread::sleep_for(milliseconds(1));
        }
        const bool isWaitingBehindRun = !isShortDone.load() && !isRunDone.load();
        const long long waited = MillisBetween(shortStart, Clock::now());
        Clock::time_point lastCancel;
        while (!isRunDone.load() && (Clock::now() - shortStart < LONG_LIMIT))
        {
            if (Clock::now() - lastCancel > milliseconds(100))
            {
                Api().SQLCancel(own.m_stmt);
                lastCancel = Clock::now();
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        runner.join();
        copier.join();
        shorter.join();
        Api().SQLFreeStmt(own.m_other, SQL_UNBIND);
        FakeExecutionLatch::Close(latch);
        End(io_context, "run " + std::to_string(run) + ", copy " + std::to_string(copy) + ", " + shortCall + " " +
                            std::to_string(shortAnswer) + (isWaitingBehindRun ? " after the run's cancel" : ""));
        if (isWaitingBehindRun)
        {
            Finding(io_context, call + ": [wait-behind-run] " + shortCall + " on a statement with no run still waited " +
                                    std::to_string(waited) + " ms later, until the other statement's run was cancelled");
        }
    }

    // Two statements of the thread's own connection share an explicit descriptor, allocated for the step, as
    // their ARD (or APD): a run that only a cancel ends holds it on the thread's own statement, and the
    // other statement, with no run of its own, is closed (SQL_CLOSE) or freed meanwhile: the sibling's run
    // is no reason to refuse it, and it answers at once. Now and then a set of a field of that descriptor
    // through the statement (its row or parameter set size) waits for the descriptor first: it gives way
    // to the teardown (HY010), and with no teardown it waits for the run's end, and goes through. Or the
    // other statement holds a second explicit descriptor as its other application descriptor, and once its
    // set is seen waiting for the run (asleep on the lock the run's thread owns), that descriptor is freed:
    // the free only sets the statement back to its implicit one, and the set keeps its wait (the free
    // answers HY010 instead).
    void FreeBesideSharedRun(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const bool isApd = (0 == io_context.m_p % 2);
        // 0: the teardown alone; 1: the set, then the teardown; 2: the set alone; 3: the set, then the free
        // of the statement's other descriptor.
        const std::uint64_t mode = (io_context.m_p / 2) % 4;
        const bool isSet = (0 != mode);
        const bool isDetach = (3 == mode);
        const bool isTeardown = (2 != mode);
        const bool isFree = (0 == (io_context.m_p / 8) % 2);
        const SQLINTEGER attribute = isApd ? SQL_ATTR_APP_PARAM_DESC : SQL_ATTR_APP_ROW_DESC;
        const SQLINTEGER otherAttribute = isApd ? SQL_ATTR_APP_ROW_DESC : SQL_ATTR_APP_PARAM_DESC;
        const SQLINTEGER field = isApd ? SQL_ATTR_PARAMSET_SIZE : SQL_ATTR_ROW_ARRAY_SIZE;
        const std::string setName = isApd ? "SQLSetStmtAttr(PARAMSET_SIZE)" : "SQLSetStmtAttr(ROW_ARRAY_SIZE)";
        const std::string teardown = isDetach ? std::string("SQLFreeHandle(DESC) of its explicit ") + (isApd ? "ARD" : "APD")
                                     : isFree ? "SQLFreeHandle(STMT)"
                                              : "SQLFreeStmt(SQL_CLOSE)";
        const std::string call = (isSet ? setName + (isTeardown ? ", then " : "") : std::string()) +
                                 (isTeardown ? teardown : std::string()) +
                                 " on a statement of the thread's own connection whose " + (isApd ? "APD" : "ARD") +
                                 ", an explicit descriptor, the thread's own statement shares while a latched run holds it";
        // The statement and the descriptor may take the numbers of freed entries of the table: no call on a
        // freed entry runs until they are freed again.
        Use allocation;
        Gate(io_context, "an allocation of the thread's own");
        if (!m_table.EnterOwnAllocation(allocation))
        {
            Ungate(io_context);
            return;
        }
        Begin(io_context, Phase::LONG, call);
        SQLHSTMT sibling = SQL_NULL_HSTMT;
        SQLHDESC desc = SQL_NULL_HDESC;
        // The sibling's other application descriptor, its alone (the detaching free's).
        SQLHDESC otherDesc = SQL_NULL_HDESC;
        const SQLRETURN allocated = Api().SQLAllocHandle(SQL_HANDLE_STMT, own.m_dbc, &sibling);
        const SQLRETURN described = Api().SQLAllocHandle(SQL_HANDLE_DESC, own.m_dbc, &desc);
        const SQLRETURN otherDescribed =
            isDetach ? Api().SQLAllocHandle(SQL_HANDLE_DESC, own.m_dbc, &otherDesc) : SQL_SUCCESS;
        const SQLRETURN otherAdopted = (isDetach && SQL_SUCCEEDED(allocated) && SQL_SUCCEEDED(otherDescribed))
                                           ? Api().SQLSetStmtAttr(sibling, otherAttribute, otherDesc, SQL_IS_POINTER)
                                           : otherDescribed;
        const SQLRETURN shared =
            (SQL_SUCCEEDED(allocated) && SQL_SUCCEEDED(described) && SQL_SUCCEEDED(otherAdopted))
                ? Api().SQLSetStmtAttr(sibling, attribute, desc, SQL_IS_POINTER)
                : SQL_ERROR;
        const SQLRETURN adopted = SQL_SUCCEEDED(shared) ? Api().SQLSetStmtAttr(own.m_stmt, attribute, desc, SQL_IS_POINTER)
                                                        : SQL_ERROR;
        std::string wrong;
        // What the sibling's calls answered, with their records read on their own thread.
        struct Answer
        {
            SQLRETURN m_result = SQL_SUCCESS;
            std::vector<std::string> m_states;
            SQLRETURN m_read = SQL_NO_DATA;
            ReadTimes m_times;
            std::atomic<bool> m_isDone{false};
        };
        Answer set;
        Answer torn;
        auto answer = [&](Answer& io_answer, const std::function<SQLRETURN()>& in_call)
        {
            io_answer.m_result = in_call();
            io_answer.m_times.m_returned = Clock::now();
            io_answer.m_times.m_exit = ExitOn(sibling);
            if (HasRecords(io_answer.m_result))
            {
                io_answer.m_states = Odbc3States(States(SQL_HANDLE_STMT, sibling, &io_answer.m_read), own.m_isOdbc2);
            }
            io_answer.m_times.m_readEnd = Clock::now();
            io_answer.m_times.m_clear = LatestClear(sibling);
            io_answer.m_isDone = true;
        };
        SQLRETURN run = SQL_ERROR;
        bool isRunning = false;
        // The set was still under way when the teardown began.
        bool isSetBesideTeardown = false;
        // The set was seen asleep on the lock the run's thread owns before the detaching free began.
        bool isSeenWaiting = false;
        std::atomic<pid_t> runThread{0};
        std::atomic<pid_t> setThread{0};
        // The detaching free's answer and its records (on the descriptor).
        SQLRETURN detached = SQL_SUCCESS;
        std::vector<std::string> detachedStates;
        SQLRETURN detachedRead = SQL_NO_DATA;
        if (!SQL_SUCCEEDED(adopted))
        {
            wrong = "[state] the step's set-up answered: allocations " + HandleFuzz::ResultName(allocated) + ", " +
                    HandleFuzz::ResultName(described) + ", the adoptions " + HandleFuzz::ResultName(shared) + ", " +
                    HandleFuzz::ResultName(adopted);
        }
        else
        {
            const std::string latch = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(io_context.m_index) + "-shared-" +
                                      std::to_string(io_context.m_latches++);
            FakeExecutionLatch::Close(latch);
            const std::string query = FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS);
            Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
            std::atomic<bool> isRunDone{false};
            std::thread runner(
                [&]()
                {
                    runThread = KernelThreadId();
                    run = Api().SQLExecDirect(own.m_stmt, Text(query), SQL_NTS);
                    isRunDone = true;
                });
            const Clock::time_point started = Clock::now();
            while ((0 != ::access((latch + ".entered").c_str(), F_OK)) && !isRunDone.load() &&
                   (Clock::now() - started < CANCELLED_LIMIT))
            {
                std::this_thread::sleep_for(milliseconds(1));
            }
            isRunning = !isRunDone.load();
            std::thread setter;
            if (isSet)
            {
                setter = std::thread(
                    [&]()
                    {
                        setThread = KernelThreadId();
                        answer(set, [&]()
                               { return Api().SQLSetStmtAttr(sibling, field, reinterpret_cast<SQLPOINTER>(1), 0); });
                    });
                // Time for the set to wait for the descriptor.
                std::this_thread::sleep_for(milliseconds(20));
            }
            if (isDetach)
            {
                // A set refused at its entry by the free's marks is no wait given way: the free waits until the
                // set is seen in its wait (it sleeps on the lock in spans, looking in between whether to give
                // way, so it is seen once).
                const Clock::time_point looked = Clock::now();
                while (!isSeenWaiting && !set.m_isDone.load() && !isRunDone.load() &&
                       (Clock::now() - looked < CANCELLED_LIMIT))
                {
                    isSeenWaiting = (0 != setThread.load()) && (0 != runThread.load()) &&
                                    (runThread.load() == LockOwnerAwaitedBy(setThread.load()));
                    if (!isSeenWaiting)
                    {
                        std::this_thread::sleep_for(milliseconds(1));
                    }
                }
            }
            std::thread tearer;
            const Clock::time_point tearStart = Clock::now();
            if (isTeardown && (!isDetach || isSeenWaiting))
            {
                isSetBesideTeardown = isSet && !isDetach && !set.m_isDone.load();
                tearer = std::thread(
                    [&]()
                    {
                        if (isDetach)
                        {
                            detached = Api().SQLFreeHandle(SQL_HANDLE_DESC, otherDesc);
                            if (HasRecords(detached))
                            {
                                detachedStates =
                                    Odbc3States(States(SQL_HANDLE_DESC, otherDesc, &detachedRead), own.m_isOdbc2);
                            }
                            torn.m_result = detached;
                            torn.m_isDone = true;
                            return;
                        }
                        answer(torn, [&]()
                               { return isFree ? Api().SQLFreeHandle(SQL_HANDLE_STMT, sibling) : Api().SQLFreeStmt(sibling, SQL_CLOSE); });
                    });
                while (!torn.m_isDone.load() && !isRunDone.load() && (Clock::now() - tearStart < CANCELLED_LIMIT))
                {
                    std::this_thread::sleep_for(milliseconds(1));
                }
                if (!torn.m_isDone.load() && !isRunDone.load())
                {
                    wrong = "[wait-behind-run] " + teardown + " still waited " +
                            std::to_string(MillisBetween(tearStart, Clock::now())) +
                            " ms later, until the sibling's run was cancelled";
                }
            }
            Clock::time_point lastCancel;
            while (!isRunDone.load() && (Clock::now() - tearStart < LONG_LIMIT))
            {
                if (Clock::now() - lastCancel > milliseconds(100))
                {
                    Api().SQLCancel(own.m_stmt);
                    lastCancel = Clock::now();
                }
                std::this_thread::sleep_for(milliseconds(1));
            }
            runner.join();
            if (setter.joinable())
            {
                setter.join();
            }
            if (tearer.joinable())
            {
                tearer.join();
            }
            FakeExecutionLatch::Close(latch);
        }
        const bool isFreed = isTeardown && !isDetach && isFree && SQL_SUCCEEDED(torn.m_result);
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        Api().SQLSetStmtAttr(own.m_stmt, attribute, SQL_NULL_HANDLE, SQL_IS_POINTER);
        if (SQL_SUCCEEDED(allocated) && !isFreed)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, sibling);
        }
        if (isDetach && SQL_SUCCEEDED(otherDescribed) && !(isSeenWaiting && SQL_SUCCEEDED(detached)))
        {
            Api().SQLFreeHandle(SQL_HANDLE_DESC, otherDesc);
        }
        if (SQL_SUCCEEDED(described))
        {
            Api().SQLFreeHandle(SQL_HANDLE_DESC, desc);
        }
        m_table.Leave(allocation, false, false);
        End(io_context, "run " + std::to_string(run) +
                            (isSet ? ", " + setName + " " + HandleFuzz::ResultName(set.m_result) + " " + Joined(set.m_states)
                                   : std::string()) +
                            (isTeardown ? ", " + teardown + " " + HandleFuzz::ResultName(torn.m_result) + " " +
                                              Joined(torn.m_states)
                                        : std::string()));
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_freesBesideSharedRuns;
            m_figures.m_detachesBesideWaits += (isSeenWaiting ? 1 : 0);
        }
        if (!wrong.empty())
        {
            Finding(io_context, call + ": " + wrong);
            return;
        }
        if (!isRunning || (isDetach && !isSeenWaiting))
        {
            // The run ended before the sibling's calls came, or the set was not seen waiting for it before
            // the free that only detaches it: nothing to judge beside it.
            return;
        }
        // Nothing else calls the sibling, or tears it down: the set and the teardown are each other's only
        // cause of a refusal.
        auto observe = [&](const Answer& in_answer, CallKind in_kind)
        {
            Observation observed;
            observed.m_kind = in_kind;
            observed.m_result = in_answer.m_result;
            observed.m_states = in_answer.m_states;
            observed.m_recordsRead = in_answer.m_read;
            observed.m_exitNumber = in_answer.m_times.m_exit;
            observed.m_clearNumber = in_answer.m_times.m_clear.m_number;
            observed.m_isCallBeside = isSetBesideTeardown;
            observed.m_isShared = isSetBesideTeardown;
            return observed;
        };
        if (isSet)
        {
            Observation observed = observe(set, CallKind::STMT_ATTR);
            // Its statement's teardown began while it waited: it gives way to it, and a free that went
            // through may take its records.
            observed.m_isTeardownDuring = isSetBesideTeardown;
            observed.m_isEndedDuring = isSetBesideTeardown && isFreed;
            observed.m_isClearable = isSetBesideTeardown;
            observed.m_isCallBeside = false;
            Conclude(io_context, call + ": " + setName, observed);
        }
        if (isTeardown && isDetach)
        {
            // Seen waiting, the set of the statement it detaches refuses it.
            Observation observed;
            observed.m_kind = CallKind::FREE_DESC;
            observed.m_result = detached;
            observed.m_states = detachedStates;
            observed.m_recordsRead = detachedRead;
            observed.m_isCallBeside = true;
            Conclude(io_context, call + ": " + teardown, observed);
        }
        else if (isTeardown)
        {
            Conclude(io_context, call + ": " + teardown, observe(torn, isFree ? CallKind::FREE_STMT : CallKind::CLOSE));
        }
    }

    // With asynchronous runs: SQLFreeStmt(SQL_CLOSE) on the thread's own statement between the end of its
    // latched run (the latch opened, or the run cancelled) and the poll that takes that end. The close is
    // refused and leaves the ended run to its poll; were it to drop the run, a poll could begin another,
    // which the latch, closed again, holds.
    void CloseEndedRun(Context& io_context)
    {
        if (!m_settings.m_isAsync)
        {
            return;
        }
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const bool isCancelled = (0 == io_context.m_p % 2);
        const std::string latch = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(io_context.m_index) + "-close-" + std::to_string(io_context.m_latches++);
        FakeExecutionLatch::Close(latch);
        const std::string query = FakeExecutionLatch::QueryFor(latch, LATCH_SECONDS);
        const std::string call = std::string("SQLFreeStmt(SQL_CLOSE) after the thread's own latched run ended (") +
                                 (isCancelled ? "cancelled" : "its latch opened") + "), before its poll";
        Begin(io_context, Phase::LONG, call);
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        Api().SQLSetStmtAttr(own.m_stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
        auto execute = [&]() { return Api().SQLExecDirect(own.m_stmt, Text(query), SQL_NTS); };
        SQLRETURN first = execute();
        const Clock::time_point started = Clock::now();
        while ((SQL_STILL_EXECUTING == first) && (0 != ::access((latch + ".entered").c_str(), F_OK)) &&
               (Clock::now() - started < CANCELLED_LIMIT))
        {
            std::this_thread::sleep_for(milliseconds(1));
        }
        SQLRETURN closed = SQL_SUCCESS;
        SQLRETURN polled = first;
        if (SQL_STILL_EXECUTING == first)
        {
            if (isCancelled)
            {
                Api().SQLCancel(own.m_stmt);
            }
            else
            {
                FakeExecutionLatch::Open(latch);
                while (!FakeExecutionLatch::HasEnded(latch) && (Clock::now() - started < CANCELLED_LIMIT))
                {
                    std::this_thread::sleep_for(milliseconds(1));
                }
                FakeExecutionLatch::Close(latch);
            }
            // Time for the run's task to end after its query.
            std::this_thread::sleep_for(milliseconds(20 + static_cast<long>(io_context.m_b % 30)));
            closed = Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
            polled = Polled(execute(), execute, milliseconds(2000));
        }
        const bool isRunAgain = (SQL_STILL_EXECUTING == polled);
        // Whatever began again is ended before the statement is left.
        for (int round = 0; (SQL_STILL_EXECUTING == polled) && (round < 3); ++round)
        {
            Api().SQLCancel(own.m_stmt);
            polled = Polled(execute(), execute, CANCELLED_LIMIT);
        }
        FakeExecutionLatch::Open(latch);
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        Api().SQLSetStmtAttr(own.m_stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
        FakeExecutionLatch::Close(latch);
        End(io_context, "run " + std::to_string(first) + ", close " + std::to_string(closed) + ", poll " +
                            std::to_string(polled));
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_closesOfEndedRuns;
        }
        // The run, ended or not, is the statement's until the poll takes it: the close is refused.
        if ((SQL_STILL_EXECUTING == first) && ((SQL_ERROR != closed) || isRunAgain))
        {
            Finding(io_context, call + ": [run-dropped] the close answered " + std::to_string(closed) +
                                    (isRunAgain ? ", and the poll after it began another run" : " beside the run"));
        }
    }

    // One call of a step of several, kept to be judged once the step leaves the table.
    struct Made
    {
        std::string m_call;
        CallKind m_kind;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
        SQLRETURN m_read;
        // Another thread's calls on the statement, outside the table, overlapped it: their records may
        // come before its own, or replace them.
        bool m_isShared;
        ReadTimes m_times;
    };

    Made Make(const std::string& in_call, CallKind in_kind, SQLRETURN in_result, SQLHSTMT in_stmt, bool in_isShared = false)
    {
        SQLRETURN read = SQL_NO_DATA;
        ReadTimes times;
        times.m_returned = Clock::now();
        times.m_exit = ExitOn(in_stmt);
        std::vector<std::string> states =
            HasRecords(in_result) ? States(SQL_HANDLE_STMT, in_stmt, &read) : std::vector<std::string>();
        times.m_readEnd = Clock::now();
        times.m_clear = LatestClear(in_stmt);
        return Made{in_call, in_kind, in_result, states, read, in_isShared, times};
    }

    // A need-data sequence with a parameter sent at execution on a statement of the table (its turn for
    // runs held, so that no other need-data sequence runs on it). Half of them are cancelled between two
    // steps, while a fresh thread keeps the statement busy with executes that need data refuses: the
    // cancel ends need data even so, and the SQLPutData after it is refused.
    void NeedData(Context& io_context)
    {
        NeedDataBuffers& buffers = *m_needData[static_cast<std::size_t>(io_context.m_index)];
        if ((nullptr != buffers.m_boundStmt) || !m_bindingGate.TryBind())
        {
            return;
        }
        Use use;
        Gate(io_context, "need data");
        if (!m_table.EnterCall(One(STMT, io_context.m_a), use, RunHold::HELD))
        {
            Ungate(io_context);
            m_bindingGate.Unbind();
            return;
        }
        Entry* stmt = use.m_entries[0];
        SQLHSTMT handle = stmt->m_handle;
        const bool isCancelled = (0 == io_context.m_p % 2) && !IsListedKnown("cancel-in-need-data");
        const bool isHeld = isCancelled;
        const std::string call = Describe("need data (SQLBindParameter, SQLExecDirect, SQLParamData" +
                                              std::string(isCancelled ? ", SQLCancel while another thread executes" : "") +
                                              ", SQLPutData, SQLParamData)",
                                          use);
        Begin(io_context, Phase::LONG, call);
        // For the query timeouts the statement may hold as its executes begin.
        const std::uint64_t timeoutSince = m_table.Stamp();
        std::vector<Made> made;
        std::string answer;
        bool isNeedDataEnded = false;
        auto step = [&](const char* in_name, CallKind in_kind, SQLRETURN in_result)
        {
            made.push_back(Make(in_name, in_kind, in_result, handle));
            answer += std::string(answer.empty() ? "" : ", ") + in_name + " " + std::to_string(in_result) +
                      ((SQL_ERROR == in_result) ? " " + Joined(made.back().m_states) : "");
            return in_result;
        };
        SQLPOINTER token = nullptr;
        buffers.m_indicator = SQL_DATA_AT_EXEC;
        // Read before the bind: no step replaces the APD now, and an explicit one freed meanwhile takes
        // the binding with it.
        SQLHANDLE apd = SQL_NULL_HANDLE;
        Api().SQLGetStmtAttr(handle, SQL_ATTR_APP_PARAM_DESC, &apd, SQL_IS_POINTER, nullptr);
        buffers.m_boundStmt = stmt;
        buffers.m_boundApd = (apd == stmt->m_implicit[1]->m_handle) ? nullptr : m_table.LiveDescriptor(apd);
        SQLRETURN result = step("SQLBindParameter", CallKind::BIND,
                                Api().SQLBindParameter(handle, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                       buffers.m_token, sizeof(buffers.m_token), &buffers.m_indicator));
        if (SQL_SUCCEEDED(result))
        {
            const char* text = "PARAMS IN VARCHAR(20)";
            result = step("SQLExecDirect", CallKind::EXECUTE,
                          Polled(Api().SQLExecDirect(handle, Text(text), SQL_NTS),
                                 [&]() { return Api().SQLExecDirect(handle, Text(text), SQL_NTS); }, LONG_LIMIT));
        }
        if (SQL_NEED_DATA == result)
        {
            result = step("SQLParamData", CallKind::NEED_DATA,
                          Polled(Api().SQLParamData(handle, &token), [&]() { return Api().SQLParamData(handle, &token); },
                                 LONG_LIMIT));
        }
        if ((SQL_NEED_DATA == result) && isCancelled)
        {
            std::atomic<bool> isStopping{false};
            std::vector<Made> held;
            std::thread holder(
                [&]()
                {
                    // Executes, each holding the statement a moment: need data refuses them, and once the
                    // cancel ended it one may run (its run polled to its end).
                    for (int round = 0; isHeld && (round < 2000) && !isStopping.load(); ++round)
                    {
                        const SQLRETURN executed =
                            Polled(Api().SQLExecDirect(handle, Text("SELECT rows"), SQL_NTS),
                                   [&]() { return Api().SQLExecDirect(handle, Text("SELECT rows"), SQL_NTS); }, LONG_LIMIT);
                        if (held.size() < 4)
                        {
                            held.push_back(Make("SQLExecDirect (another thread's, during need data)", CallKind::EXECUTE,
                                                executed, handle, true));
                        }
                    }
                });
            const Clock::time_point from = Clock::now();
            while (Clock::now() - from < std::chrono::microseconds(static_cast<long>(io_context.m_b % 300)))
            {
            }
            const Clock::time_point entered = m_table.CancelEnters(stmt);
            const SQLRETURN cancel = Api().SQLCancel(handle);
            m_table.CancelReturned(stmt, entered);
            isStopping = true;
            holder.join();
            step("SQLCancel", CallKind::CANCEL, cancel);
            made.back().m_isShared = true;
            made.insert(made.end(), held.begin(), held.end());
            isNeedDataEnded = SQL_SUCCEEDED(cancel);
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_needDataCancels;
        }
        Clock::time_point putDataStart;
        if (SQL_NEED_DATA == result)
        {
            putDataStart = Clock::now();
            result = step("SQLPutData", CallKind::NEED_DATA, Api().SQLPutData(handle, const_cast<char*>("abc"), 3));
            if (SQL_SUCCEEDED(result))
            {
                step("SQLParamData", CallKind::NEED_DATA,
                     Polled(Api().SQLParamData(handle, &token), [&]() { return Api().SQLParamData(handle, &token); },
                            LONG_LIMIT));
            }
        }
        // Need data that neither its end nor a cancel ended (a step refused beside another thread's call)
        // is left to the next cancel of the statement.
        const bool isNeedDataLeft =
            std::any_of(made.begin(), made.end(), [](const Made& in_made) { return SQL_NEED_DATA == in_made.m_result; }) &&
            !SQL_SUCCEEDED(result) && !isNeedDataEnded;
        // After a cancel the need-data answer judged is SQLPutData's.
        const std::size_t putData = made.size() - (SQL_SUCCEEDED(result) ? 2 : 1);
        const SQLRETURN reset =
            step("SQLFreeStmt(SQL_RESET_PARAMS)", CallKind::STMT_OPTION, Api().SQLFreeStmt(handle, SQL_RESET_PARAMS));
        const bool isUnbound = SQL_SUCCEEDED(reset) || ((SQL_INVALID_HANDLE == reset) && (nullptr == buffers.m_boundApd));
        End(io_context, answer);
        if (isNeedDataLeft)
        {
            m_table.LeftWaiting(stmt, true);
        }
        m_table.Leave(use, false, false, nullptr, 0,
                      std::any_of(made.begin(), made.end(),
                                  [](const Made& in_made)
                                  {
                                      return (SQL_INVALID_HANDLE == in_made.m_result) ||
                                             (SQL_INVALID_HANDLE == in_made.m_read) ||
                                             (HasRecords(in_made.m_result) && (SQL_NO_DATA == in_made.m_read));
                                  }));
        if (isUnbound)
        {
            Unbound(buffers);
        }
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_needDataSequences;
        }
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            Observation observed =
                Observe(use, made[i].m_kind, made[i].m_result, made[i].m_states, 1, 0, made[i].m_read, &made[i].m_times);
            observed.m_isShared = observed.m_isShared || made[i].m_isShared;
            observed.m_isCallBeside = observed.m_isCallBeside || made[i].m_isShared;
            observed.m_isClearable = observed.m_isClearable || made[i].m_isShared;
            observed.m_isNeedDataEnded = isNeedDataEnded && (i == putData) && ("SQLPutData" == made[i].m_call);
            if (observed.m_isNeedDataEnded)
            {
                // Only another thread's cancel made while SQLPutData ran, not the one that ended need data.
                observed.m_isCancelWhileItRan =
                    m_table.IsCancelBetween(stmt, putDataStart, made[i].m_times.m_returned);
            }
            if (CallKind::CANCEL == made[i].m_kind)
            {
                observed.m_isCancelDuring = false;
            }
            if (CallKind::EXECUTE == made[i].m_kind)
            {
                // A timeout the statement held ends the execute's wait for its turn behind another thread's
                // run (HYT00), as for any execute.
                const std::vector<SQLULEN> timeouts = m_table.Values(stmt, SQL_ATTR_QUERY_TIMEOUT, 0, timeoutSince);
                observed.m_mayTimeOut =
                    std::any_of(timeouts.begin(), timeouts.end(), [](SQLULEN in_timeout) { return 0 != in_timeout; });
            }
            Conclude(io_context, call + ": " + made[i].m_call, observed);
        }
    }

    void Unbound(NeedDataBuffers& io_buffers)
    {
        io_buffers.m_boundStmt = nullptr;
        io_buffers.m_boundApd = nullptr;
        m_bindingGate.Unbind();
    }

    // A need-data binding that its sequence's reset left (refused beside another thread's run, say): reset
    // on the statement while it lives, then on the explicit descriptor that was its APD, if that lives.
    void ResetLeftBinding(Context& io_context)
    {
        NeedDataBuffers& buffers = *m_needData[static_cast<std::size_t>(io_context.m_index)];
        if (nullptr == buffers.m_boundStmt)
        {
            return;
        }
        bool isGone = false;
        bool isUnbound = false;
        auto holder = [&isGone](Entry* in_entry)
        {
            return [&isGone, in_entry](std::vector<Entry*>& out_entries)
            {
                isGone = isGone || in_entry->m_isDead;
                if (isGone)
                {
                    return false;
                }
                out_entries = {in_entry};
                return true;
            };
        };
        Perform(io_context, "SQLFreeStmt(SQL_RESET_PARAMS) of a need-data binding left", Phase::SHORT,
                CallKind::STMT_OPTION, holder(buffers.m_boundStmt), 1,
                [&](std::vector<Entry*>& in_entries, std::string&)
                {
                    const SQLRETURN reset = Api().SQLFreeStmt(in_entries[0]->m_handle, SQL_RESET_PARAMS);
                    isUnbound = SQL_SUCCEEDED(reset);
                    return reset;
                });
        if (isGone && (nullptr != buffers.m_boundApd))
        {
            isGone = false;
            Perform(io_context, "SQLSetDescField(COUNT, 0) of a need-data binding left", Phase::SHORT,
                    CallKind::DESC_FIELD, holder(buffers.m_boundApd), 1,
                    [&](std::vector<Entry*>& in_entries, std::string&)
                    {
                        const SQLRETURN reset = Api().SQLSetDescField(in_entries[0]->m_handle, 0, SQL_DESC_COUNT,
                                                                      reinterpret_cast<SQLPOINTER>(0), 0);
                        isUnbound = SQL_SUCCEEDED(reset);
                        return reset;
                    });
        }
        if (isUnbound || isGone)
        {
            Unbound(buffers);
        }
    }

    // An explicit descriptor adopted by a statement (on a fresh thread) while this thread frees it: when
    // the free goes through, the statement is back on its implicit descriptor.
    void AdoptDuringFree(Context& io_context)
    {
        const SQLINTEGER attribute = (0 == io_context.m_p % 2) ? SQL_ATTR_APP_ROW_DESC : SQL_ATTR_APP_PARAM_DESC;
        const bool isSpreading = (SQL_ATTR_APP_PARAM_DESC == attribute);
        if (isSpreading && !m_bindingGate.TrySpread())
        {
            return;
        }
        AdoptWhileFreed(io_context, attribute);
        if (isSpreading)
        {
            m_bindingGate.EndSpread();
        }
    }

    void AdoptWhileFreed(Context& io_context, SQLINTEGER in_attribute)
    {
        const std::uint64_t a = io_context.m_a;
        const std::uint64_t b = io_context.m_b;
        // The teardown first: it waits for the allocations under way, holding nothing an allocation waits for.
        Use free;
        Gate(io_context, "adopt during free");
        if (!m_table.EnterTeardown(
                [&](std::vector<Entry*>& out_entries)
                {
                    Entry* desc = m_table.Slot(DESC, b);
                    if ((nullptr == desc) || desc->m_isDead)
                    {
                        return false;
                    }
                    out_entries.push_back(desc);
                    return true;
                },
                false, free))
        {
            Ungate(io_context);
            return;
        }
        Entry* desc = free.m_entries[0];
        Use adopt;
        if (!m_table.EnterCall(
                [&](std::vector<Entry*>& out_entries)
                {
                    Entry* stmt = m_table.Slot(STMT, a);
                    if ((nullptr == stmt) || stmt->m_isDead || desc->m_isDead)
                    {
                        return false;
                    }
                    out_entries = {stmt, desc};
                    stmt->m_adopted.insert(desc);
                    return true;
                },
                adopt))
        {
            m_table.Leave(free, false, false);
            Ungate(io_context);
            return;
        }
        Entry* stmt = adopt.m_entries[0];
        const std::string name = std::string("SQLSetStmtAttr(") +
                                 ((SQL_ATTR_APP_ROW_DESC == in_attribute) ? "APP_ROW_DESC" : "APP_PARAM_DESC") +
                                 ", desc) on a fresh thread during SQLFreeHandle(DESC)";
        const std::string call = Describe(name, adopt);
        // The adoption waits for a run on its statement, as any call on it that takes the statement lock.
        Begin(io_context, Phase::LONG, call);
        SQLRETURN adopted = SQL_ERROR;
        std::vector<std::string> adoptStates;
        SQLRETURN adoptRead = SQL_NO_DATA;
        ReadTimes adoptTimes;
        std::thread fresh(
            [&]()
            {
                adopted = Api().SQLSetStmtAttr(stmt->m_handle, in_attribute, desc->m_handle, SQL_IS_POINTER);
                adoptTimes.m_returned = Clock::now();
                adoptTimes.m_exit = ExitOn(stmt->m_handle);
                if (HasRecords(adopted))
                {
                    adoptStates = States(SQL_HANDLE_STMT, stmt->m_handle, &adoptRead);
                }
                adoptTimes.m_readEnd = Clock::now();
                adoptTimes.m_clear = LatestClear(stmt->m_handle);
            });
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_DESC, desc->m_handle);
        fresh.join();
        const std::vector<std::string> freeStates = ErrorStates(freed, desc);
        const SQLRETURN freeRead = LastRead();
        SQLHANDLE current = SQL_NULL_HANDLE;
        const SQLRETURN named = Api().SQLGetStmtAttr(stmt->m_handle, in_attribute, &current, SQL_IS_POINTER, nullptr);
        End(io_context, "adopt " + std::to_string(adopted) + " " + Joined(adoptStates) + ", free " +
                            std::to_string(freed) + " " + Joined(freeStates));
        m_table.Leave(free, SQL_SUCCEEDED(freed), false, nullptr, 0,
                      (SQL_INVALID_HANDLE == freed) || (SQL_INVALID_HANDLE == freeRead));
        m_table.Leave(adopt, false, false, nullptr, 0,
                      (SQL_INVALID_HANDLE == adopted) || (SQL_INVALID_HANDLE == adoptRead));
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_adoptionsDuringFree;
        }
        if (SQL_SUCCEEDED(freed) && (SQL_SUCCESS == named) && (current == desc->m_handle))
        {
            Finding(io_context, call + ": [dropped] the free went through, and the statement still names the descriptor");
        }
        Observation observedFree = Observe(free, CallKind::FREE_DESC, freed, freeStates, 1, 0, freeRead);
        observedFree.m_isShared = true;
        observedFree.m_isCallBeside = true;
        Conclude(io_context, "SQLFreeHandle(DESC) on " + desc->Name() + " during an adoption", observedFree);
        Observation observedAdopt =
            Observe(adopt, CallKind::SET_APP_DESC, adopted, adoptStates, 1, 0, adoptRead, &adoptTimes);
        observedAdopt.m_isShared = true;
        observedAdopt.m_isCallBeside = true;
        Conclude(io_context, call, observedAdopt);
    }

    // SQLSetCursorName on a statement of the table with one of a few names, so that the statements of a
    // connection meet a name another one holds (3C000): once it returned, no two statements of the
    // connection hold one name. Or SQLGetCursorName, which reads the statement's own name: the one its
    // sets may have left, or the driver's implicit one. Left out with "cursor-name" listed.
    void CursorName(Context& io_context)
    {
        if (IsListedKnown("cursor-name"))
        {
            return;
        }
        const std::uint64_t p = io_context.m_p;
        const std::uint64_t op = p % 3;
        const std::string name = CURSOR_NAMES[(p / 3) % CURSOR_NAMES.size()];
        const std::string callName = (0 == op)   ? "SQLSetCursorName(" + name + ")"
                                     : (1 == op) ? std::string("SQLGetCursorName")
                                                 : std::string("SQLGetCursorNameW");
        // Setting a name takes the connection's statements in turn, which may wait for a run.
        Perform(io_context, callName, (0 == op) ? Phase::LONG : Phase::SHORT, CallKind::CURSOR_NAME, One(STMT, io_context.m_a),
                1,
                [&](std::vector<Entry*>& in_entries, std::string& out_answer)
                {
                    Entry* entry = in_entries[0];
                    SQLHSTMT stmt = entry->m_handle;
                    const std::uint64_t begin = (0 == op) ? m_table.NameBegins(entry, name) : m_table.Stamp();
                    if (0 == op)
                    {
                        const SQLRETURN result = Api().SQLSetCursorName(stmt, Text(name), SQL_NTS);
                        m_table.NameReturned(entry, begin, result);
                        const std::string twice =
                            SQL_SUCCEEDED(result) ? m_table.JudgeCursorNamesApart(entry) : std::string();
                        if (!twice.empty())
                        {
                            out_answer = " " + twice;
                            Finding(io_context, callName + " on " + entry->Name() + ": " + twice);
                        }
                        return result;
                    }
                    SQLSMALLINT length = 0;
                    std::string read;
                    SQLRETURN result = SQL_ERROR;
                    if (1 == op)
                    {
                        SQLCHAR text[64] = {0};
                        result = Api().SQLGetCursorName(stmt, text, sizeof(text), &length);
                        read = reinterpret_cast<const char*>(text);
                    }
                    else
                    {
                        std::vector<unsigned char> text(64 * WideWidth(), 0);
                        result = Api().SQLGetCursorNameW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), 64, &length);
                        read = WideCell(text);
                    }
                    const std::string wrong =
                        HandleFuzz::JudgeCursorName(read, m_table.CursorNames(entry, begin));
                    if (SQL_SUCCEEDED(result) && !wrong.empty())
                    {
                        out_answer = " " + wrong;
                        Finding(io_context, callName + " on " + entry->Name() + ": " + wrong);
                    }
                    return result;
                });
    }

    // On the thread's own connection, which no other thread calls, what is set reads back: statement
    // attributes set on a statement, and set on the connection, on the connection and on a statement
    // allocated after; a cursor name given to one statement, which the other may not take (3C000); the
    // autocommit mode around a transaction that a commit or a rollback ends.
    void OwnValues(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const std::uint64_t p = io_context.m_p;
        const std::string call = "statement attributes, statement defaults, cursor names and a transaction, set and "
                                 "read back on the thread's own connection";
        // The new statement below may take the number of a statement of the table that was freed: no call
        // on a freed entry runs until it is freed again.
        Use allocation;
        Gate(io_context, "an allocation of the thread's own");
        const bool isGated = m_table.EnterOwnAllocation(allocation);
        Begin(io_context, Phase::LONG, call);
        std::vector<std::string> wrong;
        auto failed = [&](const std::string& in_what, SQLSMALLINT in_type, SQLHANDLE in_handle, SQLRETURN in_result)
        {
            wrong.push_back(in_what + " answered " + HandleFuzz::ResultName(in_result) + " " +
                            Joined(Odbc3States(States(in_type, in_handle), own.m_isOdbc2)));
        };
        auto expect = [&](const std::string& in_what, SQLRETURN in_result, SQLSMALLINT in_type, SQLHANDLE in_handle,
                          SQLULEN in_read, SQLULEN in_set)
        {
            if (!SQL_SUCCEEDED(in_result))
            {
                failed(in_what, in_type, in_handle, in_result);
                return;
            }
            const std::string judged = HandleFuzz::JudgeValue(in_what, in_read, {in_set});
            if (!judged.empty())
            {
                wrong.push_back(judged);
            }
        };
        const SQLINTEGER attributes[] = {SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_METADATA_ID};
        const char* names[] = {"QUERY_TIMEOUT", "MAX_ROWS", "METADATA_ID"};
        const SQLULEN values[] = {1 + p % 50, 1 + (p / 50) % 100, SQL_TRUE};
        // The second statement's own attributes (the first's row limit would cut the rows of a later step).
        for (std::size_t i = 0; i < 3; ++i)
        {
            for (const SQLULEN value : {values[i], static_cast<SQLULEN>(0)})
            {
                const SQLRETURN set = Api().SQLSetStmtAttr(own.m_other, attributes[i], reinterpret_cast<SQLPOINTER>(value), 0);
                SQLULEN read = 99999;
                const SQLRETURN got = SQL_SUCCEEDED(set) ? Api().SQLGetStmtAttr(own.m_other, attributes[i], &read, 0, nullptr) : set;
                expect(std::string("the statement's ") + names[i], got, SQL_HANDLE_STMT, own.m_other, read, value);
            }
        }
        // The connection's defaults, read back there and on a statement allocated after them; then off.
        for (std::size_t i = 0; i < 3; ++i)
        {
            const SQLRETURN set = Api().SQLSetConnectAttr(own.m_dbc, attributes[i], reinterpret_cast<SQLPOINTER>(values[i]), 0);
            SQLULEN read = 99999;
            const SQLRETURN got = SQL_SUCCEEDED(set) ? Api().SQLGetConnectAttr(own.m_dbc, attributes[i], &read, 0, nullptr) : set;
            expect(std::string("the connection's ") + names[i], got, SQL_HANDLE_DBC, own.m_dbc, read, values[i]);
        }
        SQLHSTMT fresh = SQL_NULL_HSTMT;
        const SQLRETURN allocated = isGated ? Api().SQLAllocHandle(SQL_HANDLE_STMT, own.m_dbc, &fresh) : SQL_ERROR;
        if (isGated && !SQL_SUCCEEDED(allocated))
        {
            failed("SQLAllocHandle(STMT)", SQL_HANDLE_DBC, own.m_dbc, allocated);
        }
        for (std::size_t i = 0; SQL_SUCCEEDED(allocated) && (i < 3); ++i)
        {
            SQLULEN read = 99999;
            const SQLRETURN got = Api().SQLGetStmtAttr(fresh, attributes[i], &read, 0, nullptr);
            expect(std::string("a new statement's ") + names[i] + " (its connection's default)", got, SQL_HANDLE_STMT, fresh, read,
                   values[i]);
        }
        if (SQL_SUCCEEDED(allocated))
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, fresh);
        }
        if (isGated)
        {
            m_table.Leave(allocation, false, false);
        }
        for (std::size_t i = 0; i < 3; ++i)
        {
            const SQLRETURN reset = Api().SQLSetConnectAttr(own.m_dbc, attributes[i], reinterpret_cast<SQLPOINTER>(0), 0);
            if (!SQL_SUCCEEDED(reset))
            {
                failed(std::string("SQLSetConnectAttr(") + names[i] + ", 0)", SQL_HANDLE_DBC, own.m_dbc, reset);
            }
        }
        // Cursor names: one statement's name, read back, is refused to the other, which keeps its own. Left
        // out with "cursor-name" listed.
        const bool isNaming = !IsListedKnown("cursor-name");
        const std::string name = "own_" + std::to_string(io_context.m_index) + "_" + std::to_string(io_context.m_latches++);
        const SQLRETURN named = isNaming ? Api().SQLSetCursorName(own.m_stmt, Text(name), SQL_NTS) : SQL_SUCCESS;
        if (!SQL_SUCCEEDED(named))
        {
            failed("SQLSetCursorName(" + name + ")", SQL_HANDLE_STMT, own.m_stmt, named);
        }
        if (isNaming)
        {
            SQLCHAR text[64] = {0};
            SQLSMALLINT length = 0;
            SQLRETURN read = Api().SQLGetCursorName(own.m_stmt, text, sizeof(text), &length);
            if (SQL_SUCCEEDED(named) && (!SQL_SUCCEEDED(read) || (name != reinterpret_cast<const char*>(text))))
            {
                wrong.push_back("[value] the cursor name read back answered " + HandleFuzz::ResultName(read) + " \"" +
                                reinterpret_cast<const char*>(text) + "\", not the name given, " + name);
            }
            const SQLRETURN taken = Api().SQLSetCursorName(own.m_other, Text(name), SQL_NTS);
            const std::vector<std::string> takenStates = Odbc3States(States(SQL_HANDLE_STMT, own.m_other), own.m_isOdbc2);
            if (SQL_SUCCEEDED(named) && ((SQL_ERROR != taken) || takenStates.empty() || ("3C000" != takenStates.front())))
            {
                wrong.push_back("[value] the other statement took the name " + name + " its sibling holds: " +
                                HandleFuzz::ResultName(taken) + " " + Joined(takenStates));
            }
            text[0] = 0;
            read = Api().SQLGetCursorName(own.m_other, text, sizeof(text), &length);
            const std::string other = reinterpret_cast<const char*>(text);
            if (!SQL_SUCCEEDED(read) ||
                !HandleFuzz::JudgeCursorName(other, {HandleFuzz::ImplicitCursorName(own.m_other)}).empty())
            {
                wrong.push_back("[value] the other statement's cursor name answered " + HandleFuzz::ResultName(read) + " \"" +
                                other + "\", not a name of its own");
            }
        }
        // A transaction that autocommit off leaves open, ended on the connection or its environment.
        const bool isCommit = (0 == (p / 5000) % 2);
        const bool isOnEnvironment = (0 == (p / 10000) % 2);
        for (const SQLULEN mode : {static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF), static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)})
        {
            const SQLRETURN set = Api().SQLSetConnectAttr(own.m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
            SQLUINTEGER current = 99;
            const SQLRETURN got = SQL_SUCCEEDED(set) ? Api().SQLGetConnectAttr(own.m_dbc, SQL_ATTR_AUTOCOMMIT, &current, 0, nullptr) : set;
            expect("AUTOCOMMIT", got, SQL_HANDLE_DBC, own.m_dbc, current, mode);
            if (SQL_AUTOCOMMIT_ON == mode)
            {
                break;
            }
            Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
            const SQLRETURN executed = Api().SQLExecDirect(own.m_stmt, Text("SELECT rows"), SQL_NTS);
            if (!SQL_SUCCEEDED(executed))
            {
                failed("SQLExecDirect in the transaction", SQL_HANDLE_STMT, own.m_stmt, executed);
            }
            const SQLRETURN ended = isOnEnvironment
                                        ? Api().SQLEndTran(SQL_HANDLE_ENV, own.m_env, isCommit ? SQL_COMMIT : SQL_ROLLBACK)
                                        : Api().SQLEndTran(SQL_HANDLE_DBC, own.m_dbc, isCommit ? SQL_COMMIT : SQL_ROLLBACK);
            if (!SQL_SUCCEEDED(ended))
            {
                failed(std::string("SQLEndTran(") + (isOnEnvironment ? "ENV, " : "DBC, ") + (isCommit ? "COMMIT)" : "ROLLBACK)"),
                       isOnEnvironment ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, isOnEnvironment ? own.m_env : own.m_dbc, ended);
            }
            Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        }
        End(io_context, wrong.empty() ? std::string("all read back") : std::to_string(wrong.size()) + " wrong");
        // The statement defaults a connection does not keep are one finding of their own rule, listed while
        // it is open; every other wrong value is one.
        std::string defaults;
        for (const std::string& line : wrong)
        {
            const bool isDefault = (std::string::npos != line.find("the connection's ")) ||
                                   (std::string::npos != line.find("its connection's default")) ||
                                   (0 == line.find("SQLSetConnectAttr("));
            if (isDefault)
            {
                defaults += (defaults.empty() ? "" : "; ") + line;
            }
            else
            {
                Finding(io_context, call + ": " + (0 == line.find("[value]") ? line : "[value] " + line));
            }
        }
        if (!defaults.empty())
        {
            Finding(io_context, call + ": [stmt-defaults] " + defaults);
        }
    }

    // A cancel with nothing running on the thread's own statement, whose cursor stands on the first row:
    // an ODBC 3 application's cursor stays (the next fetch reads the second row); an ODBC 2
    // application's closes (the cancel answers 01S05, and the next fetch finds no cursor: the statement of a
// direct execute is back where its allocation left it, HY010, or 24000).
    void CancelIdle(Context& io_context)
    {
        const Private& own = m_private[static_cast<std::size_t>(io_context.m_index)];
        const std::string call = std::string("SQLCancel with nothing running, the cursor on its first row, on the thread's "
                                             "own statement (an ODBC ") +
                                 (own.m_isOdbc2 ? "2" : "3") + " application's)";
        Begin(io_context, Phase::LONG, call);
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        std::string wrong;
        const SQLRETURN executed = Api().SQLExecDirect(own.m_stmt, Text("SELECT rows"), SQL_NTS);
        const SQLRETURN fetched = SQL_SUCCEEDED(executed) ? Api().SQLFetch(own.m_stmt) : executed;
        SQLRETURN cancel = SQL_ERROR;
        std::vector<std::string> cancelStates;
        SQLRETURN next = SQL_ERROR;
        std::vector<std::string> nextStates;
        char cell[64] = {0};
        if (!SQL_SUCCEEDED(fetched))
        {
            wrong = "the query before the cancel answered " + HandleFuzz::ResultName(fetched) + " " +
                    Joined(Odbc3States(States(SQL_HANDLE_STMT, own.m_stmt), own.m_isOdbc2));
        }
        else
        {
            cancel = Api().SQLCancel(own.m_stmt);
            cancelStates = States(SQL_HANDLE_STMT, own.m_stmt);
            next = Api().SQLFetch(own.m_stmt);
            nextStates = Odbc3States(States(SQL_HANDLE_STMT, own.m_stmt), own.m_isOdbc2);
            SQLLEN length = 0;
            if (SQL_SUCCEEDED(next))
            {
                Api().SQLGetData(own.m_stmt, 1, SQL_C_CHAR, cell, sizeof(cell), &length);
            }
            const bool isRight =
                own.m_isOdbc2 ? ((SQL_SUCCESS_WITH_INFO == cancel) && !cancelStates.empty() && ("01S05" == cancelStates.front()) &&
                                 (SQL_ERROR == next) && !nextStates.empty() &&
                                 (("24000" == nextStates.front()) || ("HY010" == nextStates.front())))
                              : ((SQL_SUCCESS == cancel) && (SQL_SUCCESS == next) && (std::string("b") == cell));
            if (!isRight)
            {
                wrong = "the cancel answered " + HandleFuzz::ResultName(cancel) + " " + Joined(cancelStates) +
                        ", the fetch after it " + HandleFuzz::ResultName(next) + " " + Joined(nextStates) +
                        (SQL_SUCCEEDED(next) ? " reading \"" + std::string(cell) + "\"" : std::string()) +
                        (own.m_isOdbc2 ? "; an ODBC 2 application's cursor closes (01S05, then HY010 or 24000)"
                                       : "; an ODBC 3 application's cursor stays (the second row, b)");
            }
        }
        Api().SQLFreeStmt(own.m_stmt, SQL_CLOSE);
        End(io_context, "cancel " + HandleFuzz::ResultName(cancel) + ", fetch " + HandleFuzz::ResultName(next));
        if (!wrong.empty())
        {
            Finding(io_context, call + ": [value] " + wrong);
        }
    }

    // Every thread has stopped: what is still live is freed, each teardown answering at once.
    void CleanUp()
    {
        for (const Private& own : m_private)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, own.m_other);
            Api().SQLFreeHandle(SQL_HANDLE_STMT, own.m_stmt);
            Api().SQLDisconnect(own.m_dbc);
            Api().SQLFreeHandle(SQL_HANDLE_DBC, own.m_dbc);
            Api().SQLFreeHandle(SQL_HANDLE_ENV, own.m_env);
        }
        for (Entry* entry : m_table.Live())
        {
            std::vector<std::function<SQLRETURN()>> steps;
            SQLHANDLE handle = entry->m_handle;
            const SQLSMALLINT type = HANDLE_TYPES[entry->m_kind];
            if (DBC == entry->m_kind)
            {
                // A transaction left open would refuse the disconnect.
                steps.push_back([handle]() { Api().SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK); return SQL_SUCCESS; });
                steps.push_back([handle]() { Api().SQLDisconnect(handle); return SQL_SUCCESS; });
            }
            steps.push_back([handle, type]() { return Api().SQLFreeHandle(type, handle); });
            for (const std::function<SQLRETURN()>& step : steps)
            {
                std::unique_ptr<BoundedCall> call(new BoundedCall(step));
                if (!call->WaitFor(CALL_LIMIT))
                {
                    std::fprintf(stderr, "FAILED: handle fuzz seed=%llu: freeing %s at the end did not return\n",
                                 static_cast<unsigned long long>(m_settings.m_seed), entry->Name().c_str());
                    std::fflush(stderr);
                    std::_Exit(1);
                }
                if (SQL_SUCCESS != call->Result())
                {
                    std::lock_guard<std::mutex> lock(m_findingsMutex);
                    ++m_findingCount;
                    m_findings.push_back("seed=" + std::to_string(m_settings.m_seed) + ": at the end, freeing " +
                                         entry->Name() + " answered " + std::to_string(call->Result()) + " " +
                                         Joined(States(type, handle)));
                }
            }
        }
    }

    const Settings m_settings;
    Table m_table;
    std::vector<ThreadState> m_states;
    Context m_timer;
    int m_cumulative[ACTION_COUNT] = {};
    int m_totalWeight = 0;
    Clock::time_point m_start;
    Clock::duration m_elapsed{};
    std::atomic<bool> m_isStopping{false};
    std::atomic<bool> m_isDone{false};
    std::atomic<int> m_running{0};
    std::atomic<long> m_steps{0};
    std::atomic<long> m_calls{0};
    std::mutex m_latchesMutex;
    std::vector<Latch> m_latches;
    Figures m_figures;
    std::mutex m_findingsMutex;
    std::vector<std::string> m_findings;
    std::vector<Private> m_private;
    std::vector<std::unique_ptr<NeedDataBuffers>> m_needData;
    BindingGate m_bindingGate;
    std::mutex m_readsMutex;
    std::map<std::thread::id, SQLRETURN> m_reads;
    std::map<std::thread::id, ReadTimes> m_readTimes;
    std::mutex m_traceMutex;
    std::vector<std::string> m_trace;
    long m_findingCount = 0;
    std::vector<std::string> m_known;
    long m_knownCount = 0;
    std::map<std::string, long> m_knownByRule;
};

void Fuzz(bool in_isAsync)
{
    const std::string only = EnvironmentValue("FUZZ_HANDLES_ASYNC", "");
    if (!only.empty() && (("1" == only) != in_isAsync))
    {
        GTEST_SKIP() << "FUZZ_HANDLES_ASYNC=" << only;
    }
    Settings settings = ReadSettings();
    settings.m_isAsync = in_isAsync;
    const std::string odbc2 = (settings.m_odbc2Thread < 0)
                                  ? std::string()
                                  : ", thread " + std::to_string(settings.m_odbc2Thread) + " an ODBC 2 application";
    std::printf("handle fuzz: seed=%llu threads=%d seconds=%.0f steps=%ld actions=%s%s%s (FUZZ_HANDLES_SEED=%llu "
                "repeats each thread's choices)\n",
                static_cast<unsigned long long>(settings.m_seed), settings.m_threads, settings.m_seconds,
                settings.m_steps, settings.m_actions.empty() ? "all" : settings.m_actions.c_str(),
                in_isAsync ? ", asynchronous runs" : "", odbc2.c_str(), static_cast<unsigned long long>(settings.m_seed));
    std::fflush(stdout);
    // The rows every query answers, and the query timeout that ends a held run, for the process.
    {
        Handles setup;
        setup.Connect(std::string("FakeRows=") + FAKE_ROWS + ";FakeTransactions=Y;FakeQueryTimeout=Y;");
    }
    Fuzzer fuzzer(settings);
    fuzzer.Run();
    fuzzer.Report();
    EXPECT_LT(0, fuzzer.Calls());
    EXPECT_EQ(0, fuzzer.Findings()) << "seed " << settings.m_seed << ": see the FINDING lines";
    // The driver still serves a new environment.
    ExpectANewConnectionToQuery("FakeRows=1;");
}

}  // namespace

TEST(HandleFuzzTest, RandomCallsFromManyThreadsOnSharedHandlesAnswerWithinTheirBounds)
{
    Fuzz(false);
}

TEST(HandleFuzzTest, WithAsynchronousRunsTooEveryCallAnswersWithinItsBound)
{
    Fuzz(true);
}
