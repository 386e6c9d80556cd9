// Allocations that fail inside a teardown, at every point in turn: whatever throws, the teardown leaves
// no lock and no mark behind, so the handle answers its next call and can be freed.
#include "SanitizerBuild.h"
#include "../Statement/StatementTestSupport.h"
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <new>
#include <stdexcept>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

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

#ifndef DIVERO_TEST_SANITIZED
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
#ifdef DIVERO_TEST_SANITIZED
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced to fail on demand";
#endif
        OdbcTest::StatementTest::SetUp();
    }

    // Whether another thread gets the connection's lock: a statement's free there waits for it a bounded
    // while (a lock left behind by this thread keeps it out, and the free is refused).
    bool IsConnectionLockFree()
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (SQL_SUCCESS != SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))
        {
            return false;
        }
        std::future<SQLRETURN> freed =
            std::async(std::launch::async, [stmt]() { return SQLFreeHandle(SQL_HANDLE_STMT, stmt); });
        if (std::future_status::ready != freed.wait_for(std::chrono::seconds(30)))
        {
            // Its destructor would wait for a free that has not kept its own bound.
            std::fprintf(stderr, "FAILED: a statement's free never returned; ending the process\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        return SQL_SUCCESS == freed.get();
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

// A statement's free whose section fails before the free's own body runs: the connection's cancel was
// pending, and clearing it in the data source throws. The failure leaves the free, and with it the
// connection lock that the free took.
TEST_F(TeardownFailureTest, AStatementFreeThatFailsClearingAPendingCancelLeavesNoConnectionLock)
{
    Driver::s_allowIncreasedStmtConc = false;
    ASSERT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
    int failures = 1;
    Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_onClearConnectionCancel = [&failures]()
    {
        if (0 < failures--)
        {
            throw std::runtime_error("the data source could not clear the cancel");
        }
    };
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(0, failures) << "the free did not meet the failure";
    EXPECT_TRUE(IsConnectionLockFree());
    SQLULEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_stmt, SQL_ATTR_MAX_ROWS, &rows, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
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
