// An execution of the fake data source held until the test opens a latch: files, so that a driver library loaded at run time is held the same way.
#pragma once

#include "fakes/DSI/FakeQueryText.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// The query text "LATCH <path>" holds the fake's execution: it creates
// "<path>.entered", then waits until the file "<path>" exists (the latch is
// open) or its cancel flag rises, and creates "<path>.ended". A latched query yields a row count. Every
// wait is bounded, on both sides: "LATCH <n>s <path>" holds it <n> seconds
// at most instead of 10, for a test that tells a run nobody ended from a
// teardown or a cancel that waited for it.
class FakeExecutionLatch
{
public:
    enum class Outcome
    {
        OPENED,
        CANCELED,
        TIMED_OUT
    };

    static constexpr const char* PREFIX = "LATCH ";

    // The latch's path when the query text names one, else "".
    static std::string PathOf(const std::string& in_query)
    {
        if (!StartsWith(in_query, PREFIX))
        {
            return std::string();
        }
        const std::string rest = in_query.substr(std::string(PREFIX).size());
        const std::string::size_type bound = BoundLength(rest);
        return (0 == bound) ? rest : rest.substr(bound);
    }

    // The seconds the query text holds its execution at most.
    static int SecondsOf(const std::string& in_query)
    {
        const std::string rest = StartsWith(in_query, PREFIX) ? in_query.substr(std::string(PREFIX).size()) : "";
        return (0 == BoundLength(rest)) ? SECONDS : std::atoi(rest.c_str());
    }

    // The query text that holds an execution on the latch at in_path.
    static std::string QueryFor(const std::string& in_path) { return std::string(PREFIX) + in_path; }
    static std::string QueryFor(const std::string& in_path, int in_seconds)
    {
        return std::string(PREFIX) + std::to_string(in_seconds) + "s " + in_path;
    }

    // The execution's side.
    static Outcome Wait(const std::string& in_path, const std::atomic<bool>& in_isCanceled,
                        int in_seconds = SECONDS)
    {
        Waiting waiting;
        std::ofstream(in_path + ".entered").put('1');
        const Outcome outcome =
            WaitFor([&]() { return in_isCanceled.load(); }, [&]() { return Exists(in_path); }, in_seconds);
        std::ofstream(in_path + ".ended").put('1');
        return outcome;
    }

    // Executions of this process inside Wait now.
    static int WaitingCount() { return Count().load(); }

    // The test's side: whether an execution waits on the latch (bounded).
    static bool WaitUntilEntered(const std::string& in_path)
    {
        return Outcome::OPENED == WaitFor([]() { return false; }, [&]() { return Exists(in_path + ".entered"); },
                                         SECONDS);
    }

    static void Open(const std::string& in_path) { std::ofstream(in_path).put('1'); }

    // Whether an execution's wait on the latch has ended ("<path>.ended" exists).
    static bool HasEnded(const std::string& in_path) { return Exists(in_path + ".ended"); }

    // Removes the files, so that the path holds the next execution again.
    static void Close(const std::string& in_path)
    {
        ::unlink(in_path.c_str());
        ::unlink((in_path + ".entered").c_str());
        ::unlink((in_path + ".ended").c_str());
    }

private:
    static constexpr int SECONDS = 10;

    static std::atomic<int>& Count()
    {
        static std::atomic<int> s_count(0);
        return s_count;
    }

    struct Waiting
    {
        Waiting() { ++Count(); }
        ~Waiting() { --Count(); }
    };

    // The length of "<n>s " at the start of in_rest, else 0.
    static std::string::size_type BoundLength(const std::string& in_rest)
    {
        std::string::size_type digits = 0;
        while ((digits < in_rest.size()) && (digits < 4) && std::isdigit(static_cast<unsigned char>(in_rest[digits])))
        {
            ++digits;
        }
        const bool isBound = (0 < digits) && (digits + 1 < in_rest.size()) && ('s' == in_rest[digits]) &&
                             (' ' == in_rest[digits + 1]);
        return isBound ? digits + 2 : 0;
    }

    static bool Exists(const std::string& in_path) { return 0 == ::access(in_path.c_str(), F_OK); }

    template <typename Canceled, typename Opened>
    static Outcome WaitFor(Canceled in_isCanceled, Opened in_isOpened, int in_seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(in_seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (in_isCanceled())
            {
                return Outcome::CANCELED;
            }
            if (in_isOpened())
            {
                return Outcome::OPENED;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Outcome::TIMED_OUT;
    }
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
