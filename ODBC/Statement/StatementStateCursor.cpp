// States S5, S6 and S7: fetching, reading data, closing the cursor, and what may run while it is open.
#include "ODBC/Statement/StatementStateCursor.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Runs a statement while a result set is open. S5 opens the cursor in its constructor, the first
// fetch moves it to S6 or S7 depending on the fetch style, and closing leads back to S3 or S1. The
// shared base does the work through the statement's query manager, while the three derived states
// override the calls they must refuse. Methods return the next state together with a return code,
// and an empty NextState keeps the current one. Prepare and execute calls replace the open result,
// so they run only if the connection permits it, and their failures end in S1.
const char* const CLASS_NAME = "StatementStateCursor";

// For callers to whom a missing query manager means a broken state machine: it aborts the process
// instead of raising an error the application could see. Compare QueryManagerOrThrow, which
// reports the same condition as an ODBC exception.
QueryManager& RequireQueryManager(Statement& in_statement)
{
    QueryManager* queryManager = in_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "queryManager");
    }
    return *queryManager;
}

// Same lookup as RequireQueryManager, but a missing query manager becomes an exception, so the
// call fails and the process goes on. DoExtendedFetch and the SQL_ATTR_ROW_NUMBER query use this
// variant.
QueryManager& QueryManagerOrThrow(Statement& in_statement)
{
    QueryManager* queryManager = in_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidQueryMgr")));
    }
    return *queryManager;
}

// Guards the contract of FetchRowset: the fetch methods hand its code straight to the caller, so a
// value outside these four, such as SQL_NEED_DATA, aborts here before a new state is built from
// it.
void CheckFetchResult(SQLRETURN in_result)
{
    if ((SQL_SUCCESS != in_result) && (SQL_SUCCESS_WITH_INFO != in_result) && (SQL_NO_DATA != in_result) &&
        (SQL_ERROR != in_result))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "(SQL_SUCCESS == rc) || (SQL_SUCCESS_WITH_INFO == rc) || (SQL_NO_DATA == rc) || "
                      "(SQL_ERROR == rc)");
    }
}

}  // namespace

StatementState5::StatementState5(Statement& io_statement) : StatementStateCursor(io_statement)
{
    // The base constructor has already set m_statement, so the query manager can be looked up
    // through it.
    QueryManager& queryManager = RequireQueryManager(m_statement);
    if (nullptr == queryManager.GetCurrentResult())
    {
        // Throwing from the constructor means no S5 object comes into being, so a state with an
        // open cursor but no result behind it cannot exist.
        ORLEK_THROW(ODBCInternalException(MSG_KEY("NoAvailableResultSet")));
    }
    // Must follow the result check, since the cursor is opened over the current result.
    queryManager.InitializeCursor();
}

// Positioned variants: S6 for SQLFetch and SQLFetchScroll, S7 for
// SQLExtendedFetch; an open cursor of the other kind refuses.
NextState StatementState::MakeCursorState(std::int32_t in_position)
{
    switch (in_position)
    {
        case NEED_DATA_FROM_FETCH_CURSOR:
            return NextState(new StatementState6(m_statement));
        case NEED_DATA_FROM_EXTENDED_FETCH_CURSOR:
            return NextState(new StatementState7(m_statement));
        default:
            // Any other position gives S5, whose constructor initializes the cursor. S6 and S7
            // inherit their constructors and have no such step, so choosing them here does not set
            // up the cursor afresh.
            return NextState(new StatementState5(m_statement));
    }
}

bool StatementStateCursor::IsExecuteInCursorStateAllowed()
{
    // The property comes from the DSI connection, so the answer is the same for the statements
    // sharing that connection.
    const Support::AttributeValue value = m_statement.GetParentConnection()->GetDSIConnection().GetProperty(
        DSI::DSI_CONN_ALLOW_EXECUTE_IN_CURSOR_STATE);
    // A property that is not set counts as a refusal, and so does a value other than 1.
    return (nullptr != value) && (1 == InfoValue::AsUInt64(value));
}

// Call this only from inside a catch handler: it is given no exception and works on the one
// currently being handled. It turns that exception into a result, because a rethrow would carry no
// next state and the statement would stay in a cursor state without its query manager.
StateResult StatementStateCursor::FallBackToAllocated(const char* in_functionName)
{
    Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                 in_functionName);
    // Whatever the failed operation left installed is dropped, so S1 starts without a query
    // manager.
    m_statement.ReplaceQueryManager(nullptr);
    PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), CLASS_NAME, in_functionName);
    return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
}

// Shared end of SQLCloseCursor, SQLFreeStmt with SQL_CLOSE and the ODBC 2 form of SQLCancel. The
// cursor is closed before the query manager is told that the results are finished. A prepared
// statement keeps its query manager, which a later SQLExecute needs; a directly executed one loses
// it.
NextState StatementStateCursor::CloseCursorState()
{
    QueryManager& queryManager = RequireQueryManager(m_statement);
    queryManager.CloseCursor();
    queryManager.NotifyDoneWithResults();
    if (m_statement.GetPreparedBySQLPrepare())
    {
        // S3 describes the prepared statement: without this its columns would
        // read as "statement not prepared" until the next execution.
        m_statement.GetIRD()->PopulateRecords(queryManager.GetPrepareMetadata());
        // Both branches restore the saved attribute settings before the new state is created, so
        // S3 and S1 start with the same attributes.
        m_statement.GetAttributes()->RevertToSavedSettings();
        return NextState(new StatementState3(m_statement));
    }
    // The local reference must not be used after this line, as the object it names has been given
    // up.
    m_statement.ReplaceQueryManager(nullptr);
    m_statement.GetAttributes()->RevertToSavedSettings();
    return NextState(new StatementState1(m_statement));
}

// Three outcomes: a call in progress is cancelled by the root state, an ODBC 3 application with
// nothing running sees no change, and an ODBC 2 application gets its cursor closed.
NextState StatementStateCursor::SQLCancel()
{
    EnterCancel(CLASS_NAME);
    if (m_statement.IsInCancelableFunction())
    {
        // The running call still uses the cursor, so it must not be closed from here; this check
        // therefore comes before the version check.
        return StatementState::SQLCancel();
    }
    // An ODBC 2 application expects a cancel without a running call to close the cursor.
    if (SQL_OV_ODBC2 != m_statement.GetODBCVersion())
    {
        return NextState();
    }
    if (m_statement.IsStateCancelWarned())
    {
        // Posted before the close, and only if the statement asks for it, since the application
        // may not expect a cancel to end its result set.
        m_statement.GetDiagManager().PostWarning(Support::DIAG_CANCEL_TREATED_AS_CLOSE, Support::ODBC_ERROR,
                                                 MSG_KEY("CancelTreatedAsCloseWarn"), -1, -1);
    }
    return CloseCursorState();
}

NextState StatementStateCursor::SQLCloseCursor()
{
    Enter(CLASS_NAME, "SQLCloseCursor");
    return CloseCursorState();
}

StateResult StatementStateCursor::SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field,
                                                   void* out_text, std::int16_t in_bufferLength,
                                                   std::int16_t* out_length, std::int64_t* out_number)
{
    Enter(CLASS_NAME, "SQLColAttributeW");
    // With a result open, the column fields can be answered in full, so nothing is restricted
    // here.
    return DoColAttributeAllFields(in_column, in_field, out_text, in_bufferLength, out_length, out_number);
}

// Decides what a commit or rollback does to the open cursor, based on the behaviour reported for
// that completion type. For example, SQL_CB_CLOSE with in_isCursorClosing false takes a statement
// prepared by SQLPrepare to S3 and a directly executed one to S1, while SQL_CB_DELETE leads to S1
// for both.
StateResult StatementStateCursor::EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing)
{
    Enter(CLASS_NAME, "EndTransaction");
    const std::uint64_t behaviour = GetCursorBehaviour(in_completionType);
    if ((SQL_CB_DELETE != behaviour) && (SQL_CB_CLOSE != behaviour))
    {
        // The cursor survives the end of the transaction, so its state and position stay as they
        // are.
        return StateResult{NextState(), SQL_SUCCESS};
    }
    RequireQueryManager(m_statement).CloseCursor();
    if (SQL_CB_DELETE == behaviour)
    {
        return StateResult{NextState(new StatementState1(m_statement)), SQL_SUCCESS};
    }
    if (in_isCursorClosing)
    {
        // S4 keeps the statement as executed, with its cursor closed, whether or not it was
        // prepared.
        return StateResult{NextState(new StatementState4(m_statement)), SQL_SUCCESS};
    }
    return StateResult{m_statement.GetPreparedBySQLPrepare() ? NextState(new StatementState3(m_statement))
                                                             : NextState(new StatementState1(m_statement)),
                       SQL_SUCCESS};
}

StateResult StatementStateCursor::SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLExecDirectW");
    if (!IsExecuteInCursorStateAllowed())
    {
        // Thrown before the try block on purpose: a refused call must leave the open cursor
        // usable, whereas an exception inside the block drops the query manager and ends in S1.
        ThrowInvalidCursorState();
    }
    try
    {
        const SQLRETURN rc = DoExecDirect(in_text, in_length);
        if (SQL_ERROR == rc)
        {
            // DoExecDirect has already dropped the query manager when it returns SQL_ERROR, so
            // only the state has to change.
            return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
        }
        // The outcome decides the state; the second argument records which call to resume if the
        // execution still needs parameter data.
        return StateResult{MakeExecutionOutcomeState(rc, NEED_DATA_FROM_EXEC_DIRECT), rc};
    }
    catch (...)
    {
        return FallBackToAllocated("SQLExecDirectW");
    }
}

StateResult StatementStateCursor::SQLExecute()
{
    Enter(CLASS_NAME, "SQLExecute");
    if (!m_statement.GetPreparedBySQLPrepare())
    {
        // Checked before the connection property, so a statement executed directly gets a sequence
        // error even where executing over an open cursor is permitted.
        ThrowSequenceError();
    }
    if (!IsExecuteInCursorStateAllowed())
    {
        ThrowInvalidCursorState();
    }
    try
    {
        // The open cursor reads the result this execution replaces.
        RequireQueryManager(m_statement).CloseCursor();
        // DoExecute reuses the installed query manager, unlike DoExecDirect, which builds a new
        // one.
        const SQLRETURN rc = DoExecute();
        switch (rc)
        {
            case SQL_SUCCESS:
            case SQL_SUCCESS_WITH_INFO:
            case SQL_NO_DATA:
            case SQL_NEED_DATA:
                return StateResult{MakeExecutionOutcomeState(rc, NEED_DATA_FROM_EXECUTE), rc};
            case SQL_ERROR:
                // DoExecute leaves the query manager in place on SQL_ERROR, so it has to be
                // dropped here before moving to S1.
                m_statement.ReplaceQueryManager(nullptr);
                return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
            default:
                ::orlek_abort(__func__, __FILE__, __LINE__, "Unexpected result %d", static_cast<int>(rc));
        }
    }
    catch (...)
    {
        return FallBackToAllocated("SQLExecute");
    }
}

// Lock the ARD before reading its header and hold it through FetchRowset: the bindings must not
// change while rows are written through them. The ARD supplies the rowset size, the IRD the status
// array and the processed-rows pointer.
SQLRETURN StatementStateCursor::DoFetchScroll(std::int16_t in_orientation, std::int64_t in_offset)
{
    QueryManager& queryManager = RequireQueryManager(m_statement);
    AppDescriptor& ard = *m_statement.GetARD();
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    Support::CriticalSectionLock lock(ard.GetCriticalSection());
    // Read straight from the headers: the ARD's lock is held here, and the IRD's is the statement's,
    // which every entry holds.
    const std::uint64_t rowsetSize = ard.GetHeader().GetArraySize();
    SQLUSMALLINT* rowStatus = static_cast<SQLUSMALLINT*>(ird.GetHeader().GetArrayStatusPtr());
    SQLULEN* rowsFetched = static_cast<SQLULEN*>(ird.GetHeader().GetRowsProcessedPtr());
    return queryManager.FetchRowset(in_orientation, in_offset, rowsetSize, rowStatus, rowsFetched);
}

// Differs from DoFetchScroll in its sources: the size is the SQL_ROWSET_SIZE attribute, not the
// ARD's array size, and the status array and row count belong to the call, not to the IRD.
SQLRETURN StatementStateCursor::DoExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                                std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus)
{
    QueryManager& queryManager = QueryManagerOrThrow(m_statement);
    SQLULEN rowsetSize = 0;
    m_statement.GetAttributes()->GetAttribute(SQL_ROWSET_SIZE, &rowsetSize, SQL_IS_UINTEGER, nullptr);
    AppDescriptor& ard = *m_statement.GetARD();
    Support::CriticalSectionLock lock(ard.GetCriticalSection());
    // Counted in a local so that FetchRowset has a place to write even if the application passed
    // no row count pointer.
    std::uint64_t rowsFetched = 0;
    const SQLRETURN rc = queryManager.FetchRowset(static_cast<std::int16_t>(in_orientation), in_offset,
                                                  rowsetSize, out_rowStatus, &rowsFetched);
    if (nullptr != out_rowCount)
    {
        *out_rowCount = rowsFetched;
    }
    return rc;
}

StateResult StatementStateCursor::SQLExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                                   std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus)
{
    Enter(CLASS_NAME, "SQLExtendedFetch");
    const SQLRETURN rc = DoExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus);
    CheckFetchResult(rc);
    // From S5 the first call moves to S7; in S7 IsPositioned is true and the state object is kept.
    // S6 does not get here, as it overrides this method with a sequence error.
    return StateResult{IsPositioned() ? NextState() : NextState(new StatementState7(m_statement)), rc};
}

StateResult StatementStateCursor::SQLFetch()
{
    Enter(CLASS_NAME, "SQLFetch");
    // A plain fetch is a scroll to the next row set with offset 0. The call is virtual, but S7
    // refuses SQLFetch itself, so it reaches the base version for S5 and S6.
    return SQLFetchScroll(SQL_FETCH_NEXT, 0);
}

StateResult StatementStateCursor::SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset)
{
    Enter(CLASS_NAME, "SQLFetchScroll");
    const SQLRETURN rc = DoFetchScroll(in_orientation, in_offset);
    CheckFetchResult(rc);
    // The move does not depend on rc: an SQL_NO_DATA from the first fetch in S5 also leads to S6.
    // An exception from the fetch returns no result and so changes no state.
    return StateResult{IsPositioned() ? NextState() : NextState(new StatementState6(m_statement)), rc};
}

NextState StatementStateCursor::SQLFreeStmt(std::uint16_t in_option)
{
    Enter(CLASS_NAME, "SQLFreeStmt");
    if (SQL_CLOSE != in_option)
    {
        // Options other than SQL_CLOSE do not concern the cursor and are left to the root state.
        return StatementState::SQLFreeStmt(in_option);
    }
    return CloseCursorState();
}

StateResult StatementStateCursor::ReadData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator)
{
    RequireQueryManager(m_statement)
        .GetData(in_column, in_cType, out_value, in_bufferLength, out_lengthOrIndicator);
    // Reading a column keeps the state, so further columns of the same row can be read afterwards.
    return StateResult{NextState(), SQL_SUCCESS};
}

StateResult StatementStateCursor::SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                                             std::int64_t in_bufferLength,
                                             std::int64_t* out_lengthOrIndicator)
{
    Enter(CLASS_NAME, "SQLGetData");
    return ReadData(in_column, in_cType, out_value, in_bufferLength, out_lengthOrIndicator);
}

void StatementStateCursor::SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value,
                                           std::int32_t in_bufferLength, std::int32_t* out_length)
{
    Enter(CLASS_NAME, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER != in_attribute)
    {
        StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_length);
        return;
    }
    // The row number exists only while a cursor does, so it is taken from the query manager here
    // and not from the stored attributes. The temporary is owned by the AutoPtr and freed once its
    // value has been copied out.
    Support::AutoPtr<Support::AttributeData> row(Support::AttributeData::MakeNewUIntNativeAttributeData(
        QueryManagerOrThrow(m_statement).GetCursorRow()));
    Attributes::ExtractAttrData(&m_statement.GetDiagManager(), *row, in_bufferLength, out_value, out_length);
}

StateResult StatementStateCursor::SQLMoreResults()
{
    Enter(CLASS_NAME, "SQLMoreResults");
    return MoveToNextResult(true);
}

StateResult StatementStateCursor::SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLPrepareW");
    if (!IsExecuteInCursorStateAllowed())
    {
        ThrowInvalidCursorState();
    }
    try
    {
        // Inside the try block because preparing replaces the query manager: after a failure the
        // old cursor cannot be continued, and the statement falls back to S1.
        return PrepareAndChooseState(in_text, in_length);
    }
    catch (...)
    {
        return FallBackToAllocated("SQLPrepareW");
    }
}

void StatementStateCursor::SQLSetCursorNameW(SQLWCHAR*, std::int16_t)
{
    Enter(CLASS_NAME, "SQLSetCursorNameW");
    ThrowInvalidCursorState();
}

// The cursor only moves forward, so no positioned operation can succeed.
StateResult StatementStateCursor::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    Enter(CLASS_NAME, "SQLSetPos");
    if (SQL_CURSOR_FORWARD_ONLY != m_statement.GetAttributes()->GetUIntNative(SQL_ATTR_CURSOR_TYPE))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidCursorType")));
    }
    // Both results lead to an error; the row check just selects the message, telling an operation
    // unsupported on a forward-only cursor from a cursor that is not on a row.
    const bool isOnRow = RequireQueryManager(m_statement).IsCursorOnValidRow();
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_INVALID_CURSOR_POS, Support::ODBC_ERROR,
                                isOnRow ? MSG_KEY("InvalidForwardSetPosOper") : MSG_KEY("InvalidCursorPos")));
}

void StatementStateCursor::SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLSetStmtAttrW");
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        // These attributes shape how a result is produced or read, so they cannot change under an
        // open cursor; the others go to the root state.
        ThrowInvalidCursorState();
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

StateResult StatementState5::SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*)
{
    Enter("StatementState5", "SQLGetData");
    // No row has been fetched in S5, so there is no column value to read.
    ThrowInvalidCursorState();
}

void StatementState5::SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value,
                                      std::int32_t in_bufferLength, std::int32_t* out_length)
{
    Enter("StatementState5", "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        // Before the first fetch there is no current row and hence no number to report; the other
        // attributes remain readable.
        ThrowInvalidCursorState();
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_length);
}

StateResult StatementState5::SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t)
{
    Enter("StatementState5", "SQLSetPos");
    ThrowInvalidCursorState();
}

StateResult StatementState6::SQLExtendedFetch(std::uint16_t, std::int64_t, std::uint64_t*, std::uint16_t*)
{
    Enter("StatementState6", "SQLExtendedFetch");
    // S6 was reached through SQLFetch or SQLFetchScroll, and the two fetch styles may not be mixed
    // on one cursor. Closing the cursor ends the restriction.
    ThrowSequenceError();
}

StateResult StatementState7::SQLFetch()
{
    Enter("StatementState7", "SQLFetch");
    // Overridden along with SQLFetchScroll so that the error is logged under the function the
    // application called.
    ThrowSequenceError();
}

StateResult StatementState7::SQLFetchScroll(std::int16_t, std::int64_t)
{
    Enter("StatementState7", "SQLFetchScroll");
    ThrowSequenceError();
}

}  // namespace ODBC
}  // namespace Orlek
