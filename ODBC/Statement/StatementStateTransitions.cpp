// The root state's choices of a next state: after a prepare, an execution, a direct execution and more
// results.
#include "ODBC/Statement/StatementState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IResult.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// A null result counts as no result set, so callers may pass the query manager's current result
// unchecked.
bool IsResultSet(DSI::IResult* in_result)
{
    return (nullptr != in_result) && (DSI::RESULT_SET == in_result->GetResultType());
}

}  // namespace

// The choice rests on the prepare metadata alone: S3 when the query manager holds some, S2 when it
// holds none or there is no query manager.
NextState StatementState::MakePreparedState()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    if ((nullptr != queryManager) && (nullptr != queryManager->GetPrepareMetadata()))
    {
        return NextState(new StatementState3(m_statement));
    }
    return NextState(new StatementState2(m_statement));
}

// Turns the return code of an execution into the state that follows it. SQL_ERROR is not tested
// here, so a caller must deal with it first, as ExecDirectReplacingManager does; otherwise a
// failed call would end in an executed state.
NextState StatementState::MakeExecutionOutcomeState(SQLRETURN in_result, std::int32_t in_needDataSource)
{
    // This test comes before the current result is looked at, because an execution still waiting
    // for data goes to S8 whatever the query manager holds. in_needDataSource is used in this
    // branch alone and must hold a NeedDataSource value.
    if (SQL_NEED_DATA == in_result)
    {
        return NextState(new StatementState8(m_statement, static_cast<NeedDataSource>(in_needDataSource)));
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    if ((nullptr != queryManager) && IsResultSet(queryManager->GetCurrentResult()))
    {
        return MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR);
    }
    // A row count, a null current result and a missing query manager all end here, in S4 without a
    // cursor.
    return NextState(new StatementState4(m_statement));
}

bool StatementState::IsExecuteStateByResultType()
{
    // Only the lowest bit of the property counts: 1 and 3 give true, 0 and 2 give false.
    return 0 != (GetDriverProperty(DSI::DSI_DRIVER_EXECUTE_STATE_BY_RESULT_TYPE) & 1);
}

StateResult StatementState::PrepareAndChooseState(SQLWCHAR* in_text, std::int32_t in_length)
{
    // The qualified name runs the root class's prepare even when the current state has its own
    // SQLPrepareW.
    StateResult prepared = StatementState::SQLPrepareW(in_text, in_length);
    if (SQL_ERROR == prepared.m_result)
    {
        return prepared;
    }
    return StateResult{MakePreparedState(), SQL_SUCCESS};
}

// Wraps PrepareAndChooseState so that an exception from the prepare, or from building the next
// state, becomes SQL_ERROR in S1. An SQL_ERROR that is returned rather than thrown passes through
// with the state the root prepare chose.
StateResult StatementState::PrepareOrFallBack(const char* in_className, SQLWCHAR* in_text,
                                              std::int32_t in_length)
{
    try
    {
        return PrepareAndChooseState(in_text, in_length);
    }
    catch (...)
    {
        // S1 means nothing is prepared, so the query manager goes before that state is handed
        // back. The failure is posted inside the handler, while the exception is still the current
        // one.
        m_statement.ReplaceQueryManager(nullptr);
        PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className, "SQLPrepareW");
        return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
    }
}

// The earlier prepared statement or result is gone once a direct execution
// starts, so every failure ends in S1.
StateResult StatementState::ExecDirectReplacingManager(const char* in_className, SQLWCHAR* in_text,
                                                       std::int32_t in_length)
{
    SQLRETURN rc = SQL_ERROR;
    try
    {
        rc = DoExecDirect(in_text, in_length);
    }
    catch (...)
    {
        m_statement.ReplaceQueryManager(nullptr);
        PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className,
                           "SQLExecDirectW");
        return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
    }
    // An error that arrives as a return code only changes the state; the handlers around it also
    // drop the query manager and post a record.
    if (SQL_ERROR == rc)
    {
        return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
    }
    // The statement has already run here, but building the next state can still throw. A second
    // handler then discards the query manager with its results, so that S1 does not sit on top of
    // an open result.
    try
    {
        return StateResult{MakeExecutionOutcomeState(rc, NEED_DATA_FROM_EXEC_DIRECT), rc};
    }
    catch (...)
    {
        m_statement.ReplaceQueryManager(nullptr);
        PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className,
                           "SQLExecDirectW");
        return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
    }
}

// Advances to the next result and picks the state from its type. in_isFromCursor says whether the
// caller is leaving an open cursor, which decides between S3 and S2, and between S4 and no new
// state. Nothing is caught here, so the exceptions thrown below reach the caller.
StateResult StatementState::MoveToNextResult(bool in_isFromCursor)
{
    // The transaction is begun before the query manager is touched, so a refusal returns SQL_ERROR
    // with the current result still in place and no new state.
    if (!m_statement.GetParentConnection()->BeginTransaction(&m_statement))
    {
        return StateResult{NextState(), SQL_ERROR};
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidQueryMgr")));
    }
    // False means the results are used up, which is reported as SQL_NO_DATA and not as an error.
    if (!queryManager->MoveToNextResult())
    {
        m_statement.GetDiagManager().OnNoResult();
        if (m_statement.GetPreparedBySQLPrepare())
        {
            // Back in S2 or S3, the IRD describes the prepared statement again.
            m_statement.GetIRD()->PopulateRecords(queryManager->GetPrepareMetadata());
            return StateResult{in_isFromCursor ? NextState(new StatementState3(m_statement))
                                               : NextState(new StatementState2(m_statement)),
                               SQL_NO_DATA};
        }
        // A statement that was executed directly has no prepared form to return to, so it ends in
        // S1.
        return StateResult{NextState(new StatementState1(m_statement)), SQL_NO_DATA};
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidStmtResultType")));
    }
    // The IRD is filled from the new result's columns before a cursor state is made for it.
    m_statement.GetIRD()->PopulateRecords(result->GetSelectColumns());
    const DSI::DSIResultType type = result->GetResultType();
    m_statement.GetDiagManager().OnNewResult(*result);
    if (DSI::RESULT_SET == type)
    {
        return StateResult{MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR), SQL_SUCCESS};
    }
    // Result sets have returned above, so a row count is the one type still accepted.
    if (DSI::ROW_COUNT != type)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidStmtResultType")));
    }
    // A row count after a cursor moves the statement to S4. Without a cursor no new state is
    // returned.
    return StateResult{in_isFromCursor ? NextState(new StatementState4(m_statement)) : NextState(),
                       SQL_SUCCESS};
}

}  // namespace ODBC
}  // namespace Orlek
