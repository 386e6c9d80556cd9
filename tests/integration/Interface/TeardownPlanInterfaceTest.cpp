// Teardowns that meet a copy of descriptors or an asynchronous run through the descriptors they delete,
// asked of the driver through the manager: a teardown that would wait for the run answers HY010 at once
// and leaves the handle as it was, so that the run still ends by its latch or by SQLCancel.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A latched run ends by itself only after RUN_SECONDS; a teardown that has not answered within
// HANG_LIMIT waits for the run. Both leave room for a loaded machine: an answer that comes at once on
// idle CPUs comes well within HANG_LIMIT, printed beside it.
const int RUN_SECONDS = 60;
const milliseconds HANG_LIMIT(10000);
// The copy still has not returned after this long: it waits for the run.
const milliseconds COPY_WAITS(200);

// The teardown of the copy's target that meets the copy.
enum class Teardown
{
    // SQLFreeHandle of the target: the explicit descriptor, or the statement whose ARD it is.
    FREE_TARGET,
    // SQLFreeHandle of the target's connection (another than the running statement's).
    FREE_TARGET_CONNECTION
};

struct CopyCase
{
    const char* m_name;
    // The running statement's descriptor the copy reads.
    SQLINTEGER m_source;
    // The target: an explicit descriptor, else the ARD of a statement.
    bool m_isExplicitTarget;
    // The target's connection: the running statement's own, else another one.
    bool m_isSameConnection;
    Teardown m_teardown;
};

// Where a manager stands between the application and the driver's answer, why; else "".
const char* const CONNECTED_FREE =
    "the manager refuses to free a connected connection itself (HY010), and on SQLDisconnect lets go of "
    "its own records of the connection's descriptors while the copy still uses one";
const char* const HANDLE_LET_GO =
    "iODBC lets go of its own handle whatever the driver answers: the driver's HY010 comes back, but the "
    "handle and that record are gone, and the call still inside iODBC on the other thread uses what it let "
    "go (the process aborts)";

std::string CopyCaseHeldBack(const CopyCase& in_case)
{
    if (IsDirect())
    {
        return "";
    }
    if (Teardown::FREE_TARGET_CONNECTION == in_case.m_teardown)
    {
        return CONNECTED_FREE;
    }
    if ("iODBC" == ManagerName())
    {
        return HANDLE_LET_GO;
    }
    if (in_case.m_isExplicitTarget)
    {
        return "unixODBC lets go of its own descriptor and answers SQL_SUCCESS whatever the driver answers, "
               "while the copy on the other thread still uses it";
    }
    return "";
}

// unixODBC keeps no record of a refused SQLFreeHandle(SQL_HANDLE_STMT) for SQLGetDiagRec to read; the
// driver posts it all the same, as the direct calls show.
bool IsStatementFreeRecordKept()
{
    return "unixODBC" != ManagerName();
}

class TeardownPlanInterfaceTest : public ConnectedStatementTest
{
protected:
    // The execution of in_sql on in_statement on a thread of its own, which names itself in io_runThread
    // first, so that a call beside it can be seen asleep on a lock that thread owns.
    static std::unique_ptr<BoundedCall> StartRun(SQLHSTMT in_statement, const std::string& in_sql,
                                                 const std::shared_ptr<std::atomic<pid_t>>& io_runThread)
    {
        return std::make_unique<BoundedCall>(
            [in_statement, in_sql, io_runThread]()
            {
                io_runThread->store(KernelThreadId());
                return Api().SQLExecDirect(in_statement, Text(in_sql), SQL_NTS);
            });
    }

    void SetUp() override
    {
        m_latch = FilesFolder() + "teardown-plan-" + std::to_string(::getpid()) + ".latch";
        m_query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
        FakeExecutionLatch::Close(m_latch);
        ConnectedStatementTest::SetUp();
    }

    // A run still held (a failed test) ends before the statement goes.
    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        Api().SQLCancel(m_stmt);
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while (IsRunHeld() && (Clock::now() < end))
        {
            std::this_thread::sleep_for(milliseconds(1));
        }
        ConnectedStatementTest::TearDown();
        FakeExecutionLatch::Close(m_latch);
    }

    bool IsRunHeld() const
    {
        return (0 == ::access((m_latch + ".entered").c_str(), F_OK)) &&
               !FakeExecutionLatch::HasEnded(m_latch);
    }

    SQLHANDLE DescriptorAttribute(SQLHSTMT in_statement, SQLINTEGER in_attribute)
    {
        SQLHANDLE descriptor = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(in_statement, in_attribute, &descriptor, 0, nullptr));
        return descriptor;
    }

    SQLHANDLE AllocHandle(SQLSMALLINT in_type, SQLHANDLE in_parent)
    {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(in_type, in_parent, &handle));
        return handle;
    }

    // m_stmt's asynchronous run, held on the latch.
    void StartAsynchronousRun()
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_stmt, Text(m_query), SQL_NTS));
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    }

    // Ends m_stmt's asynchronous run by SQLCancel: the poll answers HY008.
    void CancelAsynchronousRun()
    {
        EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_stmt, Text(m_query), SQL_NTS))
            << "the run goes on";
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
        EXPECT_EQ(SQL_ERROR, Poll([this]() { return Api().SQLExecDirect(m_stmt, Text(m_query), SQL_NTS); }));
        ExpectState("HY008");
        EXPECT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0));
    }

    // A call that meets a long call (or a run) it must not wait for: HY010 from the driver, within the
    // hang check; the time it took is printed.
    void ExpectRefusedAtOnce(const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle,
                             std::function<SQLRETURN()> in_call, bool in_isRecordKept = true)
    {
        SQLRETURN result = SQL_SUCCESS;
        milliseconds took(0);
        if (!WithinLimit(std::move(in_call), HANG_LIMIT, result, took))
        {
            DumpThreadStacks((std::string(in_what) + " waits for the run").c_str());
            FAIL() << in_what << " has not answered within " << HANG_LIMIT.count()
                   << " ms: it waits for the run";
        }
        const DiagRecord record = ReadDiagRec(in_type, in_handle);
        std::printf("%s: %s answered %d (%s) in %lld ms (HY010 at once expected; hang check %lld ms)\n",
                    ManagerName().c_str(), in_what, static_cast<int>(result), record.m_message.c_str(),
                    static_cast<long long>(took.count()), static_cast<long long>(HANG_LIMIT.count()));
        EXPECT_EQ(SQL_ERROR, result) << in_what;
        if (in_isRecordKept)
        {
            EXPECT_EQ("HY010", record.m_state) << in_what << ": " << record.m_message;
            EXPECT_EQ(0u, record.m_message.find("[Orlek]")) << in_what << " was not answered by the driver";
        }
    }

    std::string m_latch;
    // Alive as long as the test: an asynchronous run is polled with the text it started with.
    std::string m_query;
};

class CopyDuringRunTest : public TeardownPlanInterfaceTest, public ::testing::WithParamInterface<CopyCase>
{
};

}  // namespace

// SQLCopyDesc reads a descriptor of a statement whose synchronous run goes, and so waits for that run:
// it is a long call, and the free of its target, or of the target's connection (which marks the
// connection's explicit descriptors and statements), answers HY010 at once instead of waiting for the
// run, its own record first: a call on the target that failed before leaves none. Once the run ends, the
// copy goes through and the free made again succeeds.
TEST_P(CopyDuringRunTest, TheTeardownOfTheTargetAnswersAtOnce)
{
    const CopyCase& copy = GetParam();
    const std::string heldBack = CopyCaseHeldBack(copy);
    if (!heldBack.empty())
    {
        GTEST_SKIP() << heldBack;
    }
    const SQLHANDLE source = DescriptorAttribute(m_stmt, copy.m_source);
    std::unique_ptr<Handles> other;
    SQLHDBC targetConnection = m_handles.m_dbc;
    if (!copy.m_isSameConnection)
    {
        other.reset(new Handles());
        other->Connect();
        targetConnection = other->m_dbc;
    }
    const SQLHSTMT targetStatement =
        copy.m_isExplicitTarget ? SQL_NULL_HSTMT : AllocHandle(SQL_HANDLE_STMT, targetConnection);
    const SQLHANDLE target = copy.m_isExplicitTarget
                                 ? AllocHandle(SQL_HANDLE_DESC, targetConnection)
                                 : DescriptorAttribute(targetStatement, SQL_ATTR_APP_ROW_DESC);

    const std::string query = m_query;
    const SQLHSTMT statement = m_stmt;
    BoundedCall run([statement, query]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    BoundedCall copied([source, target]() { return Api().SQLCopyDesc(source, target); });
    ASSERT_FALSE(copied.WaitFor(COPY_WAITS)) << "the copy waits for the run";

    if (Teardown::FREE_TARGET_CONNECTION == copy.m_teardown)
    {
        ExpectRefusedAtOnce("the free of the target's connection", SQL_HANDLE_DBC, targetConnection,
                            [targetConnection]()
                            { return Api().SQLFreeHandle(SQL_HANDLE_DBC, targetConnection); });
    }
    else if (copy.m_isExplicitTarget)
    {
        // A call on the target that failed and returned before the free began: its record is none of the
        // free's, whose first record is its own HY010.
        const SQLSMALLINT UNKNOWN_FIELD = 9999;
        EXPECT_EQ(SQL_ERROR, Api().SQLSetDescField(target, 0, UNKNOWN_FIELD, nullptr, 0));
        ExpectRefusedAtOnce("the free of the target", SQL_HANDLE_DESC, target,
                            [target]() { return Api().SQLFreeHandle(SQL_HANDLE_DESC, target); });
    }
    else
    {
        ExpectRefusedAtOnce(
            "the free of the target's statement", SQL_HANDLE_STMT, targetStatement,
            [targetStatement]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, targetStatement); },
            IsStatementFreeRecordKept());
    }

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run.WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    EXPECT_TRUE(SQL_SUCCEEDED(run.Result()) || (SQL_NO_DATA == run.Result())) << run.Result();
    ASSERT_TRUE(copied.WaitFor(HANG_LIMIT)) << "the copy did not end with the run";
    EXPECT_TRUE(SQL_SUCCEEDED(copied.Result())) << ReadDiagRec(SQL_HANDLE_DESC, target).m_message;
    if (copy.m_isExplicitTarget)
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, target));
    }
    else
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, targetStatement));
    }
    // The other connection goes with its Handles: disconnected, then freed.
}

INSTANTIATE_TEST_SUITE_P(
    FromARunningStatement, CopyDuringRunTest,
    ::testing::Values(
        CopyCase{"IrdToExplicitSameConnection", SQL_ATTR_IMP_ROW_DESC, true, true, Teardown::FREE_TARGET},
        CopyCase{"IrdToExplicitOtherConnection", SQL_ATTR_IMP_ROW_DESC, true, false, Teardown::FREE_TARGET},
        CopyCase{"IrdToArdOtherConnection", SQL_ATTR_IMP_ROW_DESC, false, false, Teardown::FREE_TARGET},
        CopyCase{"IpdToExplicitSameConnection", SQL_ATTR_IMP_PARAM_DESC, true, true, Teardown::FREE_TARGET},
        CopyCase{"IpdToArdOtherConnection", SQL_ATTR_IMP_PARAM_DESC, false, false, Teardown::FREE_TARGET},
        CopyCase{"IrdToExplicitFreeOfItsConnection", SQL_ATTR_IMP_ROW_DESC, true, false,
                 Teardown::FREE_TARGET_CONNECTION},
        CopyCase{"IpdToArdFreeOfItsConnection", SQL_ATTR_IMP_PARAM_DESC, false, false,
                 Teardown::FREE_TARGET_CONNECTION}),
    [](const ::testing::TestParamInfo<CopyCase>& in_info) { return std::string(in_info.param.m_name); });

// The short calls on a statement whose ARD is the copy's target, beside a copy that waits for the run of
// the source's statement: none waits for the copy, which waits for that run holding no lock of its
// target; so the statement's free, which waits for its short calls, and its connection's disconnect
// answer at once as well, long before the run's latch would let it end.
struct LatchOpenedOnExit
{
    explicit LatchOpenedOnExit(const std::string& in_latch) : m_latch(in_latch) {}
    ~LatchOpenedOnExit() { FakeExecutionLatch::Open(m_latch); }
    const std::string m_latch;
};

// Calls beside a copy that waits for a run.
class BesideCopyTest : public TeardownPlanInterfaceTest
{
protected:
    // io_call has answered in_expected within the hang check from now; the time it took from in_start
    // is printed.
    void ExpectAnsweredAtOnce(const char* in_what, SQLRETURN in_expected, BoundedCall& io_call,
                              Clock::time_point in_start, SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        if (!io_call.WaitFor(HANG_LIMIT))
        {
            DumpThreadStacks((std::string(in_what) + " waits for the run").c_str());
            FAIL() << in_what << " has not answered within " << HANG_LIMIT.count()
                   << " ms: it waits for the run through the copy";
        }
        const long long took =
            std::chrono::duration_cast<milliseconds>(io_call.EndedAt() - in_start).count();
        std::printf("%s: %s answered %d in %lld ms (at once expected; hang check %lld ms, the run's latch %d s)%s%s\n",
                    ManagerName().c_str(), in_what, static_cast<int>(io_call.Result()), took,
                    static_cast<long long>(HANG_LIMIT.count()), RUN_SECONDS,
                    (in_expected == io_call.Result()) ? "" : ": ",
                    (in_expected == io_call.Result()) ? "" : ReadDiagRec(in_type, in_handle).m_message.c_str());
        EXPECT_EQ(in_expected, io_call.Result()) << in_what;
    }
};

class ShortCallsBesideCopyDuringRunTest : public BesideCopyTest, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(ShortCallsBesideCopyDuringRunTest, NoneWaitsForTheRun)
{
    const CopyCase& copy = GetParam();
    if ((Teardown::FREE_TARGET_CONNECTION == copy.m_teardown) && !IsDirect())
    {
        GTEST_SKIP() << "the manager lets go of its own records of the connection's descriptors on "
                        "SQLDisconnect while the copy on the other thread still uses one";
    }
    const SQLHANDLE source = DescriptorAttribute(m_stmt, copy.m_source);
    Handles other;
    other.Connect();
    const SQLHDBC connection = other.m_dbc;
    const SQLHANDLE target = AllocHandle(SQL_HANDLE_DESC, connection);
    const SQLHSTMT targetStatement = AllocHandle(SQL_HANDLE_STMT, connection);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(targetStatement, SQL_ATTR_APP_ROW_DESC, target, 0));

    const std::string query = m_query;
    const SQLHSTMT statement = m_stmt;
    BoundedCall run([statement, query]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); });
    // Calls that waited for the run (a failed test) end before the other connection goes.
    const LatchOpenedOnExit opened(m_latch);
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    BoundedCall copied([source, target]() { return Api().SQLCopyDesc(source, target); });
    ASSERT_FALSE(copied.WaitFor(COPY_WAITS)) << "the copy waits for the run";

    // The application's other thread goes on with the target's statement meanwhile (one thread: iODBC
    // refuses a second call on a statement while one runs).
    static SQLINTEGER column = 0;
    static SQLLEN indicator = 0;
    const Clock::time_point shortCallsStart = Clock::now();
    BoundedCall shortCalls(
        [targetStatement]()
        {
            const SQLRETURN bound =
                Api().SQLBindCol(targetStatement, 1, SQL_C_SLONG, &column, sizeof(column), &indicator);
            if (SQL_SUCCESS != bound)
            {
                return bound;
            }
            return Api().SQLSetStmtAttr(targetStatement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(2),
                                        0);
        });
    shortCalls.WaitFor(COPY_WAITS);
    const Clock::time_point teardownStart = Clock::now();
    if (Teardown::FREE_TARGET == copy.m_teardown)
    {
        BoundedCall freed([targetStatement]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, targetStatement); });
        ASSERT_NO_FATAL_FAILURE(ExpectAnsweredAtOnce("the free of the target's statement", SQL_SUCCESS, freed,
                                                     teardownStart, SQL_HANDLE_STMT, targetStatement));
    }
    else
    {
        // The target stays with its connection, disconnected; the copy still goes through.
        BoundedCall disconnected([connection]() { return Api().SQLDisconnect(connection); });
        ASSERT_NO_FATAL_FAILURE(ExpectAnsweredAtOnce("the disconnect of the target's connection", SQL_SUCCESS,
                                                     disconnected, teardownStart, SQL_HANDLE_DBC, connection));
        other.m_isConnected = false;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredAtOnce(
        "SQLBindCol, then SQLSetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE), on the target's statement", SQL_SUCCESS,
        shortCalls, shortCallsStart, SQL_HANDLE_STMT, targetStatement));

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run.WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    ASSERT_TRUE(copied.WaitFor(HANG_LIMIT)) << "the copy did not end with the run";
    EXPECT_TRUE(SQL_SUCCEEDED(copied.Result())) << ReadDiagRec(SQL_HANDLE_DESC, target).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, target));
}

// The target is an explicit descriptor on another connection, the ARD of a statement there; the
// teardown is that statement's free, or its connection's disconnect (SQLDisconnect, not the free).
INSTANTIATE_TEST_SUITE_P(
    FromARunningStatement, ShortCallsBesideCopyDuringRunTest,
    ::testing::Values(CopyCase{"IpdThenFree", SQL_ATTR_IMP_PARAM_DESC, true, false, Teardown::FREE_TARGET},
                      CopyCase{"IpdThenDisconnect", SQL_ATTR_IMP_PARAM_DESC, true, false,
                               Teardown::FREE_TARGET_CONNECTION},
                      CopyCase{"IrdThenFree", SQL_ATTR_IMP_ROW_DESC, true, false, Teardown::FREE_TARGET},
                      CopyCase{"IrdThenDisconnect", SQL_ATTR_IMP_ROW_DESC, true, false,
                               Teardown::FREE_TARGET_CONNECTION}),
    [](const ::testing::TestParamInfo<CopyCase>& in_info) { return std::string(in_info.param.m_name); });

// The other side: the copy's target is the APD of a statement whose run holds it, its source the IRD of
// an idle statement. The copy waits for the run holding none of its locks, the source's statement's
// included: a short call on that statement (SQLBindCol takes its lock), and its SQL_CLOSE, which waits
// for the short calls under way, answer at once.
class SourceCallsBesideCopyDuringRunTest : public BesideCopyTest
{
};

TEST_F(SourceCallsBesideCopyDuringRunTest, NoneWaitsForTheRun)
{
    const SQLHANDLE target = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, target, 0));
    const SQLHSTMT sourceStatement = AllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc);
    // Prepared, so that its IRD describes a result to copy.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(sourceStatement, Text(m_query), SQL_NTS));
    const SQLHANDLE source = DescriptorAttribute(sourceStatement, SQL_ATTR_IMP_ROW_DESC);

    const std::string query = m_query;
    const SQLHSTMT statement = m_stmt;
    BoundedCall run([statement, query]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); });
    const LatchOpenedOnExit opened(m_latch);
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    BoundedCall copied([source, target]() { return Api().SQLCopyDesc(source, target); });
    ASSERT_FALSE(copied.WaitFor(COPY_WAITS)) << "the copy waits for the run";

    const Clock::time_point shortCallStart = Clock::now();
    static SQLINTEGER column = 0;
    static SQLLEN indicator = 0;
    BoundedCall bound(
        [sourceStatement]()
        { return Api().SQLBindCol(sourceStatement, 1, SQL_C_SLONG, &column, sizeof(column), &indicator); });
    bound.WaitFor(COPY_WAITS);
    const Clock::time_point closeStart = Clock::now();
    BoundedCall closed([sourceStatement]() { return Api().SQLFreeStmt(sourceStatement, SQL_CLOSE); });
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredAtOnce("SQL_CLOSE on the source's statement", SQL_SUCCESS, closed,
                                                 closeStart, SQL_HANDLE_STMT, sourceStatement));
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredAtOnce("SQLBindCol on the source's statement", SQL_SUCCESS, bound,
                                                 shortCallStart, SQL_HANDLE_STMT, sourceStatement));

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run.WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    ASSERT_TRUE(copied.WaitFor(HANG_LIMIT)) << "the copy did not end with the run";
    EXPECT_TRUE(SQL_SUCCEEDED(copied.Result())) << ReadDiagRec(SQL_HANDLE_DESC, target).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, sourceStatement));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, target));
}

// A copy from the IRD or IPD of a statement whose asynchronous run goes is refused at once (HY010 on the
// target), and the run can still be cancelled; once it has ended, a copy goes through.
TEST_F(TeardownPlanInterfaceTest, ACopyFromADescriptorOfAnAsynchronousRunIsRefused)
{
    if ("unixODBC" == ManagerName())
    {
        GTEST_SKIP()
            << "unixODBC refuses the copy itself (HY010 on the source), the source's statement being in "
               "an asynchronous state";
    }
    const SQLHANDLE ird = DescriptorAttribute(m_stmt, SQL_ATTR_IMP_ROW_DESC);
    const SQLHANDLE ipd = DescriptorAttribute(m_stmt, SQL_ATTR_IMP_PARAM_DESC);
    const SQLHANDLE target = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    StartAsynchronousRun();
    ExpectRefusedAtOnce("the copy from the IRD", SQL_HANDLE_DESC, target,
                        [ird, target]() { return Api().SQLCopyDesc(ird, target); });
    ExpectRefusedAtOnce("the copy from the IPD", SQL_HANDLE_DESC, target,
                        [ipd, target]() { return Api().SQLCopyDesc(ipd, target); });
    CancelAsynchronousRun();
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCopyDesc(ipd, target)) << ReadDiagRec(SQL_HANDLE_DESC, target).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, target));
}

// A teardown refused because of an asynchronous run (HY010), and the poll that then collects the run's
// end after a cancel: that poll's first record is the run's own end (HY008), the refusal's record coming
// after it, so that an application reading one record reports the cancel.
class AsynchronousRunTeardownPlanInterfaceTest : public TeardownPlanInterfaceTest,
                                                   public ::testing::WithParamInterface<const char*>
{
};

TEST_P(AsynchronousRunTeardownPlanInterfaceTest, ThePollReportsTheRunsEndFirst)
{
    const std::string teardown = GetParam();
    if (("SQLFreeHandle" == teardown) && ("iODBC" == ManagerName()))
    {
        GTEST_SKIP() << HANDLE_LET_GO;
    }
    StartAsynchronousRun();
    const SQLHSTMT statement = m_stmt;
    const SQLHDBC connection = m_handles.m_dbc;
    if ("SQLDisconnect" == teardown)
    {
        ExpectRefusedAtOnce("SQLDisconnect", SQL_HANDLE_DBC, connection,
                            [connection]() { return Api().SQLDisconnect(connection); }, IsDirect());
    }
    else if ("SQL_CLOSE" == teardown)
    {
        ExpectRefusedAtOnce("SQLFreeStmt(SQL_CLOSE)", SQL_HANDLE_STMT, statement,
                            [statement]() { return Api().SQLFreeStmt(statement, SQL_CLOSE); }, IsDirect());
    }
    else
    {
        ExpectRefusedAtOnce("the free of the statement", SQL_HANDLE_STMT, statement,
                            [statement]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, statement); },
                            IsDirect());
    }
    EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_stmt, Text(m_query), SQL_NTS)) << "the run goes on";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return Api().SQLExecDirect(m_stmt, Text(m_query), SQL_NTS); }));
    const SQLINTEGER count = DiagRecordCount(SQL_HANDLE_STMT, m_stmt);
    std::printf("%s: after the refused %s, the poll's records:", ManagerName().c_str(), teardown.c_str());
    for (SQLSMALLINT record = 1; record <= count; ++record)
    {
        std::printf(" %s", ReadDiagRec(SQL_HANDLE_STMT, m_stmt, record).m_state.c_str());
    }
    std::printf("\n");
    ExpectState("HY008");
}

INSTANTIATE_TEST_SUITE_P(FreeCloseOrDisconnect, AsynchronousRunTeardownPlanInterfaceTest,
                         ::testing::Values("SQLFreeHandle", "SQL_CLOSE", "SQLDisconnect"),
                         [](const ::testing::TestParamInfo<const char*>& in_info)
                         {
                             const std::string name = in_info.param;
                             return ("SQL_CLOSE" == name) ? std::string("Close") : name.substr(3);
                         });

class DescriptorOfAnAsynchronousRunTest : public TeardownPlanInterfaceTest,
                                          public ::testing::WithParamInterface<SQLINTEGER>
{
};

// The free of an explicit descriptor that a statement with an asynchronous run uses as its ARD or APD
// answers HY010 at once and changes nothing: the run can still be cancelled, and the free made again
// afterwards succeeds, the statement back on its own descriptor.
TEST_P(DescriptorOfAnAsynchronousRunTest, ItsFreeIsRefusedAtOnce)
{
    if ("unixODBC" == ManagerName())
    {
        GTEST_SKIP()
            << "unixODBC refuses the free itself (HY010), a statement that uses the descriptor being in "
               "an asynchronous state";
    }
    if ("iODBC" == ManagerName())
    {
        GTEST_SKIP() << HANDLE_LET_GO;
    }
    const SQLINTEGER attribute = GetParam();
    const SQLHANDLE descriptor = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, attribute, descriptor, 0));
    StartAsynchronousRun();
    ExpectRefusedAtOnce("the free of the descriptor", SQL_HANDLE_DESC, descriptor,
                        [descriptor]() { return Api().SQLFreeHandle(SQL_HANDLE_DESC, descriptor); });
    CancelAsynchronousRun();
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_NE(descriptor, DescriptorAttribute(m_stmt, attribute)) << "the statement went back to its own";
}

INSTANTIATE_TEST_SUITE_P(AsArdOrApd, DescriptorOfAnAsynchronousRunTest,
                         ::testing::Values(SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC),
                         [](const ::testing::TestParamInfo<SQLINTEGER>& in_info)
                         { return std::string((SQL_ATTR_APP_ROW_DESC == in_info.param) ? "Ard" : "Apd"); });

// Two statements share an explicit descriptor; one runs (an execution holds its APD's lock for as long as
// it runs), the other runs nothing. The idle statement's free, or its SQL_CLOSE, goes through while the run
// is still held: another statement's run is no reason to refuse it. When a binding call of the idle
// statement waits meanwhile for the descriptor's lock, the teardown's mark makes that call give up
// (HY010), and the teardown goes through without waiting for the run.
enum class IdleCall
{
    NONE,
    BIND_PARAMETER,
    BIND_COL,
    // SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE), kept in the APD's header.
    PARAMSET_SIZE
};

struct SharedDescriptorCase
{
    const char* m_name;
    // How the running statement uses the descriptor, and how the idle one does.
    SQLINTEGER m_runAttribute;
    SQLINTEGER m_idleAttribute;
    IdleCall m_idleCall;
    // SQLFreeStmt(SQL_CLOSE) of the idle statement, else its free.
    bool m_isClose;
};

void PrintTo(const SharedDescriptorCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

// Where a manager stands between the application and the case, why; else "".
std::string SharedDescriptorCaseHeldBack(const SharedDescriptorCase& in_case)
{
    if ((IdleCall::NONE != in_case.m_idleCall) && ("iODBC" == ManagerName()))
    {
        return "iODBC answers the teardown itself (function sequence error) while its own call on the "
               "statement is under way, and never asks the driver";
    }
    return "";
}

SQLRETURN CallOnIdle(IdleCall in_call, SQLHSTMT in_statement)
{
    static SQLINTEGER value = 0;
    static SQLLEN indicator = 0;
    switch (in_call)
    {
        case IdleCall::BIND_PARAMETER:
            return Api().SQLBindParameter(in_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                          &value, 0, &indicator);
        case IdleCall::BIND_COL:
            return Api().SQLBindCol(in_statement, 1, SQL_C_SLONG, &value, 0, &indicator);
        case IdleCall::PARAMSET_SIZE:
            return Api().SQLSetStmtAttr(in_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2),
                                        0);
        case IdleCall::NONE:
            break;
    }
    return SQL_SUCCESS;
}

// Waits within the hang check until io_call's thread sleeps on a lock that the run's thread owns.
void ExpectWaitingForTheRun(BoundedCall& io_call, const std::atomic<pid_t>& in_callThread,
                            const std::atomic<pid_t>& in_runThread, SQLHSTMT in_statement)
{
    // The call sleeps on the lock in spans, looking in between whether it is to give way: it is seen
    // asleep once, not read again.
    const Clock::time_point end = Clock::now() + HANG_LIMIT;
    bool isSeenAsleep = false;
    while ((Clock::now() < end) && !io_call.HasReturned() && !isSeenAsleep)
    {
        isSeenAsleep = (0 != in_callThread.load()) && (in_runThread.load() == LockOwnerAwaitedBy(in_callThread.load()));
        if (!isSeenAsleep)
        {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    ASSERT_FALSE(io_call.HasReturned()) << "the idle statement's call did not wait for the run: "
                                        << ReadDiagRec(SQL_HANDLE_STMT, in_statement).m_message;
    ASSERT_TRUE(isSeenAsleep) << "the idle statement's call never waited for the run's lock";
}

class SharedDescriptorTeardownTest : public TeardownPlanInterfaceTest,
                                     public ::testing::WithParamInterface<SharedDescriptorCase>
{
};

TEST_P(SharedDescriptorTeardownTest, TheIdleStatementsTeardownGoesThroughBesideTheRun)
{
    const SharedDescriptorCase& shared = GetParam();
    const std::string heldBack = SharedDescriptorCaseHeldBack(shared);
    if (!heldBack.empty())
    {
        GTEST_SKIP() << heldBack;
    }
    const SQLHANDLE descriptor = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, shared.m_runAttribute, descriptor, 0));
    const SQLHSTMT idle = AllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(idle, shared.m_idleAttribute, descriptor, 0));
    const std::function<SQLRETURN()> teardown =
        shared.m_isClose
            ? std::function<SQLRETURN()>([idle]() { return Api().SQLFreeStmt(idle, SQL_CLOSE); })
            : std::function<SQLRETURN()>([idle]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, idle); });
    const char* const what =
        shared.m_isClose ? "SQLFreeStmt(SQL_CLOSE) of the idle statement" : "the free of the idle statement";

    // Shared with the calls' threads, which a hung call outlives the test with.
    const std::shared_ptr<std::atomic<pid_t>> runThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::shared_ptr<std::atomic<pid_t>> callThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::unique_ptr<BoundedCall> run = StartRun(m_stmt, m_query, runThread);
    const LatchOpenedOnExit opened(m_latch);
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    std::unique_ptr<BoundedCall> idleCall;
    if (IdleCall::NONE != shared.m_idleCall)
    {
        const IdleCall call = shared.m_idleCall;
        idleCall.reset(new BoundedCall(
            [call, idle, callThread]()
            {
                callThread->store(KernelThreadId());
                return CallOnIdle(call, idle);
            }));
        // The event the teardown must meet: the call sleeps on a lock that the run's thread owns.
        ASSERT_NO_FATAL_FAILURE(ExpectWaitingForTheRun(*idleCall, *callThread, *runThread, idle));
    }

    SQLRETURN result = SQL_ERROR;
    milliseconds took(0);
    if (!WithinLimit(teardown, HANG_LIMIT, result, took))
    {
        DumpThreadStacks((std::string(what) + " waits for the run").c_str());
        FAIL() << what << " has not answered within " << HANG_LIMIT.count() << " ms: it waits for the run";
    }
    const bool isRunHeld = !FakeExecutionLatch::HasEnded(m_latch);
    std::printf("%s: %s answered %d in %lld ms beside the held run (hang check %lld ms)\n",
                ManagerName().c_str(), what, static_cast<int>(result), static_cast<long long>(took.count()),
                static_cast<long long>(HANG_LIMIT.count()));
    EXPECT_EQ(SQL_SUCCESS, result) << what << ": "
                                   << (shared.m_isClose ? ReadDiagRec(SQL_HANDLE_STMT, idle).m_message : "");
    EXPECT_TRUE(isRunHeld) << what << " waited for the run";
    if (idleCall)
    {
        ASSERT_TRUE(idleCall->WaitFor(HANG_LIMIT)) << "the idle statement's call still waits for the run";
        EXPECT_FALSE(FakeExecutionLatch::HasEnded(m_latch)) << "the idle statement's call ended with the run";
        EXPECT_EQ(SQL_ERROR, idleCall->Result()) << "the call went on after the teardown's mark";
        if (shared.m_isClose)
        {
            // The close, a later call on the statement, may have cleared the call's record already.
            const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, idle);
            EXPECT_TRUE((SQL_NO_DATA == record.m_result) || ("HY010" == record.m_state))
                << record.m_state << ": " << record.m_message;
        }
    }

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run->WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    EXPECT_TRUE(SQL_SUCCEEDED(run->Result()) || (SQL_NO_DATA == run->Result()))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    if (shared.m_isClose)
    {
        // The close changed nothing of the statement's use of the descriptor: the call now goes through.
        EXPECT_EQ(SQL_SUCCESS, CallOnIdle(shared.m_idleCall, idle))
            << ReadDiagRec(SQL_HANDLE_STMT, idle).m_message;
        EXPECT_EQ(descriptor, DescriptorAttribute(idle, shared.m_idleAttribute));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, idle));
    }
    else if (IsDirect())
    {
        EXPECT_EQ(SQL_INVALID_HANDLE, CallOnIdle(IdleCall::BIND_COL, idle)) << "the free did not go through";
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
}

// The descriptor as both statements' ARD or APD, or as the run's APD and the idle statement's ARD; the
// idle statement's call, when it has one, waits for the run's hold of the descriptor.
INSTANTIATE_TEST_SUITE_P(
    SharedArdOrApd, SharedDescriptorTeardownTest,
    ::testing::Values(
        SharedDescriptorCase{"ArdFree", SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_ROW_DESC, IdleCall::NONE, false},
        SharedDescriptorCase{"ArdClose", SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_ROW_DESC, IdleCall::NONE, true},
        SharedDescriptorCase{"ApdFree", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_PARAM_DESC, IdleCall::NONE,
                             false},
        SharedDescriptorCase{"ApdClose", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_PARAM_DESC, IdleCall::NONE,
                             true},
        SharedDescriptorCase{"ApdBindParameterFree", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_PARAM_DESC,
                             IdleCall::BIND_PARAMETER, false},
        SharedDescriptorCase{"ApdBindParameterClose", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_PARAM_DESC,
                             IdleCall::BIND_PARAMETER, true},
        SharedDescriptorCase{"ApdParamsetSizeFree", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_PARAM_DESC,
                             IdleCall::PARAMSET_SIZE, false},
        SharedDescriptorCase{"ApdAsArdBindColFree", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_ROW_DESC,
                             IdleCall::BIND_COL, false},
        SharedDescriptorCase{"ApdAsArdBindColClose", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_ROW_DESC,
                             IdleCall::BIND_COL, true}),
    [](const ::testing::TestParamInfo<SharedDescriptorCase>& in_info)
    { return std::string(in_info.param.m_name); });

// A teardown refused at its marks changes nothing: the disconnect of the connection meets the run and
// answers HY010 at once, and the idle statement's binding call that waits for the shared descriptor goes
// on waiting, then goes through once the run has ended.
TEST_F(TeardownPlanInterfaceTest, ARefusedDisconnectLeavesTheWaitingBindingCallToItsWait)
{
    const SQLHANDLE descriptor = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, descriptor, 0));
    const SQLHSTMT idle = AllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(idle, SQL_ATTR_APP_PARAM_DESC, descriptor, 0));
    const std::shared_ptr<std::atomic<pid_t>> runThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::shared_ptr<std::atomic<pid_t>> callThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::unique_ptr<BoundedCall> run = StartRun(m_stmt, m_query, runThread);
    const LatchOpenedOnExit opened(m_latch);
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    BoundedCall bound(
        [idle, callThread]()
        {
            callThread->store(KernelThreadId());
            return CallOnIdle(IdleCall::BIND_PARAMETER, idle);
        });
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForTheRun(bound, *callThread, *runThread, idle));

    const SQLHDBC connection = m_handles.m_dbc;
    ExpectRefusedAtOnce(
        "SQLDisconnect beside the run", SQL_HANDLE_DBC, connection,
        [connection]() { return Api().SQLDisconnect(connection); }, IsDirect());
    // Looked at again past the time the call takes to look at a mark.
    std::this_thread::sleep_for(COPY_WAITS);
    EXPECT_FALSE(bound.HasReturned()) << "the binding call gave up for a disconnect that was refused: "
                                      << ReadDiagRec(SQL_HANDLE_STMT, idle).m_message;

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run->WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    ASSERT_TRUE(bound.WaitFor(HANG_LIMIT)) << "the binding call did not end with the run";
    EXPECT_EQ(SQL_SUCCESS, bound.Result()) << ReadDiagRec(SQL_HANDLE_STMT, idle).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, idle));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
}

// The free of an explicit descriptor that a statement uses sets that statement back to its implicit one:
// the application tore nothing of the statement down. When a binding call of that statement waits
// meanwhile for another explicit descriptor, whose lock a sibling statement's run holds, the free does not
// wait for the run and does not make the call give up: it answers HY010 at once and changes nothing. The
// call goes on waiting and goes through once the run has ended, the statement still on the descriptor,
// whose free made again then succeeds. Through a manager the refusal itself is not seen (it lets go of
// its own descriptor whatever the driver answers), the call's wait is.
struct DetachedDescriptorCase
{
    const char* m_name;
    // How the running statement and the waiting one use the shared descriptor, and the waiting call.
    SQLINTEGER m_runAttribute;
    SQLINTEGER m_sharedAttribute;
    IdleCall m_call;
    // The waiting statement's own descriptor, the one freed.
    SQLINTEGER m_ownAttribute;
};

void PrintTo(const DetachedDescriptorCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

class DetachedDescriptorTeardownTest : public TeardownPlanInterfaceTest,
                                       public ::testing::WithParamInterface<DetachedDescriptorCase>
{
};

TEST_P(DetachedDescriptorTeardownTest, TheFreeOfTheWaitingStatementsOwnDescriptorLeavesTheCallToItsWait)
{
    const DetachedDescriptorCase& detached = GetParam();
    const SQLHANDLE shared = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, detached.m_runAttribute, shared, 0));
    const SQLHSTMT waiting = AllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(waiting, detached.m_sharedAttribute, shared, 0));
    const SQLHANDLE own = AllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(waiting, detached.m_ownAttribute, own, 0));

    const std::shared_ptr<std::atomic<pid_t>> runThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::shared_ptr<std::atomic<pid_t>> callThread = std::make_shared<std::atomic<pid_t>>(0);
    const std::unique_ptr<BoundedCall> run = StartRun(m_stmt, m_query, runThread);
    const LatchOpenedOnExit opened(m_latch);
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    const IdleCall call = detached.m_call;
    BoundedCall bound(
        [call, waiting, callThread]()
        {
            callThread->store(KernelThreadId());
            return CallOnIdle(call, waiting);
        });
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForTheRun(bound, *callThread, *runThread, waiting));

    if (IsDirect())
    {
        ExpectRefusedAtOnce("the free of the waiting statement's own descriptor", SQL_HANDLE_DESC, own,
                            [own]() { return Api().SQLFreeHandle(SQL_HANDLE_DESC, own); });
    }
    else
    {
        // The driver's refusal does not reach the application: the manager lets go of its own descriptor
        // whatever the driver answers (unixODBC answers SQL_SUCCESS, iODBC the driver's SQL_ERROR with the
        // handle and its record gone), so the descriptor is left alone afterwards. What the application
        // sees of the statement is the same: its call goes on.
        SQLRETURN result = SQL_SUCCESS;
        milliseconds took(0);
        ASSERT_TRUE(WithinLimit([own]() { return Api().SQLFreeHandle(SQL_HANDLE_DESC, own); }, HANG_LIMIT, result,
                                took))
            << "the free of the waiting statement's own descriptor waits for the run";
        std::printf("%s: the free of the waiting statement's own descriptor answered %d in %lld ms (the manager's "
                    "answer; hang check %lld ms)\n",
                    ManagerName().c_str(), static_cast<int>(result), static_cast<long long>(took.count()),
                    static_cast<long long>(HANG_LIMIT.count()));
    }
    // Looked at again past the time the call takes to look whether it is to give way.
    std::this_thread::sleep_for(COPY_WAITS);
    EXPECT_FALSE(bound.HasReturned()) << "the binding call gave up for the free of a descriptor: "
                                      << ReadDiagRec(SQL_HANDLE_STMT, waiting).m_message;

    FakeExecutionLatch::Open(m_latch);
    ASSERT_TRUE(run->WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
    ASSERT_TRUE(bound.WaitFor(HANG_LIMIT)) << "the binding call did not end with the run";
    EXPECT_EQ(SQL_SUCCESS, bound.Result()) << ReadDiagRec(SQL_HANDLE_STMT, waiting).m_message;
    if (IsDirect())
    {
        EXPECT_EQ(own, DescriptorAttribute(waiting, detached.m_ownAttribute))
            << "the refused free changed the statement";
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, own));
        EXPECT_NE(own, DescriptorAttribute(waiting, detached.m_ownAttribute)) << "the statement went back to its own";
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, waiting));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, shared));
}

// The waiting call binds a column (the shared descriptor is its ARD, the run's APD) while its own APD is
// freed, or binds a parameter (both statements' APD) while its own ARD is freed.
INSTANTIATE_TEST_SUITE_P(
    OwnArdOrApd, DetachedDescriptorTeardownTest,
    ::testing::Values(DetachedDescriptorCase{"BindColOwnApdFreed", SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_APP_ROW_DESC,
                                             IdleCall::BIND_COL, SQL_ATTR_APP_PARAM_DESC},
                      DetachedDescriptorCase{"BindParameterOwnArdFreed", SQL_ATTR_APP_PARAM_DESC,
                                             SQL_ATTR_APP_PARAM_DESC, IdleCall::BIND_PARAMETER,
                                             SQL_ATTR_APP_ROW_DESC}),
    [](const ::testing::TestParamInfo<DetachedDescriptorCase>& in_info)
    { return std::string(in_info.param.m_name); });
