// The test's own process: runs the pairs in child processes, one child after another, each from the pair
// after the one its predecessor failed on, so that a hang or a crash fails its pair and not the table.
#include "integration/Pairs/PairSupervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace InterfaceTest
{

const char* const CALL_PAIRS_CHILD = "CALL_PAIRS_CHILD";

namespace
{

using Clock = std::chrono::steady_clock;

// Room past the hang limit for the child to print every thread's stack (gdb has a minute) and end.
constexpr int SILENCE_ALLOWANCE_SECONDS = 150;

std::string StatusText(int in_status)
{
    if (WIFSIGNALED(in_status))
    {
        return "killed by signal " + std::to_string(WTERMSIG(in_status)) + " (" +
               strsignal(WTERMSIG(in_status)) + ")";
    }
    return "exit status " + std::to_string(WEXITSTATUS(in_status));
}

long long MillisecondsSince(Clock::time_point in_start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - in_start).count();
}

// A child of this program that runs only this test, from in_first on, writing to in_reportFd.
pid_t Spawn(const std::string& in_testName, std::size_t in_first, int in_reportFd)
{
    char program[4096] = {0};
    if (readlink("/proc/self/exe", program, sizeof(program) - 1) <= 0)
    {
        return -1;
    }
    std::vector<std::string> arguments = {program, "--gtest_filter=" + in_testName, "--gtest_brief=1"};
    std::vector<std::string> environment;
    const std::string prefix = std::string(CALL_PAIRS_CHILD) + "=";
    for (char** entry = environ; nullptr != *entry; ++entry)
    {
        if (0 != std::strncmp(*entry, prefix.c_str(), prefix.size()))
        {
            environment.push_back(*entry);
        }
    }
    environment.push_back(prefix + std::to_string(in_first) + "," + std::to_string(in_reportFd));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
    {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    return (0 == posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp.data())) ? pid : -1;
}

// The status of a child that closed its end of the pipe: it is ending, but a sanitizer's exit work may
// take a while.
int AwaitExit(pid_t in_pid)
{
    int status = 0;
    const Clock::time_point start = Clock::now();
    while (0 == waitpid(in_pid, &status, WNOHANG))
    {
        if (MillisecondsSince(start) > 1000LL * SILENCE_ALLOWANCE_SECONDS)
        {
            kill(in_pid, SIGKILL);
            waitpid(in_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// One child's run, read line by line.
class ChildRun
{
public:
    ChildRun(const std::vector<CallPair>& in_pairs, const PairSettings& in_settings,
             std::vector<PairFailure>& io_failures)
        : m_pairs(in_pairs), m_settings(in_settings), m_failures(io_failures)
    {
    }

    // Runs a child from in_first; the pair the next child starts from (past the last one when done),
    // or in_first when the child began none.
    std::size_t Run(const std::string& in_testName, std::size_t in_first)
    {
        int pipeFds[2] = {-1, -1};
        if (0 != pipe(pipeFds))
        {
            Fail("(supervisor)", "no pipe to a child");
            return in_first;
        }
        fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        const pid_t pid = Spawn(in_testName, in_first, pipeFds[1]);
        close(pipeFds[1]);
        if (pid < 0)
        {
            close(pipeFds[0]);
            Fail("(supervisor)", "no child process could be started");
            return in_first;
        }
        const bool isSilent = !ReadLines(pipeFds[0]);
        close(pipeFds[0]);
        if (isSilent)
        {
            kill(pid, SIGKILL);
        }
        const int status = AwaitExit(pid);
        Conclude(isSilent, status);
        return (m_lastBegun < 0) ? in_first : static_cast<std::size_t>(m_lastBegun) + 1;
    }

private:
    // False when the child fell silent for longer than a hang and its stacks may take.
    bool ReadLines(int in_fd)
    {
        std::string pending;
        Clock::time_point lastWord = Clock::now();
        const long long silenceLimit =
            static_cast<long long>(1000 * m_settings.m_hangSeconds) + 1000LL * SILENCE_ALLOWANCE_SECONDS;
        for (;;)
        {
            pollfd waiting = {in_fd, POLLIN, 0};
            if (0 == poll(&waiting, 1, 1000))
            {
                if (MillisecondsSince(lastWord) > silenceLimit)
                {
                    return false;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(in_fd, buffer, sizeof(buffer));
            if (count <= 0)
            {
                return true;
            }
            lastWord = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(count));
            for (std::string::size_type end = pending.find('\n'); std::string::npos != end;
                 end = pending.find('\n'))
            {
                Handle(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }

    void Handle(const std::string& in_line)
    {
        std::istringstream words(in_line);
        std::string word;
        long index = -1;
        words >> word >> index;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if ("begin" == word)
        {
            m_lastBegun = index;
            m_isLastEnded = false;
            m_isLastFailed = false;
            m_crashAt = -1;
            m_begunAt = Clock::now();
        }
        else if ("end" == word)
        {
            m_isLastEnded = true;
            if (nullptr != std::getenv("CALL_PAIRS_VERBOSE"))
            {
                std::printf("%s: rounds %s, %lld ms\n", Name(index).c_str(), rest.c_str(),
                            MillisecondsSince(m_begunAt));
            }
        }
        else if ("fail" == word)
        {
            Fail(Name(index), rest);
        }
        else if ("hang" == word)
        {
            FailTimed(index, rest, "hang", ", while ");
        }
        else if ("crash" == word)
        {
            std::istringstream(rest) >> m_crashAt;
        }
        else if ("report" == word)
        {
            FailTimed(index, rest, "sanitizer report", ": ");
        }
    }

    void Conclude(bool in_isSilent, int in_status)
    {
        const std::string status =
            in_isSilent ? std::string("killed by the supervisor") : StatusText(in_status);
        const bool isLastOpen = (m_lastBegun >= 0) && !m_isLastEnded && !m_isLastFailed;
        if (isLastOpen && (m_crashAt >= 0))
        {
            // The child's own time of the crash, told before it printed the stacks.
            Fail(Name(m_lastBegun),
                 "crash " + std::to_string(m_crashAt) + " ms after the start (" + status + ")");
        }
        else if (in_isSilent)
        {
            Fail(Name(m_lastBegun), "the child process said nothing for longer than a hang takes: killed");
        }
        else if (isLastOpen)
        {
            Fail(Name(m_lastBegun), "crash: " + status + ", " + std::to_string(MillisecondsSince(m_begunAt)) +
                                        " ms after the pair began");
        }
        else if ((0 != in_status) && !m_isAnyFailed)
        {
            Fail("(after " + Name(m_lastBegun) + ")", "the child process ended with " + status);
        }
    }

    std::string Name(long in_index) const
    {
        return ((in_index >= 0) && (static_cast<std::size_t>(in_index) < m_pairs.size()))
                   ? m_pairs[static_cast<std::size_t>(in_index)].m_name
                   : std::string("(no pair)");
    }

    // A failure the child timed: in_rest is "<ms since the pair began> <detail>".
    void FailTimed(long in_index, const std::string& in_rest, const std::string& in_what,
                   const std::string& in_beforeDetail)
    {
        long long at = 0;
        std::istringstream(in_rest) >> at;
        const std::string detail = in_rest.substr(std::min(in_rest.size(), in_rest.find(' ') + 1));
        Fail(Name(in_index), in_what + " " + std::to_string(at) + " ms after the start" + in_beforeDetail + detail);
        m_isLastFailed = true;
        m_isAnyFailed = true;
    }

    void Fail(const std::string& in_pair, const std::string& in_what)
    {
        std::printf("FAILED PAIR %s: %s\n", in_pair.c_str(), in_what.c_str());
        std::fflush(stdout);
        m_failures.push_back({in_pair, in_what});
    }

    const std::vector<CallPair>& m_pairs;
    const PairSettings& m_settings;
    std::vector<PairFailure>& m_failures;
    long m_lastBegun = -1;
    bool m_isLastEnded = true;
    bool m_isLastFailed = false;
    bool m_isAnyFailed = false;
    Clock::time_point m_begunAt;
    long long m_crashAt = -1;
};

}  // namespace

std::vector<PairFailure> SupervisePairs(const std::vector<CallPair>& in_pairs, const std::string& in_testName,
                                        const PairSettings& in_settings)
{
    std::vector<PairFailure> failures;
    std::size_t next = 0;
    while (next < in_pairs.size())
    {
        ChildRun child(in_pairs, in_settings, failures);
        const std::size_t after = child.Run(in_testName, next);
        if (after <= next)
        {
            // A child that cannot begin its first pair would not begin it the next time either.
            failures.push_back({in_pairs[next].m_name, "the child process ended before its first pair"});
            break;
        }
        next = after;
    }
    return failures;
}

}  // namespace InterfaceTest
