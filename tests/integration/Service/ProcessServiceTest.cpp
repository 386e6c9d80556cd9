// The Divero driver in the processes of long-lived applications, through a driver manager: forked
// children of a parent that ran asynchronous statements, a connect bounded by the login timeout, a daemon
// without standard descriptors, and log files planted by someone else.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"
#include "SanitizerBuild.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace InterfaceTest;

#ifdef DIVERO_TEST_TSAN
// The children of the fork test start threads (the driver's pool) after a fork of a process with threads,
// which ThreadSanitizer refuses by default although the C library supports it.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

namespace
{

// The driver reads its driver-wide settings as it is loaded: these tests set theirs before the first
// connect of the process, and need a process of their own (as ctest gives every test).
bool IsDriverLoaded()
{
    void* handle = dlopen(ODBC_INTERFACE_DRIVER, RTLD_NOW | RTLD_NOLOAD);
    if (nullptr != handle)
    {
        dlclose(handle);
    }
    return nullptr != handle;
}

// Sets in_key in the driver-wide settings file, replacing its line if it has one.
void SetDriverSetting(const std::string& in_key, const std::string& in_value)
{
    Api();
    const std::string path = FilesFolder() + "orlek.ini";
    std::ifstream in(path);
    std::stringstream text;
    bool isReplaced = false;
    for (std::string line; std::getline(in, line);)
    {
        if (0 == line.compare(0, in_key.size() + 1, in_key + "="))
        {
            line = in_key + "=" + in_value;
            isReplaced = true;
        }
        text << line << "\n";
    }
    if (!isReplaced)
    {
        text << in_key << "=" << in_value << "\n";
    }
    std::ofstream(path) << text.str();
}

#define REQUIRE_OWN_PROCESS()                                                                \
    do                                                                                       \
    {                                                                                        \
        if (IsDriverLoaded())                                                                \
        {                                                                                    \
            GTEST_SKIP() << "the driver's settings are read at its load: run this test alone"; \
        }                                                                                    \
    } while (0)

// The exit status of in_pid within in_limit, or -1 after killing it.
int WaitForChild(pid_t in_pid, std::chrono::seconds in_limit)
{
    const auto deadline = std::chrono::steady_clock::now() + in_limit;
    int status = 0;
    while (0 == waitpid(in_pid, &status, WNOHANG))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(in_pid, SIGKILL);
            waitpid(in_pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

std::string Describe(int in_status)
{
    if (-1 == in_status)
    {
        return "still running at the limit";
    }
    if (WIFSIGNALED(in_status))
    {
        return "killed by signal " + std::to_string(WTERMSIG(in_status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(in_status));
}

SQLCHAR* Sql(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// One connection of a child process, by the ODBC calls alone (no test framework runs in a child).
struct ChildConnection
{
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;

    bool Connect(const std::string& in_more)
    {
        const std::string text = "DSN=" + DataSourceName() + ";" + in_more;
        return SQL_SUCCEEDED(Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)) &&
               SQL_SUCCEEDED(Api().SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
               SQL_SUCCEEDED(Api().SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)) &&
               SQL_SUCCEEDED(Api().SQLDriverConnect(m_dbc, nullptr, Sql(text), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT));
    }

    bool Close()
    {
        return (SQL_SUCCESS == Api().SQLDisconnect(m_dbc)) &&
               (SQL_SUCCESS == Api().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc)) &&
               (SQL_SUCCESS == Api().SQLFreeHandle(SQL_HANDLE_ENV, m_env));
    }
};

// The first column of the statement's single row, read as an integer; -1 if there is none.
SQLINTEGER FetchOne(SQLHSTMT in_stmt)
{
    SQLINTEGER value = -1;
    if ((SQL_SUCCESS != Poll([&]() { return Api().SQLFetch(in_stmt); })) ||
        (SQL_SUCCESS != Api().SQLGetData(in_stmt, 1, SQL_C_SLONG, &value, 0, nullptr)))
    {
        return -1;
    }
    return value;
}

std::string OwnEndpoints(const std::string& in_basePath)
{
    const LocalDivero::Service& service = LocalDivero::Get();
    return "EndpointOverride=" + service.endpoint + in_basePath +
           ";StreamingEndpointOverride=" + service.streamEndpoint + in_basePath + ";ConnectionTest=0;";
}

// --- A forked child -------------------------------------------------------------------------------------

// The steps of a child, in order; its exit status names the first that failed.
enum ChildStep
{
    CHILD_CONNECTS = 1,
    CHILD_RUNS_ASYNCHRONOUSLY,
    CHILD_CANCELS,
    CHILD_FREES,
    CHILD_DISCONNECTS,
    CHILD_LOGS_UNDER_ITS_PID,
    CHILD_STEP_END
};
const char* const CHILD_STEP_NAMES[CHILD_STEP_END] = {
    "passed", "connect", "asynchronous query polled to its row", "cancel of a held query", "statement free",
    "disconnect", "a log file named with the child's pid"};

bool HasFileWith(const std::string& in_folder, const std::string& in_part)
{
    DIR* folder = opendir(in_folder.c_str());
    bool isFound = false;
    while (dirent* entry = (nullptr == folder) ? nullptr : readdir(folder))
    {
        isFound = isFound || (std::string::npos != std::string(entry->d_name).find(in_part));
    }
    if (nullptr != folder)
    {
        closedir(folder);
    }
    return isFound;
}

int RunChild(const std::string& in_keys, const std::string& in_heldSql, int in_number)
{
    ChildConnection connection;
    if (!connection.Connect(in_keys))
    {
        return CHILD_CONNECTS;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Api().SQLAllocHandle(SQL_HANDLE_STMT, connection.m_dbc, &stmt);
    Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
    const std::string sql = "SELECT " + std::to_string(100 + in_number);
    if ((SQL_SUCCESS != Poll([&]() { return Api().SQLExecDirect(stmt, Sql(sql), SQL_NTS); })) ||
        (100 + in_number != FetchOne(stmt)) || (SQL_SUCCESS != Api().SQLFreeStmt(stmt, SQL_CLOSE)))
    {
        return CHILD_RUNS_ASYNCHRONOUSLY;
    }
    if ((SQL_STILL_EXECUTING != Api().SQLExecDirect(stmt, Sql(in_heldSql), SQL_NTS)) ||
        (SQL_SUCCESS != Api().SQLCancel(stmt)) ||
        (SQL_ERROR != Poll([&]() { return Api().SQLExecDirect(stmt, Sql(in_heldSql), SQL_NTS); })))
    {
        return CHILD_CANCELS;
    }
    if (SQL_SUCCESS != Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt))
    {
        return CHILD_FREES;
    }
    if (!connection.Close())
    {
        return CHILD_DISCONNECTS;
    }
    if (!HasFileWith(FilesFolder(), "_" + std::to_string(getpid()) + "_"))
    {
        return CHILD_LOGS_UNDER_ITS_PID;
    }
    return 0;
}

TEST(ForkedChildServiceTest, ChildrenOfAParentThatRanAsynchronousStatementsRunTheirOwn)
{
    REQUIRE_OWN_PROCESS();
    SetDriverSetting("UseLogPrefix", "1");
    const std::string basePath = "/" + LocalDivero::UniqueName("forked");
    const std::string keys = OwnEndpoints(basePath);
    // Held RUNNING until stopped: one for the parent, one for the children.
    const std::string heldSql = LocalDivero::UniqueSql("SELECT 1");
    const std::string childHeldSql = LocalDivero::UniqueSql("SELECT 2");
    const LocalDivero::Script held(LocalDivero::UniqueName("held"),
                                   R"({"match": ")" + heldSql + R"(", "states": [{"state": "RUNNING"}]})");
    const LocalDivero::Script childHeld(LocalDivero::UniqueName("held"), R"({"match": ")" + childHeldSql +
                                                                            R"(", "states": [{"state": "RUNNING"}]})");
    Handles parent;
    parent.Connect(keys);
    ASSERT_FALSE(HasFatalFailure());
    SQLHSTMT stmts[2] = {SQL_NULL_HSTMT, SQL_NULL_HSTMT};
    for (SQLHSTMT& each : stmts)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, parent.m_dbc, &each));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(each, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }
    SQLHSTMT stmt = stmts[0];
    // Two runs at once give the pool two workers. The texts outlive the runs: an asynchronous run reads
    // its text after the call that started it.
    const std::string texts[2] = {"SELECT 7", "SELECT 9"};
    const std::string last = "SELECT 8";
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(stmts[i], Sql(texts[i]), SQL_NTS));
    }
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(SQL_SUCCESS, Poll([&]() { return Api().SQLExecDirect(stmts[i], Sql(texts[i]), SQL_NTS); }))
            << ReadDiagRec(SQL_HANDLE_STMT, stmts[i]).m_message;
        ASSERT_EQ(7 + 2 * i, FetchOne(stmts[i]));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmts[i]));
        stmts[i] = SQL_NULL_HSTMT;
    }
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, parent.m_dbc, &stmt));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    // A run still pending in the parent as it forks, on one worker: the parent's, not the children's.
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(stmt, Sql(heldSql), SQL_NTS));
    // The other worker has gone back to wait for work by now: a child that counted it would hand its
    // first run to a thread that does not exist there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i)
    {
        const pid_t pid = fork();
        ASSERT_LE(0, pid);
        if (0 == pid)
        {
            _exit(RunChild(keys, childHeldSql, i));
        }
        children.push_back(pid);
    }
    for (pid_t child : children)
    {
        const int status = WaitForChild(child, std::chrono::seconds(120));
        const int step = WIFEXITED(status) ? WEXITSTATUS(status) : CHILD_STEP_END;
        EXPECT_EQ(0, step) << "child " << child << ": " << Describe(status) << ", failed at: "
                           << ((step < CHILD_STEP_END) ? CHILD_STEP_NAMES[step] : "?");
    }

    // The parent's own run went on meanwhile, and its statements still work.
    EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(stmt, Sql(heldSql), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(stmt));
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return Api().SQLExecDirect(stmt, Sql(heldSql), SQL_NTS); }));
    EXPECT_EQ(SQL_SUCCESS, Poll([&]() { return Api().SQLExecDirect(stmt, Sql(last), SQL_NTS); }));
    EXPECT_EQ(8, FetchOne(stmt));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    // Started once, by the parent: no child ran the parent's pending run again.
    std::size_t heldStarts = 0;
    for (const auto& entry : LocalDivero::LoggedAt(basePath + "/", "ZazireDivero.StartQueryExecution"))
    {
        heldStarts += (std::string::npos != entry.View().GetString("body").find(heldSql)) ? 1 : 0;
    }
    EXPECT_EQ(1u, heldStarts);
    EXPECT_TRUE(HasFileWith(FilesFolder(), "_" + std::to_string(getpid()) + "_"));
}

// --- The login timeout ----------------------------------------------------------------------------------

// A loopback port whose connections the kernel accepts and nobody ever answers.
class SilentListener
{
public:
    SilentListener()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if ((0 != bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address))) ||
            (0 != listen(m_socket, 64)) ||
            (0 != getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length)))
        {
            throw std::runtime_error("no loopback listener");
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_socket); }

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

struct LoginCase
{
    const char* name;
    SQLULEN loginTimeout;
    const char* keys;
    const char* state;
    double atLeast;  // seconds
};

TEST(LoginTimeoutServiceTest, BoundsTheWholeConnect)
{
    const SilentListener silent;
    const LoginCase cases[] = {
        // The connection test's request would wait 2 x RequestTimeout; the login timeout ends it first.
        {"login timeout 2", 2, "", "HYT00", 2.0},
        {"login timeout 1 under long timeouts", 1, "ConnectTimeout=20;RequestTimeout=20;", "HYT00", 1.0},
        // No login timeout: the connection's own timeouts end the connect, with their own diagnostic.
        {"no login timeout", 0, "RequestTimeout=1;", "HY000", 1.0},
    };
    for (const LoginCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handles handles;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(handles.m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                                                       reinterpret_cast<SQLPOINTER>(c.loginTimeout), 0));
        const std::string text = "DSN=" + DataSourceName() + ";EndpointOverride=https://127.0.0.1:" +
                                 std::to_string(silent.Port()) + ";ConnectionTest=1;" + c.keys;
        const auto start = std::chrono::steady_clock::now();
        const SQLRETURN result = Api().SQLDriverConnect(handles.m_dbc, nullptr, Sql(text), SQL_NTS, nullptr, 0,
                                                        nullptr, SQL_DRIVER_NOPROMPT);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(SQL_ERROR, result);
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, handles.m_dbc);
        const std::string state = (("iODBC" == ManagerName()) && ("S1T00" == record.m_state)) ? "HYT00" : record.m_state;
        EXPECT_EQ(c.state, state) << record.m_message;
        std::printf("[ figure ] %s: the connect failed after %.2f s\n", c.name, elapsed);
        EXPECT_GE(elapsed, c.atLeast - 0.05);
        // A hang check with room for a loaded machine; the figure above is the timing.
        EXPECT_LT(elapsed, c.atLeast + 5.0);
    }
}

// --- A daemon without standard descriptors --------------------------------------------------------------

// How a child's standard descriptors stand as it loads the driver.
enum class StandardDescriptors
{
    // A daemon's: none, so that the driver's own sockets take fd 0-2.
    CLOSED,
    // Standard error a pipe whose reader has gone: every write to it fails with EPIPE.
    PIPE_WITHOUT_READER
};

TEST(DaemonServiceTest, AnUnwritableLogFolderLeavesTheQueriesIntactWhateverFd2Is)
{
    REQUIRE_OWN_PROCESS();
    // A folder below a regular file: nobody can create it, root included.
    const std::string blocker = FilesFolder() + "not-a-folder";
    std::ofstream(blocker) << "x";
    SetDriverSetting("LogPath", blocker + "/logs/");
    const std::string keys = OwnEndpoints("/" + LocalDivero::UniqueName("daemon"));
    for (StandardDescriptors descriptors : {StandardDescriptors::CLOSED, StandardDescriptors::PIPE_WITHOUT_READER})
    {
        SCOPED_TRACE(StandardDescriptors::CLOSED == descriptors ? "fd 0-2 closed" : "fd 2 a pipe without reader");
        const pid_t pid = fork();
        ASSERT_LE(0, pid);
        if (0 == pid)
        {
            // SIGPIPE at its default action; the driver is loaded after this, by the first connect.
            signal(SIGPIPE, SIG_DFL);
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
            if (StandardDescriptors::PIPE_WITHOUT_READER == descriptors)
            {
                int ends[2];
                if ((0 != pipe(ends)) || (STDERR_FILENO != dup2(ends[1], STDERR_FILENO)))
                {
                    _exit(4);
                }
                close(ends[0]);
                close(ends[1]);
            }
            ChildConnection connection;
            if (!connection.Connect(keys))
            {
                _exit(1);
            }
            for (int i = 0; i < 5; ++i)
            {
                SQLHSTMT stmt = SQL_NULL_HSTMT;
                Api().SQLAllocHandle(SQL_HANDLE_STMT, connection.m_dbc, &stmt);
                const std::string sql = "SELECT " + std::to_string(20 + i);
                if ((SQL_SUCCESS != Api().SQLExecDirect(stmt, Sql(sql), SQL_NTS)) ||
                    (20 + i != FetchOne(stmt)) || (SQL_SUCCESS != Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt)))
                {
                    _exit(2);
                }
            }
            _exit(connection.Close() ? 0 : 3);
        }
        const int status = WaitForChild(pid, std::chrono::seconds(120));
        // 1-3: a connect, a query or the disconnect failed, as when log text corrupts the TLS stream.
        EXPECT_TRUE(WIFEXITED(status) && (0 == WEXITSTATUS(status))) << Describe(status);
    }
}

// --- Log files -------------------------------------------------------------------------------------------

mode_t ModeOf(const std::string& in_path)
{
    struct stat status = {};
    lstat(in_path.c_str(), &status);
    return status.st_mode & 07777;
}

std::string ReadFile(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Connects, runs a query and disconnects: lines for the driver log and a connection log.
void RunOneQuery(const std::string& in_keys)
{
    Handles handles;
    handles.Connect(in_keys);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(stmt, Sql("SELECT 5"), SQL_NTS));
    EXPECT_EQ(5, FetchOne(stmt));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
}

TEST(LogFileServiceTest, AFolderTheDriverCreatesAndItsFilesAreOwnerOnly)
{
    REQUIRE_OWN_PROCESS();
    const std::string folder = FilesFolder() + "made/";
    SetDriverSetting("LogPath", folder);
    // The usual umask leaves group and others read access; the driver's own modes must not rely on it.
    const mode_t previous = umask(0);
    RunOneQuery(OwnEndpoints("/" + LocalDivero::UniqueName("logmodes")));
    umask(previous);
    EXPECT_EQ(0700u, ModeOf(folder));
    std::size_t files = 0;
    DIR* listing = opendir(folder.c_str());
    ASSERT_NE(nullptr, listing);
    while (dirent* entry = readdir(listing))
    {
        const std::string name = entry->d_name;
        if (("." != name) && (".." != name))
        {
            ++files;
            EXPECT_EQ(0600u, ModeOf(folder + name)) << name;
        }
    }
    closedir(listing);
    EXPECT_LE(2u, files) << "the driver log and a connection log";
}

TEST(LogFileServiceTest, ASymlinkOrAnotherUsersFilePlantedAsALogFileIsNeverWritten)
{
    REQUIRE_OWN_PROCESS();
    const std::string folder = FilesFolder() + "planted/";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0777));
    SetDriverSetting("LogPath", folder);
    const std::string victim = FilesFolder() + "victim.txt";
    std::ofstream(victim) << "victim\n";
    // Where the driver log and the first connection logs would be.
    ASSERT_EQ(0, symlink(victim.c_str(), (folder + "orlekdiveroodbcdriver.log").c_str()));
    std::vector<std::string> foreign;
    for (int number = 0; number < 4; ++number)
    {
        foreign.push_back(folder + "orlekdiveroodbcdriver_connection_" + std::to_string(number) + ".log");
        std::ofstream(foreign.back()) << "foreign\n";
        // Another user's file: tests run as root, which may give it away; otherwise any other owner
        // cannot be made, and the symlink alone is checked.
        if (0 == geteuid())
        {
            ASSERT_EQ(0, chown(foreign.back().c_str(), 65534, 65534));
        }
    }
    RunOneQuery(OwnEndpoints("/" + LocalDivero::UniqueName("planted")));
    EXPECT_TRUE("victim\n" == ReadFile(victim)) << "log lines reached the symlink's target";
    struct stat link = {};
    ASSERT_EQ(0, lstat((folder + "orlekdiveroodbcdriver.log").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    if (0 == geteuid())
    {
        for (const std::string& path : foreign)
        {
            EXPECT_TRUE("foreign\n" == ReadFile(path)) << "log lines reached another user's " << path;
        }
    }
}

}  // namespace
