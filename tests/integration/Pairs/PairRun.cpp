// The pairs run in a child process of the test: each pair on a fresh connection, its two calls on two
// threads for a bounded time, watched for a hang; every step reported to the supervising process.
#include "integration/Pairs/PairRun.h"
#include "SanitizerBuild.h"

#include "integration/Pairs/PairCalls.h"
#include "integration/Teardown/TeardownSupport.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace InterfaceTest
{

namespace
{

// Read by the sanitizer's report hook, which may run on any thread at any time.
std::atomic<int> s_reportFd{-1};
std::atomic<long> s_currentPair{-1};
// The start of the pair under way, and once its calls have started, the start of the calls: the times a
// failure is told at count from it.
std::atomic<long long> s_pairStart{0};
// Set once a crash is being told: the calls the crash stopped are no hang.
std::atomic<bool> s_isCrashing{false};

long long NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

long long MillisecondsSincePairStart(long long in_now)
{
    return (in_now - s_pairStart.load()) / 1000000;
}

// One write, so that the supervisor never reads half a line (lines stay below PIPE_BUF).
void Tell(const std::string& in_line)
{
    const int fd = s_reportFd.load();
    const std::string line = in_line.substr(0, 480) + "\n";
    if ((fd < 0) || (static_cast<ssize_t>(line.size()) != write(fd, line.data(), line.size())))
    {
        std::fprintf(stderr, "could not tell the supervisor: %s", line.c_str());
    }
}

double SecondsFromEnvironment(const char* in_name, double in_default)
{
    const char* text = std::getenv(in_name);
    if ((nullptr == text) || ('\0' == *text))
    {
        return in_default;
    }
    const double seconds = std::strtod(text, nullptr);
    return (seconds > 0) ? seconds : in_default;
}

long ThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// A sanitizer prints its own report of a crash.
#ifndef DIVERO_TEST_SANITIZED
// The command that prints every thread's stack, made before any crash: a signal handler makes nothing.
char s_stacksCommand[256] = {0};

// Appends the decimal digits of in_number at io_end (no library call: a signal handler uses it).
char* AppendNumber(char* io_end, long long in_number)
{
    if (in_number < 0)
    {
        *io_end++ = '-';
        in_number = -in_number;
    }
    char digits[24];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + in_number % 10);
        in_number /= 10;
    } while (0 != in_number);
    while (count > 0)
    {
        *io_end++ = digits[--count];
    }
    return io_end;
}

// A crash where no sanitizer reports one: the supervisor hears when it came, every thread's stack is
// printed, and the signal ends the process as it would have.
void OnCrash(int in_signal)
{
    s_isCrashing = true;
    char line[64] = "crash ";
    char* end = AppendNumber(line + 6, s_currentPair.load());
    *end++ = ' ';
    end = AppendNumber(end, MillisecondsSincePairStart(NowNanoseconds()));
    *end++ = '\n';
    const int fd = s_reportFd.load();
    if (fd >= 0)
    {
        (void)!write(fd, line, static_cast<std::size_t>(end - line));
    }
    // vfork, not fork: fork's handlers take the allocator's locks, which a crash inside the allocator (a
    // double free that glibc aborts on) still holds.
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char* const arguments[] = {shell, option, s_stacksCommand, nullptr};
    const pid_t gdb = vfork();
    if (0 == gdb)
    {
        execve(shell, arguments, environ);
        _exit(127);
    }
    if (gdb > 0)
    {
        waitpid(gdb, nullptr, 0);
    }
    raise(in_signal);
}
#endif

void PrintStacksOnCrash()
{
#ifndef DIVERO_TEST_SANITIZED
    std::snprintf(s_stacksCommand, sizeof(s_stacksCommand),
                  "echo 'the stacks of process %d:' 1>&2; timeout -s KILL 60 gdb -batch -nx -q -p %d "
                  "-ex 'set pagination off' -ex 'thread apply all bt' 1>&2 </dev/null",
                  static_cast<int>(getpid()), static_cast<int>(getpid()));
    struct sigaction action = {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    {
        sigaction(signal, &action, nullptr);
    }
#endif
}

// Watches the pair under way from a thread of its own: when no call has returned for the hang limit (in
// the calls, or in the single-threaded making and freeing of the handles), it tells the supervisor,
// prints every thread's stack and ends the process, since the stuck threads can be neither joined nor
// left behind for the next pair.
class PairWatch
{
public:
    explicit PairWatch(const PairSettings& in_settings)
        : m_limitNanoseconds(static_cast<long long>(in_settings.m_hangSeconds * 1e9)),
          m_thread([this]() { Watch(); })
    {
    }

    PairWatch(const PairWatch&) = delete;
    PairWatch& operator=(const PairWatch&) = delete;

    ~PairWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_isDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void Begin(std::size_t in_index, const CallPair& in_pair)
    {
        const long long now = NowNanoseconds();
        s_pairStart = now;
        s_currentPair = static_cast<long>(in_index);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pair = in_pair.m_name;
        m_isCalling = false;
        m_phase = "making the handles";
        m_lastReturn = now;
        m_isWatching = true;
    }

    // A step of the main thread alone.
    void Phase(const char* in_phase)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_phase = in_phase;
        m_isCalling = false;
        m_lastReturn = NowNanoseconds();
    }

    // The callers are about to start.
    void Calling(const std::string (&in_calls)[2], const long (&in_threadIds)[2])
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const long long now = NowNanoseconds();
        // From here on, times count from the start of the calls.
        s_pairStart = now;
        m_phase = "calling";
        m_isCalling = true;
        m_lastReturn = now;
        for (int thread = 0; thread < 2; ++thread)
        {
            m_calls[thread] = in_calls[thread] + " (LWP " + std::to_string(in_threadIds[thread]) + ")";
            m_threadReturn[thread] = now;
            m_isThreadDone[thread] = false;
        }
    }

    // A call of in_thread has returned.
    void Returned(int in_thread)
    {
        const long long now = NowNanoseconds();
        m_threadReturn[in_thread].store(now, std::memory_order_relaxed);
        m_lastReturn.store(now, std::memory_order_relaxed);
    }

    // in_thread has made its last call.
    void Finished(int in_thread) { m_isThreadDone[in_thread] = true; }

    void End()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isWatching = false;
        s_currentPair = -1;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, milliseconds(20), [this]() { return m_isDone; }))
        {
            if (m_isWatching && !s_isCrashing &&
                (NowNanoseconds() - m_lastReturn.load() > m_limitNanoseconds))
            {
                ReportHang();
            }
        }
    }

    // Since when the pair has hung: the latest last return of a caller still inside a call (a deadlock
    // is complete once both are stuck), and what each caller was doing.
    void DescribeHang(long long& out_since, std::string& out_detail)
    {
        out_since = MillisecondsSincePairStart(m_lastReturn.load());
        out_detail = m_phase + " (the main thread LWP " + std::to_string(m_mainThreadId) + ")";
        if (!m_isCalling)
        {
            return;
        }
        out_detail = "calling:";
        long long latest = -1;
        for (int thread = 0; thread < 2; ++thread)
        {
            const long long since = MillisecondsSincePairStart(m_threadReturn[thread].load());
            if (m_isThreadDone[thread])
            {
                out_detail += " " + m_calls[thread] + " had made its last call;";
                continue;
            }
            latest = std::max(latest, since);
            out_detail += " " + m_calls[thread] + " stuck since " + std::to_string(since) + " ms;";
        }
        out_since = (latest >= 0) ? latest : out_since;
    }

    [[noreturn]] void ReportHang()
    {
        long long since = 0;
        std::string detail;
        DescribeHang(since, detail);
        Tell("hang " + std::to_string(s_currentPair.load()) + " " + std::to_string(since) + " " + detail);
        const std::string why = "FAILED: " + m_pair + ": hung " + std::to_string(since) +
                                " ms after the start (no call returned for " +
                                std::to_string(m_limitNanoseconds / 1000000) + " ms), while " + detail;
        DumpThreadStacks(why.c_str());
        std::_Exit(3);
    }

    const long long m_limitNanoseconds;
    const long m_mainThreadId = ThreadId();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isDone = false;
    bool m_isWatching = false;
    bool m_isCalling = false;
    std::atomic<long long> m_lastReturn{0};
    std::atomic<long long> m_threadReturn[2] = {{0}, {0}};
    std::atomic<bool> m_isThreadDone[2] = {{false}, {false}};
    std::string m_pair;
    std::string m_phase;
    std::string m_calls[2];
    std::thread m_thread;
};

// Both threads call until the same moment, each at least once, from a start they wait for together.
struct CallerStart
{
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;
    bool m_isGo = false;
    Clock::time_point m_deadline;
    long m_threadIds[2] = {0, 0};
};

// in_statement: which of the pair's statements the call is made on, read every round (a reconnect makes
// them anew).
void Caller(PairHandles& io_pair, const PairCall& in_call, int in_thread, int in_statement,
            CallerStart& io_start, PairWatch& io_watch, std::uint64_t& out_rounds)
{
    Clock::time_point deadline;
    {
        std::unique_lock<std::mutex> lock(io_start.m_mutex);
        io_start.m_threadIds[in_thread] = ThreadId();
        ++io_start.m_ready;
        io_start.m_changed.notify_all();
        io_start.m_changed.wait(lock, [&]() { return io_start.m_isGo; });
        deadline = io_start.m_deadline;
    }
    std::uint64_t round = 0;
    do
    {
        in_call.m_call(io_pair, CallSite{in_thread, io_pair.m_statements[in_statement].load(), round});
        ++round;
        io_watch.Returned(in_thread);
    } while (Clock::now() < deadline);
    io_watch.Finished(in_thread);
    out_rounds = round;
}

// The pair's two calls, each on a thread of its own, until the pair's time is over.
void CallTogether(PairHandles& io_pair, const CallPair& in_pair, const PairSettings& in_settings,
                  PairWatch& io_watch, std::uint64_t (&out_rounds)[2])
{
    const PairCall& first = PairCalls()[in_pair.m_first];
    const PairCall& second = PairCalls()[in_pair.m_second];
    io_watch.Phase("waiting for the callers");
    CallerStart start;
    const int secondStatement = in_pair.m_isOnTwoStatements ? 1 : 0;
    std::thread callers[2] = {std::thread(Caller, std::ref(io_pair), std::cref(first), 0, 0, std::ref(start),
                                          std::ref(io_watch), std::ref(out_rounds[0])),
                              std::thread(Caller, std::ref(io_pair), std::cref(second), 1, secondStatement,
                                          std::ref(start), std::ref(io_watch), std::ref(out_rounds[1]))};
    {
        std::unique_lock<std::mutex> lock(start.m_mutex);
        // Bounded by the watch, as every wait here.
        start.m_changed.wait(lock, [&]() { return 2 == start.m_ready; });
        io_watch.Calling({first.m_name, second.m_name}, start.m_threadIds);
        start.m_deadline =
            Clock::now() + std::chrono::microseconds(static_cast<long long>(in_settings.m_seconds * 1e6));
        start.m_isGo = true;
    }
    start.m_changed.notify_all();
    for (std::thread& caller : callers)
    {
        caller.join();
    }
}

void RunPair(std::size_t in_index, const CallPair& in_pair, const PairSettings& in_settings,
             PairWatch& io_watch)
{
    io_watch.Begin(in_index, in_pair);
    const std::string index = std::to_string(in_index);
    Tell("begin " + index);
    std::uint64_t rounds[2] = {0, 0};
    {
        PairHandles pair;
        const bool isOnStatement =
            PairCalls()[in_pair.m_first].m_isOnStatement || PairCalls()[in_pair.m_second].m_isOnStatement;
        const std::string problem = pair.Open(in_pair.m_isOnTwoStatements ? 2 : (isOnStatement ? 1 : 0));
        if (problem.empty())
        {
            CallTogether(pair, in_pair, in_settings, io_watch, rounds);
            io_watch.Phase("freeing the handles");
        }
        else
        {
            Tell("fail " + index + " " + problem);
        }
        const std::string closing = pair.Close();
        if (!closing.empty())
        {
            Tell("fail " + index + " " + closing);
        }
    }
    Tell("end " + index + " " + std::to_string(rounds[0]) + " " + std::to_string(rounds[1]));
    io_watch.End();
}

}  // namespace

PairSettings ReadPairSettings()
{
    return {SecondsFromEnvironment("CALL_PAIRS_SECONDS", 0.1),
            SecondsFromEnvironment("CALL_PAIRS_HANG_SECONDS", 10)};
}

void RunPairs(const std::vector<CallPair>& in_pairs, std::size_t in_first, int in_reportFd,
              const PairSettings& in_settings)
{
    s_reportFd = in_reportFd;
    PrintStacksOnCrash();
    // A connection open from the first pair to the last keeps the driver loaded: a driver manager unloads
    // it with its last connection, and would load it again for every pair.
    PairHandles keeper;
    const std::string problem = keeper.Open(0);
    if (!problem.empty())
    {
        Tell("fail " + std::to_string(in_first) + " " + problem);
        return;
    }
    PairWatch watch(in_settings);
    for (std::size_t index = in_first; index < in_pairs.size(); ++index)
    {
        RunPair(index, in_pairs[index], in_settings, watch);
    }
    keeper.Close();
}

}  // namespace InterfaceTest

// A sanitizer calls this with the summary line of every report it prints: the report is the pair's under
// way. The runtime's own version only prints the line, which this one does too.
extern "C" void __sanitizer_report_error_summary(const char* in_summary)
{
    using namespace InterfaceTest;
    char line[480];
    const long pair = s_currentPair.load();
    const int length =
        std::snprintf(line, sizeof(line), "report %ld %lld %s\n", pair,
                      (pair < 0) ? 0LL : MillisecondsSincePairStart(NowNanoseconds()), in_summary);
    const int fd = s_reportFd.load();
    if ((fd >= 0) && (length > 0))
    {
        const std::size_t size = std::min(static_cast<std::size_t>(length), sizeof(line) - 1);
        line[size - 1] = '\n';
        (void)!write(fd, line, size);
    }
    (void)!write(2, in_summary, std::strlen(in_summary));
    (void)!write(2, "\n", 1);
}
