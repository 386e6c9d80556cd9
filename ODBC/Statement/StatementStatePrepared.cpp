// States S2, S3 and S4: executing a prepared statement, preparing again, executing directly, closing.
#include "ODBC/Statement/StatementStatePrepared.h"

#include "DSI/IResult.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Decides what a statement may do once prepared (S2, S3) or executed without a cursor (S4), and
// which state follows. SQLExecute maps the code from DoExecute to S4, a cursor state or S8, and an
// empty NextState means the current state stays. The two classes share helpers for preparing again
// and executing directly. They are also tied by the prepared flag on the statement: the
// StatementStatePrepared constructor sets it, and S4 reads it to learn whether it may execute
// again and whether closing leads to S2 or S1. Commit and rollback follow the cursor behaviour the
// connection reports.
const char* const PREPARED = "StatementStatePrepared";
const char* const EXECUTED = "StatementStateExecuted";

// Raised when columns are asked about on a statement that has none to describe.
[[noreturn]] void ThrowNotCursorSpecification()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_PREPD_STMT_NOT_CURSOR_SPEC, Support::ODBC_ERROR,
                                        MSG_KEY("PreparedStmtNotCursorSpec")));
}

// The intervals that end in seconds, whose precision is their fraction's.
bool HasSecondsField(SQLSMALLINT in_conciseType)
{
    // Intervals that end in a coarser field, such as SQL_INTERVAL_HOUR_TO_MINUTE, give false
    // because they carry no fraction.
    return (SQL_INTERVAL_SECOND == in_conciseType) || (SQL_INTERVAL_DAY_TO_SECOND == in_conciseType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == in_conciseType) ||
           (SQL_INTERVAL_MINUTE_TO_SECOND == in_conciseType);
}

}  // namespace

// Shared by the EndTransaction methods below. A completion type other than commit or rollback
// throws before a state is chosen.
std::uint64_t StatementState::GetCursorBehaviour(std::int16_t in_completionType)
{
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidTransType")));
    }
    // Commit and rollback are separate settings, so a connection may preserve cursors on one and
    // close them on the other.
    return InfoValue::AsUInt64(m_statement.GetParentConnection()->GetInfo(
        (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR));
}

StatementStatePrepared::StatementStatePrepared(Statement& io_statement) : StatementState(io_statement)
{
    // The flag outlives this state object: after execution, S4 still relies on it.
    m_statement.SetPreparedBySQLPrepare(true);
}

StateResult StatementStatePrepared::SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field,
                                                     void* out_text, std::int16_t in_bufferLength,
                                                     std::int16_t* out_length, std::int64_t* out_number)
{
    Enter(PREPARED, "SQLColAttributeW");
    // This is where S2 and S3 part: with result columns each field can be answered, without them
    // only the column count, and in_column is then not looked at.
    if (HasResultColumns())
    {
        return DoColAttributeAllFields(in_column, in_field, out_text, in_bufferLength, out_length,
                                       out_number);
    }
    if (SQL_DESC_COUNT != in_field)
    {
        ThrowNotCursorSpecification();
    }
    return DoColAttributeOnlyCount(in_field, out_length, out_number);
}

void StatementState2::SQLDescribeColW(std::uint16_t, SQLWCHAR*, std::int16_t, std::int16_t*, std::int16_t*,
                                      std::uint64_t*, std::int16_t*, std::int16_t*)
{
    Enter("StatementState2", "SQLDescribeColW");
    ThrowNotCursorSpecification();
}

// Answers from the implementation parameter descriptor. Each output pointer may be null, and its
// value is then skipped.
void StatementStatePrepared::SQLDescribeParam(std::uint16_t in_parameter, std::int16_t* out_dataType,
                                              std::uint64_t* out_size, std::int16_t* out_decimalDigits,
                                              std::int16_t* out_nullable)
{
    Enter(PREPARED, "SQLDescribeParam");
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    SQLSMALLINT conciseType = 0;
    // Read even when the caller does not want the type, because the decimal digits below depend on
    // it.
    ipd.GetField(nullptr, in_parameter, SQL_DESC_CONCISE_TYPE, &conciseType, 0, nullptr, false);
    if (nullptr != out_dataType)
    {
        *out_dataType = conciseType;
    }
    if (nullptr != out_nullable)
    {
        SQLSMALLINT nullable = 0;
        ipd.GetField(nullptr, in_parameter, SQL_DESC_NULLABLE, &nullable, 0, nullptr, false);
        *out_nullable = nullable;
    }
    const Support::SqlTypeMetadata& metadata = *ipd.FindRecord(in_parameter)->GetMetadata();
    // Fetched ahead of both outputs, since the size and the decimal digits may each be taken from
    // it.
    SQLSMALLINT precision = 0;
    ipd.GetField(nullptr, in_parameter, SQL_DESC_PRECISION, &precision, 0, nullptr, false);
    if (nullptr != out_size)
    {
        SQLULEN length = 0;
        ipd.GetField(nullptr, in_parameter, SQL_DESC_LENGTH, &length, 0, nullptr, false);
        // The size is normally the descriptor's length. Approximate numerics report the precision
        // instead when the driver property is 1: with length 8 and precision 15, the size is 15
        // with the property set and 8 without it.
        const bool isSizeFromPrecision =
            metadata.IsApproximateNumericType() &&
            (1 == GetDriverProperty(DSI::DSI_DRIVER_DESCRIBE_SIZE_FROM_PRECISION));
        *out_size = isSizeFromPrecision ? static_cast<std::uint64_t>(precision) : length;
    }
    if (nullptr != out_decimalDigits)
    {
        *out_decimalDigits = 0;
        // Fractional seconds are kept in the precision, while exact numerics keep their digits in
        // the scale. A day-to-second interval of precision 3 gives 3, an exact numeric of scale 2
        // gives 2, and a character type keeps the 0 set above.
        if (metadata.IsTimeType() || HasSecondsField(conciseType))
        {
            *out_decimalDigits = precision;
        }
        else if (metadata.IsExactNumericType())
        {
            ipd.GetField(nullptr, in_parameter, SQL_DESC_SCALE, out_decimalDigits, 0, nullptr, false);
        }
    }
}

StateResult StatementStatePrepared::EndTransaction(std::int16_t in_completionType, bool)
{
    Enter(PREPARED, "EndTransaction");
    // Only SQL_CB_DELETE discards the prepared statement and drops to S1. Closing and preserving
    // both leave it as it is, since no cursor is open here, and so the second argument is ignored.
    if (SQL_CB_DELETE == GetCursorBehaviour(in_completionType))
    {
        return StateResult{NextState(new StatementState1(m_statement)), SQL_SUCCESS};
    }
    return StateResult{NextState(), SQL_SUCCESS};
}

StateResult StatementStatePrepared::SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(PREPARED, "SQLExecDirectW");
    return ExecDirectReplacingManager(PREPARED, in_text, in_length);
}

StateResult StatementStatePrepared::SQLExecute()
{
    Enter(PREPARED, "SQLExecute");
    const SQLRETURN rc = DoExecute();
    switch (rc)
    {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
            // Two ways to pick the state after success: from what the execution produced, or from
            // what the prepare had found, where result columns open a cursor and their absence
            // leads to S4.
            if (IsExecuteStateByResultType())
            {
                return StateResult{MakeExecutionOutcomeState(rc, NEED_DATA_FROM_EXECUTE), rc};
            }
            return StateResult{HasResultColumns() ? MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR)
                                                  : NextState(new StatementState4(m_statement)),
                               rc};
        // No cursor is opened, even for a statement prepared with result columns.
        case SQL_NO_DATA:
            return StateResult{NextState(new StatementState4(m_statement)), rc};
        case SQL_NEED_DATA:
            // The source is recorded so that a cancel or a failed piece comes back to a prepared
            // state.
            return StateResult{NextState(new StatementState8(m_statement, NEED_DATA_FROM_EXECUTE)), rc};
        case SQL_ERROR:
            // The prepared statement survives a failed execution and can be executed again.
            return StateResult{NextState(), rc};
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Unexpected result %d", static_cast<int>(rc));
    }
}

// Nothing has been executed yet, so fetching, like reading data, positioning and the row count
// below, is a sequence error and not a cursor error.
StateResult StatementStatePrepared::SQLFetch()
{
    Enter(PREPARED, "SQLFetch");
    ThrowSequenceError();
}

StateResult StatementStatePrepared::SQLFetchScroll(std::int16_t, std::int64_t)
{
    Enter(PREPARED, "SQLFetchScroll");
    ThrowSequenceError();
}

StateResult StatementStatePrepared::SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t,
                                               std::int64_t*)
{
    Enter(PREPARED, "SQLGetData");
    ThrowSequenceError();
}

StateResult StatementStatePrepared::SQLMoreResults()
{
    Enter(PREPARED, "SQLMoreResults");
    // Asking for more results is not refused before execution; the answer is simply that there are
    // none.
    return StateResult{NextState(), SQL_NO_DATA};
}

// The old prepared statement is gone once the prepare starts, so any
// failure falls back to S1: staying would leave a prepared state without its
// query manager.
StateResult StatementStatePrepared::SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(PREPARED, "SQLPrepareW");
    return PrepareOrFallBack(PREPARED, in_text, in_length);
}

void StatementStatePrepared::SQLRowCount(std::int64_t*)
{
    Enter(PREPARED, "SQLRowCount");
    ThrowSequenceError();
}

StateResult StatementStatePrepared::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    Enter(PREPARED, "SQLSetPos");
    ThrowSequenceError();
}

void StatementStatePrepared::SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value,
                                             std::int32_t in_length)
{
    Enter(PREPARED, "SQLSetStmtAttrW");
    // The special attributes have to be set before the prepare; the others go on to the common
    // handling.
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        ThrowAttrCantBeSetNow();
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

StateResult StatementStateExecuted::SQLColAttributeW(std::uint16_t, std::uint16_t in_field, void*,
                                                     std::int16_t, std::int16_t* out_length,
                                                     std::int64_t* out_number)
{
    Enter(EXECUTED, "SQLColAttributeW");
    // S4 has no cursor, so unlike a prepared state it answers only the column count, without
    // checking for result columns first.
    if (SQL_DESC_COUNT != in_field)
    {
        ThrowNotCursorSpecification();
    }
    return DoColAttributeOnlyCount(in_field, out_length, out_number);
}

// The error differs from that of S2: the statement has been executed, and what it lacks is an open
// cursor.
void StatementStateExecuted::SQLDescribeColW(std::uint16_t, SQLWCHAR*, std::int16_t, std::int16_t*,
                                             std::int16_t*, std::uint64_t*, std::int16_t*, std::int16_t*)
{
    Enter(EXECUTED, "SQLDescribeColW");
    ThrowInvalidCursorState();
}

// Deleting goes to S1 whatever the flag says. Closing with in_isCursorClosing false goes to S2 if
// SQLPrepare was used and to S1 if not. Preserving, or closing with the flag true, keeps S4.
StateResult StatementStateExecuted::EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing)
{
    Enter(EXECUTED, "EndTransaction");
    const std::uint64_t behaviour = GetCursorBehaviour(in_completionType);
    if (SQL_CB_DELETE == behaviour)
    {
        return StateResult{NextState(new StatementState1(m_statement)), SQL_SUCCESS};
    }
    if ((SQL_CB_CLOSE == behaviour) && !in_isCursorClosing)
    {
        return StateResult{m_statement.GetPreparedBySQLPrepare()
                               ? NextState(new StatementState2(m_statement))
                               : NextState(new StatementState1(m_statement)),
                           SQL_SUCCESS};
    }
    return StateResult{NextState(), SQL_SUCCESS};
}

StateResult StatementStateExecuted::SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(EXECUTED, "SQLExecDirectW");
    return ExecDirectReplacingManager(EXECUTED, in_text, in_length);
}

// Executing again keeps S4 whatever the new execution produced.
StateResult StatementStateExecuted::SQLExecute()
{
    Enter(EXECUTED, "SQLExecute");
    // S4 can also follow a direct execution, which leaves no prepared statement to run again.
    if (!m_statement.GetPreparedBySQLPrepare())
    {
        ThrowSequenceError();
    }
    const SQLRETURN rc = DoExecute();
    // Needing data is the one result that leaves S4; success, no data and an error all keep it.
    if (SQL_NEED_DATA == rc)
    {
        return StateResult{NextState(new StatementState8(m_statement, NEED_DATA_FROM_EXECUTE)), rc};
    }
    return StateResult{NextState(), rc};
}

StateResult StatementStateExecuted::SQLExtendedFetch(std::uint16_t, std::int64_t, std::uint64_t*,
                                                     std::uint16_t*)
{
    Enter(EXECUTED, "SQLExtendedFetch");
    ThrowInvalidCursorState();
}

// Executed but without a cursor, so the fetches, SQLGetData and SQLSetPos report an invalid cursor
// state where the prepared states report a sequence error.
StateResult StatementStateExecuted::SQLFetch()
{
    Enter(EXECUTED, "SQLFetch");
    ThrowInvalidCursorState();
}

StateResult StatementStateExecuted::SQLFetchScroll(std::int16_t, std::int64_t)
{
    Enter(EXECUTED, "SQLFetchScroll");
    ThrowInvalidCursorState();
}

NextState StatementStateExecuted::SQLFreeStmt(std::uint16_t in_option)
{
    Enter(EXECUTED, "SQLFreeStmt");
    // Only closing changes the state; unbinding columns or resetting parameters goes to the common
    // handling.
    if (SQL_CLOSE != in_option)
    {
        return StatementState::SQLFreeStmt(in_option);
    }
    // The query manager is told while this state is still in place; if it throws, no next state is
    // returned.
    m_statement.GetQueryManager()->NotifyDoneWithResults();
    if (m_statement.GetPreparedBySQLPrepare())
    {
        return NextState(new StatementState2(m_statement));
    }
    return NextState(new StatementState1(m_statement));
}

StateResult StatementStateExecuted::SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t,
                                               std::int64_t*)
{
    Enter(EXECUTED, "SQLGetData");
    ThrowInvalidCursorState();
}

StateResult StatementStateExecuted::SQLMoreResults()
{
    Enter(EXECUTED, "SQLMoreResults");
    // Unlike a prepared state, an executed statement may have further results waiting, so the move
    // is really tried.
    return MoveToNextResult(false);
}

StateResult StatementStateExecuted::SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(EXECUTED, "SQLPrepareW");
    // The same helper as in the prepared states, so a failed prepare leads to S1 here as well.
    return PrepareOrFallBack(EXECUTED, in_text, in_length);
}

void StatementStateExecuted::SQLSetCursorNameW(SQLWCHAR*, std::int16_t)
{
    Enter(EXECUTED, "SQLSetCursorNameW");
    ThrowInvalidCursorState();
}

StateResult StatementStateExecuted::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    Enter(EXECUTED, "SQLSetPos");
    ThrowInvalidCursorState();
}

void StatementStateExecuted::SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value,
                                             std::int32_t in_length)
{
    Enter(EXECUTED, "SQLSetStmtAttrW");
    // Same attributes as in the prepared states, but refused with the cursor error.
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        ThrowInvalidCursorState();
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

}  // namespace ODBC
}  // namespace Orlek
