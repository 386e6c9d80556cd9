// The root of the statement state machine: defaults, freeing, cancel, cursor names and attributes.
#include "ODBC/Statement/StatementState.h"

#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Gives each statement operation its fallback behaviour, which a state keeps unless it overrides
// the method. Every operation logs its entrance first, so a refused call is logged on the same
// terms as an accepted one, and then either throws or works through the statement's own objects:
// its descriptors, attributes, connection and query manager. Nothing here creates a new state, so
// the methods that return NextState hand back an empty one or throw.
const char* const CLASS_NAME = "StatementState";

}  // namespace

void StatementState::Enter(const char* in_className, const char* in_functionName) const
{
    LogEntrance(m_statement.GetLog(), m_statement.IsEntranceLogged(), in_className, in_functionName);
}

void StatementState::EnterCancel(const char* in_className) const
{
    LogEntrance(m_statement.GetLog(), in_className, "SQLCancel");
}

// Must throw on every path: callers with a return type, such as SQLParamData, end with this call
// and have no return statement.
void StatementState::ThrowSequenceError()
{
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
}

void StatementState::ThrowAttrCantBeSetNow()
{
    ORLEK_THROW(Support::ErrorException(Support::DiagState(71), Support::ODBC_ERROR, MSG_KEY("AttrCantBeSetNow")));
}

void StatementState::ThrowInvalidCursorState()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidCursorState")));
}

// Outside a cancelable function this does nothing and still succeeds. It never changes state
// itself, even when it passes a cancel on.
NextState StatementState::SQLCancel()
{
    EnterCancel(CLASS_NAME);
    if (m_statement.IsInCancelableFunction())
    {
        m_statement.GetDSIStatement().OnCancel();
        // The query manager can be null here, in which case only the DSI statement hears of the
        // cancel.
        if (QueryManager* queryManager = m_statement.GetQueryManager())
        {
            queryManager->CancelOperation(true);
        }
    }
    return NextState();
}

// HasCursor is false at this level, so there is nothing to close and the call is refused. A state
// that owns a cursor has to override this.
NextState StatementState::SQLCloseCursor()
{
    Enter(CLASS_NAME, "SQLCloseCursor");
    ThrowInvalidCursorState();
}

void StatementState::SQLDescribeParam(std::uint16_t, std::int16_t*, std::uint64_t*, std::int16_t*,
                                      std::int16_t*)
{
    Enter(CLASS_NAME, "SQLDescribeParam");
    ThrowSequenceError();
}

StateResult StatementState::SQLExtendedFetch(std::uint16_t, std::int64_t, std::uint64_t*, std::uint16_t*)
{
    Enter(CLASS_NAME, "SQLExtendedFetch");
    ThrowSequenceError();
}

StateResult StatementState::SQLParamData(void**)
{
    Enter(CLASS_NAME, "SQLParamData");
    ThrowSequenceError();
}

StateResult StatementState::SQLPutData(void*, std::int64_t)
{
    Enter(CLASS_NAME, "SQLPutData");
    ThrowSequenceError();
}

NextState StatementState::SQLFreeStmt(std::uint16_t in_option)
{
    Enter(CLASS_NAME, "SQLFreeStmt");
    // SQL_DESC_COUNT is a 16-bit field passed by address, so the variable must keep this width.
    std::int16_t zero = 0;
    switch (in_option)
    {
        // With no cursor open, SQL_CLOSE is a successful no-op, unlike SQLCloseCursor, which
        // throws in the same situation.
        case SQL_CLOSE:
        case SQL_DROP:
            break;
        // Lowering the count drops every binding above it: with columns 1 to 3 bound, going from 3
        // to 0 releases all three.
        case SQL_UNBIND:
            m_statement.GetARD()->SetHeaderField(SQL_DESC_COUNT, &zero);
            break;
        // Same technique on the application parameter descriptor; the column bindings in the ARD
        // stay as they are.
        case SQL_RESET_PARAMS:
            m_statement.GetAPD()->SetHeaderField(SQL_DESC_COUNT, &zero);
            break;
        default:
            ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                                MSG_KEY("InvalidFreeStmtOptionIdent")));
    }
    return NextState();
}

void StatementState::SQLGetCursorNameW(SQLWCHAR* out_name, std::int16_t in_bufferLength,
                                       std::int16_t* out_length)
{
    Enter(CLASS_NAME, "SQLGetCursorNameW");
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(m_statement.GetCursorName(), true, out_name,
                                                         in_bufferLength, out_length,
                                                         &m_statement.GetDiagManager(), nullptr);
}

// The name goes through the connection because ODBC requires cursor names to be unique within a
// connection, which one statement cannot check alone.
void StatementState::SQLSetCursorNameW(SQLWCHAR* in_name, std::int16_t in_length)
{
    Enter(CLASS_NAME, "SQLSetCursorNameW");
    Support::orlek_wstring name;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_name, in_length,
                                                                                           false, name);
    m_statement.GetParentConnection()->SetCursorNameForStatement(name, &m_statement);
}

void StatementState::SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value, std::int32_t in_bufferLength,
                                     std::int32_t* out_length)
{
    Enter(CLASS_NAME, "SQLGetStmtAttrW");
    m_statement.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_length);
}

// For integer attributes ODBC passes the number itself in in_value, so it must not be dereferenced
// before the attribute is known.
void StatementState::SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLSetStmtAttrW");
    m_statement.GetAttributes()->SetAttribute(in_attribute, in_value, in_length);
}

void StatementState::SQLNumResultCols(std::int16_t* out_count)
{
    Enter(CLASS_NAME, "SQLNumResultCols");
    // A null out_count is accepted: the call succeeds and writes nothing.
    if (nullptr != out_count)
    {
        m_statement.GetIRD()->GetHeaderField(SQL_DESC_COUNT, out_count, nullptr);
    }
}

}  // namespace ODBC
}  // namespace Orlek
