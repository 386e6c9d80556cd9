// Teardowns that are refused after their marks stood, and handles that join a teardown while it waits:
// a refused teardown changes nothing (no handle it touched answers SQL_INVALID_HANDLE meanwhile), and what
// joins is in the teardown's plan before anything is deleted or reset.
#include "ExportTestSupport.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/HandleMaps.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Statement/Statement.h"
#include "integration/Step/StepHost.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeExecutionLatch;
using Orlek::ODBC::Driver;
using Orlek::ODBC::HandleSlots;
using Orlek::ODBC::TeardownKind;
using Orlek::ODBC::TeardownMarks;

namespace
{

// A hang check with room for a loaded machine.
const std::chrono::seconds HANG_LIMIT(30);

using Clock = std::chrono::steady_clock;

bool IsMarked(SQLHANDLE in_handle)
{
    return 0 != (HandleSlots::Find(in_handle)->m_word.load() & HandleSlots::CLOSING);
}

class TeardownRefusalConcurrencyTest : public LatchedExecutionTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override
    {
        LatchedExecutionTest::Configure(io_config);
        io_config.m_hasTransactions = true;
    }

    SQLRETURN SetAutocommit(SQLULEN in_value)
    {
        return SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    SQLHANDLE DescriptorAttribute(SQLHANDLE in_statement, SQLINTEGER in_attribute)
    {
        SQLHANDLE descriptor = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(in_statement, in_attribute, &descriptor, 0, nullptr));
        return descriptor;
    }

    // Waits (bounded) until the statement's asynchronous run has stored its end, which no poll has taken.
    bool AwaitTheRunsEnd()
    {
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while (Stmt().HasRunningTask() && (Clock::now() < end))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !Stmt().HasRunningTask();
    }
};

// A driver that keeps one connection's statements apart: a statement's free takes the connection's lock,
// and waits for it a bounded while only.
class StatementsKeptApart
{
public:
    StatementsKeptApart() { Driver::s_allowIncreasedStmtConc = false; }
    ~StatementsKeptApart() { Driver::s_allowIncreasedStmtConc = true; }

    StatementsKeptApart(const StatementsKeptApart&) = delete;
    StatementsKeptApart& operator=(const StatementsKeptApart&) = delete;
};

// A call (a cancel, a reading of the diagnostics) that holds the statement from another thread, admitted
// beside a teardown's marks, until released.
class AdmittedCall
{
public:
    explicit AdmittedCall(SQLHANDLE in_statement)
        : m_thread(
              [this, in_statement]()
              {
                  Orlek::ODBC::HandleHold<Orlek::ODBC::Statement> hold = Orlek::ODBC::StatementHandleMap::MapStatementHandle(
                      in_statement, Orlek::ODBC::HoldKind::ADMITTED_CALL);
                  m_isHeld.set_value(nullptr != hold.Get());
                  m_release.get_future().wait_for(HANG_LIMIT);
              })
    {
    }
    ~AdmittedCall()
    {
        Release();
        m_thread.join();
    }

    AdmittedCall(const AdmittedCall&) = delete;
    AdmittedCall& operator=(const AdmittedCall&) = delete;

    bool IsHeld()
    {
        std::future<bool> held = m_isHeld.get_future();
        return (std::future_status::ready == held.wait_for(HANG_LIMIT)) && held.get();
    }
    void Release()
    {
        if (!m_isReleased)
        {
            m_isReleased = true;
            m_release.set_value();
        }
    }

private:
    std::promise<bool> m_isHeld;
    std::promise<void> m_release;
    bool m_isReleased = false;
    std::thread m_thread;
};

}  // namespace

// With a transaction open, SQLDisconnect is refused (25000) once its marks stood and it waited for the
// calls under way: meanwhile the connection's statement and its descriptors answer their calls with
// HY010 (or, for the diagnostics, their records), never SQL_INVALID_HANDLE, and afterwards they work on.
TEST_F(TeardownRefusalConcurrencyTest, ARefusedDisconnectLeavesItsHandlesAnsweringAsBefore)
{
    const int DISCONNECTS = 2000;
    const std::chrono::seconds TIME_LIMIT(60);
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("UPDATE")), SQL_NTS));
    const SQLHANDLE ard = DescriptorAttribute(m_stmt, SQL_ATTR_APP_ROW_DESC);
    const SQLHANDLE ird = DescriptorAttribute(m_stmt, SQL_ATTR_IMP_ROW_DESC);

    std::atomic<bool> isDone{false};
    std::atomic<long> calls{0};
    std::atomic<long> invalid{0};
    std::atomic<long> refused{0};
    std::thread reader(
        [&]()
        {
            while (!isDone.load())
            {
                SQLCHAR state[6] = {};
                SQLINTEGER native = 0;
                SQLCHAR message[256] = {};
                SQLSMALLINT length = 0;
                SQLULEN rows = 0;
                SQLSMALLINT count = 0;
                const SQLRETURN answers[] = {
                    SQLGetDiagRec(SQL_HANDLE_STMT, m_stmt, 1, state, &native, message, sizeof(message), &length),
                    SQLGetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr),
                    SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr),
                    SQLGetDescField(ird, 0, SQL_DESC_COUNT, &count, 0, nullptr)};
                for (const SQLRETURN answer : answers)
                {
                    ++calls;
                    invalid += (SQL_INVALID_HANDLE == answer) ? 1 : 0;
                    refused += (SQL_ERROR == answer) ? 1 : 0;
                }
            }
        });
    // Each disconnect is refused for the transaction once its marks stood (25000), or at once when it
    // meets a reader's call that may run long (HY010: a read of the IRD's fields waits for the statement).
    int disconnects = 0;
    int refusedForTheTransaction = 0;
    int wronglyAnswered = 0;
    std::string wrongState;
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    for (; (disconnects < DISCONNECTS) && (Clock::now() < end); ++disconnects)
    {
        const SQLRETURN result = SQLDisconnect(m_dbc);
        const std::string state = StateOf(SQL_HANDLE_DBC, m_dbc);
        refusedForTheTransaction += ((SQL_ERROR == result) && ("25000" == state)) ? 1 : 0;
        if ((SQL_ERROR != result) || (("25000" != state) && ("HY010" != state)))
        {
            ++wronglyAnswered;
            wrongState = std::to_string(result) + " " + state;
        }
    }
    isDone = true;
    reader.join();
    std::printf("%d refused disconnects (%d for the transaction, once their marks stood) beside %ld calls on "
                "the statement and its descriptors: %ld answered SQL_INVALID_HANDLE, %ld SQL_ERROR (HY010 while "
                "the marks stood)\n",
                disconnects, refusedForTheTransaction, calls.load(), invalid.load(), refused.load());
    EXPECT_EQ(0, wronglyAnswered) << "a disconnect with a transaction open answered " << wrongState;
    EXPECT_LT(0, refusedForTheTransaction) << "no disconnect came as far as the transaction's check";
    EXPECT_EQ(0, invalid.load()) << "a refused disconnect made a handle it kept answer SQL_INVALID_HANDLE";
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("UPDATE")), SQL_NTS))
        << "the statement works on";
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_ON));
}

// An asynchronous run that has ended keeps its statement until its poll, and SQLDisconnect is refused
// meanwhile (HY010) before it marks anything: a poll made while disconnects are tried again and again
// answers the run's end. Had the disconnect marked the statement first, a poll meeting those marks would
// have been answered HY010 and, taken for the run's end, left the run to nobody. With a transaction open,
// a disconnect that comes after the poll is refused too (25000), so that each round keeps the statement.
TEST_F(TeardownRefusalConcurrencyTest, AnEndedRunsPollNeverMeetsTheMarksOfARefusedDisconnect)
{
    const int ROUNDS = 30;
    const long DISCONNECTS_BEFORE_THE_POLL = 20;
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("UPDATE")), SQL_NTS));
    int wrongPolls = 0;
    std::string wrongPoll;
    long disconnects = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        FakeExecutionLatch::Close(m_latch);
        StartHeldRun();
        ASSERT_TRUE(LetTheHeldRunEnd());
        std::atomic<bool> isPolled{false};
        std::atomic<long> tried{0};
        std::atomic<int> wentThrough{0};
        std::thread disconnecting(
            [&]()
            {
                while (!isPolled.load())
                {
                    wentThrough += SQL_SUCCEEDED(SQLDisconnect(m_dbc)) ? 1 : 0;
                    ++tried;
                }
            });
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while ((tried.load() < DISCONNECTS_BEFORE_THE_POLL) && (Clock::now() < end))
        {
            std::this_thread::yield();
        }
        const SQLRETURN polled = ExecDirect();
        const std::string state = (SQL_ERROR == polled) ? StateOf(SQL_HANDLE_STMT, m_stmt) : std::string();
        isPolled = true;
        disconnecting.join();
        disconnects += tried.load();
        ASSERT_EQ(0, wentThrough.load()) << "a disconnect went through with a transaction open";
        if (!SQL_SUCCEEDED(polled) && (SQL_NO_DATA != polled))
        {
            ++wrongPolls;
            wrongPoll = "round " + std::to_string(round) + ": " + std::to_string(polled) + " " + state;
            // A poll refused leaves the run pending: the next poll takes its end.
            Poll([this]() { return ExecDirect(); });
        }
    }
    std::printf("%d polls of an ended run beside %ld refused disconnects: %d not answered the run's end\n",
                ROUNDS, disconnects, wrongPolls);
    EXPECT_EQ(0, wrongPolls) << wrongPoll;
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_ON));
}

// A statement that took the explicit descriptor as its ARD while the descriptor's free was marking (its
// SQLSetStmtAttr held the descriptor then) is in the free's plan by its second pass: it is marked before
// the deletion takes it back to its own ARD (the owners check this in Debug builds). A statement that
// asks for the descriptor once the free has marked it is refused (HY010) and keeps its own.
TEST_F(TeardownRefusalConcurrencyTest, AStatementThatAdoptsTheDescriptorDuringItsFreeJoinsThePlan)
{
    SQLHANDLE descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
    const SQLHANDLE late = AllocStatement();
    const SQLHANDLE ownArd = DescriptorAttribute(m_stmt, SQL_ATTR_APP_ROW_DESC);
    const SQLHANDLE lateArd = DescriptorAttribute(late, SQL_ATTR_APP_ROW_DESC);

    // What SQLSetStmtAttr(SQL_ATTR_APP_ROW_DESC) holds while it checks and installs the descriptor.
    Orlek::ODBC::HandleHold<Orlek::ODBC::AppDescriptor> adopting =
        Orlek::ODBC::Driver::GetAppDescriptor(descriptor, Orlek::ODBC::HoldKind::SHORT_CALL);
    ASSERT_TRUE(adopting);
    std::future<SQLRETURN> freed =
        std::async(std::launch::async, [descriptor]() { return SQLFreeHandle(SQL_HANDLE_DESC, descriptor); });
    const Clock::time_point end = Clock::now() + HANG_LIMIT;
    while (!IsMarked(descriptor) && (Clock::now() < end))
    {
        std::this_thread::yield();
    }
    ASSERT_TRUE(IsMarked(descriptor)) << "the free never marked the descriptor";
    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttr(late, SQL_ATTR_APP_ROW_DESC, descriptor, 0));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, late));
    Stmt(m_stmt).SetARDExplicitDescriptor(adopting.Get());
    adopting.Reset();

    ASSERT_EQ(std::future_status::ready, freed.wait_for(HANG_LIMIT)) << "the free never answered";
    EXPECT_EQ(SQL_SUCCESS, freed.get());
    EXPECT_EQ(ownArd, DescriptorAttribute(m_stmt, SQL_ATTR_APP_ROW_DESC)) << "back on its own ARD";
    EXPECT_EQ(lateArd, DescriptorAttribute(late, SQL_ATTR_APP_ROW_DESC));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, late));
}

// A statement's free refused once its marks stood (its connection's lock not had in time while a sibling
// statement's execution holds it, or the connection's section failing) leaves an asynchronous run that has
// ended to its poll: the poll answers the run's end, and does not start the statement again.
TEST_F(TeardownRefusalConcurrencyTest, ARefusedFreeLeavesAnEndedRunToItsPoll)
{
    struct Refusal
    {
        const char* m_name;
        // Sets up what refuses the next free; the step it answers undoes it.
        std::function<std::function<void()>()> m_arrange;
    };
    const std::string siblingLatch = m_files.GetPath() + "sibling";
    const SQLHANDLE sibling = AllocStatement();
    const Refusal refusals[] = {
        {"a sibling's execution holds the connection's lock",
         [&]() -> std::function<void()>
         {
             std::shared_ptr<StatementsKeptApart> keptApart = std::make_shared<StatementsKeptApart>();
             FakeExecutionLatch::Close(siblingLatch);
             const std::string query = FakeExecutionLatch::QueryFor(siblingLatch);
             std::shared_ptr<std::future<SQLRETURN>> execution =
                 std::make_shared<std::future<SQLRETURN>>(std::async(
                     std::launch::async,
                     [sibling, query]()
                     {
                         return SQLExecDirect(sibling, reinterpret_cast<SQLCHAR*>(const_cast<char*>(query.c_str())),
                                              SQL_NTS);
                     }));
             EXPECT_TRUE(FakeExecutionLatch::WaitUntilEntered(siblingLatch));
             return [keptApart, execution, siblingLatch]()
             {
                 FakeExecutionLatch::Open(siblingLatch);
                 ASSERT_EQ(std::future_status::ready, execution->wait_for(HANG_LIMIT));
                 EXPECT_EQ(SQL_SUCCESS, execution->get());
             };
         }},
        {"clearing the connection's pending cancel fails",
         [&]() -> std::function<void()>
         {
             EXPECT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
             std::shared_ptr<int> failures = std::make_shared<int>(1);
             FakeDataSourceConfig::Get().m_onClearConnectionCancel = [failures]()
             {
                 if (0 < (*failures)--)
                 {
                     throw std::runtime_error("the data source could not clear the cancel");
                 }
             };
             return [failures]()
             {
                 FakeDataSourceConfig::Get().m_onClearConnectionCancel = nullptr;
                 EXPECT_EQ(0, *failures) << "the free did not meet the failure";
             };
         }}};
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.m_name);
        FakeExecutionLatch::Close(m_latch);
        StartHeldRun();
        FakeExecutionLatch::Open(m_latch);
        ASSERT_TRUE(AwaitTheRunsEnd()) << "the run never ended";
        const std::function<void()> undo = refusal.m_arrange();
        EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
        undo();
        const SQLRETURN polled = ExecDirect();
        EXPECT_TRUE(SQL_SUCCEEDED(polled)) << "the poll after the refused free answered " << polled
                                           << " (SQL_STILL_EXECUTING: the statement started again)";
        if (SQL_STILL_EXECUTING == polled)
        {
            Poll([this]() { return ExecDirect(); });
        }
        EXPECT_EQ(3, RowCount()) << "the poll did not take the run's end";
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, sibling));
}

// A refused disconnect changes nothing: one whose seal fails at the plan's deadline (a call admitted beside
// its marks, a cancel or a reading of the diagnostics, still holds a statement), or one refused for a
// transaction in progress (25000) once its marks stood. The statement's cursor is still open, and a
// transaction (one a failed commit suspended, or one in progress) is still in progress, autocommit still
// off.
TEST_F(TeardownRefusalConcurrencyTest, ARefusedDisconnectLeavesCursorsAndTransactionAsTheyWere)
{
    enum class Transaction
    {
        NONE,
        SUSPENDED,
        IN_PROGRESS
    };
    struct Case
    {
        const char* m_name;
        Transaction m_transaction;
        // The record the connection posts: none for the seal (the exported function posts its HY010).
        const char* m_state;
    };
    const Case cases[] = {{"at its seal: autocommit on, a cursor open", Transaction::NONE, ""},
                          {"at its seal: a suspended transaction, a cursor open", Transaction::SUSPENDED, ""},
                          {"for the transaction: one in progress, a cursor open", Transaction::IN_PROGRESS,
                           "25000"}};
    FakeDataSourceConfig::Get().m_rows = {{Orlek::Support::orlek_wstring(L"a")},
                                          {Orlek::Support::orlek_wstring(L"b")},
                                          {Orlek::Support::orlek_wstring(L"c")}};
    Orlek::ODBC::Connection& connection = Conn();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        const bool isTransactionKept = (Transaction::NONE != test.m_transaction);
        if (isTransactionKept)
        {
            ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("UPDATE")), SQL_NTS));
        }
        if (Transaction::SUSPENDED == test.m_transaction)
        {
            FakeDataSourceConfig::Get().m_failCommit = true;
            ASSERT_EQ(SQL_ERROR, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
            FakeDataSourceConfig::Get().m_failCommit = false;
            ASSERT_TRUE(connection.GetTransactionManager().IsInSuspendedState());
        }
        if (isTransactionKept)
        {
            ASSERT_TRUE(connection.IsTransactionInProgress());
            ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        }
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT")), SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
        {
            TeardownMarks marks(std::chrono::milliseconds(200));
            ASSERT_EQ(Driver::TeardownMarking::MARKED,
                      Driver::MarkTeardown(marks, Driver::Teardown::OfConnection(TeardownKind::DISCONNECT, connection)));
            AdmittedCall admitted(m_stmt);
            ASSERT_TRUE(admitted.IsHeld());
            EXPECT_EQ(SQL_ERROR, connection.SQLDisconnect([&marks]() { return marks.SealDeleted(); }));
        }
        EXPECT_EQ(test.m_state, StateOf(SQL_HANDLE_DBC, m_dbc));
        EXPECT_TRUE(Fake().IsConnected());
        EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_stmt)) << "the refused disconnect closed the cursor";
        EXPECT_EQ(isTransactionKept, connection.IsTransactionInProgress())
            << "the refused disconnect ended the transaction";
        EXPECT_EQ(!isTransactionKept, connection.GetTransactionManager().GetAutoCommitEnabled())
            << "the refused disconnect turned autocommit on";
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        if (isTransactionKept)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
            EXPECT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_ON));
        }
    }
}

// A free refused for want of the connection's lock (statements kept apart, a sibling statement's execution
// holding the lock past the free's bounded wait) posts its HY010 on the handle the application freed, where
// it reads it, and leaves the connection's records as they were; the handle goes once the lock is free.
TEST_F(TeardownRefusalConcurrencyTest, AFreeRefusedAtTheConnectionsLockPostsOnTheHandleItFrees)
{
    struct Release
    {
        const char* m_name;
        SQLSMALLINT m_handleType;
        std::function<SQLRETURN(SQLHANDLE)> m_free;
    };
    const Release releases[] = {
        {"SQLFreeHandle of a statement", SQL_HANDLE_STMT,
         [](SQLHANDLE in_handle) { return SQLFreeHandle(SQL_HANDLE_STMT, in_handle); }},
        {"SQLFreeStmt(SQL_DROP)", SQL_HANDLE_STMT, [](SQLHANDLE in_handle) { return SQLFreeStmt(in_handle, SQL_DROP); }},
        {"SQLFreeHandle of an explicit descriptor", SQL_HANDLE_DESC,
         [](SQLHANDLE in_handle) { return SQLFreeHandle(SQL_HANDLE_DESC, in_handle); }},
    };
    StatementsKeptApart keptApart;
    for (const Release& release : releases)
    {
        SCOPED_TRACE(release.m_name);
        SQLHANDLE freed = SQL_NULL_HANDLE;
        if (SQL_HANDLE_STMT == release.m_handleType)
        {
            freed = AllocStatement();
        }
        else
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &freed));
        }
        // A record of the connection's own, which a free of one of its children leaves alone.
        SQLUINTEGER value = 0;
        ASSERT_EQ(SQL_ERROR, SQLGetConnectAttr(m_dbc, -12345, &value, 0, nullptr));
        const std::string connectionState = StateOf(SQL_HANDLE_DBC, m_dbc);
        ASSERT_FALSE(connectionState.empty());
        FakeExecutionLatch::Close(m_latch);
        std::future<SQLRETURN> execution = std::async(std::launch::async, [this]() { return ExecDirect(); });
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
        EXPECT_EQ(SQL_ERROR, release.m_free(freed));
        EXPECT_EQ("HY010", StateOf(release.m_handleType, freed));
        EXPECT_EQ(1, RecordCount(release.m_handleType, freed));
        EXPECT_EQ(connectionState, StateOf(SQL_HANDLE_DBC, m_dbc)) << "the refusal went to the connection";
        EXPECT_EQ(1, RecordCount(SQL_HANDLE_DBC, m_dbc));
        FakeExecutionLatch::Open(m_latch);
        ASSERT_EQ(std::future_status::ready, execution.wait_for(HANG_LIMIT));
        EXPECT_EQ(SQL_SUCCESS, execution.get());
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        EXPECT_EQ(SQL_SUCCESS, release.m_free(freed));
    }
}

// A call refused under a teardown's mark posts its HY010 through the hold it took: the teardown may seal
// the handle against every new lookup before the refusal is posted. When that teardown then gives up (its
// wait for the calls still holding the handle past its bound), the handle is as it was, with the refusal
// on it. The refused call is held before it posts, the teardown once its seal stands: the refusal goes on
// to its end while the seal stands, however long its thread takes, and only then does the seal's wait
// begin, which the admitted call's hold makes it give up.
TEST_F(TeardownRefusalConcurrencyTest, ACallRefusedBeforeATeardownsSealPostsItsRefusalOnTheSealedHandle)
{
    const std::chrono::milliseconds SEAL_WAIT(100);
    const auto isSealed = [this]()
    { return 0 != (HandleSlots::Find(m_stmt)->m_word.load() & HandleSlots::SEALED); };
    SQLRETURN refused = SQL_SUCCESS;
    bool wasSealedAtItsRelease = false;
    bool isRefusalEnded = false;
    {
        TeardownMarks marks(SEAL_WAIT);
        ASSERT_EQ(
            Driver::TeardownMarking::MARKED,
            Driver::MarkTeardown(marks, Driver::Teardown::OfStatement(TeardownKind::FREE_STATEMENT, Stmt())));
        // Another call's hold keeps the seal waiting until it gives up.
        AdmittedCall admitted(m_stmt);
        ASSERT_TRUE(admitted.IsHeld());
        StepTest::StepHost refusal("R:");
        refusal.HoldAt("Refused_Call");
        std::future<SQLRETURN> naming = std::async(std::launch::async,
                                                   [this, &refusal]()
                                                   {
                                                       refusal.Install();
                                                       SQLCHAR name[] = "refused";
                                                       const SQLRETURN result =
                                                           SQLSetCursorName(m_stmt, name, SQL_NTS);
                                                       StepTest::StepHost::Uninstall();
                                                       return result;
                                                   });
        if (!refusal.WaitUntilHeld())
        {
            refusal.Release();
            FAIL() << "the call was not refused under the mark";
        }
        StepTest::StepHost seal("S:");
        seal.HoldAt("Sealed_Teardown");
        std::future<void> letGo =
            std::async(std::launch::async,
                       [&]()
                       {
                           if (seal.WaitUntilHeld())
                           {
                               wasSealedAtItsRelease = isSealed();
                               refusal.Release();
                               isRefusalEnded = (std::future_status::ready == naming.wait_for(HANG_LIMIT));
                           }
                           refusal.Release();
                           seal.Release();
                       });
        seal.Install();
        EXPECT_FALSE(marks.SealDeleted());
        StepTest::StepHost::Uninstall();
        ASSERT_EQ(std::future_status::ready, letGo.wait_for(HANG_LIMIT));
        ASSERT_EQ(std::future_status::ready, naming.wait_for(HANG_LIMIT));
        refused = naming.get();
    }
    ASSERT_TRUE(wasSealedAtItsRelease) << "the teardown did not stand sealed when the refused call went on";
    ASSERT_TRUE(isRefusalEnded) << "the refused call did not end while the seal stood";
    EXPECT_EQ(SQL_ERROR, refused);
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt)) << "the refusal was posted nowhere";
}
