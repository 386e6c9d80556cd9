// SQLAllocHandle, SQLFreeHandle and SQLFreeStmt: the handles' birth and death, and the driver's.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/HandleRelease.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "Support/AutoPtr.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/TraceError.h"

#include <exception>
#include <string>

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Creates, frees and resets ODBC handles. Each export first notes its entry, then takes holds on
// the handles it depends on, and only then opens a frame made of a logger and an event scope, so
// that the holds outlive the frame. Inside the frame a choice by handle type or option leads to
// the driver, to the parent object or to one of the release functions. Exceptions are caught at
// the exports and become return codes, with a diagnostic record where there is a handle to carry
// it.
void LogInfo(ProfileLogger& io_logger, const char* in_text)
{
    // Logging must not decide the call's result: an exception from the trace or the log ends here,
    // and the allocation or release goes on.
    try
    {
        ORLEK_TRACE(3, "%s", in_text);
        Support::ILogger* log = io_logger.GetLog();
        if ((nullptr != log) && (Support::LOG_INFO <= log->GetLogLevel()))
        {
            log->LogInfo(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, io_logger.GetFunctionName(), "%s", in_text);
        }
    }
    catch (...)
    {
        LogSwallowedException(io_logger.GetLog(), io_logger.GetFunctionName());
    }
}

// Empties the output before any work, so that a call which fails later leaves no stale value the
// application could take for a handle. A null pointer is passed over here; for a child handle
// AllocateChild refuses it.
void ClearOutput(SQLHANDLE* out_handle)
{
    if (nullptr != out_handle)
    {
        *out_handle = SQL_NULL_HANDLE;
    }
}

// The owners store the new handle through the pointer: without one there is
// nowhere to put it. The record goes on the parent handle.
SQLRETURN RefuseNullOutput(SQLSMALLINT in_parentType, SQLHANDLE in_parent)
{
    LogErrorMessage(in_parentType, in_parent, Support::DIAG_INVALID_NULL_PTR, MSG_KEY("InvalidArgumentValue"),
                    "SQLAllocHandle");
    return SQL_ERROR;
}

// Serves connections, whose parent is an environment, and statements and descriptors, whose parent
// is a connection. The caller has already found and held the parent, so it is dereferenced here
// without a null test.
template <typename ParentT>
SQLRETURN AllocateChild(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLSMALLINT in_handleType,
                        SQLHANDLE in_inputHandle, SQLHANDLE* out_handle, const HandleHold<ParentT>& in_parent)
{
    const HandleHold<ParentT>& parent = in_parent;
    // A hold can be refused although its object exists. The answer then goes through that object's
    // diagnostics, before a start event is sent.
    if (parent.IsRefused())
    {
        return Frame::ReportRefusedCall(HeldDiagnostics(parent.Get()), in_inputHandle, io_logger.GetFunctionName());
    }
    // Comes before the output check, so a call refused for a null output pointer still reports its
    // start and its end.
    HandleKind<ParentT>::Start(io_events, *parent);
    if (nullptr == out_handle)
    {
        return RefuseNullOutput(HandleKind<ParentT>::HANDLE_TYPE, in_inputHandle);
    }
    const SQLRETURN result = parent->SQLAllocHandle(in_handleType, in_inputHandle, out_handle);
    // The parent writes through out_handle itself, so the earlier clearing is not enough after a
    // failure. Other results leave the value alone: with SQL_SUCCESS_WITH_INFO the new handle is
    // valid and the application owns it.
    if (SQL_ERROR == result)
    {
        *out_handle = SQL_NULL_HANDLE;
    }
    return result;
}

// in_parent holds only what the type needs: the environment for a connection, the connection for a
// statement or descriptor, and nothing for an environment.
SQLRETURN AllocateHandle(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLSMALLINT in_handleType,
                         SQLHANDLE in_inputHandle, SQLHANDLE* out_handle, const ReleaseHolds& in_parent)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            LogInfo(io_logger, "Allocating environment handle.");
            // An environment has no parent, and ODBC requires a null input handle for it. The
            // driver is not asked for an environment otherwise.
            if (SQL_NULL_HANDLE != in_inputHandle)
            {
                io_logger.LogInvalidHandle("Invalid non-null handle.");
                return SQL_INVALID_HANDLE;
            }
            // An environment refused for its encoding settings stays usable:
            // its record explains the refusal.
            return io_logger.GetDriver().CreateEnvironment(out_handle);
        case SQL_HANDLE_DBC:
            LogInfo(io_logger, "Allocating connection handle.");
            return AllocateChild<Environment>(io_logger, io_events, in_handleType, in_inputHandle, out_handle,
                                               in_parent.m_environment);
        case SQL_HANDLE_STMT:
            LogInfo(io_logger, "Allocating statement handle.");
            return AllocateChild<Connection>(io_logger, io_events, in_handleType, in_inputHandle, out_handle,
                                              in_parent.m_connection);
        case SQL_HANDLE_DESC:
            return AllocateChild<Connection>(io_logger, io_events, in_handleType, in_inputHandle, out_handle,
                                              in_parent.m_connection);
        // A type outside the four had no parent looked up for it, so there is no held handle to
        // post a record on.
        default:
            return SQL_ERROR;
    }
}

// Inside the handler of a failed allocation, after the frame has closed.
SQLRETURN ReportAllocationFailure(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle)
{
    // This runs in the last handler of SQLAllocHandle, so an exception thrown while reporting
    // would otherwise leave the exported function.
    try
    {
        Support::ErrorException error = Support::ErrorException::GetCurrentExceptionAsErrorException(
            Support::ODBC_ERROR);
        // Without an environment there is no handle to carry a record, so the text goes to the
        // trace and to standard error.
        if (SQL_HANDLE_ENV == in_handleType)
        {
            ORLEK_ERROR_TRACE(error);
            const std::string text = "[ODBC] Failed to allocate environment handle: " +
                                     error.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
            Support::Platform::LogToStdErr(text.c_str());
            return SQL_ERROR;
        }
        const SQLSMALLINT parentType = (SQL_HANDLE_DBC == in_handleType) ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
        // The ODBC types run from SQL_HANDLE_ENV, 1, to SQL_HANDLE_DESC, 4, so 2 to 4 pass. A
        // failed statement, type 3, is recorded on its connection; a type such as 9 also got a
        // parent type above, but is only traced.
        if ((SQL_HANDLE_DBC <= in_handleType) && (SQL_HANDLE_DESC >= in_handleType))
        {
            LogErrorMessage(parentType, in_inputHandle, error, "SQLAllocHandle");
        }
        else
        {
            ORLEK_ERROR_TRACE(error);
        }
    }
    catch (...)
    {
        Support::Platform::LogToStdErr("[ODBC] Unknown error.");
    }
    return SQL_ERROR;
}

}  // namespace

// Works in two stages: an inner scope runs the allocation inside the frame and keeps any
// exception, and the outer handler reports it after the frame has closed.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle,
                                                   SQLHANDLE* OutputHandlePtr)
{
    // No cancel ends an allocation; its entry comes first all the same. A refusal's records go on the parent.
    const CallCancels entry(InputHandle, false);
    // Locals are destroyed in reverse order: the frame first, then the parent's hold, then this,
    // and the entry last.
    const CallExit callExit(InputHandle);
    ClearOutput(OutputHandlePtr);
    // A child's parent is held before anything of the driver is touched: its existence keeps the
    // driver alive for the whole call.
    ReleaseHolds parent;
    if ((SQL_HANDLE_DBC == HandleType) || (SQL_HANDLE_STMT == HandleType) || (SQL_HANDLE_DESC == HandleType))
    {
        const SQLSMALLINT parentType = (SQL_HANDLE_DBC == HandleType) ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
        if (SQL_HANDLE_ENV == parentType)
        {
            parent.m_environment = Driver::GetEnvironment(InputHandle, HoldKind::SHORT_CALL);
        }
        else
        {
            parent.m_connection = ConnectionHandleMap::MapConnectionHandle(InputHandle, HoldKind::SHORT_CALL);
        }
        // At most one of the two holds was asked for, so the handle is unknown only when both are
        // empty. A refused hold with an object behind it counts as held and is answered in
        // AllocateChild.
        const bool isHeld = (nullptr != parent.m_environment.Get()) || (nullptr != parent.m_connection.Get());
        if (!isHeld)
        {
            Frame::NoOutputs noOutputs;
            return Frame::ReportUnknownHandle("SQLAllocHandle", (SQL_HANDLE_ENV == parentType)
                                                                    ? HandleKind<Environment>::INVALID_HANDLE_TEXT
                                                                    : HandleKind<Connection>::INVALID_HANDLE_TEXT,
                                              noOutputs);
        }
    }
    try
    {
        // Checked before the frame opens, since the frame logs. With no log, standard error is the
        // place left for the message.
        if (nullptr == Driver::GetDriver()->GetDSILog())
        {
            Support::Platform::LogToStdErr("[ODBC] Failed to initialize IDriver log, check that a non-null log "
                                           "is being returned for your IDriver instance.");
            return SQL_ERROR;
        }
        // Carries an exception past the closing brace that destroys the logger and the event
        // scope, so that the call's end is reported before its failure.
        std::exception_ptr failure;
        {
            ProfileLogger logger("SQLAllocHandle");
            EventHandlerHelper events(SQL_API_SQLALLOCHANDLE);
            try
            {
                return AllocateHandle(logger, events, HandleType, InputHandle, OutputHandlePtr, parent);
            }
            catch (...)
            {
                // The frame closes first; the handler below reports.
                failure = std::current_exception();
            }
        }
        // Reached only with failure set, because a normal result has already returned; rethrowing
        // an empty pointer would be undefined. The rethrow makes the exception current again,
        // which ReportAllocationFailure needs to read it.
        std::rethrow_exception(failure);
    }
    catch (...)
    {
        return ReportAllocationFailure(HandleType, InputHandle);
    }
}

namespace
{

// Only the environment case gets io_driver, through which the last environment's release hands the
// driver to the caller.
SQLRETURN FreeHandle(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLSMALLINT in_handleType,
                     SQLHANDLE in_handle, ReleaseHolds& io_holds, Support::AutoPtr<Driver>& io_driver)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            LogInfo(io_logger, "Freeing environment handle.");
            return FreeEnvironment(io_logger, in_handle, io_holds, io_driver);
        case SQL_HANDLE_DBC:
            LogInfo(io_logger, "Freeing connection handle.");
            return FreeConnection(io_logger, io_events, in_handle, io_holds);
        case SQL_HANDLE_STMT:
            LogInfo(io_logger, "Freeing statement handle.");
            // FreeStatement serves two exports: the flag is false here and true when SQLFreeStmt
            // drops the statement.
            return FreeStatement(io_logger, io_events, in_handle, io_holds, false);
        case SQL_HANDLE_DESC:
            LogInfo(io_logger, "Freeing descriptor handle.");
            return FreeDescriptor(io_logger, io_events, in_handle, io_holds);
        default:
            return SQL_ERROR;
    }
}

// Inside the handler of a failed release: the handle frees itself with its
// own barrier, so whatever arrives here is reported on the handle.
SQLRETURN ReportReleaseFailure(ProfileLogger& io_logger, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // Logged first, so the failure is noted even for a type that gets no record below.
    LogSwallowedException(io_logger.GetLog(), io_logger.GetFunctionName());
    if ((SQL_HANDLE_ENV <= in_handleType) && (SQL_HANDLE_DESC >= in_handleType))
    {
        return PostFrameFailure(in_handleType, in_handle, io_logger, MemoryFailure::AS_GENERAL_ERROR);
    }
    return SQL_ERROR;
}

}  // namespace

// The inner handler has a logger and reports on the handle; the outer one covers the time when the
// frame itself could not be built.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
{
    // No cancel ends a teardown; its entry comes first all the same.
    const CallCancels entry(Handle, false);
    const CallExit callExit(Handle);
    // Declared before the frame: a driver handed over by the last
    // environment's release is destroyed after the frame's exit line, and
    // the holds go after the frame too.
    Support::AutoPtr<Driver> releasedDriver;
    // Declared after releasedDriver and so destroyed before it: the holds are let go while a
    // driver handed over still exists.
    ReleaseHolds holds;
    // An unknown type skips the lookup and gets SQL_ERROR from FreeHandle, while a known type
    // whose handle is not found is reported as an unknown handle.
    const bool isKnownType = (SQL_HANDLE_ENV <= HandleType) && (SQL_HANDLE_DESC >= HandleType);
    if (isKnownType && !holds.Take(HandleType, Handle))
    {
        Frame::NoOutputs noOutputs;
        return Frame::ReportUnknownHandle("SQLFreeHandle", "Invalid handle.", noOutputs);
    }
    // Refers to a slot in holds, so it must come after them and end before them.
    const FrameSlotScope ownHold(holds.GetOwnSlot(HandleType));
    try
    {
        ProfileLogger logger("SQLFreeHandle");
        EventHandlerHelper events(SQL_API_SQLFREEHANDLE);
        try
        {
            return FreeHandle(logger, events, HandleType, Handle, holds, releasedDriver);
        }
        catch (...)
        {
            // Runs while the frame is still open, unlike the report of a failed allocation,
            // because it needs the logger.
            return ReportReleaseFailure(logger, HandleType, Handle);
        }
    }
    catch (...)
    {
        return ReportDriverCreationFailure("SQLFreeHandle");
    }
}

// SQL_DROP takes the same release path as SQLFreeHandle on a statement. Every other option goes to
// ResetStatement as it came, without a range check here.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
{
    // No cancel ends a teardown; its entry comes first all the same.
    const CallCancels entry(StatementHandle, false);
    const CallExit callExit(StatementHandle);
    ReleaseHolds holds;
    if (!holds.Take(SQL_HANDLE_STMT, StatementHandle))
    {
        Frame::NoOutputs noOutputs;
        return Frame::ReportUnknownHandle("SQLFreeStmt", HandleKind<Statement>::INVALID_HANDLE_TEXT, noOutputs);
    }
    const FrameSlotScope ownHold(holds.GetOwnSlot(SQL_HANDLE_STMT));
    try
    {
        ProfileLogger logger("SQLFreeStmt");
        // The end event names SQLFreeStmt for a drop too, although the release is shared with
        // SQLFreeHandle.
        EventHandlerHelper events(SQL_API_SQLFREESTMT);
        try
        {
            if (SQL_DROP == Option)
            {
                return FreeStatement(logger, events, StatementHandle, holds, true);
            }
            return ResetStatement(logger, events, StatementHandle, holds, Option);
        }
        catch (...)
        {
            // After a failed drop the statement may be gone: nothing is posted then.
            return PostFrameFailure(SQL_HANDLE_STMT, StatementHandle, logger, MemoryFailure::AS_GENERAL_ERROR);
        }
    }
    catch (...)
    {
        // Arrives here when the logger or the event scope could not be built, or when the inner
        // handler threw in its turn.
        return ReportDriverCreationFailure("SQLFreeStmt");
    }
}
