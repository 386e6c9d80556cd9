// State S1: an allocated statement with nothing prepared or executed.
#include "ODBC/Statement/StatementStateAllocated.h"

#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "Support/ErrorException.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Answers ODBC calls for a statement that holds no query. Calls that need a prepared or executed
// query go straight to a sequence error, while SQLExecDirectW, SQLPrepareW and the catalog
// functions do real work and can lead to another state. A method that may change the state hands
// the next one back inside StateResult, where NextState() without an argument keeps the present
// one. Building the object is itself the reset to S1, so other states fall back to it by
// constructing it.
const char* const CLASS_NAME = "StatementStateAllocated";

}  // namespace

StatementStateAllocated::StatementStateAllocated(Statement& io_statement) : StatementState(io_statement)
{
    // The reset sits in the constructor so that each path into S1 gets it, the failure paths of
    // other states included. The flag and the manager must go together, or the statement would
    // still claim a prepared query that it no longer holds.
    m_statement.SetPreparedBySQLPrepare(false);
    m_statement.ReplaceQueryManager(nullptr);
}

// The parameter stays unnamed because the call fails before reading it, so the caller's count is
// left unwritten. The other sequence-error overrides follow the same pattern.
void StatementStateAllocated::SQLNumParams(std::int16_t*)
{
    Enter(CLASS_NAME, "SQLNumParams");
    ThrowSequenceError();
}

void StatementStateAllocated::SQLRowCount(std::int64_t*)
{
    Enter(CLASS_NAME, "SQLRowCount");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::SQLColAttributeW(std::uint16_t, std::uint16_t, void*, std::int16_t,
                                                      std::int16_t*, std::int64_t*)
{
    Enter(CLASS_NAME, "SQLColAttributeW");
    // No return statement follows, so this method relies on ThrowSequenceError never coming back.
    ThrowSequenceError();
}

void StatementStateAllocated::SQLDescribeColW(std::uint16_t, SQLWCHAR*, std::int16_t, std::int16_t*,
                                              std::int16_t*, std::uint64_t*, std::int16_t*, std::int16_t*)
{
    Enter(CLASS_NAME, "SQLDescribeColW");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::EndTransaction(std::int16_t, bool)
{
    Enter(CLASS_NAME, "EndTransaction");
    // With no cursor to close and no prepared query to lose, both arguments can be ignored and the
    // state kept.
    return StateResult{NextState(), SQL_SUCCESS};
}

// A failed direct execution leaves S1 as it was.
StateResult StatementStateAllocated::SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLExecDirectW");
    try
    {
        // Failure can arrive in two ways, as SQL_ERROR in the return code or as an exception, and
        // each has its own path below.
        const SQLRETURN rc = DoExecDirect(in_text, in_length);
        if (SQL_ERROR == rc)
        {
            return StateResult{NextState(), rc};
        }
        // Each code other than SQL_ERROR comes here, and the code itself decides which state
        // follows.
        return StateResult{MakeExecutionOutcomeState(rc, NEED_DATA_FROM_EXEC_DIRECT), rc};
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "SQLExecDirectW");
        // The failed run may have installed a manager already. As the exception leaves this state
        // object in place, the empty condition set up by the constructor has to be restored by
        // hand.
        m_statement.ReplaceQueryManager(nullptr);
        throw;
    }
}

StateResult StatementStateAllocated::SQLExecute()
{
    Enter(CLASS_NAME, "SQLExecute");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLPrepareW");
    return PrepareAndChooseState(in_text, in_length);
}

StateResult StatementStateAllocated::SQLFetch()
{
    Enter(CLASS_NAME, "SQLFetch");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::SQLFetchScroll(std::int16_t, std::int64_t)
{
    Enter(CLASS_NAME, "SQLFetchScroll");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t,
                                                std::int64_t*)
{
    Enter(CLASS_NAME, "SQLGetData");
    ThrowSequenceError();
}

void StatementStateAllocated::SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value,
                                              std::int32_t in_bufferLength, std::int32_t* out_length)
{
    Enter(CLASS_NAME, "SQLGetStmtAttrW");
    // There is no cursor to stand on a row.
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        ThrowInvalidCursorState();
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_length);
}

StateResult StatementStateAllocated::SQLMoreResults()
{
    Enter(CLASS_NAME, "SQLMoreResults");
    // Having no results is an ordinary answer here and not a sequence error, so a caller may loop
    // on SQLMoreResults without knowing the state.
    return StateResult{NextState(), SQL_NO_DATA};
}

void StatementStateAllocated::SQLNumResultCols(std::int16_t*)
{
    Enter(CLASS_NAME, "SQLNumResultCols");
    ThrowSequenceError();
}

StateResult StatementStateAllocated::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    Enter(CLASS_NAME, "SQLSetPos");
    ThrowSequenceError();
}

}  // namespace ODBC
}  // namespace Orlek
