// Starts one of the Python peers of these tests and stops it again; the peer reports its port on stdout.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace AwsCoreTest
{
// The peers sit beside this header; the source tree's variable wins when it is set.
inline std::string PeerScript(const std::string& in_name)
{
    const char* sourceDir = std::getenv("DIVERO_SOURCE_DIR");
    if (sourceDir && *sourceDir)
    {
        return std::string(sourceDir) + "/tests/AwsCore/peers/" + in_name;
    }
    const std::string header = __FILE__;
    return header.substr(0, header.rfind('/') + 1) + in_name;
}

// A fresh folder below the build tree (or /tmp) for one test's files, removed when the program ends.
inline std::string MakeTempDir()
{
    struct Registry
    {
        std::vector<std::string> dirs;
        ~Registry()
        {
            for (const std::string& dir : dirs)
            {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        }
    };
    static Registry s_registry;
    const char* base = std::getenv("DIVERO_BINARY_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/awscore-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
    {
        throw std::runtime_error("cannot create a temporary folder");
    }
    s_registry.dirs.push_back(buffer.data());
    return buffer.data();
}

// Runs a command and returns its standard output.
inline std::string RunCommand(const std::string& in_command)
{
    std::string output;
    FILE* pipe = popen(in_command.c_str(), "r");
    if (!pipe)
    {
        throw std::runtime_error("cannot run: " + in_command);
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        output.append(buffer, read);
    }
    pclose(pipe);
    return output;
}

// The interpreter behind "python3", resolved once and remembered beside the test program: launcher shims
// cost seconds at every start.
inline const std::string& Python()
{
    static const std::string s_python = []
    {
        char exe[4096] = {0};
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        std::string cache =
            length > 0 ? std::string(exe, static_cast<size_t>(length)) : std::string("/tmp/x");
        cache = cache.substr(0, cache.rfind('/') + 1) + "awscore-python.txt";
        std::string path;
        if (FILE* file = fopen(cache.c_str(), "r"))
        {
            char buffer[4096];
            if (fgets(buffer, sizeof(buffer), file))
            {
                path = buffer;
            }
            fclose(file);
        }
        if (path.empty() || access(path.c_str(), X_OK) != 0)
        {
            path = RunCommand("python3 -c 'import sys; print(sys.executable)'");
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            {
                path.pop_back();
            }
            if (path.empty())
            {
                return std::string("python3");
            }
            const std::string temporary = cache + "." + std::to_string(getpid());
            if (FILE* file = fopen(temporary.c_str(), "w"))
            {
                fputs(path.c_str(), file);
                fclose(file);
                rename(temporary.c_str(), cache.c_str());
            }
        }
        return path;
    }();
    return s_python;
}

// The folder holding ca.pem, server.pem and server.key, created once per test program.
inline const std::string& TestCertificates()
{
    static const std::string s_dir = []
    {
        const std::string dir = MakeTempDir();
        const int rc =
            std::system(("'" + Python() + "' '" + PeerScript("make_certs.py") + "' '" + dir + "'").c_str());
        if (rc != 0)
        {
            throw std::runtime_error("openssl could not create the test certificates");
        }
        return dir;
    }();
    return s_dir;
}

class PeerProcess
{
public:
    explicit PeerProcess(const std::vector<std::string>& in_arguments)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
        {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> args = {Python(), PeerScript("peer_server.py")};
        args.insert(args.end(), in_arguments.begin(), in_arguments.end());
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0)
        {
            // A test that crashes must not leave its peer behind: the peer holds
            // the test's output open, and CTest would wait for it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
            {
                _exit(127);
            }
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<char*> argv;
            for (auto& arg : args)
            {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        m_out = pipeFds[0];
        if (m_pid < 0)
        {
            throw std::runtime_error("fork failed");
        }
        // A hang check with room for a loaded machine, where the interpreter may take many seconds to start.
        const std::string line = ReadLine(std::chrono::seconds(60));
        if (line.compare(0, 5, "PORT ") != 0)
        {
            Stop();
            throw std::runtime_error("the peer did not start: " + line);
        }
        m_port = std::stoi(line.substr(5));
    }

    ~PeerProcess() { Stop(); }

    int Port() const { return m_port; }

    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_out >= 0)
        {
            close(m_out);
            m_out = -1;
        }
    }

private:
    std::string ReadLine(std::chrono::milliseconds in_timeout)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + in_timeout;
        while (std::chrono::steady_clock::now() < deadline)
        {
            pollfd fd{m_out, POLLIN, 0};
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::steady_clock::now())
                                                  .count());
            if (poll(&fd, 1, left > 0 ? left : 0) <= 0)
            {
                break;
            }
            char c = 0;
            if (read(m_out, &c, 1) != 1)
            {
                break;
            }
            if (c == '\n')
            {
                return line;
            }
            line.push_back(c);
        }
        return line;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

// A loopback port on which nothing listens (it was free a moment ago).
inline int UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (fd >= 0)
        {
            close(fd);
        }
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// A loopback port that hears connection attempts but never answers them: it listens with a queue
// that two pending connections fill, so the kernel drops every later attempt's opening packet and
// the attempt lasts until its connect timeout, as with a host behind a firewall that drops it.
class SilentPort
{
public:
    SilentPort()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listener, 0) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            Close();
            throw std::runtime_error("no loopback port to listen on");
        }
        m_port = ntohs(address.sin_port);
        for (int& filler : m_fillers)
        {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (filler >= 0)
            {
                connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            }
        }
        // Let the queue fill before anyone else knocks.
        usleep(100 * 1000);
    }
    ~SilentPort() { Close(); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int Port() const { return m_port; }

private:
    void Close()
    {
        for (int& filler : m_fillers)
        {
            if (filler >= 0)
            {
                close(filler);
                filler = -1;
            }
        }
        if (m_listener >= 0)
        {
            close(m_listener);
            m_listener = -1;
        }
    }

    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
    int m_port = 0;
};
}  // namespace AwsCoreTest
