// The lookup cache read by several threads at once: never one handle's number with another's object.
#include "ODBC/Driver/StatementHandleMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

// Stand-ins: the map only keeps pointers and never looks behind them.
Statement* Object(std::uintptr_t in_tag)
{
    return reinterpret_cast<Statement*>(in_tag * 16);
}

}  // namespace

// Each thread looks its own handle up, so the cache changes hands all the time, while another
// handle is added and removed: a lookup answers its own object, or nothing once it is removed.
TEST(HandleMapConcurrencyTest, LookupsOnSeveralThreadsAnswerOnlyTheirOwnHandle)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(&generator);
    const int readers = 3;
    std::vector<void*> handles;
    for (int i = 0; i < readers; ++i)
    {
        handles.push_back(statements.GenerateStatementHandle());
        statements.AddStatement(handles.back(), Object(100 + i));
    }
    std::atomic<bool> isDone{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
    {
        threads.emplace_back(
            [&, i]()
            {
                for (int n = 0; n < 200000; ++n)
                {
                    if (Object(100 + i) != statements.MapStatementHandle(handles[i]))
                    {
                        ++wrong;
                    }
                }
            });
    }
    std::thread churn(
        [&]()
        {
            while (!isDone.load())
            {
                void* passing = statements.GenerateStatementHandle();
                statements.AddStatement(passing, Object(7));
                if (Object(7) != statements.MapStatementHandle(passing))
                {
                    ++wrong;
                }
                statements.RemoveStatement(passing);
                if (nullptr != statements.MapStatementHandle(passing))
                {
                    ++wrong;
                }
            }
        });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    isDone = true;
    churn.join();
    EXPECT_EQ(0, wrong.load());
}

// A handle removed on one thread is not found by the lookups of another that follow the removal,
// even when that other thread had it in the cache just before.
TEST(HandleMapConcurrencyTest, AHandleRemovedOnAnotherThreadIsNotFoundAfterwards)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(&generator);
    const int rounds = 2000;
    std::atomic<void*> current{nullptr};
    std::atomic<int> published{0};
    std::atomic<int> seen{0};
    std::atomic<int> removed{0};
    std::atomic<int> checked{0};
    std::atomic<int> wrong{0};
    std::thread reader(
        [&]()
        {
            for (int round = 1; round <= rounds; ++round)
            {
                while (published.load() < round)
                {
                    std::this_thread::yield();
                }
                void* handle = current.load();
                // Cached here: the lookup is answered without the map. One that races the
                // removal may answer the object or nothing, never another object.
                while (removed.load() < round)
                {
                    Statement* found = statements.MapStatementHandle(handle);
                    if ((Object(round) != found) && (nullptr != found))
                    {
                        ++wrong;
                    }
                    seen.store(round);
                }
                if (nullptr != statements.MapStatementHandle(handle))
                {
                    ++wrong;
                }
                checked.store(round);
            }
        });
    for (int round = 1; round <= rounds; ++round)
    {
        void* handle = statements.GenerateStatementHandle();
        statements.AddStatement(handle, Object(round));
        current.store(handle);
        published.store(round);
        while (seen.load() < round)
        {
            std::this_thread::yield();
        }
        statements.RemoveStatement(handle);
        removed.store(round);
        while (checked.load() < round)
        {
            std::this_thread::yield();
        }
    }
    reader.join();
    EXPECT_EQ(0, wrong.load());
}
