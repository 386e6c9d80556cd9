// Cancel against calls running on another thread: a cancelable call is reached at once, a non-cancelable one
// is waited for.
#include "StatementTestSupport.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace
{

using OdbcTest::StatementTest;
using Orlek::ODBC::NextState;
using Orlek::ODBC::Statement;
using Orlek::ODBC::StateResult;

const std::chrono::seconds WAIT_LIMIT(10);

// Blocks its SQLFetch until the data source was told to cancel, and its
// SQLSetStmtAttrW until the test releases it; its SQLCancel offers a next state.
class BlockingState : public Orlek::ODBC::StatementStateAllocated
{
public:
    BlockingState(Statement& io_statement, Orlek::DSI::Fake::FakeOdbcStatement& io_fake)
        : StatementStateAllocated(io_statement), m_fake(io_fake)
    {
    }

    StateResult SQLFetch() override
    {
        m_isRunning = true;
        const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while ((0 == m_fake.GetCancelCalls()) && (std::chrono::steady_clock::now() < limit))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_statement.CheckAndThrowCanceledOperation();
        return StateResult{NextState(), SQL_SUCCESS};
    }

    void SQLSetStmtAttrW(std::int32_t, void*, std::int32_t) override
    {
        m_isRunning = true;
        const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!m_release && (std::chrono::steady_clock::now() < limit))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    NextState SQLCancel() override
    {
        StatementStateAllocated::SQLCancel();
        return NextState(new StatementStateAllocated(m_statement));
    }

    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_release{false};

private:
    Orlek::DSI::Fake::FakeOdbcStatement& m_fake;
};

// A cancelable call that returns at once, reading its own fields on the way: were a cancel to
// replace the state under it, the run would read a freed object. Its SQLCancel offers a new one.
class QuickState : public Orlek::ODBC::StatementStateAllocated
{
public:
    explicit QuickState(Statement& io_statement) : StatementStateAllocated(io_statement) {}

    StateResult SQLFetch() override
    {
        for (int i = 0; i < 64; ++i)
        {
            m_reads = m_reads + 1;
        }
        m_statement.CheckAndThrowCanceledOperation();
        return StateResult{NextState(), SQL_SUCCESS};
    }

    NextState SQLCancel() override
    {
        StatementStateAllocated::SQLCancel();
        return NextState(new QuickState(m_statement));
    }

private:
    int m_reads = 0;
};

class StatementConcurrencyTest : public StatementTest
{
protected:
    BlockingState& Install()
    {
        BlockingState* state = new BlockingState(Stmt(), FakeStmt());
        Stmt().TransitionState(NextState(state));
        return *state;
    }

    static void WaitUntil(const std::atomic<bool>& in_flag)
    {
        const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!in_flag && (std::chrono::steady_clock::now() < limit))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(in_flag.load());
    }
};

TEST_F(StatementConcurrencyTest, CancelReachesARunningCallWhichFailsWithHY008)
{
    BlockingState& state = Install();
    std::future<SQLRETURN> fetch = std::async(std::launch::async, [this]() { return Stmt().SQLFetch(); });
    WaitUntil(state.m_isRunning);

    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    ASSERT_EQ(std::future_status::ready, fetch.wait_for(WAIT_LIMIT));
    EXPECT_EQ(SQL_ERROR, fetch.get());
    EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount()) << "the cancel posted nothing of its own";
    ExpectStmtRecord(1, "HY008", "OperationCanceled");
    EXPECT_EQ(&state, &Stmt().GetState()) << "the state offered by the cancel is dropped";

    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_EQ(1, FakeStmt().GetClearCancelCalls());
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount());
}

TEST_F(StatementConcurrencyTest, CancelWaitsForANonCancelableCall)
{
    BlockingState& state = Install();
    std::future<SQLRETURN> setAttr = std::async(
        std::launch::async, [this]()
        { return Stmt().SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(3), 0); });
    WaitUntil(state.m_isRunning);
    std::future<SQLRETURN> cancel = std::async(std::launch::async, [this]() { return Stmt().SQLCancel(); });
    EXPECT_EQ(std::future_status::timeout, cancel.wait_for(std::chrono::milliseconds(100)));
    state.m_release = true;
    ASSERT_EQ(std::future_status::ready, setAttr.wait_for(WAIT_LIMIT));
    EXPECT_EQ(SQL_SUCCESS, setAttr.get());
    ASSERT_EQ(std::future_status::ready, cancel.wait_for(WAIT_LIMIT));
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    EXPECT_NE(&state, &Stmt().GetState()) << "with no call running, the cancel's next state is taken";
}

TEST_F(StatementConcurrencyTest, AStatementRunningACallIsNotFreed)
{
    BlockingState& state = Install();
    std::future<SQLRETURN> setAttr = std::async(
        std::launch::async, [this]()
        { return Stmt().SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(3), 0); });
    WaitUntil(state.m_isRunning);
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    ExpectRecord(1, "HY010", "FuncSeqErr");
    state.m_release = true;
    ASSERT_EQ(std::future_status::ready, setAttr.wait_for(WAIT_LIMIT));
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
}

// Binding takes the descriptor locks inside the cancel lock, and an execution
// checks for a cancel inside the descriptor locks: with cancels arriving all
// the while, every execution still ends, succeeding with its output or
// failing, and no lock is ever taken in the reverse order.
TEST_F(StatementConcurrencyTest, ExecutionsWithBoundParametersEndWhileCancelsArrive)
{
    std::atomic<bool> isDone{false};
    auto cancelAll = [&]()
    {
        while (!isDone)
        {
            Stmt().SQLCancel();
            std::this_thread::yield();
        }
    };
    auto executeAll = [&]()
    {
        for (SQLINTEGER run = 1; run <= 20; ++run)
        {
            SQLINTEGER output = -1;
            SQLLEN indicator = 0;
            EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                           &run, 0, nullptr));
            EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(2, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                                           0, &output, 0, &indicator));
            const SQLRETURN result = ExecDirect("PARAMS IN INTEGER; OUT INTEGER {1}");
            EXPECT_TRUE((SQL_SUCCESS == result) || (SQL_ERROR == result)) << result;
            if (SQL_SUCCESS == result)
            {
                EXPECT_EQ(run, output) << "the output of this execution";
            }
        }
    };
    std::future<void> cancels = std::async(std::launch::async, cancelAll);
    std::future<void> executions = std::async(std::launch::async, executeAll);
    const std::future_status executed = executions.wait_for(WAIT_LIMIT);
    isDone = true;
    ASSERT_EQ(std::future_status::ready, executed);
    ASSERT_EQ(std::future_status::ready, cancels.wait_for(WAIT_LIMIT));
}

// Cancels racing short cancelable calls: each cancel either finds a call running (which it may end
// with HY008) or none (and replaces the state); never a call whose state it replaced.
TEST_F(StatementConcurrencyTest, CancelsRacingShortCallsNeverReplaceTheStateOfARunningCall)
{
    Stmt().TransitionState(NextState(new QuickState(Stmt())));
    const int rounds = 2000;
    std::atomic<bool> done{false};
    std::future<int> fetches = std::async(std::launch::async,
                                          [this, &done]()
                                          {
                                              int unexpected = 0;
                                              for (int i = 0; i < rounds; ++i)
                                              {
                                                  const SQLRETURN rc = Stmt().SQLFetch();
                                                  unexpected += ((SQL_SUCCESS == rc) || (SQL_ERROR == rc)) ? 0 : 1;
                                              }
                                              done = true;
                                              return unexpected;
                                          });
    int cancels = 0;
    while (!done || (cancels < 10))
    {
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
        ++cancels;
    }
    ASSERT_EQ(std::future_status::ready, fetches.wait_for(WAIT_LIMIT));
    EXPECT_EQ(0, fetches.get());
}

class NeedDataCopyConcurrencyTest : public StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_results = {1};
        Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_numParams = 1;
    }
};

// Copies of the (empty) ARD into the APD, made again and again while executions with a parameter given at
// execution run: each copy comes before an execution (which then fails, its parameter gone) or after it,
// and is refused while the statement needs data. An execution that asked for data always takes it: the
// copy never lands between the execution's end and its need data, where SQLParamData would read an APD
// other than the one the execution read.
TEST_F(NeedDataCopyConcurrencyTest, ACopyIntoTheAPDNeverLandsBetweenAnExecutionAndItsNeedData)
{
    const int MOST_ROUNDS = 20000;
    const std::chrono::milliseconds RACE(1500);
    std::atomic<bool> isDone{false};
    std::atomic<long> copies{0};
    std::future<void> copying = std::async(std::launch::async,
                                           [&]()
                                           {
                                               while (!isDone.load())
                                               {
                                                   Stmt().GetAPD()->SQLCopyDesc(Stmt().GetARD());
                                                   ++copies;
                                               }
                                           });
    char token[4] = {};
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    int rounds = 0;
    int needData = 0;
    int wrong = 0;
    std::string wrongAnswer;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + RACE;
    for (; (rounds < MOST_ROUNDS) && (std::chrono::steady_clock::now() < end); ++rounds)
    {
        Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, token, 0, &atExecution);
        if (SQL_NEED_DATA != ExecDirect("INSERT ?"))
        {
            continue;
        }
        ++needData;
        SQLPOINTER value = nullptr;
        const SQLRETURN asked = Stmt().SQLParamData(&value);
        if ((SQL_NEED_DATA != asked) || (static_cast<void*>(token) != value))
        {
            ++wrong;
            wrongAnswer = std::to_string(asked);
            continue;
        }
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("ab"), 2));
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&value));
    }
    isDone = true;
    ASSERT_EQ(std::future_status::ready, copying.wait_for(WAIT_LIMIT));
    std::printf("%d executions (%d needed data) beside %ld copies into the APD\n", rounds, needData,
                copies.load());
    EXPECT_LT(0, needData);
    EXPECT_EQ(0, wrong) << "SQLParamData after an execution that needed data answered " << wrongAnswer;
}

}  // namespace
