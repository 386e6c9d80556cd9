/*
 * Exercises starting and stopping the SDK, the store for unknown enum names, the default executor
 * and the caller context. The lifecycle tests pair InitAPI with ShutdownAPI because the log system
 * and the overflow container are reached through global accessors. A capturing logger, kept by the
 * test itself, lets logged lines be read after shutdown. The executor tests mostly use destruction
 * as their meeting point: counters are read after the executor's scope closes, without any other
 * waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AwsCore/Aws.h"
#include "AwsCore/Client/AsyncCallerContext.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/Logging/FormattedLogSystem.h"
#include "AwsCore/Utils/Threading/Executor.h"

using namespace Aws;
using Utils::Logging::LogLevel;

namespace
{
class CapturingLog : public Utils::Logging::FormattedLogSystem
{
public:
    explicit CapturingLog(LogLevel in_level) : FormattedLogSystem(in_level) {}
    std::vector<std::string> Lines()
    {
        // Returns a copy made under the lock, so a caller can walk the lines while another thread
        // still logs.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

protected:
    void ProcessFormattedStatement(std::string&& in_statement) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(std::move(in_statement));
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};
}  // namespace

TEST(Lifecycle, InitInstallsTheLoggerAndShutdownRemovesIt)
{
    // The test keeps its own reference, so the captured lines outlive ShutdownAPI.
    auto log = std::make_shared<CapturingLog>(LogLevel::Debug);
    int created = 0;
    SDKOptions options;
    options.loggingOptions.logLevel = LogLevel::Debug;
    options.loggingOptions.logger_create_fn = [&]
    {
        ++created;
        return log;
    };
    for (int round = 0; round < 2; ++round)  // a second start after a shutdown works the same
    {
        InitAPI(options);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(nullptr, GetEnumOverflowContainer());
        GetEnumOverflowContainer()->StoreOverflow(12345, "NEW_STATE");
        EXPECT_EQ("NEW_STATE", GetEnumOverflowContainer()->RetrieveOverflow(12345));
        EXPECT_EQ("", GetEnumOverflowContainer()->RetrieveOverflow(54321));
        // The percent sequences are part of the message text: they must come out unchanged, not be
        // taken as format directives.
        AWSCORE_LOG(LogLevel::Debug, "Test", "value " << 42 << " with %s and %d kept");
        AWSCORE_LOG(LogLevel::Trace, "Test", "too detailed");
        EXPECT_EQ(log, Utils::Logging::GetLogSystem());
        ShutdownAPI(options);
        EXPECT_EQ(nullptr, Utils::Logging::GetLogSystem());
    }
    // The factory runs once for each InitAPI, so two rounds give two calls even though both hand
    // out the same logger.
    EXPECT_EQ(2, created);
    bool found = false;
    for (const std::string& line : log->Lines())
    {
        EXPECT_EQ(std::string::npos, line.find("too detailed"));
        if (line.find("value 42 with %s and %d kept") != std::string::npos)
        {
            found = true;
            // Position 0 means the line begins with the level tag.
            EXPECT_EQ(0u, line.find("[DEBUG] "));
            EXPECT_NE(std::string::npos, line.find(" Test "));
        }
    }
    // Without this flag the loop would also pass when nothing had been logged.
    EXPECT_TRUE(found);

    // Called directly on the object, Log does expand printf-style arguments, and it still works
    // after the SDK has let go of the logger.
    log->Log(LogLevel::Error, "Fmt", "%s=%d", "n", 7);
    EXPECT_NE(std::string::npos, log->Lines().back().find("n=7"));
    EXPECT_EQ(LogLevel::Debug, log->GetLogLevel());
    EXPECT_EQ(6, static_cast<int>(LogLevel::Trace));
    EXPECT_EQ(0, static_cast<int>(LogLevel::Off));
}

TEST(EnumParseOverflowContainer, AHandedOutNameNeverChanges)
{
    Utils::EnumParseOverflowContainer container;
    container.StoreOverflow(7, "FIRST");
    // A reference, not a copy: a replaced entry would show up here as SECOND, and a moved one as a
    // different address below.
    const std::string& held = container.RetrieveOverflow(7);
    container.StoreOverflow(7, "SECOND");  // another name with the same hash
    EXPECT_EQ("FIRST", held);
    EXPECT_EQ(&held, &container.RetrieveOverflow(7));
}

TEST(EnumParseOverflowContainer, KeepsABoundedNumberAndSizeOfNames)
{
    using Container = Utils::EnumParseOverflowContainer;
    Container container;
    // Fills hashes 0 to MAX_NAMES - 1, which leaves -1 as a hash the full container has not seen.
    for (int i = 0; i < static_cast<int>(Container::MAX_NAMES); ++i)
    {
        ASSERT_TRUE(container.StoreOverflow(i, "NAME_" + std::to_string(i))) << i;
    }
    // A refused name leaves no trace: looking it up gives the empty string, as for any unknown
    // hash.
    EXPECT_FALSE(container.StoreOverflow(-1, "ONE_TOO_MANY"));
    EXPECT_EQ("", container.RetrieveOverflow(-1));
    EXPECT_EQ("NAME_7", container.RetrieveOverflow(7));
    EXPECT_TRUE(container.StoreOverflow(7, "NAME_7")) << "a kept name is still known";
    EXPECT_FALSE(container.StoreOverflow(7, "OTHER")) << "another name with the same hash";

    // A fresh container with very few names, so that the byte limit is what refuses the third one.
    Container bytes;
    // Two halves reach the limit exactly only while MAX_NAME_BYTES is even; an odd value would
    // leave one byte free and "x" would fit.
    const std::string half(Container::MAX_NAME_BYTES / 2, 'x');
    EXPECT_TRUE(bytes.StoreOverflow(1, half));
    EXPECT_TRUE(bytes.StoreOverflow(2, half));
    EXPECT_FALSE(bytes.StoreOverflow(3, "x"));
    EXPECT_FALSE(Container().StoreOverflow(4, std::string(Container::MAX_NAME_BYTES + 1, 'y')));
}

TEST(Lifecycle, OffInstallsNoLogger)
{
    // The log level is left at its default, so this also pins that default as one that installs no
    // logger.
    SDKOptions options;
    bool called = false;
    options.loggingOptions.logger_create_fn = [&]
    {
        // Tells a factory that was never called from one that was called and returned null.
        called = true;
        return std::shared_ptr<Utils::Logging::LogSystemInterface>();
    };
    InitAPI(options);
    EXPECT_FALSE(called);
    EXPECT_EQ(nullptr, Utils::Logging::GetLogSystem());
    ShutdownAPI(options);
}

TEST(DefaultExecutor, RunsEveryTaskAndWaitsForThemWhenDestroyed)
{
    // Declared outside the executor's scope, because tasks may still add to it while the executor
    // is being destroyed.
    std::atomic<int> ran{0};
    {
        Utils::Threading::DefaultExecutor executor;
        for (int i = 0; i < 20; ++i)
        {
            // The trailing 1 is handed to the task as in_add, so 20 tasks add up to 20.
            EXPECT_TRUE(executor.Submit([&ran](int in_add) { ran += in_add; }, 1));
        }
        // An exception that leaves a thread's function ends the whole process, so the executor has
        // to catch it on the worker.
        EXPECT_TRUE(executor.Submit([] { throw std::runtime_error("contained"); }));
    }
    EXPECT_EQ(20, ran.load());

    Utils::Threading::DefaultExecutor executor;
    // A packaged_task can only be moved; holding it through a shared_ptr keeps the lambda
    // copyable.
    auto task = std::make_shared<std::packaged_task<int()>>([] { return 7; });
    std::future<int> result = task->get_future();
    executor.Submit([task] { (*task)(); });
    EXPECT_EQ(7, result.get());
}

namespace
{
// Marks the end of its thread, late: after the task, among the thread's last steps.
struct ThreadEndMark
{
    // Must be set before the thread ends, since the destructor dereferences it.
    std::atomic<int>* m_ended = nullptr;
    ~ThreadEndMark()
    {
        // The delay widens the gap between the end of the task and the end of the thread. An
        // executor that waited only for its tasks would be gone before the count went up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++*m_ended;
    }
};
}  // namespace

TEST(DefaultExecutor, IsGoneOnlyWhenItsThreadsHaveEnded)
{
    // A thread still ending after its executor is gone may meet the process's exit
    // (the TLS library frees its locks then); the executor waits for the threads themselves.
    std::atomic<int> ended{0};
    const int TASKS = 8;
    {
        Utils::Threading::DefaultExecutor executor;
        for (int i = 0; i < TASKS; ++i)
        {
            EXPECT_TRUE(executor.Submit([&ended] {
                // Built once per thread and destroyed when that thread exits. Two tasks sharing a
                // thread would share one mark, so a total of 8 also requires a thread for each
                // task.
                thread_local ThreadEndMark mark;
                mark.m_ended = &ended;
            }));
        }
    }
    EXPECT_EQ(TASKS, ended.load());
}

TEST(AsyncCallerContext, CarriesItsIdentifier)
{
    // 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(36u, Client::AsyncCallerContext().GetUUID().size());
    Client::AsyncCallerContext context("mine");
    EXPECT_EQ("mine", context.GetUUID());
    context.SetUUID("other");
    EXPECT_EQ("other", context.GetUUID());
}

TEST(DefaultExecutor, MayBeDestroyedByOneOfItsOwnTasks)
{
    auto executor = std::make_shared<Utils::Threading::DefaultExecutor>();
    std::promise<void> done;
    // Observes the executor without keeping it alive.
    std::weak_ptr<Utils::Threading::DefaultExecutor> watch = executor;
    // The move below empties the shared pointer, so Submit is called through a plain one.
    auto* raw = executor.get();
    raw->Submit(
        [owned = std::move(executor), &done]() mutable
        {
            owned.reset();  // the last reference: the executor is destroyed on its own thread
            // Set after the reset, so a ready future means the destructor has already returned.
            done.set_value();
        });
    // A destructor that waited for its own thread could not finish; the time limit turns that into
    // a failed check.
    ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(std::chrono::seconds(10)));
    EXPECT_TRUE(watch.expired());
}
