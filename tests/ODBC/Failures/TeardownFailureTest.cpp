// Allocations that fail inside a teardown, at every point in turn: whatever throws, the teardown leaves
// no lock and no mark behind, so the handle answers its next call and can be freed.
#include "../Statement/StatementTestSupport.h"
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DIVERO_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIVERO_SANITIZER_ALLOCATOR 1
#endif

// Allocations this thread may still make before every further one fails; negative: no failure.
thread_local long t_allocationsBeforeFailure = -1;
thread_local bool t_hasFailed = false;

// Fails this thread's allocations from the in_allowed-th on, for the scope's duration.
class FailingAllocations
{
public:
    explicit FailingAllocations(long in_allowed)
    {
        t_hasFailed = false;
        t_allocationsBeforeFailure = in_allowed;
    }
    ~FailingAllocations() { t_allocationsBeforeFailure = -1; }

    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Whether an allocation failed in the scope.
    static bool HasFailed() { return t_hasFailed; }
};

}  // namespace

#ifndef DIVERO_SANITIZER_ALLOCATOR
// The program's allocator: malloc's, with failures on demand.
void* operator new(std::size_t in_size)
{
    if (0 == t_allocationsBeforeFailure)
    {
        t_hasFailed = true;
        throw std::bad_alloc();
    }
    if (0 < t_allocationsBeforeFailure)
    {
        --t_allocationsBeforeFailure;
    }
    void* memory = std::malloc((0 == in_size) ? 1 : in_size);
    if (nullptr == memory)
    {
        throw std::bad_alloc();
    }
    return memory;
}

void* operator new[](std::size_t in_size)
{
    return ::operator new(in_size);
}

void* operator new(std::size_t in_size, const std::nothrow_t&) noexcept
{
    try
    {
        return ::operator new(in_size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t in_size, const std::nothrow_t&) noexcept
{
    return ::operator new(in_size, std::nothrow);
}

void operator delete(void* in_memory) noexcept
{
    std::free(in_memory);
}

void operator delete[](void* in_memory) noexcept
{
    std::free(in_memory);
}

void operator delete(void* in_memory, std::size_t) noexcept
{
    std::free(in_memory);
}

void operator delete[](void* in_memory, std::size_t) noexcept
{
    std::free(in_memory);
}

void operator delete(void* in_memory, const std::nothrow_t&) noexcept
{
    std::free(in_memory);
}

void operator delete[](void* in_memory, const std::nothrow_t&) noexcept
{
    std::free(in_memory);
}
#endif

namespace
{

const int MOST_FAILURE_POINTS = 400;

class TeardownFailureTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
#ifdef DIVERO_SANITIZER_ALLOCATOR
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced to fail on demand";
#endif
        OdbcTest::StatementTest::SetUp();
    }

    // Whether another thread gets the connection's lock (SQLAllocHandle of a statement takes it): a
    // lock left behind by this thread would keep it out.
    bool IsConnectionLockFree()
    {
        std::future<SQLRETURN> allocation = std::async(std::launch::async,
                                                       [this]()
                                                       {
                                                           SQLHSTMT stmt = SQL_NULL_HSTMT;
                                                           const SQLRETURN result =
                                                               SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
                                                           if (SQL_SUCCESS == result)
                                                           {
                                                               SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                                                           }
                                                           return result;
                                                       });
        return (std::future_status::ready == allocation.wait_for(std::chrono::seconds(5))) &&
               (SQL_SUCCESS == allocation.get());
    }
};

struct Tracked
{
    int m_tag = 9;
};

using TrackedMap = HandleMap<Tracked, HandleType::STATEMENT>;

}  // namespace

// A statement's free with the connection lock taken (a driver that keeps statements of one connection
// apart), failing at each allocation in turn.
TEST_F(TeardownFailureTest, AFailedStatementFreeLeavesNeitherTheConnectionLockNorAMark)
{
    Driver::s_allowIncreasedStmtConc = false;
    bool isFreed = false;
    for (long allowed = 0; !isFreed && (allowed < MOST_FAILURE_POINTS); ++allowed)
    {
        SCOPED_TRACE(allowed);
        SQLRETURN freed = SQL_ERROR;
        bool hasFailed = false;
        {
            FailingAllocations failing(allowed);
            freed = SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            hasFailed = FailingAllocations::HasFailed();
        }
        ASSERT_TRUE(IsConnectionLockFree());
        if (SQL_SUCCESS == freed)
        {
            isFreed = true;
            break;
        }
        ASSERT_TRUE(hasFailed) << "only an injected failure stops the free";
        // The statement answers its next call as before, or went before the failure came.
        SQLULEN rows = 0;
        const SQLRETURN next = SQLGetStmtAttr(m_stmt, SQL_ATTR_MAX_ROWS, &rows, 0, nullptr);
        ASSERT_TRUE((SQL_SUCCESS == next) || (SQL_INVALID_HANDLE == next)) << next;
        isFreed = (SQL_INVALID_HANDLE == next);
    }
    EXPECT_TRUE(isFreed);
    m_stmt = nullptr;
    Driver::s_allowIncreasedStmtConc = true;
}

// Marks of a statement and its descriptors placed together, failing at each allocation in turn: a mark
// placed before the failure is lifted with the others.
TEST_F(TeardownFailureTest, AFailedMarkingLiftsEveryMarkItPlaced)
{
    std::vector<Tracked> objects(5);
    std::vector<TeardownMarks::Handle> handles;
    for (Tracked& object : objects)
    {
        handles.push_back({TrackedMap::AddWithNewHandle(&object), HandleType::STATEMENT, TeardownMarks::Fate::DELETE});
    }
    bool isMarked = false;
    for (long allowed = 0; !isMarked && (allowed < MOST_FAILURE_POINTS); ++allowed)
    {
        SCOPED_TRACE(allowed);
        {
            TeardownMarks marks;
            try
            {
                FailingAllocations failing(allowed);
                isMarked = marks.MarkAll(handles);
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        for (const TeardownMarks::Handle& handle : handles)
        {
            HandleHold<Tracked> hold = TrackedMap::Hold(handle.m_handle, HoldKind::LONG_CALL);
            ASSERT_TRUE(hold) << "a mark was left behind";
        }
    }
    EXPECT_TRUE(isMarked);
    for (const TeardownMarks::Handle& handle : handles)
    {
        TrackedMap::Remove(handle.m_handle);
    }
}
