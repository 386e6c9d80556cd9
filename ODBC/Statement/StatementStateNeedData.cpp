// States S8 to S10: the first SQLParamData, the pieces, the completion, cancel and the way back on failure.
#include "ODBC/Statement/StatementStateNeedData.h"

#include "DSI/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <utility>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Runs a data-at-execution sequence and refuses almost everything else while it is open.
// SQLParamData in S8 hands out the first parameter's token and moves to S9, the first SQLPutData
// moves on to S10, and SQLParamData there either returns to S9 for the next parameter or completes
// the execution. Each new state receives the same m_source, which decides both what completion
// does and where an abandoned sequence returns. An exception thrown while fetching a token,
// storing a piece or completing is posted as a diagnostic, and the sequence is left with
// SQL_ERROR.
const char* const CLASS_NAME = "StatementStateNeedData";

}  // namespace

StatementStateNeedData::StatementStateNeedData(Statement& io_statement, NeedDataSource in_source)
    : StatementState(io_statement), m_source(in_source)
{
}

// Looked up through the query manager on each call, not cached in the state; a need data state
// without a query manager breaks an invariant and trips the assertion.
QueryExecutor& StatementStateNeedData::Executor()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    ORLEK_ASSERT(queryManager);
    return *queryManager->GetQueryExecutor();
}

NextState StatementStateNeedData::MakeNewLeaveNeedDataState()
{
    switch (m_source)
    {
        // A direct execution left no prepared statement to return to, so it falls back to S1,
        // while SQLExecute returns to a prepared state.
        case NEED_DATA_FROM_EXEC_DIRECT:
            return NextState(new StatementState1(m_statement));
        case NEED_DATA_FROM_EXECUTE:
            return MakePreparedState();
        default:
            // The three cursor sources, 2 to 4, land here and return to the cursor state that
            // matches them.
            return MakeCursorState(m_source);
    }
}

// Call it only from a catch block: the exception is not passed in, so the posting has to pick up
// the one being handled.
StateResult StatementStateNeedData::LeaveOnFailure(const char* in_className, const char* in_functionName)
{
    // Posted before the cancel, so that the original failure is recorded ahead of one the cancel
    // may raise.
    PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className, in_functionName);
    try
    {
        Executor().CancelExecute(false);
    }
    catch (...)
    {
        // Here the current exception is the cancel's own. It is posted and swallowed, so the
        // statement still leaves the sequence.
        PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className, in_functionName);
    }
    // Returned, not thrown, because the error code has to travel together with the next state.
    return StateResult{MakeNewLeaveNeedDataState(), SQL_ERROR};
}

NextState StatementStateNeedData::SQLCancel()
{
    EnterCancel(CLASS_NAME);
    // The SQLParamData that put the last value runs the execution while the statement is still in need
    // data: the running query must hear the cancel as any execution's does.
    if (m_statement.IsInCancelableFunction())
    {
        return StatementState::SQLCancel();
    }
    // No call is running, the sequence is just waiting for the application, so the operation is
    // cancelled here and the state is left at once. With NEED_DATA_FROM_EXECUTE the statement is
    // prepared again and can be executed anew.
    m_statement.GetQueryManager()->CancelOperation(false);
    return MakeNewLeaveNeedDataState();
}

void StatementStateNeedData::SQLSetStmtAttrW(std::int32_t in_attribute, void*, std::int32_t)
{
    Enter(CLASS_NAME, "SQLSetStmtAttrW");
    // Both ways end in an exception; only the error differs. The more specific one needs a special
    // attribute and a statement that came from SQLPrepare.
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute) && m_statement.GetPreparedBySQLPrepare())
    {
        ThrowAttrCantBeSetNow();
    }
    ThrowSequenceError();
}

// Everything else waits until the sequence is over.
void StatementStateNeedData::SQLBindCol(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLBindParameter(std::uint16_t, std::int16_t, std::int16_t, std::int16_t,
                                              std::uint64_t, std::int16_t, void*, std::int64_t, std::int64_t*)
{
    ThrowSequenceError();
}

NextState StatementStateNeedData::SQLCloseCursor()
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLColAttributeW(std::uint16_t, std::uint16_t, void*, std::int16_t,
                                                     std::int16_t*, std::int64_t*)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLDescribeColW(std::uint16_t, SQLWCHAR*, std::int16_t, std::int16_t*,
                                             std::int16_t*, std::uint64_t*, std::int16_t*, std::int16_t*)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::EndTransaction(std::int16_t, bool)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLExecDirectW(SQLWCHAR*, std::int32_t)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLExecute()
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLFetch()
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLFetchScroll(std::int16_t, std::int64_t)
{
    ThrowSequenceError();
}

// Refused for every option, SQL_CLOSE included: the sequence ends by completion, failure or
// SQLCancel.
NextState StatementStateNeedData::SQLFreeStmt(std::uint16_t)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t,
                                               std::int64_t*)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLGetStmtAttrW(std::int32_t, void*, std::int32_t, std::int32_t*)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLMoreResults()
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLNumParams(std::int16_t*)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLNumResultCols(std::int16_t*)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLPrepareW(SQLWCHAR*, std::int32_t)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLRowCount(std::int64_t*)
{
    ThrowSequenceError();
}

void StatementStateNeedData::SQLSetCursorNameW(SQLWCHAR*, std::int16_t)
{
    ThrowSequenceError();
}

StateResult StatementStateNeedData::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    ThrowSequenceError();
}

StateResult StatementState8::SQLParamData(void** out_value)
{
    Enter("StatementState8", "SQLParamData");
    // Enter stays outside the try, so what it throws reaches the caller without cancelling the
    // execution.
    try
    {
        bool needMoreData = true;
        void* token = Executor().GetNextNeedDataPtr(needMoreData);
        // S8 follows an execution that answered SQL_NEED_DATA, so at least one parameter must
        // still be waiting.
        ORLEK_ASSERT(needMoreData);
        if (nullptr != out_value)
        {
            *out_value = token;
        }
        return StateResult{NextState(new StatementState9(m_statement, m_source)), SQL_NEED_DATA};
    }
    catch (...)
    {
        return LeaveOnFailure("StatementState8", "SQLParamData");
    }
}

StateResult StatementStateNeedData::PutPiece(const char* in_className, void* in_data,
                                             std::int64_t in_lengthOrIndicator, NextState in_next)
{
    Enter(in_className, "SQLPutData");
    try
    {
        Executor().PutData(in_data, in_lengthOrIndicator);
        // in_next is used up only on success; after a failure it is dropped and the source picks
        // the state.
        return StateResult{std::move(in_next), SQL_SUCCESS};
    }
    catch (...)
    {
        return LeaveOnFailure(in_className, "SQLPutData");
    }
}

StateResult StatementState9::SQLPutData(void* in_data, std::int64_t in_lengthOrIndicator)
{
    return PutPiece("StatementState9", in_data, in_lengthOrIndicator,
                    NextState(new StatementState10(m_statement, m_source)));
}

StateResult StatementState10::SQLPutData(void* in_data, std::int64_t in_lengthOrIndicator)
{
    // The empty next state keeps S10, so a value may come in any number of pieces: three pieces go
    // S9 to S10, then twice S10 to S10.
    return PutPiece("StatementState10", in_data, in_lengthOrIndicator, NextState());
}

StateResult StatementState10::SQLParamData(void** out_value)
{
    Enter("StatementState10", "SQLParamData");
    try
    {
        // APD before IPD; code that holds both must keep this order or risk a deadlock. The locks
        // cover the completion too, and unwinding releases them before the catch block runs
        // LeaveOnFailure.
        Support::CriticalSectionLock apdLock(m_statement.GetAPD()->GetCriticalSection());
        Support::CriticalSectionLock ipdLock(m_statement.GetIPD()->GetCriticalSection());
        bool needMoreData = true;
        void* token = Executor().GetNextNeedDataPtr(needMoreData);
        if (needMoreData)
        {
            if (nullptr != out_value)
            {
                *out_value = token;
            }
            // Two parameters thus go S8, S9, S10, S9, S10 before the completion.
            return StateResult{NextState(new StatementState9(m_statement, m_source)), SQL_NEED_DATA};
        }
        return CompleteExecution();
    }
    catch (...)
    {
        return LeaveOnFailure("StatementState10", "SQLParamData");
    }
}

StateResult StatementState10::CompleteExecution()
{
    switch (m_source)
    {
        case NEED_DATA_FROM_EXEC_DIRECT:
        case NEED_DATA_FROM_EXECUTE:
        {
            m_statement.GetDiagManager().Clear();
            const SQLRETURN rc = Executor().CompleteExecution();
            // The executor has to report failure by throwing, which SQLParamData catches; an
            // SQL_ERROR code here breaks that contract.
            ORLEK_ASSERT(SQL_ERROR != rc);
            PopulateResultColumns(*m_statement.GetQueryManager(), SQL_SUCCESS);
            return StateResult{MakeExecutionOutcomeState(rc, m_source), rc};
        }
        // For a cursor source nothing is executed here: the last value is in, and the statement
        // goes back to its cursor.
        case NEED_DATA_FROM_EXTENDED_FETCH_CURSOR:
        case NEED_DATA_FROM_OPEN_CURSOR:
        case NEED_DATA_FROM_FETCH_CURSOR:
            return StateResult{MakeCursorState(m_source), SQL_SUCCESS};
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid need data source %d",
                          static_cast<int>(m_source));
    }
}

}  // namespace ODBC
}  // namespace Orlek
