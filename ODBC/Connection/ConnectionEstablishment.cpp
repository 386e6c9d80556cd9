// Connect, driver-connect and browse-connect in the states C2 and C3.
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SQLState.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

using Support::AutoPtr;
using Support::ErrorException;
using Support::orlek_wstring;

namespace
{

// in_length goes to the converter just as the application gave it, so a special length such as
// SQL_NTS is the converter's to interpret.
orlek_wstring FromSqlWChar(SQLWCHAR* in_text, SQLSMALLINT in_length)
{
    orlek_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length,
                                                                                           false, text);
    return text;
}

// Tells the driver's semantics object, when there is one, which ODBC function is connecting. The
// three C2 methods call it before they build any settings, so the data source knows the method
// before it is asked about them. A browse continued in C3 doesn't report again.
void NotifyConnectionMethod(Connection& io_connection, DSI::ODBCSemantics::ConnectionMethod in_method)
{
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    if (nullptr != semantics)
    {
        semantics->NotifyConnectionMethod(&io_connection.GetDSIConnection(), in_method);
    }
}

// Driver property 34: whether the data source is asked about the settings
// before a connect that may not prompt.
bool IsUpdateBeforeConnect(Connection& io_connection)
{
    DSI::IDriver* driver = io_connection.GetDSIConnection().GetParentEnvironment()->GetParentDriver();
    const Support::AttributeValue updateBeforeConnect =
        driver->GetProperty(DSI::DSI_DRIVER_UPDATE_SETTINGS_BEFORE_CONNECT);
    // The property has to be there: a missing value stops at the abort instead of counting as
    // "no". Any nonzero number counts as "yes".
    if (nullptr == updateBeforeConnect)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "NULL != mincalls");
    }
    return 0 != InfoValue::AsUInt64(updateBeforeConnect);
}

// Puts the names of the required settings that are still missing into the message. It never
// returns, so callers need no path after it.
[[noreturn]] void ThrowMissingSettings(ConnectionSettings& in_settings)
{
    ORLEK_THROW(ErrorException(Support::DIAG_UNABLE_TO_CONNECT, Support::ODBC_ERROR,
                               MSG_KEY("UnableToEstConn"),
                               {in_settings.GetMissingRequiredSettingsAsString()}));
}

// Posts the record only. The return code stays with the caller, which may answer SQL_NEED_DATA or
// SQL_SUCCESS_WITH_INFO with the same warning.
void PostTruncation(Connection& io_connection)
{
    io_connection.GetDiagManager().PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                                               MSG_KEY("StrRightTruncWarn"), -1, -1);
}

// An error the connect's own steps posted without throwing fails it; one that another thread's call on the
// connection posted meanwhile (an allocation refused before the connect ends) is that call's.
SQLRETURN ErrorOr(Connection& io_connection, SQLRETURN in_result)
{
    return io_connection.GetDiagManager().HasOwnError() ? SQLRETURN(SQL_ERROR) : in_result;
}

// A custom state decides alone when the exception has one: with custom state 08001 the answer is
// false, whatever the state key says. The key is compared only when there is no custom state.
bool IsAuthorizationFailure(const ErrorException& in_exception)
{
    if (in_exception.HasCustomState())
    {
        return Support::SQLState("28000") == in_exception.GetCustomState();
    }
    return Support::DIAG_INVALID_AUTH_SPEC == in_exception.GetStateKey();
}

// The browse request (or the whole string) into the application's buffer.
bool WriteResult(Connection& io_connection, ConnectionSettings& io_settings, SQLWCHAR* out_connectionString,
                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length, bool& out_isTruncated)
{
    // The two answers are independent. The browse methods take a false result as "settings are
    // still missing" and go back for more, while out_isTruncated says only that the text didn't
    // fit the buffer.
    return io_settings.GetResultConnectionString(io_connection, out_isTruncated, out_connectionString,
                                                 in_bufferLength, out_length);
}

// Ends a browse step begun in C2. The settings must pass to the connection here, since the next
// SQLBrowseConnectW, in C3, picks them up through GetSettings and aborts without them. The
// caller's pointer is given up by the move.
SQLRETURN NeedData(Connection& io_connection, AutoPtr<ConnectionSettings> in_settings, bool in_isTruncated)
{
    if (in_isTruncated)
    {
        PostTruncation(io_connection);
    }
    io_connection.SetSettings(std::move(in_settings));
    return SQL_NEED_DATA;
}

}  // namespace

SQLRETURN ConnectionState2::SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName,
                                        SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                                        SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                                        SQLSMALLINT in_authenticationLength)
{
    LogEntrance(io_connection.GetLog(), "ConnectionState2", "SQLConnectW");
    NotifyConnectionMethod(io_connection, DSI::ODBCSemantics::CONNECTION_METHOD_CONNECT);
    const orlek_wstring dataSourceName = FromSqlWChar(in_serverName, in_serverNameLength);
    // Refused before the settings are built, as they are looked up from this name.
    if (dataSourceName.IsNull() || dataSourceName.IsEmpty())
    {
        ORLEK_THROW(ErrorException(Support::SQLState("IM002"), Support::ODBC_ERROR, MSG_KEY("InvalidDSN")));
    }
    const orlek_wstring userName = FromSqlWChar(in_userName, in_userNameLength);
    const orlek_wstring password = FromSqlWChar(in_authentication, in_authenticationLength);
    // SQLConnect has no way to prompt, so the data source is told that no dialog may appear and
    // gets no window.
    io_connection.GetDSIConnection().SetAppDialogInfo(false, nullptr);
    ConnectionSettings settings(dataSourceName, userName, password, io_connection);
    // Only a driver with this property has its settings checked here. For others, a missing
    // setting goes unnoticed until CompleteConnection.
    if (IsUpdateBeforeConnect(io_connection))
    {
        settings.UpdateSettings(&io_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            ThrowMissingSettings(settings);
        }
    }
    io_connection.CompleteConnection(settings);
    return ErrorOr(io_connection, SQL_SUCCESS);
}

// Settles the settings first, by asking the data source, by the dialog or by both, then writes the
// completed string and connects. in_driverCompletion chooses the way, and a dialog that ends with
// SQL_NO_DATA leaves before anything is written or connected.
SQLRETURN ConnectionState2::SQLDriverConnectW(Connection& io_connection, void* in_windowHandle,
                                              SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                              SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                              SQLSMALLINT* out_length, SQLUSMALLINT in_driverCompletion)
{
    LogEntrance(io_connection.GetLog(), "ConnectionState2", "SQLDriverConnectW");
    if (nullptr == in_connectionString)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidConnStr")));
    }
    NotifyConnectionMethod(io_connection, DSI::ODBCSemantics::CONNECTION_METHOD_DRIVER_CONNECT);
    io_connection.GetDSIConnection().SetAppDialogInfo(SQL_DRIVER_NOPROMPT != in_driverCompletion,
                                                      in_windowHandle);
    ConnectionSettings settings(FromSqlWChar(in_connectionString, in_length), io_connection);
    bool isDialogNeeded = (SQL_DRIVER_PROMPT == in_driverCompletion);
    // SQL_DRIVER_PROMPT skips this block and goes straight to the dialog. SQL_DRIVER_COMPLETE and
    // SQL_DRIVER_COMPLETE_REQUIRED always ask the data source and open the dialog only if
    // something required is missing. SQL_DRIVER_NOPROMPT asks only when the driver property says
    // so, and a missing setting is then an error.
    if (!isDialogNeeded &&
        ((SQL_DRIVER_NOPROMPT != in_driverCompletion) || IsUpdateBeforeConnect(io_connection)))
    {
        settings.UpdateSettings(&io_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            if (SQL_DRIVER_NOPROMPT == in_driverCompletion)
            {
                // Missing credentials get a record of their own, posted before the throw, so the
                // application can tell them from other missing settings. The general failure
                // follows in either case.
                const orlek_wstring credentials = settings.GetMissingCredentialsAsString(io_connection);
                if (!credentials.IsEmpty())
                {
                    ErrorException missing(Support::DIAG_INVALID_AUTH_SPEC, Support::ODBC_ERROR,
                                           MSG_KEY("CredentialMissing"), {credentials});
                    io_connection.GetDiagManager().PostError(missing);
                }
                ThrowMissingSettings(settings);
            }
            isDialogNeeded = true;
        }
    }
    // The dialog runs only when needed, because the left operand is tested first. Results other
    // than SQL_NO_DATA go on to the connect.
    if (isDialogNeeded && (SQL_NO_DATA == settings.UpdateSettingsWithDialog(&io_connection, in_windowHandle,
                                                                            in_driverCompletion)))
    {
        return SQL_NO_DATA;
    }
    bool isTruncated = false;
    // The string is written before the connect, so the application's buffer may be filled even
    // when CompleteConnection throws. The truncation warning waits until after the connect and is
    // posted only if that didn't throw.
    settings.GetResultConnectionString(io_connection, isTruncated, out_connectionString, in_bufferLength,
                                       out_length);
    io_connection.CompleteConnection(settings);
    if (isTruncated)
    {
        PostTruncation(io_connection);
    }
    // A posted error outranks truncation: with both, the result is SQL_ERROR, not
    // SQL_SUCCESS_WITH_INFO.
    return ErrorOr(io_connection, isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS);
}

SQLRETURN ConnectionState2::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                              SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    LogEntrance(io_connection.GetLog(), "ConnectionState2", "SQLBrowseConnectW");
    if (nullptr == in_connectionString)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidConnStr")));
    }
    NotifyConnectionMethod(io_connection, DSI::ODBCSemantics::CONNECTION_METHOD_BROWSE_CONNECT);
    const orlek_wstring input = FromSqlWChar(in_connectionString, in_length);
    io_connection.GetDSIConnection().SetAppDialogInfo(false, nullptr);
    // Allocated on the heap, unlike the settings of the other two connects, because an unfinished
    // browse hands them to the connection and they outlive this call.
    AutoPtr<ConnectionSettings> settings(new ConnectionSettings(input, io_connection));
    settings->UpdateSettings(&io_connection);
    bool isTruncated = false;
    // 01S00 reports an invalid connection string attribute. Everything but the DSN or DRIVER is
    // dropped, the data source is asked afresh, and the application gets a new request without a
    // connect being tried.
    if (io_connection.GetDiagManager().HasRecordWithODBC3xState(Support::SQLState("01S00")))
    {
        settings->RemoveExceptDSNOrDriver();
        settings->UpdateSettings(&io_connection);
        WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length, isTruncated);
        return NeedData(io_connection, std::move(settings), isTruncated);
    }
    const bool isComplete =
        WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length, isTruncated);
    // A complete string that was cut short also keeps the browse open, since the application
    // hasn't received all of it. The connect below therefore runs only with the whole string
    // delivered.
    if (!isComplete || isTruncated)
    {
        return NeedData(io_connection, std::move(settings), isTruncated);
    }
    try
    {
        io_connection.CompleteConnection(*settings);
    }
    catch (ErrorException& e)
    {
        if (!IsAuthorizationFailure(e))
        {
            throw;
        }
        // Refused credentials: the application may send others.
        io_connection.GetDiagManager().PostError(e);
        // The refused user and password must go before the data source is asked again, or they
        // would still count as supplied. The new request then overwrites the complete string
        // written to the buffer above.
        settings->RemoveUidPwdSettings();
        settings->UpdateSettings(&io_connection);
        WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length, isTruncated);
        return NeedData(io_connection, std::move(settings), isTruncated);
    }
    return ErrorOr(io_connection, SQL_SUCCESS);
}

// Continues a browse on the settings object the connection already owns. Additions are made in
// place, so each SQL_NEED_DATA return leaves them there for the next call and needs no
// SetSettings.
SQLRETURN ConnectionState3::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                              SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    LogEntrance(io_connection.GetLog(), "ConnectionState3", "SQLBrowseConnectW");
    io_connection.GetDSIConnection().SetAppDialogInfo(false, nullptr);
    const orlek_wstring input = FromSqlWChar(in_connectionString, in_length);
    ConnectionSettings* settings = io_connection.GetSettings();
    if ((nullptr == settings) || settings->IsSettingClear())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!settings->IsSettingClear()");
    }
    // The copy must be taken before the new input is added, as it is what a refused login goes
    // back to.
    const AutoPtr<ConnectionSettings> previous(settings->Clone());
    bool isTruncated = false;
    // On false the request is written from the settings as they stand, without asking the data
    // source or trying to connect.
    if (!settings->AddAdditionalSettings(&io_connection, input))
    {
        WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length, isTruncated);
        if (isTruncated)
        {
            PostTruncation(io_connection);
        }
        return SQL_NEED_DATA;
    }
    settings->UpdateSettings(&io_connection);
    // Only an incomplete string returns here. Truncation alone doesn't hold back the connect in
    // this state, unlike in C2.
    if (!WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length,
                     isTruncated))
    {
        if (isTruncated)
        {
            PostTruncation(io_connection);
        }
        return SQL_NEED_DATA;
    }
    try
    {
        io_connection.CompleteConnection(*settings);
    }
    catch (ErrorException& e)
    {
        // Only refused credentials keep the browse going. For other failures the exception leaves
        // with the settings not restored.
        if (!IsAuthorizationFailure(e))
        {
            throw;
        }
        *settings = *previous;
        // Written after the restore, so the application is asked again for what this call's input
        // had tried to supply. The copy was assigned into the existing object, which the
        // connection goes on owning.
        WriteResult(io_connection, *settings, out_connectionString, in_bufferLength, out_length, isTruncated);
        io_connection.GetDiagManager().PostError(e);
        if (isTruncated)
        {
            PostTruncation(io_connection);
        }
        return SQL_NEED_DATA;
    }
    if (isTruncated)
    {
        PostTruncation(io_connection);
        return SQL_SUCCESS_WITH_INFO;
    }
    return ErrorOr(io_connection, SQL_SUCCESS);
}

}  // namespace ODBC
}  // namespace Orlek
