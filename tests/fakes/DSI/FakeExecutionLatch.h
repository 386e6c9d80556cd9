// An execution of the fake data source held until the test opens a latch: files, so that a driver library loaded at run time is held the same way.
#pragma once

#include "fakes/DSI/FakeQueryText.h"

#include <atomic>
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
// open) or its cancel flag rises. A latched query yields a row count. Every
// wait is bounded, on both sides.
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
        return StartsWith(in_query, PREFIX) ? in_query.substr(std::string(PREFIX).size()) : std::string();
    }

    // The query text that holds an execution on the latch at in_path.
    static std::string QueryFor(const std::string& in_path) { return std::string(PREFIX) + in_path; }

    // The execution's side.
    static Outcome Wait(const std::string& in_path, const std::atomic<bool>& in_isCanceled)
    {
        Waiting waiting;
        std::ofstream(in_path + ".entered").put('1');
        return WaitFor([&]() { return in_isCanceled.load(); }, [&]() { return Exists(in_path); }, SECONDS);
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

    // Removes both files, so that the path holds the next execution again.
    static void Close(const std::string& in_path)
    {
        ::unlink(in_path.c_str());
        ::unlink((in_path + ".entered").c_str());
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
