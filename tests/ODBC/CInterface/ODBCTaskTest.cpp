// One task run on the test's own thread: what it stores and posts for each way its work ends.
#include "ExportTestSupport.h"

#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/StatementTasks.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"

#include <new>

using namespace OdbcTest;
using namespace Orlek::ODBC;

namespace
{

// The first three leave the work by an exception, which a run has to turn into SQL_ERROR; the last
// three leave it by a return code, which a run has to pass on as it is.
enum class Ending
{
    THROWS_INTEGER,
    THROWS_BAD_ALLOC,
    THROWS_ERROR,
    WITH_INFO,
    NEED_DATA,
    NO_DATA
};

struct ProbeParameters
{
    Ending m_ending;
};

// A statement task whose work ends as the test says, after posting a warning.
class ProbeTask : public StatementTask<ProbeTask, ProbeParameters>
{
public:
    using StatementTask::StatementTask;
    // The probe passes for a fetch: its id is 13, the same as that of SQLFetchTask.
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLFETCH;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_FETCH;
    static constexpr const char* TASK_NAME = "ProbeTask";

    // Posts before it ends, so every ending starts from the same state: one warning on the
    // statement. A failed run has to drop that record, any other run has to keep it.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        io_statement.GetDiagManager().PostWarning(Orlek::Support::DIAG_STR_RIGHT_TRUNC_WARNING,
                                                  Orlek::Support::ODBC_ERROR,
                                                  Orlek::Support::orlek_wstring("StrRightTruncWarn"), -1, -1);
        switch (in_parameters.m_ending)
        {
            case Ending::THROWS_INTEGER:
                // An int is no std::exception, so only a catch-all handler can stop it.
                throw 42;
            case Ending::THROWS_BAD_ALLOC:
                throw std::bad_alloc();
            case Ending::THROWS_ERROR:
                // The parameter 77 has to turn up in the message text, which shows that the record
                // comes from this exception and not from a general one.
                throw Orlek::Support::ErrorException(Orlek::Support::DIAG_INVALID_ATTR_OPT_IDENT,
                                                     Orlek::Support::ODBC_ERROR,
                                                     Orlek::Support::orlek_wstring("InvalidAttrIdent"),
                                                     {Orlek::Support::orlek_wstring("77")});
            case Ending::WITH_INFO:
                return SQL_SUCCESS_WITH_INFO;
            case Ending::NEED_DATA:
                return SQL_NEED_DATA;
            case Ending::NO_DATA:
                return SQL_NO_DATA;
        }
        // Reached only by a value outside the enumeration; without it such a value would run off
        // the end of the function.
        return SQL_ERROR;
    }
};

class ODBCTaskTest : public ExportTest
{
protected:
    // Runs the task on the calling thread, without the pool, so the result is there as soon as Run
    // returns. Before that the task has to answer SQL_STILL_EXECUTING, as a polling caller would
    // see it. The task dies with this call, but its records stay on the statement, where the tests
    // read them afterwards.
    SQLRETURN RunProbe(Ending in_ending)
    {
        ProbeTask task(&Stmt(), {in_ending});
        EXPECT_FALSE(task.IsDone());
        EXPECT_EQ(SQL_STILL_EXECUTING, task.GetResult());
        task.Run();
        EXPECT_TRUE(task.IsDone());
        return task.GetResult();
    }
};

}  // namespace

// All cases use one statement, and nothing clears its records between them. A count of 1 therefore
// shows two things: the warning of this run is gone, and so is the error of the case before.
TEST_F(ODBCTaskTest, AFailedRunStoresAnErrorAndLeavesOnlyItsRecord)
{
    struct Case
    {
        const char* m_name;
        Ending m_ending;
        const char* m_state;
        // Sought as a part of the message, so that whatever else the driver puts around it does
        // not matter.
        const char* m_text;
    };
    const Case cases[] = {
        {"neither a standard exception nor a string", Ending::THROWS_INTEGER, "HY000", "Unknown exception."},
        {"an exhausted heap", Ending::THROWS_BAD_ALLOC, "HY001", ""},
        {"an error of the work", Ending::THROWS_ERROR, "HY092", "77"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(SQL_ERROR, RunProbe(c.m_ending));
        EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
        EXPECT_EQ(c.m_state, StateOf(SQL_HANDLE_STMT, m_stmt));
        EXPECT_NE(std::string::npos, MessageOf(SQL_HANDLE_STMT, m_stmt).find(c.m_text));
    }
}

// The state is read after the last run: the warning posted before SQL_NO_DATA still stands as
// record 1, where a failed run would have replaced it.
TEST_F(ODBCTaskTest, OtherEndingsAreStoredUnchanged)
{
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, RunProbe(Ending::WITH_INFO));
    EXPECT_EQ(SQL_NEED_DATA, RunProbe(Ending::NEED_DATA));
    EXPECT_EQ(SQL_NO_DATA, RunProbe(Ending::NO_DATA));
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_STMT, m_stmt));
}

// Walks through each kind of change: none to none, none to a task, task to task, task to none. The
// connection's count has to go 0, 1, 1, 0. Were it raised at each set task, it would go 0, 1, 2,
// 1, and the last call on the connection would still be refused.
TEST_F(ODBCTaskTest, SettingTasksCallsTheHooksOnlyAtTheEnds)
{
    Statement& statement = Stmt();
    {
        Orlek::Support::CriticalSectionLock lock(statement.GetTaskCondition());
        statement.SetTask(nullptr);
        // Neither probe is ever run: being set is enough to count as pending. The test keeps no
        // pointer to them and deletes neither.
        statement.SetTask(new ProbeTask(&statement, {Ending::NO_DATA}));
        statement.SetTask(new ProbeTask(&statement, {Ending::NO_DATA}));
    }
    // One statement counted with a pending task: the connection refuses its attributes.
    SQLUINTEGER value = SQL_AUTOCOMMIT_ON;
    EXPECT_EQ(SQL_ERROR, SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    {
        Orlek::Support::CriticalSectionLock lock(statement.GetTaskCondition());
        statement.SetTask(nullptr);
    }
    // The same call with the same value as before, so the pending task alone explains the refusal.
    EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0));
}

TEST_F(ODBCTaskTest, BothFormsOfAFunctionShareItsId)
{
    // Literal numbers, not the SQL_API constants, so that a task naming the wrong constant is
    // caught.
    EXPECT_EQ(8, SQLDescribeColTask<true>::FUNCTION_ID);
    EXPECT_EQ(8, SQLDescribeColTask<false>::FUNCTION_ID);
    EXPECT_EQ(6, SQLColAttributeTask<false>::FUNCTION_ID);
    EXPECT_EQ(SQLColAttributeTask<true>::FUNCTION_ID, SQLColAttributeTask<false>::FUNCTION_ID);
    EXPECT_EQ(SQLConnectTask<true>::FUNCTION_ID, SQLConnectTask<false>::FUNCTION_ID);
    EXPECT_EQ(41, SQLDriverConnectTask<false>::FUNCTION_ID);
    EXPECT_EQ(55, SQLBrowseConnectTask<true>::FUNCTION_ID);
    EXPECT_EQ(13, SQLFetchTask::FUNCTION_ID);
    EXPECT_EQ(1021, SQLFetchScrollTask::FUNCTION_ID);
    EXPECT_EQ(1005, SQLEndTranTask::FUNCTION_ID);
    EXPECT_EQ(11, SQLExecDirectTask<true>::FUNCTION_ID);
    EXPECT_EQ(11, SQLExecDirectTask<false>::FUNCTION_ID);
    EXPECT_EQ(12, SQLExecuteTask::FUNCTION_ID);
    EXPECT_EQ(19, SQLPrepareTask<true>::FUNCTION_ID);
    EXPECT_EQ(SQLPrepareTask<true>::FUNCTION_ID, SQLPrepareTask<false>::FUNCTION_ID);
    EXPECT_EQ(SQLExecDirectTask<true>::ASYNC_INDEX, SQLExecDirectTask<false>::ASYNC_INDEX);
    // Having a task class does not mean that a function may run as a task: executions and fetches
    // may, the others checked here may not. The answer depends on the index alone, so one form of
    // a function stands for both.
    EXPECT_TRUE(AsyncConfig::MayRunAsTask(SQLExecDirectTask<false>::ASYNC_INDEX));
    EXPECT_TRUE(AsyncConfig::MayRunAsTask(SQLExecuteTask::ASYNC_INDEX));
    EXPECT_FALSE(AsyncConfig::MayRunAsTask(SQLPrepareTask<true>::ASYNC_INDEX));
    EXPECT_FALSE(AsyncConfig::MayRunAsTask(SQLNumParamsTask::ASYNC_INDEX));
    EXPECT_TRUE(AsyncConfig::MayRunAsTask(SQLFetchTask::ASYNC_INDEX));
    EXPECT_FALSE(AsyncConfig::MayRunAsTask(SQLGetDataTask::ASYNC_INDEX));
    EXPECT_FALSE(AsyncConfig::MayRunAsTask(SQLSetConnectAttrTask<true>::ASYNC_INDEX));
}
