// Random calls of every kind, from several threads, on handles they share, with the test library loaded
// alone: allocations, connects, executes (synchronous and asynchronous, some held on a latch), fetches,
// descriptors, attributes, diagnostics, cancels and every teardown. Each call must answer as its handle's
// state allows and within its bound; a watchdog ends the process with every thread's call and the seed
// when one does not.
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
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A call that ends by itself (a teardown too, and a call whose run was cancelled, counted from the
// cancel): room for a loaded CPU and the sanitizers.
const milliseconds CALL_LIMIT(30000);
// A latched run that nobody opens or cancels ends by itself after this.
const int LATCH_SECONDS = 40;
const milliseconds LONG_LIMIT(LATCH_SECONDS * 1000 + 30000);
// A wait of the table's gate lasts as long as the calls it waits for.
const milliseconds GATE_LIMIT(LONG_LIMIT + milliseconds(10000));
const std::size_t HISTORY = 24;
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

    // Guarded by the table's mutex.
    bool m_isDead = false;
    // In the table (an implicit descriptor goes with its statement).
    bool m_isPlaced = false;
    int m_users = 0;
    // Calls that began on it: another call's records may replace those of a call that overlapped it.
    long m_calls = 0;
    int m_teardowns = 0;
    long m_teardownStarts = 0;
    // A statement's execute or fetch is under way (asynchronous runs only): another thread's call of the
    // same function would poll that run and could take its end, and the first thread's next poll would
    // then start a run of its own that nobody follows.
    bool m_isRunning = false;
};

// What a call holds of the table: the entries it names, as they were when it began.
struct Use
{
    std::vector<Entry*> m_entries;
    std::vector<bool> m_wasDead;
    std::vector<bool> m_isRaced;
    std::vector<long> m_starts;
    std::vector<long> m_callsAt;
    // Another call on the entry overlapped this one.
    std::vector<bool> m_isShared;
    // A teardown's: what it deletes when it goes through.
    std::vector<Entry*> m_covered;
    bool m_isTeardown = false;
    bool m_isAllocation = false;
    // Holds its statement's turn for runs (Entry::m_isRunning).
    bool m_isRun = false;

    bool WasDead(std::size_t in_index) const { return (in_index < m_wasDead.size()) && m_wasDead[in_index]; }
    bool IsRaced(std::size_t in_index) const { return (in_index < m_isRaced.size()) && m_isRaced[in_index]; }
    bool IsShared(std::size_t in_index) const { return (in_index < m_isShared.size()) && m_isShared[in_index]; }
};

// The shared handles. The driver gives a freed number to the next allocation, so a call on a number that
// may have been given back (its object freed, or a teardown of it under way) never runs beside an
// allocation: then a call on a freed entry must answer SQL_INVALID_HANDLE, and a call on a live one never
// does unless a teardown of it raced the call. Allocations wait for the teardowns under way and for the
// calls on freed entries; those wait for the allocations under way or waiting.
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
    // stayed shut past its bound. A run (in_isRun) holds its statement, the first entry, for itself: none
    // when another run has it.
    bool EnterCall(const Picker& in_pick, Use& out_use, bool in_isRun = false)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        for (;;)
        {
            std::vector<Entry*> entries;
            if (!in_pick(entries))
            {
                return false;
            }
            const bool isAnyDead =
                std::any_of(entries.begin(), entries.end(), [](const Entry* in_entry) { return in_entry->m_isDead; });
            if (in_isRun && entries.front()->m_isRunning)
            {
                return false;
            }
            if (!isAnyDead || ((0 == m_allocations) && (0 == m_allocationsWaiting)))
            {
                Register(entries, out_use);
                if (in_isRun)
                {
                    entries.front()->m_isRunning = true;
                    out_use.m_isRun = true;
                }
                return true;
            }
            if (std::cv_status::timeout == m_changed.wait_until(lock, deadline))
            {
                return false;
            }
        }
    }

    // Holds for a teardown of in_pick's first entry; what it deletes when it succeeds: the entry and what
    // it owns (a disconnect deletes the statements only, and leaves the connection and its explicit
    // descriptors).
    bool EnterTeardown(const Picker& in_pick, bool in_isDisconnect, Use& out_use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        while ((0 != m_allocations) || (0 != m_allocationsWaiting))
        {
            if (std::cv_status::timeout == m_changed.wait_until(lock, deadline))
            {
                return false;
            }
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
        out_use.m_starts[0] = target->m_teardownStarts;
        ++m_teardowns;
        return true;
    }

    // Holds for an allocation into slot in_slot of in_kind (which must be empty or hold a freed entry)
    // on the parent in_pick picks (none for an environment).
    bool EnterAllocation(Kind in_kind, std::size_t in_slot, const Picker& in_pick, Use& out_use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point deadline = Clock::now() + GATE_LIMIT;
        ++m_allocationsWaiting;
        while ((0 != m_teardowns) || (0 != m_deadUsers))
        {
            if (std::cv_status::timeout == m_changed.wait_until(lock, deadline))
            {
                --m_allocationsWaiting;
                m_changed.notify_all();
                return false;
            }
        }
        --m_allocationsWaiting;
        m_changed.notify_all();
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

    // Ends what Enter* began. A teardown that went through deletes what it covered; an allocation places
    // its new entry (with its implicit descriptors) and answers what the driver's numbering did wrong.
    std::string Leave(Use& io_use, bool in_hasSucceeded, bool in_keepsTarget, Entry* in_new = nullptr,
                      std::size_t in_slot = 0)
    {
        std::string wrong;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (io_use.m_isRun)
        {
            io_use.m_entries.front()->m_isRunning = false;
        }
        for (std::size_t i = 0; i < io_use.m_entries.size(); ++i)
        {
            Entry* entry = io_use.m_entries[i];
            --entry->m_users;
            if (entry->m_isDead)
            {
                --m_deadUsers;
            }
            if (entry->m_teardownStarts != io_use.m_starts[i])
            {
                io_use.m_isRaced[i] = true;
            }
            if ((entry->m_calls != io_use.m_callsAt[i]) || (0 != entry->m_users))
            {
                io_use.m_isShared[i] = true;
            }
        }
        if (io_use.m_isTeardown)
        {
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

    long Allocated()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nextId - 1;
    }

private:
    void Register(const std::vector<Entry*>& in_entries, Use& out_use)
    {
        for (Entry* entry : in_entries)
        {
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
            out_use.m_isShared.push_back(entry->m_users > 1);
        }
    }

    void Kill(Entry* in_entry)
    {
        if (!in_entry->m_isDead)
        {
            in_entry->m_isDead = true;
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
    Entry* m_stmt;
    Clock::time_point m_since;
    // The timer's cancel surely reached its run; until then the timer cancels again every second (a
    // cancel that comes before the execute holds its statement does not reach the run).
    bool m_isTimed = false;
    Clock::time_point m_lastCancel;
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
};

bool IsValidReturn(SQLRETURN in_result)
{
    switch (in_result)
    {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
        case SQL_ERROR:
        case SQL_INVALID_HANDLE:
        case SQL_NO_DATA:
        case SQL_STILL_EXECUTING:
        case SQL_NEED_DATA:
            return true;
        default:
            return false;
    }
}

// The states of a handle's records (at most 8); empty when none could be read (another thread's call
// replaced them, or the handle went).
std::vector<std::string> States(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    std::vector<std::string> states;
    for (SQLSMALLINT record = 1; record <= 8; ++record)
    {
        const DiagRecord read = ReadDiagRec(in_type, in_handle, record, 256);
        if (!SQL_SUCCEEDED(read.m_result))
        {
            break;
        }
        states.push_back(read.m_state);
    }
    return states;
}

std::string Joined(const std::vector<std::string>& in_states)
{
    std::string text;
    for (const std::string& state : in_states)
    {
        text += (text.empty() ? "" : ",") + state;
    }
    return text.empty() ? "(no record)" : text;
}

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
        m_start = Clock::now();
        m_running = m_settings.m_threads;
        std::thread watchdog([this]() { Watch(); });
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
        std::printf("handle fuzz: longest short call %lld ms (%s)\n", m_figures.m_longestShortMs,
                    m_figures.m_longestShort.c_str());
        for (const std::string& slow : m_figures.m_slow)
        {
            std::printf("SLOW: %s\n", slow.c_str());
        }
        std::lock_guard<std::mutex> findingsLock(m_findingsMutex);
        for (const std::string& finding : m_findings)
        {
            std::printf("FINDING: %s\n", finding.c_str());
        }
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
        std::lock_guard<std::mutex> lock(m_findingsMutex);
        ++m_findingCount;
        if (m_findings.size() < MOST_FINDINGS)
        {
            m_findings.push_back("seed=" + std::to_string(m_settings.m_seed) + " thread " +
                                 std::to_string(io_context.m_index) + ": " + in_what + "; its last calls:" + history);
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
                    case Phase::GATE: limit = GATE_LIMIT; break;
                    // A short call may wait for its statement's lock, or a descriptor's, which a run
                    // holds while it waits for its turn behind the other runs of its connection: it
                    // ends with them. A teardown never waits for a run.
                    case Phase::SHORT:
                    case Phase::LATCHED:
                    case Phase::LONG: limit = LONG_LIMIT; break;
                    default: break;
                }
                if (state.m_isCancelled)
                {
                    limit = CALL_LIMIT;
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
        std::fflush(stderr);
        DumpThreadStacks("ending the process");
        std::_Exit(1);
    }

    // --- The latches.

    std::string NewLatch(Context& io_context, Entry* in_stmt)
    {
        const std::string path = FilesFolder() + "fuzz-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(io_context.m_index) + "-" + std::to_string(io_context.m_latches++);
        FakeExecutionLatch::Close(path);
        const std::uint64_t kind = io_context.m_p % 10;
        Latch latch{path, Clock::now(), false, in_stmt, Clock::now(), false, Clock::time_point()};
        // Most runs are held briefly: every call on their connection waits for them.
        if (kind >= 9)
        {
            latch.m_isNever = true;
        }
        else if (kind >= 7)
        {
            latch.m_openAt += milliseconds(200 + static_cast<long>((io_context.m_p / 10) % 1300));
        }
        else if (kind >= 4)
        {
            latch.m_openAt += milliseconds(1 + static_cast<long>((io_context.m_p / 10) % 200));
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

    // A call on in_use's entries (the first in_handles of them named as handles, the rest passed as
    // values) answered in_result.
    void Judge(Context& io_context, const Use& in_use, const std::string& in_call, SQLRETURN in_result,
               std::size_t in_handles)
    {
        if (!IsValidReturn(in_result))
        {
            Finding(io_context, in_call + " answered " + std::to_string(in_result) + ", no SQLRETURN");
            return;
        }
        bool isHandleDead = false;
        bool isValueDead = false;
        bool isRaced = false;
        for (std::size_t i = 0; i < in_use.m_entries.size(); ++i)
        {
            (i < in_handles ? isHandleDead : isValueDead) |= in_use.WasDead(i);
            isRaced |= in_use.IsRaced(i);
        }
        if (isHandleDead)
        {
            if (SQL_INVALID_HANDLE != in_result)
            {
                Finding(io_context, in_call + " on a freed handle answered " + std::to_string(in_result) +
                                        " instead of SQL_INVALID_HANDLE");
            }
            return;
        }
        if (isValueDead && SQL_SUCCEEDED(in_result))
        {
            Finding(io_context, in_call + " took a freed descriptor (answered " + std::to_string(in_result) + ")");
            return;
        }
        if ((SQL_INVALID_HANDLE == in_result) && !isRaced && !isValueDead)
        {
            Finding(io_context, in_call + " on live handles that no teardown raced answered SQL_INVALID_HANDLE");
        }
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
    // picks held (a run holding its statement's turn: Table::EnterCall); false when nothing was picked.
    template <typename Calls>
    void Perform(Context& io_context, const std::string& in_name, Phase in_phase, const Table::Picker& in_pick,
                 std::size_t in_handles, Calls in_call, bool in_isRun = false)
    {
        Use use;
        Gate(io_context, in_name);
        if (!m_table.EnterCall(in_pick, use, in_isRun))
        {
            Ungate(io_context);
            return;
        }
        const std::string call = Describe(in_name, use);
        Begin(io_context, in_phase, call);
        std::string answer;
        const SQLRETURN result = in_call(use.m_entries, answer);
        End(io_context, std::to_string(result) + answer);
        m_table.Leave(use, false, false);
        Judge(io_context, use, call, result, in_handles);
    }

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
        End(io_context, answer);
        const std::string wrong = m_table.Leave(use, false, false, made, slot);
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
        if ((nullptr != parent) && (SQL_INVALID_HANDLE == result))
        {
            Finding(io_context, call + " on a live parent that no teardown raced answered SQL_INVALID_HANDLE");
        }
    }

    void Connect(Context& io_context)
    {
        const bool isDriverConnect = (0 != io_context.m_p % 3);
        Perform(io_context, isDriverConnect ? "SQLDriverConnect" : "SQLConnect", Phase::LONG, One(DBC, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHDBC dbc = in_entries[0]->m_handle;
                 if (!isDriverConnect)
                 {
                     return Api().SQLConnect(dbc, Text(DataSourceName()), SQL_NTS, nullptr, 0, nullptr, 0);
                 }
                 SQLCHAR out[256] = {0};
                 SQLSMALLINT length = 0;
                 return Api().SQLDriverConnect(dbc, nullptr, Text("DSN=" + DataSourceName() + ";"), SQL_NTS, out,
                                               sizeof(out), &length, SQL_DRIVER_NOPROMPT);
             });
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
        const std::uint64_t mode = io_context.m_p % 4;
        Use use;
        Gate(io_context, "execute");
        if (!m_table.EnterCall(One(STMT, io_context.m_a), use, m_settings.m_isAsync))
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
        SQLRETURN result = SQL_ERROR;
        const milliseconds limit = LONG_LIMIT;
        if (0 == mode)
        {
            result = Polled(Api().SQLPrepare(handle, Text(query), SQL_NTS),
                            [&]() { return Api().SQLPrepare(handle, Text(query), SQL_NTS); }, limit);
            if (SQL_SUCCEEDED(result))
            {
                result = Polled(Api().SQLExecute(handle), [&]() { return Api().SQLExecute(handle); }, limit);
            }
        }
        else if (1 == mode)
        {
            WideText wide(query);
            result = Polled(Api().SQLExecDirectW(handle, wide.Data(), SQL_NTS),
                            [&]() { return Api().SQLExecDirectW(handle, wide.Data(), SQL_NTS); }, limit);
        }
        else
        {
            result = Polled(Api().SQLExecDirect(handle, Text(query), SQL_NTS),
                            [&]() { return Api().SQLExecDirect(handle, Text(query), SQL_NTS); }, limit);
        }
        std::string answer = std::to_string(result);
        if (SQL_ERROR == result)
        {
            answer += " " + Joined(States(SQL_HANDLE_STMT, handle));
        }
        End(io_context, answer);
        if (in_isLatched)
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_latchedRuns;
        }
        m_table.Leave(use, false, false);
        if (in_isLatched)
        {
            DropLatch(latch);
        }
        Judge(io_context, use, call, result, 1);
    }

    void Fetch(Context& io_context)
    {
        const bool isWide = (0 == io_context.m_p % 2);
        Perform(io_context, isWide ? "SQLFetch+SQLGetData(W)" : "SQLFetch+SQLGetData", Phase::LONG, One(STMT, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string& out_answer)
             {
                 SQLHSTMT stmt = in_entries[0]->m_handle;
                 auto fetch = [stmt]() { return Api().SQLFetch(stmt); };
                 SQLRETURN result = Polled(fetch(), fetch, LONG_LIMIT);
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
                 result = Polled(getData(), getData, LONG_LIMIT);
                 out_answer = " (SQLFetch succeeded; the last result is SQLGetData's)";
                 return result;
             },
             m_settings.m_isAsync);
    }

    void CopyDesc(Context& io_context)
    {
        const std::uint64_t a = io_context.m_a;
        const std::uint64_t b = io_context.m_b;
        // Long: a copy from a statement's IRD or IPD, or into a descriptor an execution holds, waits for
        // that run.
        Perform(io_context, "SQLCopyDesc", Phase::LONG,
             [this, a, b](std::vector<Entry*>& out_entries)
             {
                 Entry* source = m_table.AnyDescriptor(a);
                 Entry* target = m_table.AnyDescriptor(b);
                 if ((nullptr == source) || (nullptr == target))
                 {
                     return false;
                 }
                 out_entries = {source, target};
                 return true;
             },
             2,
             [&](std::vector<Entry*>& in_entries, std::string&)
             { return Api().SQLCopyDesc(in_entries[0]->m_handle, in_entries[1]->m_handle); });
    }

    void DescField(Context& io_context)
    {
        const std::uint64_t p = io_context.m_p;
        const std::uint64_t op = p % 5;
        const char* names[] = {"SQLGetDescField(COUNT)", "SQLSetDescField(COUNT)", "SQLGetDescField(1, TYPE)",
                               "SQLSetDescField(1, TYPE)", "SQLSetDescField(ARRAY_SIZE)"};
        Perform(io_context, names[op], Phase::SHORT, One(IMP_DESC, io_context.m_a), 1,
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
        const std::uint64_t op = p % 7;
        const char* names[] = {"SQLGetStmtAttr(ROW_ARRAY_SIZE)", "SQLSetStmtAttr(QUERY_TIMEOUT)",
                               "SQLGetStmtAttrW(QUERY_TIMEOUT)", "SQLSetStmtAttr(ASYNC_ENABLE on)",
                               "SQLSetStmtAttrW(ASYNC_ENABLE off)", "SQLGetStmtAttr(APP_ROW_DESC)",
                               "SQLGetStmtAttr(MAX_ROWS)"};
        const SQLULEN asyncOn = m_settings.m_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
        Perform(io_context, names[op], Phase::SHORT, One(STMT, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHSTMT stmt = in_entries[0]->m_handle;
                 SQLULEN value = 0;
                 SQLHANDLE desc = SQL_NULL_HANDLE;
                 switch (op)
                 {
                     case 0:
                         return Api().SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &value, 0, nullptr);
                     case 1:
                         // A timer that cancels a latched run now and then.
                         return Api().SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>((p / 7) % 4 == 3 ? 2 : 0)), 0);
                     case 2:
                         return Api().SQLGetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
                     case 3:
                         return Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(asyncOn), 0);
                     case 4:
                         return Api().SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                      reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
                     case 5:
                         return Api().SQLGetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, &desc, SQL_IS_POINTER, nullptr);
                     default:
                         return Api().SQLGetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, &value, 0, nullptr);
                 }
             });
    }

    void ConnAttr(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 6;
        const char* names[] = {"SQLGetConnectAttr(LOGIN_TIMEOUT)", "SQLSetConnectAttr(LOGIN_TIMEOUT)",
                               "SQLGetConnectAttrW(AUTOCOMMIT)", "SQLGetConnectAttr(CONNECTION_DEAD)",
                               "SQLSetConnectAttrW(ASYNC_ENABLE on)", "SQLSetConnectAttr(ASYNC_ENABLE off)"};
        const SQLULEN asyncOn = m_settings.m_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
        // Setting a connection attribute is long: it waits for the connection's lock, which a statement's
        // run holds; reading one is short.
        const bool isSet = (1 == op) || (4 == op) || (5 == op);
        Perform(io_context, names[op], isSet ? Phase::LONG : Phase::SHORT, One(DBC, io_context.m_a), 1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHDBC dbc = in_entries[0]->m_handle;
                 SQLUINTEGER value = 0;
                 switch (op)
                 {
                     case 0:
                         return Api().SQLGetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, &value, 0, nullptr);
                     case 1:
                         return Api().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
                     case 2:
                         return Api().SQLGetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr);
                     case 3:
                         return Api().SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &value, 0, nullptr);
                     case 4:
                         return Api().SQLSetConnectAttrW(dbc, SQL_ATTR_ASYNC_ENABLE,
                                                         reinterpret_cast<SQLPOINTER>(asyncOn), 0);
                     default:
                         return Api().SQLSetConnectAttr(dbc, SQL_ATTR_ASYNC_ENABLE,
                                                        reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
                 }
             });
    }

    void EnvAttr(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 3;
        const char* names[] = {"SQLGetEnvAttr(ODBC_VERSION)", "SQLSetEnvAttr(ODBC_VERSION)", "SQLGetEnvAttr(OUTPUT_NTS)"};
        Perform(io_context, names[op], Phase::SHORT, One(ENV, io_context.m_a), 1,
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
             });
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
        Perform(io_context, name, Phase::SHORT,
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
                 }
                 return true;
             },
             1,
             [&](std::vector<Entry*>& in_entries, std::string&)
             {
                 SQLHANDLE desc = (in_entries.size() > 1) ? in_entries[1]->m_handle : SQL_NULL_HANDLE;
                 return Api().SQLSetStmtAttr(in_entries[0]->m_handle, attribute, desc, SQL_IS_POINTER);
             });
    }

    void Diagnostics(Context& io_context)
    {
        const std::uint64_t p = io_context.m_p;
        const Kind kind = static_cast<Kind>(p % 5);
        const std::uint64_t op = (p / 5) % 4;
        const char* names[] = {"SQLGetDiagRec", "SQLGetDiagRecW", "SQLGetDiagField(NUMBER)",
                               "SQLGetDiagField(SQLSTATE)"};
        Perform(io_context, names[op], Phase::SHORT, One(kind, io_context.m_a), 1,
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
                         return Api().SQLGetDiagRec(type, handle, record, state, &native, message, sizeof(message), &length);
                     }
                     case 1:
                     {
                         WideText state(6);
                         WideText message(256);
                         return Api().SQLGetDiagRecW(type, handle, record, state.Data(), &native, message.Data(), 256,
                                                     &length);
                     }
                     case 2:
                     {
                         SQLINTEGER count = 0;
                         return Api().SQLGetDiagField(type, handle, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
                     }
                     default:
                     {
                         SQLCHAR state[16] = {0};
                         return Api().SQLGetDiagField(type, handle, record, SQL_DIAG_SQLSTATE, state, sizeof(state),
                                                      &length);
                     }
                 }
             });
    }

    void Cancel(Context& io_context)
    {
        const std::uint64_t op = io_context.m_p % 3;
        const char* names[] = {"SQLCancel", "SQLCancelHandle(STMT)", "SQLCancelHandle(DBC)"};
        const Kind kind = (2 == op) ? DBC : STMT;
        Use use;
        Gate(io_context, names[op]);
        if (!m_table.EnterCall(One(kind, io_context.m_a), use))
        {
            Ungate(io_context);
            return;
        }
        Entry* target = use.m_entries[0];
        const std::vector<std::pair<std::size_t, std::string>> reached =
            (STMT == kind) ? RunsReached(target) : std::vector<std::pair<std::size_t, std::string>>();
        const std::string call = Describe(names[op], use);
        Begin(io_context, Phase::SHORT, call);
        SQLRETURN result = SQL_ERROR;
        switch (op)
        {
            case 0: result = Api().SQLCancel(target->m_handle); break;
            case 1: result = Api().SQLCancelHandle(SQL_HANDLE_STMT, target->m_handle); break;
            default: result = Api().SQLCancelHandle(SQL_HANDLE_DBC, target->m_handle); break;
        }
        End(io_context, std::to_string(result));
        if (SQL_SUCCEEDED(result))
        {
            MarkCancelled(reached, "thread " + std::to_string(io_context.m_index));
        }
        m_table.Leave(use, false, false);
        Judge(io_context, use, call, result, 1);
    }

    // The threads whose latched run on in_stmt waits on its latch now, with the latch: a cancel surely
    // reaches those runs.
    std::vector<std::pair<std::size_t, std::string>> RunsReached(const Entry* in_stmt)
    {
        std::vector<std::pair<std::size_t, std::string>> reached;
        for (std::size_t index = 0; index < m_states.size(); ++index)
        {
            std::lock_guard<std::mutex> lock(m_states[index].m_mutex);
            if ((in_stmt == m_states[index].m_stmt) && !m_states[index].m_latch.empty() &&
                (0 == ::access((m_states[index].m_latch + ".entered").c_str(), F_OK)))
            {
                reached.emplace_back(index, m_states[index].m_latch);
            }
        }
        return reached;
    }

    void MarkCancelled(const std::vector<std::pair<std::size_t, std::string>>& in_reached, const std::string& in_by)
    {
        const Clock::time_point now = Clock::now();
        for (const std::pair<std::size_t, std::string>& run : in_reached)
        {
            ThreadState& state = m_states[run.first];
            std::lock_guard<std::mutex> lock(state.m_mutex);
            if ((run.second == state.m_latch) && !state.m_isCancelled)
            {
                state.m_isCancelled = true;
                state.m_cancelledAt = now;
                state.m_call += " [cancelled by " + in_by + "]";
            }
        }
    }

    // As an application's query timer: a run held on a latch that no release opens is cancelled after a
    // while, so that the calls queued behind it on its connection go on.
    void CancelOverdueRuns()
    {
        std::vector<std::pair<std::string, Entry*>> overdue;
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
                }
            }
        }
        for (const std::pair<std::string, Entry*>& run : overdue)
        {
            Use use;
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
            const std::string call = Describe("SQLCancel (the timer's)", use);
            Begin(m_timer, Phase::SHORT, call);
            const SQLRETURN result = Api().SQLCancel(stmt->m_handle);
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
            m_table.Leave(use, false, false);
            Judge(m_timer, use, call, result, 1);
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
        Begin(io_context, (0 == op) ? Phase::TEARDOWN : Phase::SHORT, call);
        const SQLRETURN result =
            (3 == op) ? Api().SQLCloseCursor(stmt->m_handle) : Api().SQLFreeStmt(stmt->m_handle, options[op]);
        const std::vector<std::string> states =
            (SQL_ERROR == result) ? States(SQL_HANDLE_STMT, stmt->m_handle) : std::vector<std::string>();
        End(io_context, std::to_string(result) + " " + Joined(states));
        m_table.Leave(use, false, false);
        Judge(io_context, use, call, result, 1);
        if ((0 == op) && (SQL_ERROR == result) && !use.WasDead(0))
        {
            CountRefusal(io_context, call, states, "HY010", use.IsShared(0));
        }
    }

    // A teardown's SQL_ERROR: its records say HY010 (or in_alsoFine), unless another call on the handle
    // (in_isShared) may have replaced them since.
    void CountRefusal(Context& io_context, const std::string& in_call, const std::vector<std::string>& in_states,
                      const std::string& in_alsoFine, bool in_isShared)
    {
        const bool isRefusal = std::find(in_states.begin(), in_states.end(), "HY010") != in_states.end();
        const bool isFine = in_states.empty() || in_isShared ||
                            (std::find(in_states.begin(), in_states.end(), in_alsoFine) != in_states.end());
        if (isRefusal)
        {
            std::lock_guard<std::mutex> lock(m_figures.m_mutex);
            ++m_figures.m_refusedTeardowns;
        }
        else if (!isFine)
        {
            Finding(io_context, in_call + " answered SQL_ERROR with " + Joined(in_states) + ", not HY010");
        }
    }

    void FreeDesc(Context& io_context)
    {
        // Now and then an implicit descriptor, which stays (HY017).
        if (0 == io_context.m_p % 8)
        {
            const std::uint64_t a = io_context.m_a;
            Perform(io_context, "SQLFreeHandle(DESC) of an implicit descriptor", Phase::SHORT,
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
        SQLRETURN result = SQL_ERROR;
        if (isDisconnect)
        {
            result = Api().SQLDisconnect(target->m_handle);
        }
        else if ("SQLFreeStmt(SQL_DROP)" == in_name)
        {
            result = Api().SQLFreeStmt(target->m_handle, SQL_DROP);
        }
        else
        {
            result = Api().SQLFreeHandle(HANDLE_TYPES[in_kind], target->m_handle);
        }
        // Read while the teardown still holds the table: the number cannot go to another object meanwhile.
        const std::vector<std::string> states =
            (SQL_ERROR == result) ? States(HANDLE_TYPES[in_kind], target->m_handle) : std::vector<std::string>();
        End(io_context, std::to_string(result) + ((SQL_ERROR == result) ? " " + Joined(states) : std::string()));
        m_table.Leave(use, SQL_SUCCEEDED(result), isDisconnect);
        if (use.WasDead(0))
        {
            if (SQL_INVALID_HANDLE != result)
            {
                Finding(io_context, call + " on a freed handle answered " + std::to_string(result));
            }
            return;
        }
        if (SQL_SUCCEEDED(result))
        {
            return;
        }
        if (SQL_INVALID_HANDLE == result)
        {
            if (!use.IsRaced(0))
            {
                Finding(io_context, call + " on a live handle that no teardown raced answered SQL_INVALID_HANDLE");
            }
            return;
        }
        if (SQL_ERROR != result)
        {
            Finding(io_context, call + " answered " + std::to_string(result));
            return;
        }
        // A disconnect of a connection that is not open.
        CountRefusal(io_context, call, states, isDisconnect ? "08003" : "HY010", use.IsShared(0));
    }

    // Every thread has stopped: what is still live is freed, each teardown answering at once.
    void CleanUp()
    {
        for (Entry* entry : m_table.Live())
        {
            std::vector<std::function<SQLRETURN()>> steps;
            SQLHANDLE handle = entry->m_handle;
            const SQLSMALLINT type = HANDLE_TYPES[entry->m_kind];
            if (DBC == entry->m_kind)
            {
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
    std::mutex m_traceMutex;
    std::vector<std::string> m_trace;
    long m_findingCount = 0;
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
    std::printf("handle fuzz: seed=%llu threads=%d seconds=%.0f steps=%ld actions=%s%s (FUZZ_HANDLES_SEED=%llu "
                "repeats each thread's choices)\n",
                static_cast<unsigned long long>(settings.m_seed), settings.m_threads, settings.m_seconds,
                settings.m_steps, settings.m_actions.empty() ? "all" : settings.m_actions.c_str(),
                in_isAsync ? ", asynchronous runs" : "", static_cast<unsigned long long>(settings.m_seed));
    std::fflush(stdout);
    // The rows every query answers, for the process.
    {
        Handles setup;
        setup.Connect("FakeRows=a,1|b,2|c,3;");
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
