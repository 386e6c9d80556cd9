// Finding any handle's diagnostics for SQLGetDiagField and SQLGetDiagRec.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "ODBC/CInterface/HeldDiagnostics.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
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

// The fields that DoGetDiagFieldW refuses for every handle type but SQL_HANDLE_STMT.
bool IsStatementOnlyField(SQLSMALLINT in_diagIdentifier)
{
    return (SQL_DIAG_ROW_NUMBER == in_diagIdentifier) || (SQL_DIAG_COLUMN_NUMBER == in_diagIdentifier);
}

}  // namespace

// The constructors from an object pointer take no hold through HandleSlots and leave m_ticket
// alone: the caller must keep the object alive. A null object gives a null manager, which the
// lookups below answer with SQL_INVALID_HANDLE.
HeldDiagnostics::HeldDiagnostics(Environment* in_held)
    : m_diagnostics((nullptr == in_held) ? nullptr : &in_held->GetDiagManager())
{
}

// Connections and statements also hand themselves to m_tasks, a null pointer included;
// environments and descriptors do not.
HeldDiagnostics::HeldDiagnostics(Connection* in_held)
    : m_diagnostics((nullptr == in_held) ? nullptr : &in_held->GetDiagManager()), m_tasks(in_held)
{
}

HeldDiagnostics::HeldDiagnostics(Statement* in_held)
    : m_diagnostics((nullptr == in_held) ? nullptr : &in_held->GetDiagManager()), m_tasks(in_held)
{
}

HeldDiagnostics::HeldDiagnostics(Descriptor* in_held)
    : m_diagnostics((nullptr == in_held) ? nullptr : &in_held->GetDiagManager())
{
}

// Turns a raw handle into its diagnostics in three steps: the ODBC handle type picks a HandleType,
// Hold yields the object and the ticket, and the final type picks the cast. A handle type or
// handle that is not recognised returns early, with no manager assigned.
HeldDiagnostics::HeldDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    HandleType type = HandleType::NONE;
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            type = HandleType::ENVIRONMENT;
            break;
        case SQL_HANDLE_DBC:
            type = HandleType::CONNECTION;
            break;
        case SQL_HANDLE_STMT:
            type = HandleType::STATEMENT;
            break;
        case SQL_HANDLE_DESC:
            // ODBC has one handle type for both descriptor kinds, so the implementation kind is
            // tried first and the application kind after it.
            type = HandleType::IMPL_DESCRIPTOR;
            break;
        default:
            return;
    }
    HandleSlot* slot = HandleSlots::Find(in_handle);
    void* object = nullptr;
    // The ticket is a member, so it lasts as long as this HeldDiagnostics and not just for the
    // constructor.
    HoldOutcome outcome = HandleSlots::Hold(slot, type, HoldKind::ADMITTED_CALL, object, m_ticket);
    // Only UNKNOWN leads to the second try. The type has to change along with it, because the
    // switch below casts by it.
    if ((HoldOutcome::UNKNOWN == outcome) && (HandleType::IMPL_DESCRIPTOR == type))
    {
        type = HandleType::APP_DESCRIPTOR;
        outcome = HandleSlots::Hold(slot, type, HoldKind::ADMITTED_CALL, object, m_ticket);
    }
    // Every outcome other than UNKNOWN goes on to use the object.
    if (HoldOutcome::UNKNOWN == outcome)
    {
        return;
    }
    // Each kind as its map stores it.
    switch (type)
    {
        case HandleType::ENVIRONMENT:
            m_diagnostics = &static_cast<Environment*>(object)->GetDiagManager();
            break;
        case HandleType::CONNECTION:
            m_diagnostics = &static_cast<Connection*>(object)->GetDiagManager();
            m_tasks = static_cast<Connection*>(object);
            break;
        case HandleType::STATEMENT:
            m_diagnostics = &static_cast<Statement*>(object)->GetDiagManager();
            m_tasks = static_cast<Statement*>(object);
            break;
        case HandleType::IMPL_DESCRIPTOR:
            m_diagnostics = &static_cast<Descriptor*>(object)->GetDiagManager();
            break;
        // Only APP_DESCRIPTOR gets here, as unrecognised handle types returned above. A cast from
        // void* adjusts no address, so the object must be cast to the type it was stored as, not
        // to Descriptor.
        default:
            m_diagnostics = &static_cast<AppDescriptor*>(object)->GetDiagManager();
            break;
    }
}

SQLRETURN CInterfaceUtilities::DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                               SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                               SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    // A named local, so that the hold on the handle outlasts the call below, which works on the
    // manager inside the held object.
    const HeldDiagnostics diagnostics(in_handleType, in_handle);
    return DoGetDiagFieldW(diagnostics.Get(), in_handleType, in_recordNumber, in_diagIdentifier, out_value,
                           in_bufferLength, out_stringLength);
}

// For callers that already have the manager. The handle type serves only the test for statement
// fields.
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
    // Comes after the field test, so SQL_DIAG_ROW_NUMBER asked of an unknown connection handle
    // gives SQL_ERROR and not SQL_INVALID_HANDLE.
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
    // As in DoGetDiagFieldW, the hold must last until the manager has filled the application's
    // buffers.
    const HeldDiagnostics diagnostics(in_handleType, in_handle);
    return DoGetDiagRecW(diagnostics.Get(), in_recordNumber, out_sqlState, out_nativeError, out_messageText,
                         in_bufferLength, out_textLength);
}

// Needs no handle type, since no part of a record is refused by the kind of handle.
SQLRETURN CInterfaceUtilities::DoGetDiagRecW(DiagManager* in_diagnostics, SQLSMALLINT in_recordNumber,
                                             SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                             SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_textLength)
{
    // Returns before any output is touched, so the application's state, native error and text keep
    // their old contents.
    if (nullptr == in_diagnostics)
    {
        return SQL_INVALID_HANDLE;
    }
    // The record number and the buffer length go on unchecked; judging them is left to the
    // manager.
    return in_diagnostics->SQLGetDiagRecW(in_recordNumber, out_sqlState, out_nativeError, out_messageText,
                                          in_bufferLength, out_textLength);
}

}  // namespace ODBC
}  // namespace Orlek
