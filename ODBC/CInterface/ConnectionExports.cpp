// The exported connection functions, wide and ANSI.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"

#include <algorithm>
#include <limits>

using namespace Orlek;
using namespace Orlek::ODBC;

// Exports the ODBC functions that take a connection handle, plus SQLCancelHandle, and passes each
// call into a frame that runs the work on a Connection. Connecting, browsing and setting
// attributes pack their arguments into TaskParameters and go through DoTask, where the template
// flag selects wide (true) or ANSI (false) text. The getters, SQLNativeSql and SQLGetFunctions
// capture their arguments in a lambda run by CallFrame or AnsiCallFrame; the ANSI lambdas convert
// text around the same Connection method that the wide ones call. SQLDisconnect uses
// DispatchFrame, because it must mark and then seal handles around its dispatch.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName,
                                               SQLSMALLINT NameLength1, SQLCHAR* UserName, SQLSMALLINT NameLength2,
                                               SQLCHAR* Authentication, SQLSMALLINT NameLength3)
{
    // The values go in by position, each text followed by its length. The three pairs have the
    // same types, so swapping user name and authentication would still compile and log on with the
    // wrong values.
    SQLConnectTask<false>::TaskParameters parameters = {ServerName, NameLength1,   UserName,
                                                        NameLength2, Authentication, NameLength3};
    return DoTask<SQLConnectTask<false>>("SQLConnect", ConnectionHandle, parameters);
}

// The wide form differs from SQLConnect only in the task it picks: SQLConnectTask<true> hands the
// text and lengths to the connection unconverted.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* ServerName,
                                                SQLSMALLINT NameLength1, SQLWCHAR* UserName,
                                                SQLSMALLINT NameLength2, SQLWCHAR* Authentication,
                                                SQLSMALLINT NameLength3)
{
    SQLConnectTask<true>::TaskParameters parameters = {ServerName, NameLength1,   UserName,
                                                       NameLength2, Authentication, NameLength3};
    return DoTask<SQLConnectTask<true>>("SQLConnectW", ConnectionHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND WindowHandle,
                                                     SQLCHAR* InConnectionString, SQLSMALLINT StringLength1,
                                                     SQLCHAR* OutConnectionString, SQLSMALLINT BufferLength,
                                                     SQLSMALLINT* StringLength2Ptr, SQLUSMALLINT DriverCompletion)
{
    // Only the position tells StringLength1 from BufferLength, both SQLSMALLINT: the first
    // measures the input text, the second the room in the output buffer. The output pointers are
    // passed on as they are, so the task writes straight into the application's memory.
    SQLDriverConnectTask<false>::TaskParameters parameters = {
        WindowHandle, InConnectionString, StringLength1, OutConnectionString, BufferLength, StringLength2Ptr,
        DriverCompletion};
    return DoTask<SQLDriverConnectTask<false>>("SQLDriverConnect", ConnectionHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND WindowHandle,
                                                      SQLWCHAR* InConnectionString, SQLSMALLINT StringLength1,
                                                      SQLWCHAR* OutConnectionString, SQLSMALLINT BufferLength,
                                                      SQLSMALLINT* StringLength2Ptr, SQLUSMALLINT DriverCompletion)
{
    SQLDriverConnectTask<true>::TaskParameters parameters = {
        WindowHandle, InConnectionString, StringLength1, OutConnectionString, BufferLength, StringLength2Ptr,
        DriverCompletion};
    return DoTask<SQLDriverConnectTask<true>>("SQLDriverConnectW", ConnectionHandle, parameters);
}

// Takes neither a window nor a completion mode, since browsing never prompts. An application calls
// it repeatedly on the same handle while it returns SQL_NEED_DATA, and each of those calls comes
// through here with a new input string.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC ConnectionHandle, SQLCHAR* InConnectionString,
                                                     SQLSMALLINT StringLength1, SQLCHAR* OutConnectionString,
                                                     SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr)
{
    SQLBrowseConnectTask<false>::TaskParameters parameters = {InConnectionString, StringLength1,
                                                              OutConnectionString, BufferLength, StringLength2Ptr};
    return DoTask<SQLBrowseConnectTask<false>>("SQLBrowseConnect", ConnectionHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* InConnectionString,
                                                      SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString,
                                                      SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr)
{
    SQLBrowseConnectTask<true>::TaskParameters parameters = {InConnectionString, StringLength1,
                                                             OutConnectionString, BufferLength, StringLength2Ptr};
    return DoTask<SQLBrowseConnectTask<true>>("SQLBrowseConnectW", ConnectionHandle, parameters);
}

// Disconnects in three stages: mark the connection for teardown, dispatch the task, and let the
// task call back to seal the marked handles once its checks have passed. A refusal at the marking
// or the sealing stage is reported through Frame::ReportRefusedCall; otherwise the result of the
// task is returned.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
{
    // Left without a seal step here, because the step needs the connection and the marks, which
    // exist only inside the lambda below.
    SQLDisconnectTask::TaskParameters parameters;
    return DispatchFrame<Connection>(
        "SQLDisconnect", SQL_API_SQLDISCONNECT, ConnectionHandle,
        [&](Connection& io_connection, RunEnd& io_runEnd)
        {
            // A statement call that may run long keeps the connection: HY010 at once, and SQLCancel
            // still reaches the call. The checks that may refuse the disconnect (a busy statement, an
            // open transaction) run while the marks stand; the statements are sealed only past them.
            const FrameSlotScope ownHold(HandleSlots::Find(ConnectionHandle));
            TeardownMarks marks;
            // Anything but MARKED ends the call before the task is dispatched, so the connection
            // has not begun to disconnect. The last argument of the report tells a refused handle
            // apart from the other reasons for not marking.
            const Driver::TeardownMarking marking =
                Driver::MarkTeardown(marks, Driver::Teardown::OfConnection(TeardownKind::DISCONNECT, io_connection));
            if (Driver::TeardownMarking::MARKED != marking)
            {
                return Frame::ReportRefusedCall(HeldDiagnostics(&io_connection), ConnectionHandle, "SQLDisconnect",
                                                Driver::TeardownMarking::HANDLE_REFUSED == marking);
            }
            // Records that a failure came from sealing. The dispatched result alone could not show
            // this, as a disconnect refused for an open transaction fails too.
            bool isSealFailed = false;
            // The task calls this when it is ready to seal: true lets it go on, false says that
            // SealDeleted failed. The step captures marks and isSealFailed by reference, so it may
            // be used only while this lambda is running.
            const Connection::SealStep seal = [&]()
            {
                isSealFailed = !marks.SealDeleted();
                return !isSealFailed;
            };
            // Passes the address of a local, not a copy. The dispatch below therefore has to
            // finish with the step before this lambda returns.
            parameters.m_seal = &seal;
            const SQLRETURN result = Dispatch::Dispatch<SQLDisconnectTask>(io_connection, parameters, io_runEnd);
            // A failed seal replaces whatever the task returned. If the task stopped before
            // sealing, the flag is still false and its own result goes back unchanged.
            if (isSealFailed)
            {
                return Frame::ReportRefusedCall(HeldDiagnostics(&io_connection), ConnectionHandle, "SQLDisconnect",
                                                false);
            }
            return result;
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                      SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    // ValuePtr stays untyped here, as it may hold a number or point to text depending on the
    // attribute. The ANSI task looks up the type before it converts anything.
    SQLSetConnectAttrTask<false>::TaskParameters parameters = {Attribute, ValuePtr, StringLength};
    return DoTask<SQLSetConnectAttrTask<false>>("SQLSetConnectAttr", ConnectionHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                       SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    SQLSetConnectAttrTask<true>::TaskParameters parameters = {Attribute, ValuePtr, StringLength};
    return DoTask<SQLSetConnectAttrTask<true>>("SQLSetConnectAttr", ConnectionHandle, parameters);
}

// The connection writes directly into the application's buffer. BufferLength counts bytes, as ODBC
// has it for attributes, even though text comes back in wide characters.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                       SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                       SQLINTEGER* StringLengthPtr)
{
    return CallFrame<Connection>("SQLGetConnectAttrW", SQL_API_SQLGETCONNECTATTR, ConnectionHandle,
                                 [&](Connection& io_connection) {
                                     return io_connection.SQLGetConnectAttr(Attribute, ValuePtr, BufferLength,
                                                                            StringLengthPtr);
                                 });
}

// Finds out the type of the attribute first, since only text needs converting. An attribute that
// no lookup knows leaves the lambda as an exception from GetConnectionAttributeType, before any
// value is read.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                      SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                      SQLINTEGER* StringLengthPtr)
{
    return AnsiCallFrame<Connection>(
        "SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR, ConnectionHandle, [&](Connection& io_connection) {
            // Numbers and other values that are not text have the same layout in both forms, so
            // the connection fills ValuePtr itself. Sending an integer through the text conversion
            // would corrupt it.
            if (Support::ATTR_WSTRING != GetConnectionAttributeType(io_connection, Attribute))
            {
                return io_connection.SQLGetConnectAttr(Attribute, ValuePtr, BufferLength, StringLengthPtr);
            }
            // The wide call gets a scratch buffer in place of ValuePtr. Writing wide text straight
            // into the caller's buffer would hand an ANSI application characters of the wrong
            // width.
            return CallWithNarrowBytes(io_connection.GetDiagManager(), io_connection.GetAppCharEncoding(),
                                       ValuePtr, BufferLength, StringLengthPtr,
                                       [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                           return io_connection.SQLGetConnectAttr(Attribute, io_scratch,
                                                                                  in_scratchLength, StringLengthPtr);
                                       });
        });
}

// Hands the frame two callables: the query itself, and a fallback that needs no Connection and
// only sets the returned length to 0.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType,
                                                SQLPOINTER InfoValuePtr, SQLSMALLINT BufferLength,
                                                SQLSMALLINT* StringLengthPtr)
{
    return CallFrame<Connection>(
        "SQLGetInfoW", SQL_API_SQLGETINFO, ConnectionHandle,
        [&](Connection& io_connection) {
            return io_connection.SQLGetInfoW(InfoType, InfoValuePtr, BufferLength, StringLengthPtr);
        },
        [&]() {
            // The length pointer is optional in ODBC, so the fallback must check it before
            // writing.
            if (nullptr != StringLengthPtr)
            {
                *StringLengthPtr = 0;
            }
        });
}

// Works like SQLGetConnectAttr, except that the type follows from InfoType alone: no connection is
// needed to look it up.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType,
                                               SQLPOINTER InfoValuePtr, SQLSMALLINT BufferLength,
                                               SQLSMALLINT* StringLengthPtr)
{
    return AnsiCallFrame<Connection>("SQLGetInfo", SQL_API_SQLGETINFO, ConnectionHandle, [&](Connection& io_connection) {
        if (Support::ATTR_WSTRING != CInterfaceUtilities::GetInfoSqlType(InfoType))
        {
            return io_connection.SQLGetInfoW(InfoType, InfoValuePtr, BufferLength, StringLengthPtr);
        }
        return CallWithNarrowBytes(io_connection.GetDiagManager(), io_connection.GetAppCharEncoding(), InfoValuePtr,
                                   BufferLength, StringLengthPtr,
                                   [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                       // SQLGetInfoW takes a 16-bit length while the scratch
                                       // length has 32 bits. A narrow buffer of 20000 bytes can
                                       // call for 40000 bytes of two-byte characters, more than
                                       // the 32767 a SQLSMALLINT holds, hence ToSmallLength.
                                       return io_connection.SQLGetInfoW(InfoType, io_scratch,
                                                                        ToSmallLength(in_scratchLength),
                                                                        StringLengthPtr);
                                   });
    });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC ConnectionHandle, SQLWCHAR* InStatementText,
                                                  SQLINTEGER TextLength1, SQLWCHAR* OutStatementText,
                                                  SQLINTEGER BufferLength, SQLINTEGER* TextLength2Ptr)
{
    return CallFrame<Connection>("SQLNativeSqlW", SQL_API_SQLNATIVESQL, ConnectionHandle,
                                 [&](Connection& io_connection) {
                                     return io_connection.SQLNativeSqlW(InStatementText, TextLength1,
                                                                        OutStatementText, BufferLength,
                                                                        TextLength2Ptr);
                                 });
}

// Builds the conversion by hand from a WideInput and a NarrowOutput, as text travels both ways and
// its lengths have 32 bits. The order matters: CallWide fills the scratch buffer, then Finish
// turns it into the application's narrow text.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSql(SQLHDBC ConnectionHandle, SQLCHAR* InStatementText,
                                                 SQLINTEGER TextLength1, SQLCHAR* OutStatementText,
                                                 SQLINTEGER BufferLength, SQLINTEGER* TextLength2Ptr)
{
    return AnsiCallFrame<Connection>(
        "SQLNativeSql", SQL_API_SQLNATIVESQL, ConnectionHandle, [&](Connection& io_connection) {
            // A negative length is refused as soon as either text pointer is set: -1 with a
            // statement and a null output buffer stops here. With both pointers null, the call
            // goes on.
            if ((0 > BufferLength) && ((nullptr != InStatementText) || (nullptr != OutStatementText)))
            {
                return RefuseBufferLength(io_connection.GetDiagManager());
            }
            // Kept outside the lambda so that the statement is widened once, and its text stays
            // alive for as long as CallWide may run the lambda.
            const WideInput input(InStatementText, TextLength1, LengthUnit::CHARACTERS);
            // Unlike the other ANSI texts, a statement's length has 32 bits.
            NarrowOutput output(OutStatementText, BufferLength, LengthUnit::CHARACTERS, LengthWidth::INTEGER);
            const SQLRETURN result = output.CallWide(TextLength2Ptr,
                                                     [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength)
                                                     {
                                                         return io_connection.SQLNativeSqlW(
                                                             input.Get(), input.GetLength(), io_scratch,
                                                             in_scratchLength, TextLength2Ptr);
                                                     });
            // The value of Finish, not result, is what the application gets, because narrowing can
            // still change the outcome. It takes the diagnostics and the application's encoding
            // for that step.
            return output.Finish(result, TextLength2Ptr, &io_connection.GetDiagManager(),
                                 io_connection.GetAppCharEncoding());
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId,
                                                    SQLUSMALLINT* SupportedPtr)
{
    return CallFrame<Connection>(
        "SQLGetFunctions", SQL_API_SQLGETFUNCTIONS, ConnectionHandle,
        [&](Connection& io_connection) { return io_connection.SQLGetFunctions(FunctionId, SupportedPtr); },
        [&]() {
            if (nullptr != SupportedPtr)
            {
                // Clears one element only. The caller may have passed a single SQLUSMALLINT, or an
                // array of 100 or 250 when asking for all functions at once; the first element is
                // the only one sure to exist.
                SupportedPtr[0] = 0;
            }
        });
}

// Declared ahead of SQLCancelHandle, which forwards statement handles to it.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle);

// Splits by handle type: a connection is cancelled inside its own frame, a statement is forwarded
// to SQLCancel, and other types get SQL_ERROR without InputHandle being used.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCancelHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle)
{
    if (SQL_HANDLE_DBC == HandleType)
    {
        return CallFrame<Connection>("SQLCancelHandle", SQL_API_SQLCANCELHANDLE, InputHandle,
                                     [&](Connection& io_connection) { return io_connection.SQLCancelHandle(); });
    }
    // This branch has no frame around it, so it must catch for itself: an exception from the two
    // constructors below must not cross the C interface into the application.
    try
    {
        // A statement is cancelled by SQLCancel, which opens its own frame. Nothing is held yet: the
        // driver, if any, is not destroyed under this frame, and none is made for it.
        const Driver::UnheldCall call;
        // Declared after call, so it is destroyed first and does not outlive the object that gave
        // it the driver.
        ProfileLogger logger("SQLCancelHandle", call.GetDriver());
        return (SQL_HANDLE_STMT == HandleType) ? SQLCancel(InputHandle) : SQL_ERROR;
    }
    catch (...)
    {
        return ReportDriverCreationFailure("SQLCancelHandle");
    }
}
