// Helpers shared by the credentials, STS and Glue tests: environment overrides, a log capture,
// the local AWS peer's port (the "aws" fixture), and Python peers started by a test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AwsCore/Aws.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Http/HttpClient.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace AwsTest
{
// Sets (or, with nullopt, removes) environment variables and restores them when it goes.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    // Restoring runs backwards because a name may have been set more than once. With X at "a", Set
    // to "b" and then to "c", the saved values are "a" and "b"; undoing "b" first and "a" last
    // leaves X at "a".
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            // An empty optional means the variable did not exist before, which getenv tells apart
            // from an empty value, so it is removed rather than set to "".
            if (it->second)
            {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            }
            else
            {
                unsetenv(it->first.c_str());
            }
        }
    }
    void Set(const std::string& in_name, const std::optional<std::string>& in_value)
    {
        const char* old = getenv(in_name.c_str());
        // The old value is copied into a string before the change below, because the pointer from
        // getenv may not stay valid once the environment is modified.
        m_saved.emplace_back(in_name, old ? std::optional<std::string>(old) : std::nullopt);
        if (in_value)
        {
            setenv(in_name.c_str(), in_value->c_str(), 1);
        }
        else
        {
            unsetenv(in_name.c_str());
        }
    }

private:
    // One entry per Set call, in call order; names may repeat.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Every credential source of the default chain pointed away from the developer's machine.
inline void IsolateCredentialSources(ScopedEnvironment& io_environment, const std::string& in_scratchDir)
{
    for (const char* name :
         {"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_DEFAULT_PROFILE",
          "AWS_PROFILE", "AWS_CONTAINER_CREDENTIALS_RELATIVE_URI", "AWS_CONTAINER_CREDENTIALS_FULL_URI",
          "AWS_CONTAINER_AUTHORIZATION_TOKEN", "AWS_EC2_METADATA_DISABLED", "AWS_ENDPOINT_URL_STS",
          "AWS_EC2_METADATA_SERVICE_ENDPOINT"})
    {
        io_environment.Set(name, std::nullopt);
    }
    // These two are redirected instead of removed, since without them the AWS lookup falls back to
    // the files in the home folder. Nothing here checks that the paths are absent, so tests must
    // not create files with these names.
    io_environment.Set("AWS_SHARED_CREDENTIALS_FILE", in_scratchDir + "/no-such-credentials");
    io_environment.Set("AWS_CONFIG_FILE", in_scratchDir + "/no-such-config");
}

// Keeps every statement the layer logs while it is installed.
class LogCapture : public Aws::Utils::Logging::LogSystemInterface
{
public:
    // The most detailed level, so that a caller that filters by level drops nothing before it
    // reaches the capture.
    Aws::Utils::Logging::LogLevel GetLogLevel() const override
    {
        return Aws::Utils::Logging::LogLevel::Trace;
    }
    void Log(Aws::Utils::Logging::LogLevel in_level, const char* in_tag, const char* in_format, ...) override
    {
        // The format string is stored as it stands and the variadic arguments are not expanded.
        // Searches must therefore look for the literal text of the format, not for the values put
        // into it.
        Add(in_level, in_tag, in_format);
    }
    void LogStream(Aws::Utils::Logging::LogLevel in_level, const char* in_tag,
                   const std::ostringstream& in_message) override
    {
        Add(in_level, in_tag, in_message.str());
    }
    // Nothing is buffered: an entry is in the list as soon as the logging call returns.
    void Flush() override {}

    // Whether an entry at in_level or more severe contains in_text.
    bool Contains(Aws::Utils::Logging::LogLevel in_level, const std::string& in_text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_entries)
        {
            // A smaller number is a more severe level, so raising in_level widens the search. The
            // text searched includes the tag, so a match can come from the tag alone.
            if (static_cast<int>(entry.first) <= static_cast<int>(in_level) &&
                entry.second.find(in_text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    // Joins the entries in the order they arrived, one per line, whatever their level; handy for a
    // failure message.
    std::string All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string all;
        for (const auto& entry : m_entries)
        {
            all += entry.second + "\n";
        }
        return all;
    }

private:
    void Add(Aws::Utils::Logging::LogLevel in_level, const char* in_tag, const std::string& in_text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null tag becomes an empty one, because building a std::string from null is undefined.
        // Tag "Sts" with text "expired" is kept as "Sts: expired".
        m_entries.emplace_back(in_level, std::string(in_tag ? in_tag : "") + ": " + in_text);
    }
    // Mutable because the const readers lock it too; logging may come from another thread while a
    // test reads.
    mutable std::mutex m_mutex;
    std::vector<std::pair<Aws::Utils::Logging::LogLevel, std::string>> m_entries;
};

// Installs a LogCapture for its lifetime.
class ScopedLogCapture
{
public:
    ScopedLogCapture() : m_capture(std::make_shared<LogCapture>())
    {
        Aws::Utils::Logging::InitializeAWSLogging(m_capture);
    }
    // The body of the destructor runs before m_capture is released, so the capture still exists
    // while logging is shut down.
    ~ScopedLogCapture() { Aws::Utils::Logging::ShutdownAWSLogging(); }
    const LogCapture& operator*() const { return *m_capture; }
    const LogCapture* operator->() const { return m_capture.get(); }

private:
    std::shared_ptr<LogCapture> m_capture;
};

// A variable that is set but empty counts as unset and gives the fallback.
inline std::string EnvOr(const char* in_name, const std::string& in_fallback)
{
    const char* value = getenv(in_name);
    return value && *value ? std::string(value) : in_fallback;
}

// The source tree: DIVERO_SOURCE_DIR, else the tree this header was compiled from.
inline std::string SourceDir()
{
    const std::string header = __FILE__;
    const std::string suffix = "/tests/AwsCore/Credentials/AwsTestSupport.h";
    // Cuts the known tail off the path the compiler was given:
    // "/work/tree/tests/AwsCore/Credentials/AwsTestSupport.h" gives "/work/tree". If the path does
    // not end that way, or nothing would be left, the current folder is used. Moving this header
    // means changing the suffix as well.
    const std::string fromHeader =
        header.size() > suffix.size() &&
                header.compare(header.size() - suffix.size(), suffix.size(), suffix) == 0
            ? header.substr(0, header.size() - suffix.size())
            : std::string(".");
    return EnvOr("DIVERO_SOURCE_DIR", fromHeader);
}

// The build tree: DIVERO_BINARY_DIR, else the parent of the folder that holds the test program.
inline std::string BinaryDir()
{
    std::string fromExecutable = ".";
    char path[4096];
    // readlink does not write a terminating zero, so the string below is built from the returned
    // length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0)
    {
        std::string executable(path, static_cast<size_t>(length));
        // The first round drops the program name, the second its folder: "/build/tests/run"
        // becomes "/build/tests" and then "/build". A test program placed deeper in the tree needs
        // DIVERO_BINARY_DIR.
        for (int level = 0; level < 2; ++level)
        {
            executable = executable.substr(0, executable.rfind('/'));
        }
        fromExecutable = executable;
    }
    return EnvOr("DIVERO_BINARY_DIR", fromExecutable);
}

inline std::string ServicesDir()
{
    return EnvOr("DIVERO_SERVICES_DIR", BinaryDir() + "/services");
}

// A file that cannot be opened gives an empty string and no error, so callers must judge the
// content themselves.
inline std::string ReadFile(const std::string& in_path)
{
    std::ifstream file(in_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces any earlier content. The folder must already exist, and a failed write is not reported.
inline void WriteFile(const std::string& in_path, const std::string& in_text)
{
    std::ofstream file(in_path, std::ios::binary | std::ios::trunc);
    file << in_text;
}

// The port of the local STS, Glue and instance-metadata peer that the "aws" fixture started.
inline int AwsPeerPort()
{
    // The file is read again on each call, so no port from an earlier start of the fixture is
    // remembered.
    const std::string text = ReadFile(ServicesDir() + "/aws/ports.json");
    const Aws::Utils::Json::JsonValue ports(text);
    if (!ports.WasParseSuccessful() || ports.View().GetInteger("port") <= 0)
    {
        throw std::runtime_error("no port in " + ServicesDir() +
                                 "/aws/ports.json: the \"aws\" fixture is not running");
    }
    return ports.View().GetInteger("port");
}

inline std::string AwsPeerUrl()
{
    return "http://127.0.0.1:" + std::to_string(AwsPeerPort());
}

// A fresh scratch folder below the build tree.
inline std::string MakeScratchDirectory(const std::string& in_name)
{
    std::string pattern = BinaryDir() + "/test-scratch-" + in_name + "-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; the
    // terminating zero is added by hand because the iterators of the string do not cover it.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
    {
        throw std::runtime_error("cannot create a scratch folder");
    }
    return buffer.data();
}

// Removes a scratch folder and everything in it.
inline void RemoveScratchDirectory(const std::string& in_path)
{
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, so a folder that is
    // already gone or cannot be removed does not fail a teardown.
    std::filesystem::remove_all(in_path, ignored);
}

// Runs a command to its end; its exit status.
inline int RunCommand(const std::vector<std::string>& in_arguments)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<char*> argv;
        for (const std::string& argument : in_arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // No shell is involved: the first argument is looked up in PATH and the others reach the
        // program unchanged, without quoting or wildcard expansion.
        execvp(argv[0], argv.data());
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied from
        // the parent, which exit would run and flush a second time. 127 is the shell's status for
        // a command not found.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
    {
        return -1;
    }
    // A command ended by a signal has no exit status and yields -1, the same as a failed fork or
    // wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The interpreter itself rather than a wrapper script in front of it, which can take a second to start.
inline const std::string& PythonExecutable()
{
    // Python is asked once per program run; later calls return the stored path.
    static const std::string s_path = []()
    {
        std::string path;
        if (FILE* pipe = popen("python3 -c 'import sys; print(sys.executable)' 2>/dev/null", "r"))
        {
            char buffer[4096];
            if (fgets(buffer, sizeof(buffer), pipe))
            {
                path = buffer;
            }
            pclose(pipe);
        }
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        {
            path.pop_back();
        }
        // Without an answer the bare name is used, which execvp then looks up in PATH.
        return path.empty() ? std::string("python3") : path;
    }();
    return s_path;
}

// A Python helper that prints "PORT <n>" once it listens and stops when its standard input closes.
class PythonPeer
{
public:
    explicit PythonPeer(const std::vector<std::string>& in_arguments)
    {
        // Resolved before the fork: the child only calls exec.
        PythonExecutable();
        // In each pair, index 0 is the reading end and index 1 the writing end.
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        {
            throw std::runtime_error("pipe failed");
        }
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The originals must go once they are duplicated. If the child kept toChild[1], it
            // would hold its own standard input open and never see it close, which is its signal
            // to stop.
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            std::vector<std::string> arguments = {PythonExecutable()};
            arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
            {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // When exec fails, this exit closes the child's end of the output pipe; ReadPort in
            // the parent then sees end of file and throws instead of waiting for its deadline.
            _exit(127);
        }
        // The parent drops the ends that belong to the child. Keeping fromChild[1] open would hide
        // the end of file when the child dies early.
        close(toChild[0]);
        close(fromChild[1]);
        m_stdin = toChild[1];
        m_stdout = fromChild[0];
        if (m_pid < 0)
        {
            throw std::runtime_error("fork failed");
        }
        m_port = ReadPort();
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;
    ~PythonPeer()
    {
        // Closing the writing end is how the peer is asked to stop. It then has five seconds to
        // exit by itself before it is killed.
        close(m_stdin);
        close(m_stdout);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
            // exited and been reaped.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(m_pid, SIGKILL);
        // Waits for the killed child too, so that no zombie process is left behind.
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int ReadPort()
    {
        std::string line;
        char c = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A blocking read would sit past the deadline if the peer stays silent; without blocking,
        // the loop gets to check the clock.
        fcntl(m_stdout, F_SETFL, O_NONBLOCK);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Reads one byte at a time, so nothing after the first line is taken from the pipe.
            const ssize_t got = read(m_stdout, &c, 1);
            if (got == 1)
            {
                if (c == '\n')
                {
                    break;
                }
                line += c;
            }
            else if (got == 0)
            {
                break;
            }
            else
            {
                // No data yet, or another read error: try again shortly, until the deadline.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // An early end of file, a timeout with no text and a different first line all end here,
        // with the text received in the message. "PORT 8125" passes and gives 8125.
        if (line.compare(0, 5, "PORT ") != 0)
        {
            throw std::runtime_error("the Python peer did not start: " + line);
        }
        return std::stoi(line.substr(5));
    }

    pid_t m_pid = -1;
    // The parent's ends of the two pipes: m_stdin is written to and m_stdout is read from.
    int m_stdin = -1;
    int m_stdout = -1;
    int m_port = 0;
};

// One request that the AWS front received; header names in lower case.
struct RecordedRequest
{
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;

    // The lookup is exact, so in_name must be given in lower case, here and in Header.
    bool HasHeader(const std::string& in_name) const { return headers.count(in_name) != 0; }
    // A missing header and an empty one both give an empty string; HasHeader tells them apart.
    std::string Header(const std::string& in_name) const
    {
        const auto found = headers.find(in_name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// The front of the AWS peer that records requests, pages Glue lists and answers GetCatalogImportStatus.
class AwsFront : public PythonPeer
{
public:
    // in_options: further command-line options of aws_front.py.
    explicit AwsFront(const std::vector<std::string>& in_options = {}) : PythonPeer(Arguments(in_options)) {}

    // Empties the request log.
    void Reset() const
    {
        Aws::Client::ClientConfiguration configuration;
        configuration.scheme = Aws::Http::Scheme::HTTP;
        auto request = std::make_shared<Aws::Http::HttpRequest>(Aws::Http::URI(Url() + "/__reset"),
                                                                Aws::Http::HttpMethod::HTTP_POST);
        // The answer is not examined, so a reset that failed goes unnoticed here.
        Aws::Http::CreateHttpClient(configuration)->MakeRequest(request);
    }

    // The requests received so far, oldest first.
    std::vector<RecordedRequest> Requests() const
    {
        // Held in a local for the whole loop, because views in the AWS JSON interface point into
        // the value they came from.
        const Aws::Utils::Json::JsonValue log = RequestLog();
        const auto entries = log.View().GetArray("requests");
        std::vector<RecordedRequest> requests;
        for (size_t i = 0; i < entries.GetLength(); ++i)
        {
            RecordedRequest request;
            request.method = entries[i].GetString("method");
            request.path = entries[i].GetString("path");
            request.body = entries[i].GetString("body");
            for (const auto& header : entries[i].GetObject("headers").GetAllObjects())
            {
                std::string name = header.first;
                for (char& c : name)
                {
                    // The cast to unsigned char is needed because tolower is undefined for
                    // negative values other than EOF.
                    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                }
                // Names that differ only in case fall on the same key, and the last one read wins.
                request.headers[name] = header.second.AsString();
            }
            requests.push_back(request);
        }
        return requests;
    }

    // The requests whose path starts with in_prefix.
    std::vector<RecordedRequest> RequestsTo(const std::string& in_prefix) const
    {
        std::vector<RecordedRequest> matching;
        // Fetches the whole log anew, so each call sees the requests up to that moment, oldest
        // first. An empty prefix matches every request.
        for (const RecordedRequest& request : Requests())
        {
            if (request.path.compare(0, in_prefix.size(), in_prefix) == 0)
            {
                matching.push_back(request);
            }
        }
        return matching;
    }

private:
    Aws::Utils::Json::JsonValue RequestLog() const
    {
        Aws::Client::ClientConfiguration configuration;
        configuration.scheme = Aws::Http::Scheme::HTTP;
        auto client = Aws::Http::CreateHttpClient(configuration);
        auto request = std::make_shared<Aws::Http::HttpRequest>(Aws::Http::URI(Url() + "/__requests"),
                                                                Aws::Http::HttpMethod::HTTP_GET);
        auto response = client->MakeRequest(request);
        std::ostringstream body;
        body << response->GetResponseBody().rdbuf();
        // The peer's answer is inserted as the value of a "requests" member, so an answer of []
        // becomes {"requests":[]} and can be read by name with GetArray.
        return Aws::Utils::Json::JsonValue("{\"requests\":" + body.str() + "}");
    }

    // Static because it runs while the base class is still waiting to be constructed, when no
    // member may be used. AwsPeerPort throws if the fixture is not running, and in that case no
    // child is started.
    static std::vector<std::string> Arguments(const std::vector<std::string>& in_options)
    {
        std::vector<std::string> arguments = {SourceDir() + "/tests/AwsCore/Glue/aws_front.py",
                                              "--peer-port", std::to_string(AwsPeerPort())};
        arguments.insert(arguments.end(), in_options.begin(), in_options.end());
        return arguments;
    }
};
}  // namespace AwsTest
