// Teardowns that meet a copy of descriptors or an asynchronous run through the descriptors they delete,
// and cancels that come while an execution is still starting, all through the exports.
#include "ExportTestSupport.h"

#include "ODBC/Driver/HandleSlots.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using Orlek::ODBC::HandleSlot;
using Orlek::ODBC::HandleSlots;

namespace
{

// A hang check with room for a loaded machine: an answer that comes at once on an idle machine comes
// well within it.
const std::chrono::seconds HANG_LIMIT(20);

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point in_start)
{
    return std::chrono::duration<double>(Clock::now() - in_start).count();
}

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

class TeardownPlanExportConcurrencyTest : public LatchedExecutionTest
{
protected:
    SQLHANDLE AllocDescriptor(SQLHANDLE in_connection)
    {
        SQLHANDLE descriptor = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, in_connection, &descriptor));
        return descriptor;
    }

    SQLHANDLE AllocStatementOn(SQLHANDLE in_connection)
    {
        SQLHANDLE statement = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement));
        return statement;
    }

    SQLHANDLE ConnectedConnection()
    {
        SQLHANDLE connection = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &connection));
        EXPECT_EQ(SQL_SUCCESS, DriverConnectOn(connection, "DSN=Sales"));
        return connection;
    }

    SQLHANDLE DescriptorAttribute(SQLHANDLE in_statement, SQLINTEGER in_attribute)
    {
        SQLHANDLE descriptor = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(in_statement, in_attribute, &descriptor, 0, nullptr));
        return descriptor;
    }

    // A teardown that meets a long call: HY010, at once.
    void ExpectRefusedAtOnce(const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle,
                             std::function<SQLRETURN()> in_teardown)
    {
        const Clock::time_point start = Clock::now();
        std::future<SQLRETURN> teardown = std::async(std::launch::async, in_teardown);
        ASSERT_EQ(std::future_status::ready, teardown.wait_for(HANG_LIMIT)) << in_what << " never answered";
        EXPECT_EQ(SQL_ERROR, teardown.get()) << in_what;
        EXPECT_EQ("HY010", StateOf(in_type, in_handle)) << in_what;
        std::printf("%s answered HY010 in %.4f s\n", in_what, SecondsSince(start));
    }
};

struct CopyCase
{
    const char* m_name;
    // The running statement's descriptor the copy reads.
    SQLINTEGER m_source;
    // The target: an explicit descriptor (else the ARD of a statement), on the running statement's own
    // connection (else on another one).
    bool m_isExplicitTarget;
    bool m_isSameConnection;
};

class CopyDuringRunConcurrencyTest : public TeardownPlanExportConcurrencyTest,
                                     public ::testing::WithParamInterface<CopyCase>
{
};

}  // namespace

// SQLCopyDesc reads a descriptor of a statement whose execution runs, and so waits for that run: it is
// a long call, and every teardown of its target answers HY010 at once instead of waiting for the run.
// Once the run ends, the copy goes through and the teardowns made again succeed.
TEST_P(CopyDuringRunConcurrencyTest, TheTargetsTeardownsAnswerAtOnce)
{
    const CopyCase& copy = GetParam();
    const SQLHANDLE source = DescriptorAttribute(m_stmt, copy.m_source);
    const SQLHANDLE targetConnection = copy.m_isSameConnection ? m_dbc : ConnectedConnection();
    const SQLHANDLE targetStatement = copy.m_isExplicitTarget ? SQL_NULL_HANDLE : AllocStatementOn(targetConnection);
    const SQLHANDLE target = copy.m_isExplicitTarget ? AllocDescriptor(targetConnection)
                                                     : DescriptorAttribute(targetStatement, SQL_ATTR_APP_ROW_DESC);

    std::future<SQLRETURN> run = std::async(std::launch::async, [this]() { return ExecDirect(); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    std::future<SQLRETURN> copied =
        std::async(std::launch::async, [source, target]() { return SQLCopyDesc(source, target); });
    ASSERT_EQ(std::future_status::timeout, copied.wait_for(std::chrono::milliseconds(200)))
        << "the copy waits for the run";

    if (copy.m_isExplicitTarget)
    {
        ExpectRefusedAtOnce("the free of the target", SQL_HANDLE_DESC, target,
                            [target]() { return SQLFreeHandle(SQL_HANDLE_DESC, target); });
    }
    else
    {
        ExpectRefusedAtOnce("the free of the target's statement", SQL_HANDLE_STMT, targetStatement,
                            [targetStatement]() { return SQLFreeHandle(SQL_HANDLE_STMT, targetStatement); });
    }
    if (!copy.m_isSameConnection)
    {
        ExpectRefusedAtOnce("the free of the target's connection", SQL_HANDLE_DBC, targetConnection,
                            [targetConnection]() { return SQLFreeHandle(SQL_HANDLE_DBC, targetConnection); });
    }

    FakeExecutionLatch::Open(m_latch);
    ASSERT_EQ(std::future_status::ready, run.wait_for(HANG_LIMIT));
    EXPECT_EQ(SQL_SUCCESS, run.get());
    ASSERT_EQ(std::future_status::ready, copied.wait_for(HANG_LIMIT));
    EXPECT_TRUE(SQL_SUCCEEDED(copied.get()));
    if (copy.m_isExplicitTarget)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, target));
    }
    else
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, targetStatement));
    }
    if (!copy.m_isSameConnection)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(targetConnection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, targetConnection));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromARunningStatement, CopyDuringRunConcurrencyTest,
    ::testing::Values(CopyCase{"IrdToExplicitSameConnection", SQL_ATTR_IMP_ROW_DESC, true, true},
                      CopyCase{"IrdToExplicitOtherConnection", SQL_ATTR_IMP_ROW_DESC, true, false},
                      CopyCase{"IrdToArdOtherConnection", SQL_ATTR_IMP_ROW_DESC, false, false},
                      CopyCase{"IpdToExplicitSameConnection", SQL_ATTR_IMP_PARAM_DESC, true, true},
                      CopyCase{"IpdToArdOtherConnection", SQL_ATTR_IMP_PARAM_DESC, false, false}),
    [](const ::testing::TestParamInfo<CopyCase>& in_info) { return std::string(in_info.param.m_name); });

// A copy from a descriptor of a statement whose asynchronous run goes is refused at once (HY010 on the
// target), and does not keep the run from being cancelled.
TEST_F(TeardownPlanExportConcurrencyTest, ACopyFromADescriptorOfAnAsynchronousRunIsRefused)
{
    const SQLHANDLE ird = DescriptorAttribute(m_stmt, SQL_ATTR_IMP_ROW_DESC);
    const SQLHANDLE ipd = DescriptorAttribute(m_stmt, SQL_ATTR_IMP_PARAM_DESC);
    const SQLHANDLE target = AllocDescriptor(m_dbc);
    StartHeldRun();
    for (SQLHANDLE source : {ird, ipd})
    {
        ExpectRefusedAtOnce("the copy", SQL_HANDLE_DESC, target,
                            [source, target]() { return SQLCopyDesc(source, target); });
    }
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ("HY008", StateOf(SQL_HANDLE_STMT, m_stmt));
    // The run has ended: a copy is no longer refused for it.
    SQLCopyDesc(ird, target);
    EXPECT_NE("HY010", StateOf(SQL_HANDLE_DESC, target));
    EXPECT_EQ(SQL_SUCCESS, SQLCopyDesc(ipd, target));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, target));
}

// A copy from a descriptor whose teardown is under way is refused on its target, where the application
// reads the copy's records: they replace the target's earlier ones (the copy's own hold on the target is
// no other call's), and the source's records are left alone.
TEST_F(TeardownPlanExportConcurrencyTest, ACopyFromADescriptorUnderTeardownIsRefusedOnItsTarget)
{
    const SQLHANDLE source = AllocDescriptor(m_dbc);
    const SQLHANDLE target = AllocDescriptor(m_dbc);
    SQLSMALLINT type = 0;
    ASSERT_EQ(SQL_ERROR, SQLGetDescField(target, -1, SQL_DESC_TYPE, &type, 0, nullptr));
    HandleSlots::Mark mark;
    ASSERT_TRUE(HandleSlots::PlaceMark(HandleSlots::Find(source), Orlek::ODBC::HandleType::APP_DESCRIPTOR, mark));
    EXPECT_EQ(SQL_ERROR, SQLCopyDesc(source, target));
    HandleSlots::CancelClose(mark);
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DESC, target));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_DESC, target)) << "the target's earlier record stayed";
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_DESC, source));
    EXPECT_EQ(SQL_SUCCESS, SQLCopyDesc(source, target)) << "the teardown did not happen: the copy goes through";
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, target));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, source));
}

// The free of an explicit descriptor that a statement with an asynchronous run uses as its ARD or APD
// answers HY010 at once and changes nothing: the run can still be cancelled, and the free made again
// afterwards succeeds.
TEST_F(TeardownPlanExportConcurrencyTest, TheFreeOfADescriptorOfAnAsynchronousRunIsRefused)
{
    for (SQLINTEGER attribute : {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC})
    {
        SCOPED_TRACE(attribute);
        FakeExecutionLatch::Close(m_latch);
        const SQLHANDLE descriptor = AllocDescriptor(m_dbc);
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, attribute, descriptor, 0));
        StartHeldRun();
        ExpectRefusedAtOnce("the free of the descriptor", SQL_HANDLE_DESC, descriptor,
                            [descriptor]() { return SQLFreeHandle(SQL_HANDLE_DESC, descriptor); });
        EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << "the run goes on";
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
        EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
        EXPECT_EQ("HY008", StateOf(SQL_HANDLE_STMT, m_stmt));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
        SQLHANDLE current = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_stmt, attribute, &current, 0, nullptr));
        EXPECT_NE(descriptor, current) << "the statement went back to its own descriptor";
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                               reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), SQL_IS_UINTEGER));
    }
}

// Teardowns of a statement whose asynchronous run goes, made again and again from another thread, are
// refused, and the polls made meanwhile never take their refusal: each answers SQL_STILL_EXECUTING until
// the run is cancelled. A poll answered HY010 would leave the run to nobody.
TEST_F(TeardownPlanExportConcurrencyTest, APollNeverTakesTheRefusalOfATeardownThatMeetsItsRun)
{
    const std::chrono::milliseconds RACE(1500);
    StartHeldRun();
    std::atomic<bool> isDone{false};
    std::atomic<long> teardowns{0};
    std::atomic<long> wronglyAnswered{0};
    std::thread tearingDown(
        [&]()
        {
            for (int turn = 0; !isDone.load(); ++turn)
            {
                const SQLRETURN result = (0 == turn % 3)   ? SQLFreeHandle(SQL_HANDLE_STMT, m_stmt)
                                         : (1 == turn % 3) ? SQLFreeStmt(m_stmt, SQL_CLOSE)
                                                           : SQLDisconnect(m_dbc);
                wronglyAnswered += (SQL_ERROR == result) ? 0 : 1;
                ++teardowns;
            }
        });
    long polls = 0;
    SQLRETURN unexpected = SQL_STILL_EXECUTING;
    std::string unexpectedState;
    const Clock::time_point end = Clock::now() + RACE;
    while ((Clock::now() < end) && (SQL_STILL_EXECUTING == unexpected))
    {
        unexpected = ExecDirect();
        ++polls;
        if (SQL_STILL_EXECUTING != unexpected)
        {
            unexpectedState = StateOf(SQL_HANDLE_STMT, m_stmt);
        }
    }
    isDone = true;
    tearingDown.join();
    std::printf("%ld polls beside %ld refused teardowns\n", polls, teardowns.load());
    EXPECT_EQ(SQL_STILL_EXECUTING, unexpected) << "poll " << polls << " answered " << unexpectedState;
    EXPECT_EQ(0, wronglyAnswered.load()) << "a teardown of a statement whose run goes was not refused";
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    // The last refused free's record stays beside the run's own.
    const std::string states = StateOf(SQL_HANDLE_STMT, m_stmt, 1) + "," + StateOf(SQL_HANDLE_STMT, m_stmt, 2);
    EXPECT_NE(std::string::npos, states.find("HY008")) << states;
}

// An asynchronous run that has ended, or been cancelled, is the statement's until a poll takes its end:
// SQL_CLOSE and SQLCloseCursor refuse meanwhile (HY010, after the run's own records), and the poll then
// answers the run's own end instead of starting the statement again.
TEST_F(TeardownPlanExportConcurrencyTest, AClosedCursorLeavesAnEndedRunToItsPoll)
{
    for (const bool isCancelled : {false, true})
    {
        for (const bool isCloseCursor : {false, true})
        {
            SCOPED_TRACE(std::string(isCloseCursor ? "SQLCloseCursor" : "SQL_CLOSE") +
                         (isCancelled ? ", cancelled run" : ", ended run"));
            StartHeldRun();
            if (isCancelled)
            {
                ASSERT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
            }
            else
            {
                ASSERT_TRUE(LetTheHeldRunEnd());
            }
            EXPECT_EQ(SQL_ERROR, isCloseCursor ? SQLCloseCursor(m_stmt) : SQLFreeStmt(m_stmt, SQL_CLOSE));
            if (!isCancelled)
            {
                EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt));
            }
            const SQLRETURN polled = Poll([this]() { return ExecDirect(); });
            const std::string states = StateOf(SQL_HANDLE_STMT, m_stmt, 1) + "," + StateOf(SQL_HANDLE_STMT, m_stmt, 2);
            if (isCancelled)
            {
                // The cancelled run's own record first, then the refusal made beside it.
                EXPECT_EQ(SQL_ERROR, polled);
                EXPECT_EQ("HY008,HY010", states);
            }
            else
            {
                EXPECT_TRUE(SQL_SUCCEEDED(polled) || (SQL_NO_DATA == polled)) << polled << " " << states;
            }
            EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
            FakeExecutionLatch::Close(m_latch);
        }
    }
}

// A run that has ended keeps its statement until its poll: the free of the explicit descriptor the
// statement uses is refused meanwhile (HY010), before its marks could refuse the poll and leave the run to
// nobody, as SQLDisconnect is; the poll answers the run's end, and the free goes through afterwards.
TEST_F(TeardownPlanExportConcurrencyTest, AnEndedRunAwaitingItsPollRefusesTheTeardownsThatKeepItsStatement)
{
    const SQLHANDLE descriptor = AllocDescriptor(m_dbc);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, descriptor, 0));
    StartHeldRun();
    ASSERT_TRUE(LetTheHeldRunEnd());
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_dbc));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    const SQLRETURN polled = ExecDirect();
    EXPECT_TRUE(SQL_SUCCEEDED(polled) || (SQL_NO_DATA == polled)) << polled << " " << StateOf(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
}

// A cancel that comes once an execution holds its statement, wherever the execution stands in its
// start, ends it (HY008); the next execution runs as usual. Rounds bounded by count and by time.
TEST_F(TeardownPlanExportConcurrencyTest, ACancelJustAfterAnExecutionHoldsItsStatementEndsIt)
{
    const int MOST_ROUNDS = 2000;
    const int LEAST_ROUNDS = 100;
    const std::chrono::seconds TIME_LIMIT(40);
    // The latch outlasts the wait for an execution's end after its cancel, a hang check: only a lost
    // cancel leaves the execution running that long.
    m_query = FakeExecutionLatch::QueryFor(m_latch, 3 * static_cast<int>(HANG_LIMIT.count()));
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    bool isDone = false;
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    std::thread executor(
        [&]()
        {
            for (int round = 1;; ++round)
            {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&]() { return isDone || (started == round); });
                    if (isDone)
                    {
                        return;
                    }
                }
                const SQLRETURN answer = ExecDirect();
                const std::string answerState = StateOf(SQL_HANDLE_STMT, m_stmt);
                std::lock_guard<std::mutex> lock(mutex);
                result = answer;
                state = answerState;
                finished = round;
                changed.notify_all();
            }
        });
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 200);
    int lost = 0;
    int rounds = 0;
    double longestEnd = 0.0;
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    HandleSlot* const slot = HandleSlots::Find(m_stmt);
    for (; (rounds < MOST_ROUNDS) && ((rounds < LEAST_ROUNDS) || (Clock::now() < end)) && (0 == lost); ++rounds)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++started;
            changed.notify_all();
        }
        const Clock::time_point held = Clock::now() + HANG_LIMIT;
        while (!HandleSlots::IsHeldByLongCall(slot) && (Clock::now() < held))
        {
        }
        const Clock::time_point cancelAt = Clock::now() + std::chrono::microseconds(delay(random));
        while (Clock::now() < cancelAt)
        {
        }
        const Clock::time_point cancelled = Clock::now();
        ASSERT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, HANG_LIMIT, [&]() { return finished == started; }))
        {
            ++lost;
            lock.unlock();
            FakeExecutionLatch::Open(m_latch);
            lock.lock();
            changed.wait_for(lock, HANG_LIMIT, [&]() { return finished == started; });
            break;
        }
        longestEnd = std::max(longestEnd, SecondsSince(cancelled));
        EXPECT_EQ(SQL_ERROR, result);
        EXPECT_EQ("HY008", state);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        isDone = true;
        changed.notify_all();
    }
    executor.join();
    std::printf("%d rounds, %d cancels lost, an execution ended at most %.4f s after its cancel\n", rounds,
                lost, longestEnd);
    EXPECT_EQ(0, lost) << "a cancel that came after the execution held its statement was lost";
    FakeExecutionLatch::Close(m_latch);
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt)) << "a cancel with nothing running";
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, Text("UPDATE"), SQL_NTS)) << "and the next query runs as usual";
}

// A statement's own descriptors stay with it: their free answers HY017, on the descriptor itself (where
// the application reads it, and where no other call's records on the connection are replaced).
TEST_F(TeardownPlanExportConcurrencyTest, TheFreeOfAnImplicitDescriptorIsRefusedOnIt)
{
    for (SQLINTEGER attribute :
         {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_ROW_DESC, SQL_ATTR_IMP_PARAM_DESC})
    {
        SCOPED_TRACE(attribute);
        const SQLHANDLE descriptor = DescriptorAttribute(m_stmt, attribute);
        EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
        EXPECT_EQ("HY017", StateOf(SQL_HANDLE_DESC, descriptor));
        EXPECT_EQ(0, RecordCount(SQL_HANDLE_DBC, m_dbc));
        SQLSMALLINT count = -1;
        EXPECT_NE(SQL_INVALID_HANDLE, SQLGetDescField(descriptor, 0, SQL_DESC_COUNT, &count, 0, nullptr))
            << "the descriptor stays";
    }
}
