/*
 * Runs a helper program under different values of the trace variable and checks the text it leaves
 * in a trace file and on standard error. RunChild builds the environment, spawns the helper, waits
 * for it and returns both outputs with the exit code and process id in a ChildRun. The tests then
 * search these texts, using patterns where source line numbers, process ids or times vary. A fresh
 * process for each value keeps one run's trace settings from reaching the next.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
struct ChildRun
{
    // Stays -1 if the helper could not be started or was ended by a signal.
    int m_exitCode = -1;
    int m_pid = 0;
    std::string m_file;
    std::string m_stderr;
};

// A file that does not exist reads as an empty string, which the tests use to show that no trace
// was written.
std::string ReadFile(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test programs running at the same time apart, yet a second call with the
// same name gives the same path, so a test can rebuild the one RunChild used.
std::string TempPath(const char* in_name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(nullptr != dir ? dir : "/tmp") + "/" + in_name + "." + std::to_string(getpid());
}

// Runs the helper with the trace variable set to in_value ("{file}" stands
// for a fresh trace file); null leaves it unset.
ChildRun RunChild(const char* in_value)
{
    ChildRun run;
    const std::string tracePath = TempPath("trace_child.trc");
    const std::string errPath = TempPath("trace_child.err");
    // A leftover from an earlier run would otherwise be read as this run's output.
    std::remove(tracePath.c_str());
    std::remove(errPath.c_str());

    std::vector<std::string> env;
    for (char** e = environ; nullptr != *e; ++e)
    {
        // Matches only at the start of the entry. An inherited setting is dropped, so that a null
        // in_value really means unset and no name appears twice.
        if (0 != std::string(*e).rfind("BB2ZX=", 0))
        {
            env.push_back(*e);
        }
    }
    if (nullptr != in_value)
    {
        std::string value = in_value;
        const size_t at = value.find("{file}");
        if (std::string::npos != at)
        {
            value.replace(at, 6, tracePath);
        }
        env.push_back("BB2ZX=" + value);
    }
    env.push_back("TRACE_CHILD_PROBE=yes");
    std::vector<char*> envp;
    // Pointers are taken only when env is complete, since a later push_back could move the strings
    // and leave them dangling.
    for (std::string& e : env)
    {
        envp.push_back(&e[0]);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens this file as its descriptor 2, so the test's own standard error is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char path[] = TRACE_CHILD_PATH;
    char* argv[] = {path, nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so anything but 0 is a failure.
    if (0 != posix_spawn(&pid, path, &actions, nullptr, argv, envp.data()))
    {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The files are read only after the child has ended, when its output is complete.
    waitpid(pid, &status, 0);
    run.m_pid = pid;
    run.m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.m_file = ReadFile(tracePath);
    run.m_stderr = ReadFile(errPath);
    std::remove(tracePath.c_str());
    std::remove(errPath.c_str());
    return run;
}

bool Contains(const std::string& in_text, const std::string& in_part)
{
    return std::string::npos != in_text.find(in_part);
}
}  // namespace

TEST(TraceTest, LevelThreeToFile)
{
    const ChildRun run = RunChild("3:{file}");
    // The helper exits with 0 only if errno was still ENOENT after a trace call and orlek_getenv
    // found the probe variable.
    ASSERT_EQ(0, run.m_exitCode) << run.m_stderr;
    const std::string& trace = run.m_file;
    const std::string tracePath = TempPath("trace_child.trc");

    // The banner, with its own newline before the source file.
    EXPECT_TRUE(std::regex_search(
        trace, std::regex("^_orlek_trace_check:[0-9]+\tStarting to trace with BB2ZX=\"3:" + tracePath +
                          "\" from PID=" + std::to_string(run.m_pid) + "\n Trace\\.cpp\n")))
        << trace;
    EXPECT_TRUE(std::regex_search(trace, std::regex("\nmain:[0-9]+\tlevel three 3 trace_child\\.cpp\n")))
        << trace;
    // Level 3 lets through messages of levels 1 to 3 and drops level 4.
    EXPECT_FALSE(Contains(trace, "level four"));
    // A format ending in ':' gets the name of the saved errno; errno 0 has none.
    EXPECT_TRUE(
        std::regex_search(trace, std::regex("\nmain:[0-9]+\topen failed:ENOENT trace_child\\.cpp\n")));
    EXPECT_TRUE(std::regex_search(trace, std::regex("\nmain:[0-9]+\tno error: trace_child\\.cpp\n")));
    EXPECT_TRUE(
        std::regex_search(trace, std::regex("\nmain:[0-9]+\tThrowing: std::runtime_error\\(\"thrown\"\\) "
                                            "trace_child\\.cpp\n")));
    EXPECT_TRUE(Contains(trace, "from a small stack 64 trace_child.cpp\n"));
    EXPECT_TRUE(Contains(trace, "\tlong " + std::string(200000, 'L') + " trace_child.cpp\n"));
    EXPECT_TRUE(Contains(trace, "\torlek_getenv") || Contains(trace, "orlek_getenv:"));
    EXPECT_TRUE(Contains(trace, "\"TRACE_CHILD_PROBE\" -> \"yes\" Trace.cpp\n"));

    // The empty format writes a line without a newline, directly followed by the dump header.
    const std::string header = "\t(buf) [40] trace_child.cpp\n";
    // A dump line holds 32 bytes, as text on the left and hex on the right, each split after 16.
    // Byte 1 is 0x01, which is not printable and shows as a dot; byte 26 starts the alphabet again
    // at 41.
    const std::string line1 =
        "  A.CDEFGHIJKLMNOP QRSTUVWXYZABCDEF| 41 01 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  "
        "51 52 53 54 55 56 57 58 59 5A 41 42 43 44 45 46\n";
    // The last 8 of the 40 bytes start at index 32, and 32 % 26 = 6 gives 'G', 47. Padding keeps
    // the bar in its column.
    const std::string line2 = "  GHIJKLMN                         | 47 48 49 4A 4B 4C 4D 4E\n";
    EXPECT_TRUE(std::regex_search(
        trace, std::regex("\nmain:[0-9]+\t trace_child\\.cppmain:[0-9]+\t\\(buf\\) \\[40\\]")))
        << trace;
    EXPECT_TRUE(Contains(trace, header + line1 + line2)) << trace;
}

TEST(TraceTest, FlagsAndStandardError)
{
    // Without a ':' the trace goes to standard error and the lock flag is ignored.
    const ChildRun run = RunChild("1tpnl");
    ASSERT_EQ(0, run.m_exitCode);
    EXPECT_TRUE(run.m_file.empty());
    const std::string& trace = run.m_stderr;
    EXPECT_FALSE(Contains(trace, "Starting to trace")) << "n suppresses the banner";
    EXPECT_FALSE(Contains(trace, "level three"));
    // With these flags the thread and process fields stand where the source file name would end
    // the line.
    EXPECT_TRUE(std::regex_search(trace, std::regex("main:[0-9]+\topen failed:ENOENT\t #[0-9A-F]{4} pid:" +
                                                    std::to_string(run.m_pid) + "\n")))
        << trace;
}

TEST(TraceTest, TracingOff)
{
    // The variable unset, level 0, and a value that does not start with a digit all leave tracing
    // off. The cast gives the list one element type, as nullptr and a literal would not agree.
    for (const char* value : {static_cast<const char*>(nullptr), "0:{file}", "x3:{file}"})
    {
        const ChildRun run = RunChild(value);
        EXPECT_EQ(0, run.m_exitCode);
        EXPECT_TRUE(run.m_file.empty()) << (value ? value : "unset");
        EXPECT_TRUE(run.m_stderr.empty()) << (value ? value : "unset");
    }
}

TEST(TraceTest, UnopenableFileFallsBackToStandardError)
{
    // The directory does not exist, so the open fails, but the helper still runs to its end and
    // its trace moves to standard error.
    const ChildRun run = RunChild("1:/nonexistent-dir/trace.trc");
    EXPECT_EQ(0, run.m_exitCode);
    EXPECT_TRUE(Contains(run.m_stderr,
                         "Failed to open \"/nonexistent-dir/trace.trc\" for BB2ZX, reverting to "
                         "stderr: ENOENT\n"))
        << run.m_stderr;
    EXPECT_TRUE(Contains(run.m_stderr, "open failed:ENOENT trace_child.cpp\n"));
}

TEST(TraceTest, LockModeWithTimeFlagsToFile)
{
    // Lock mode stays on with a file; 's' and 'T' add the clock fields after a tab.
    const ChildRun run = RunChild("1lsTn:{file}");
    ASSERT_EQ(0, run.m_exitCode) << run.m_stderr;
    EXPECT_TRUE(run.m_stderr.empty()) << run.m_stderr;
    EXPECT_FALSE(Contains(run.m_file, "Starting to trace"));
    // Without the banner this line may be the first in the file, so the pattern also accepts the
    // start of the text.
    EXPECT_TRUE(std::regex_search(run.m_file, std::regex("(^|\n)main:[0-9]+\topen failed:ENOENT\t "
                                                         "[0-9]{2}:[0-9]{2}:[0-9]{2} @[0-9]+\\.[0-9]{5}\n")))
        << run.m_file;
    EXPECT_TRUE(Contains(run.m_file, "from a small stack 64\t"));
}
