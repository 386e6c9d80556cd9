// Finding any handle's diagnostics for SQLGetDiagField and SQLGetDiagRec.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "ODBC/CInterface/HeldDiagnostics.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

bool IsStatementOnlyField(SQLSMALLINT in_diagIdentifier)
{
    return (SQL_DIAG_ROW_NUMBER == in_diagIdentifier) || (SQL_DIAG_COLUMN_NUMBER == in_diagIdentifier);
}

}  // namespace

HeldDiagnostics::HeldDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle) : m_diagnostics(nullptr)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            m_environment = Driver::HoldEnvironment(in_handle, HoldKind::ADMITTED_CALL);
            m_diagnostics = m_environment ? &m_environment->GetDiagManager() : nullptr;
            break;
        case SQL_HANDLE_DBC:
            m_connection = Driver::HoldConnection(in_handle, HoldKind::ADMITTED_CALL);
            m_diagnostics = m_connection ? &m_connection->GetDiagManager() : nullptr;
            break;
        case SQL_HANDLE_STMT:
            m_statement = Driver::HoldStatement(in_handle, HoldKind::ADMITTED_CALL);
            m_diagnostics = m_statement ? &m_statement->GetDiagManager() : nullptr;
            break;
        case SQL_HANDLE_DESC:
            m_descriptor = Driver::HoldDescriptor(in_handle, HoldKind::ADMITTED_CALL);
            m_diagnostics = m_descriptor ? &m_descriptor->GetDiagManager() : nullptr;
            break;
        default:
            break;
    }
}

HeldDiagnostics::~HeldDiagnostics() {}

SQLRETURN CInterfaceUtilities::DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                               SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                               SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    const HeldDiagnostics diagnostics(in_handleType, in_handle);
    return DoGetDiagFieldW(diagnostics.Get(), in_handleType, in_recordNumber, in_diagIdentifier, out_value,
                           in_bufferLength, out_stringLength);
}

SQLRETURN CInterfaceUtilities::DoGetDiagFieldW(DiagManager* in_diagnostics, SQLSMALLINT in_handleType,
                                               SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                               SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    // Rows and columns belong to statements; nothing else has a record to
    // hold this error, so none is posted.
    if ((SQL_HANDLE_STMT != in_handleType) && IsStatementOnlyField(in_diagIdentifier))
    {
        ORLEK_TRACE(1, "HandleType: %d, DiagIdentifier: %d", static_cast<int>(in_handleType),
                    static_cast<int>(in_diagIdentifier));
        return SQL_ERROR;
    }
    if (nullptr == in_diagnostics)
    {
        return SQL_INVALID_HANDLE;
    }
    return in_diagnostics->SQLGetDiagFieldW(in_recordNumber, in_diagIdentifier, out_value, in_bufferLength,
                                            out_stringLength);
}

SQLRETURN CInterfaceUtilities::DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                             SQLSMALLINT in_recordNumber, SQLWCHAR* out_sqlState,
                                             SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                             SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    const HeldDiagnostics diagnostics(in_handleType, in_handle);
    return DoGetDiagRecW(diagnostics.Get(), in_recordNumber, out_sqlState, out_nativeError, out_messageText,
                         in_bufferLength, out_textLength);
}

SQLRETURN CInterfaceUtilities::DoGetDiagRecW(DiagManager* in_diagnostics, SQLSMALLINT in_recordNumber,
                                             SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                             SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_textLength)
{
    if (nullptr == in_diagnostics)
    {
        return SQL_INVALID_HANDLE;
    }
    return in_diagnostics->SQLGetDiagRecW(in_recordNumber, out_sqlState, out_nativeError, out_messageText,
                                          in_bufferLength, out_textLength);
}

}  // namespace ODBC
}  // namespace Orlek
