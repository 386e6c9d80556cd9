// The benchmark's calls from several threads, each on handles of its own, the driver loaded directly
// (no driver manager, whose own locks would be measured too): the CPU time per call of SQLGetStmtAttr,
// SQLGetDiagRec and SQLGetData from one thread and from two, and the wall time of a statement's free
// while many threads call on statements of their own. The count mode makes an exact number of calls of
// one function, for an instruction counter run over the process (callgrind, collecting inside that
// export only): one thread, or two threads on handles of one connection (SQLGetConnectAttr: on the
// connection itself, which both threads call).
//
//   threads_bench calls <library> <connection string> <query> <cpu> <cpu> <calls>
//   threads_bench free <library> <connection string> <cpu> <cpu> <callers> <seconds>
//   threads_bench count <library> <connection string> <query> <function> <threads> <calls>
//
// The query's first two columns are a bigint and a double (bench_narrow). Prints one JSON object.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sql.h>
#include <sqlext.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // clang-format off
#define BENCH_ODBC_FUNCTIONS(F) \
    F(SQLAllocHandle) F(SQLSetEnvAttr) F(SQLDriverConnect) F(SQLDisconnect) F(SQLFreeHandle) \
    F(SQLExecDirect) F(SQLFetch) F(SQLGetData) F(SQLGetStmtAttr) F(SQLGetDiagRec) F(SQLGetConnectAttr)
    // clang-format on

    struct Api
    {
#define BENCH_POINTER(Name) decltype(&::Name) Name = nullptr;
        BENCH_ODBC_FUNCTIONS(BENCH_POINTER)
#undef BENCH_POINTER
    };

    // Filled once before any thread starts, read only afterwards.
    Api g_api;

    [[noreturn]] void FailWith(const std::string& in_what, const std::string& in_state, const std::string& in_detail)
    {
        std::fprintf(stderr, "%s failed: [%s] %s\n", in_what.c_str(), in_state.c_str(), in_detail.c_str());
        std::printf("{\"error\": \"%s\", \"sqlstate\": \"%s\"}\n", in_what.c_str(), in_state.c_str());
        std::exit(2);
    }

    void Check(SQLRETURN in_rc, const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        if (SQL_SUCCEEDED(in_rc))
        {
            return;
        }
        SQLCHAR state[6] = {0};
        SQLCHAR text[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (nullptr != in_handle)
        {
            g_api.SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof text, &length);
        }
        FailWith(in_what, reinterpret_cast<char*>(state), reinterpret_cast<char*>(text));
    }

    void Load(const char* in_library)
    {
        // Never closed: the driver stays loaded for the life of the process.
        void* library = dlopen(in_library, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == library)
        {
            FailWith("dlopen", "", dlerror());
        }
#define BENCH_RESOLVE(Name)                                                      \
    g_api.Name = reinterpret_cast<decltype(&::Name)>(dlsym(library, #Name));     \
    if (nullptr == g_api.Name)                                                   \
    {                                                                            \
        FailWith("dlsym", "", #Name);                                            \
    }
        BENCH_ODBC_FUNCTIONS(BENCH_RESOLVE)
#undef BENCH_RESOLVE
    }

    void PinTo(const std::vector<int>& in_cpus)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : in_cpus)
        {
            CPU_SET(cpu, &set);
        }
        if (0 != sched_setaffinity(0, sizeof set, &set))
        {
            FailWith("sched_setaffinity", "", std::to_string(in_cpus.front()));
        }
    }

    double ThreadCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec + now.tv_nsec / 1e9;
    }

    using Clock = std::chrono::steady_clock;

    double Seconds(Clock::time_point in_from) { return std::chrono::duration<double>(Clock::now() - in_from).count(); }

    SQLCHAR* Text(const std::string& in_text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str())); }

    struct Connection
    {
        SQLHENV m_env = nullptr;
        SQLHDBC m_dbc = nullptr;

        explicit Connection(const std::string& in_connectionString)
        {
            Check(g_api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), "SQLAllocHandle(ENV)", 0, nullptr);
            Check(g_api.SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  "SQLSetEnvAttr", SQL_HANDLE_ENV, m_env);
            Check(g_api.SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), "SQLAllocHandle(DBC)", SQL_HANDLE_ENV, m_env);
            SQLCHAR out[1024];
            SQLSMALLINT outLength = 0;
            Check(g_api.SQLDriverConnect(m_dbc, nullptr, Text(in_connectionString), SQL_NTS, out, sizeof out,
                                         &outLength, SQL_DRIVER_NOPROMPT),
                  "SQLDriverConnect", SQL_HANDLE_DBC, m_dbc);
        }

        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        ~Connection()
        {
            g_api.SQLDisconnect(m_dbc);
            g_api.SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            g_api.SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        SQLHSTMT NewStatement() const
        {
            SQLHSTMT stmt = nullptr;
            Check(g_api.SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), "SQLAllocHandle(STMT)", SQL_HANDLE_DBC, m_dbc);
            return stmt;
        }

        // A statement positioned on the query's first row, which it holds from then on.
        SQLHSTMT OnFirstRow(const std::string& in_query) const
        {
            SQLHSTMT stmt = NewStatement();
            Check(g_api.SQLExecDirect(stmt, Text(in_query), SQL_NTS), "SQLExecDirect", SQL_HANDLE_STMT, stmt);
            Check(g_api.SQLFetch(stmt), "SQLFetch", SQL_HANDLE_STMT, stmt);
            return stmt;
        }
    };

    // The measured calls. Each answers whether the call gave what it gives on an untouched
    // statement, so that a failing call is never timed as a cheap one.
    bool GetStmtAttr(SQLHSTMT in_stmt, std::uint64_t)
    {
        SQLULEN size = 0;
        return SQL_SUCCESS == g_api.SQLGetStmtAttr(in_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr) && 1 == size;
    }

    // The statement has no record: the call finds the statement and its empty list, as cheap in
    // every library.
    bool GetDiagRec(SQLHSTMT in_stmt, std::uint64_t)
    {
        SQLCHAR state[6];
        SQLCHAR text[256];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        return SQL_NO_DATA ==
               g_api.SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, 1, state, &native, text, sizeof text, &length);
    }

    // One cell of the held row, the first and the second column in turn: a column read twice
    // running answers SQL_NO_DATA without converting anything, and the driver reads columns in
    // any order.
    bool GetData(SQLHSTMT in_stmt, std::uint64_t in_index)
    {
        SQLLEN indicator = 0;
        if (0 == in_index % 2)
        {
            SQLBIGINT id = 0;
            return SQL_SUCCESS == g_api.SQLGetData(in_stmt, 1, SQL_C_SBIGINT, &id, 0, &indicator) && 1 == id;
        }
        SQLDOUBLE amount = 0;
        return SQL_SUCCESS == g_api.SQLGetData(in_stmt, 2, SQL_C_DOUBLE, &amount, 0, &indicator) && 0.25 == amount;
    }

    // On the connection: autocommit and the login timeout in turn, each answering what the first call read.
    bool GetConnectAttr(SQLHDBC in_dbc, std::uint64_t in_index)
    {
        static const SQLUINTEGER AUTOCOMMIT_ON = SQL_AUTOCOMMIT_ON;
        SQLUINTEGER value = 0;
        const SQLINTEGER attribute = (0 == in_index % 2) ? SQL_ATTR_AUTOCOMMIT : SQL_ATTR_LOGIN_TIMEOUT;
        if (SQL_SUCCESS != g_api.SQLGetConnectAttr(in_dbc, attribute, &value, 0, nullptr))
        {
            return false;
        }
        return (SQL_ATTR_AUTOCOMMIT != attribute) || (AUTOCOMMIT_ON == value);
    }

    struct Function
    {
        const char* name;
        bool (*call)(SQLHSTMT, std::uint64_t);
    };

    const Function FUNCTIONS[] = {
        {"SQLGetStmtAttr", GetStmtAttr},
        {"SQLGetDiagRec", GetDiagRec},
        {"SQLGetData", GetData},
    };

    // What the threads of one measurement share: written once each, apart from what each thread
    // counts, so that the benchmark adds no sharing of its own to what it measures.
    struct alignas(64) Start
    {
        std::atomic<int> ready{0};
        std::atomic<bool> stop{false};
    };

    struct alignas(64) Tally
    {
        double cpuSeconds = 0;
        double wallSeconds = 0;
        std::uint64_t calls = 0;
        std::uint64_t failures = 0;
    };

    struct Placement
    {
        SQLHSTMT stmt;
        int cpu;
    };

    const std::uint64_t CHUNK = 256;

    // Warms up, waits for the other threads, then calls until it has made in_calls calls or
    // another thread has: every thread's calls overlap the others'.
    void Work(const Function& in_function, Placement in_place, std::uint64_t in_calls, int in_threads, Start& io_start,
              Tally& out_tally)
    {
        PinTo({in_place.cpu});
        for (std::uint64_t i = 0; i < in_calls / 10; ++i)
        {
            in_function.call(in_place.stmt, i);
        }
        io_start.ready.fetch_add(1);
        while (io_start.ready.load() < in_threads)
        {
        }
        const double cpuStart = ThreadCpuSeconds();
        const Clock::time_point wallStart = Clock::now();
        std::uint64_t calls = 0;
        std::uint64_t failures = 0;
        while (calls < in_calls && !io_start.stop.load(std::memory_order_relaxed))
        {
            for (std::uint64_t i = 0; i < CHUNK; ++i)
            {
                failures += in_function.call(in_place.stmt, calls + i) ? 0 : 1;
            }
            calls += CHUNK;
        }
        io_start.stop.store(true);
        out_tally.cpuSeconds = ThreadCpuSeconds() - cpuStart;
        out_tally.wallSeconds = Seconds(wallStart);
        out_tally.calls = calls;
        out_tally.failures = failures;
    }

    // The threads' CPU time and wall time per call, over all their calls.
    Tally Measure(const Function& in_function, const std::vector<Placement>& in_places, std::uint64_t in_calls)
    {
        Start start;
        std::vector<Tally> tallies(in_places.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < in_places.size(); ++i)
        {
            threads.emplace_back(Work, std::cref(in_function), in_places[i], in_calls,
                                 static_cast<int>(in_places.size()), std::ref(start), std::ref(tallies[i]));
        }
        Tally total;
        for (std::size_t i = 0; i < threads.size(); ++i)
        {
            threads[i].join();
            total.cpuSeconds += tallies[i].cpuSeconds;
            total.wallSeconds += tallies[i].wallSeconds;
            total.calls += tallies[i].calls;
            total.failures += tallies[i].failures;
        }
        return total;
    }

    Tally Sum(const Tally& in_a, const Tally& in_b)
    {
        return {in_a.cpuSeconds + in_b.cpuSeconds, in_a.wallSeconds + in_b.wallSeconds, in_a.calls + in_b.calls,
                in_a.failures + in_b.failures};
    }

    void PrintCase(bool in_first, const Function& in_function, const char* in_layout, const Tally& in_tally)
    {
        if (0 != in_tally.failures)
        {
            FailWith(in_function.name, "", std::to_string(in_tally.failures) + " calls answered otherwise");
        }
        std::printf("%s{\"function\": \"%s\", \"layout\": \"%s\", \"calls\": %llu, \"cpu_ns\": %.2f, "
                    "\"wall_ns\": %.2f}",
                    in_first ? "" : ", ", in_function.name, in_layout,
                    static_cast<unsigned long long>(in_tally.calls), in_tally.cpuSeconds / in_tally.calls * 1e9,
                    in_tally.wallSeconds / in_tally.calls * 1e9);
    }

    // One thread (on each CPU in turn, the two runs pooled, so that a slower CPU weighs on both
    // sides of a ratio alike), two threads on two statements of one connection, and two threads
    // on statements of two connections.
    int MeasureCalls(const std::string& in_connectionString, const std::string& in_query, int in_cpuA, int in_cpuB,
                     std::uint64_t in_calls)
    {
        Connection first(in_connectionString);
        Connection second(in_connectionString);
        const SQLHSTMT a1 = first.OnFirstRow(in_query);
        const SQLHSTMT a2 = first.OnFirstRow(in_query);
        const SQLHSTMT b1 = second.OnFirstRow(in_query);
        std::printf("{\"calls\": %llu, \"cpus\": [%d, %d], \"cases\": [", static_cast<unsigned long long>(in_calls),
                    in_cpuA, in_cpuB);
        bool isFirst = true;
        for (const Function& function : FUNCTIONS)
        {
            const Tally one = Sum(Measure(function, {{a1, in_cpuA}}, in_calls),
                                  Measure(function, {{a2, in_cpuB}}, in_calls));
            PrintCase(isFirst, function, "one thread", one);
            isFirst = false;
            PrintCase(false, function, "two threads, one connection",
                      Measure(function, {{a1, in_cpuA}, {a2, in_cpuB}}, in_calls));
            PrintCase(false, function, "two threads, two connections",
                      Measure(function, {{a1, in_cpuA}, {b1, in_cpuB}}, in_calls));
        }
        std::printf("]}\n");
        for (SQLHSTMT stmt : {a1, a2, b1})
        {
            g_api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        return 0;
    }

    // Exactly in_calls calls of in_name on each of in_threads threads, each on a statement of its own of one
    // connection positioned on the query's first row (SQLGetConnectAttr: on that connection), the statements
    // made before any thread starts: what an instruction counter collects inside the export is that many
    // calls' work.
    int CountCalls(const std::string& in_connectionString, const std::string& in_query, const std::string& in_name,
                   int in_threads, std::uint64_t in_calls)
    {
        const bool isConnectionCall = ("SQLGetConnectAttr" == in_name);
        const Function connectionCall = {"SQLGetConnectAttr", GetConnectAttr};
        const Function* function = isConnectionCall ? &connectionCall : nullptr;
        for (const Function& candidate : FUNCTIONS)
        {
            function = (in_name == candidate.name) ? &candidate : function;
        }
        if ((nullptr == function) || (in_threads < 1))
        {
            FailWith("count", "", in_name + " on " + std::to_string(in_threads) + " threads");
        }
        Connection connection(in_connectionString);
        std::vector<SQLHANDLE> handles;
        for (int i = 0; i < in_threads; ++i)
        {
            handles.push_back(isConnectionCall ? connection.m_dbc : connection.OnFirstRow(in_query));
        }
        std::vector<Tally> tallies(handles.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < handles.size(); ++i)
        {
            threads.emplace_back(
                [&tallies, function, in_calls, i, handle = handles[i]]
                {
                    for (std::uint64_t call = 0; call < in_calls; ++call)
                    {
                        tallies[i].failures += function->call(handle, call) ? 0 : 1;
                    }
                    tallies[i].calls = in_calls;
                });
        }
        Tally total;
        for (std::size_t i = 0; i < threads.size(); ++i)
        {
            threads[i].join();
            total.calls += tallies[i].calls;
            total.failures += tallies[i].failures;
        }
        if (0 != total.failures)
        {
            FailWith(in_name, "", std::to_string(total.failures) + " calls answered otherwise");
        }
        for (SQLHANDLE handle : handles)
        {
            if (!isConnectionCall)
            {
                g_api.SQLFreeHandle(SQL_HANDLE_STMT, handle);
            }
        }
        std::printf("{\"function\": \"%s\", \"threads\": %d, \"calls\": %llu}\n", in_name.c_str(), in_threads,
                    static_cast<unsigned long long>(total.calls));
        return 0;
    }

    double Percentile(const std::vector<double>& in_sorted, double in_fraction)
    {
        const std::size_t rank = static_cast<std::size_t>(std::ceil(in_fraction * in_sorted.size()));
        return in_sorted[std::min(in_sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
    }

    // The wall time of each SQLFreeHandle of a statement just allocated, while in_callers threads
    // call SQLGetStmtAttr without pause on statements of their own of the same connection, the
    // whole process on the two CPUs.
    int MeasureFree(const std::string& in_connectionString, int in_cpuA, int in_cpuB, int in_callers,
                    double in_seconds)
    {
        PinTo({in_cpuA, in_cpuB});
        Connection connection(in_connectionString);
        std::vector<SQLHSTMT> statements;
        for (int i = 0; i < in_callers; ++i)
        {
            statements.push_back(connection.NewStatement());
        }
        Start start;
        std::vector<Tally> tallies(statements.size());
        std::vector<std::thread> callers;
        for (std::size_t i = 0; i < statements.size(); ++i)
        {
            callers.emplace_back(
                [&start, &tallies, i, stmt = statements[i]]
                {
                    std::uint64_t calls = 0;
                    std::uint64_t failures = 0;
                    start.ready.fetch_add(1);
                    while (!start.stop.load(std::memory_order_relaxed))
                    {
                        failures += GetStmtAttr(stmt, calls) ? 0 : 1;
                        ++calls;
                    }
                    tallies[i].calls = calls;
                    tallies[i].failures = failures;
                });
        }
        while (start.ready.load() < in_callers)
        {
            std::this_thread::yield();
        }
        std::vector<double> frees;
        const Clock::time_point began = Clock::now();
        while (Seconds(began) < in_seconds)
        {
            SQLHSTMT stmt = connection.NewStatement();
            const Clock::time_point freeStart = Clock::now();
            Check(g_api.SQLFreeHandle(SQL_HANDLE_STMT, stmt), "SQLFreeHandle(STMT)", SQL_HANDLE_DBC,
                  connection.m_dbc);
            frees.push_back(Seconds(freeStart) * 1e6);
        }
        start.stop.store(true);
        Tally total;
        for (std::size_t i = 0; i < callers.size(); ++i)
        {
            callers[i].join();
            total.calls += tallies[i].calls;
            total.failures += tallies[i].failures;
        }
        if (0 != total.failures)
        {
            FailWith("SQLGetStmtAttr", "", std::to_string(total.failures) + " calls answered otherwise");
        }
        for (SQLHSTMT stmt : statements)
        {
            g_api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        std::sort(frees.begin(), frees.end());
        std::printf("{\"callers\": %d, \"cpus\": [%d, %d], \"frees\": %zu, \"p50_us\": %.2f, \"p99_us\": %.2f, "
                    "\"max_us\": %.2f, \"caller_calls\": %llu}\n",
                    in_callers, in_cpuA, in_cpuB, frees.size(), Percentile(frees, 0.5), Percentile(frees, 0.99),
                    frees.back(), static_cast<unsigned long long>(total.calls));
        return 0;
    }
}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if ("calls" == mode && 8 == argc)
    {
        Load(argv[2]);
        return MeasureCalls(argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                            std::strtoull(argv[7], nullptr, 10));
    }
    if ("free" == mode && 8 == argc)
    {
        Load(argv[2]);
        return MeasureFree(argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[7]));
    }
    if ("count" == mode && 8 == argc)
    {
        Load(argv[2]);
        return CountCalls(argv[3], argv[4], argv[5], std::atoi(argv[6]), std::strtoull(argv[7], nullptr, 10));
    }
    std::fprintf(stderr,
                 "usage: threads_bench calls <library> <connection string> <query> <cpu> <cpu> <calls>\n"
                 "       threads_bench free <library> <connection string> <cpu> <cpu> <callers> <seconds>\n"
                 "       threads_bench count <library> <connection string> <query> <function> <threads> <calls>\n");
    return 1;
}
