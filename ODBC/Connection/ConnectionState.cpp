// The connection states C2 to C6: what each accepts, refuses and carries out.
#include "ODBC/Connection/ConnectionState.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ODBCFunctionsHelper.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/DMCharacteristics.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Trace.h"

#include <cstring>
#include <string>

namespace Orlek
{
namespace ODBC
{

using Support::ErrorException;

namespace
{

const char* const BASE_CLASS = "ConnectionState";

[[noreturn]] void ThrowError(Support::DiagState in_state, const char* in_key)
{
    ORLEK_THROW(ErrorException(in_state, Support::ODBC_ERROR, Support::orlek_wstring(in_key)));
}

bool IsStatementOrDescriptor(SQLSMALLINT in_handleType)
{
    return (SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType);
}

std::uint32_t ValueBits(SQLPOINTER in_value)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in_value));
}

void Enter(Connection& io_connection, const char* in_className, const char* in_functionName)
{
    LogEntrance(io_connection.GetLog(), in_className, in_functionName);
}

void AllocateExplicitDescriptor(Connection& io_connection, SQLHANDLE* out_handle)
{
    Driver* driver = Driver::GetDriver();
    SQLHANDLE handle = driver->GenerateDescriptorHandle();
    Support::AutoPtr<ExplicitAppDescriptor> descriptor(
        new ExplicitAppDescriptor(handle, io_connection.GetLog(), &io_connection));
    descriptor->GetDiagManager().SetLocale(io_connection.GetLocale());
    descriptor->GetDiagManager().SetODBCVersion(io_connection.GetDiagManager().GetODBCVersion());
    driver->RegisterAppDescriptor(handle, descriptor.Get());
    io_connection.AddExplicitAppDescriptor(descriptor.Detach());
    *out_handle = handle;
}

void AllocateStatement(Connection& io_connection, SQLHANDLE* out_handle)
{
    Driver* driver = Driver::GetDriver();
    SQLHANDLE handle = driver->GenerateStatementHandle();
    Support::AutoPtr<Statement> statement(new Statement(handle, &io_connection));
    driver->RegisterStatement(handle, statement.Get());
    io_connection.AddStatement(statement.Detach());
    *out_handle = handle;
}

// An explicit descriptor is found among the connection's; any other is
// looked up (and held by the calling free).
void FreeExplicitDescriptor(Connection& io_connection, SQLHANDLE in_handle)
{
    AppDescriptor* descriptor = io_connection.FindExplicitAppDescriptor(in_handle);
    const HandleHold<AppDescriptor> implicit =
        (nullptr == descriptor) ? Driver::GetAppDescriptor(in_handle, HoldKind::ADMITTED_CALL)
                                : HandleHold<AppDescriptor>();
    if (nullptr == descriptor)
    {
        descriptor = implicit.Get();
    }
    if (nullptr == descriptor)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidAppDesc")));
    }
    if (!descriptor->IsExplicit())
    {
        ThrowError(Support::DIAG_INVALID_USE_OF_AUTO_DSCPTR, MSG_KEY("FreeImplicitAppDesc"));
    }
    io_connection.DeleteExplicitAppDescriptor(descriptor);
    Driver::GetDriver()->UnregisterAppDescriptor(in_handle);
}

}  // namespace

SQLRETURN ConnectionState::RefuseConnected()
{
    ThrowError(Support::DIAG_CONN_NAME_IN_USE, MSG_KEY("ConnAlreadyEst"));
}

void ConnectionState::RefuseNotConnected()
{
    ThrowError(Support::DIAG_CONN_NOT_OPEN, MSG_KEY("NoEstConn"));
}

void ConnectionState::RefuseAllocation(SQLSMALLINT in_handleType)
{
    if (!IsStatementOrDescriptor(in_handleType))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("AllocNonStmtDescInConn")));
    }
    RefuseNotConnected();
}

void ConnectionState::RefuseSequence()
{
    ThrowError(Support::DIAG_FUNC_SQNCE_ERR, MSG_KEY("FuncSeqErr"));
}

void ConnectionState::RefuseSetNow()
{
    ThrowError(Support::DIAG_ATTR_CANNOT_BE_SET_NOW, MSG_KEY("AttrCantBeSetNow"));
}

SQLRETURN ConnectionState::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE,
                                          SQLHANDLE* out_handle)
{
    Enter(io_connection, BASE_CLASS, "SQLAllocHandle");
    if (SQL_HANDLE_DESC == in_handleType)
    {
        AllocateExplicitDescriptor(io_connection, out_handle);
        return SQL_SUCCESS;
    }
    if (SQL_HANDLE_STMT == in_handleType)
    {
        AllocateStatement(io_connection, out_handle);
        return SQL_SUCCESS;
    }
    ORLEK_THROW(ODBCInternalException(MSG_KEY("AllocNonStmtDescInConn")));
}

SQLRETURN ConnectionState::SQLCancelHandle(Connection& io_connection)
{
    Enter(io_connection, BASE_CLASS, "SQLCancelHandle");
    if (io_connection.IsInCancelableFunction())
    {
        io_connection.GetDSIConnection().OnCancel();
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT)
{
    Enter(io_connection, BASE_CLASS, "SQLEndTran");
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::ExecuteCatalogFunction(Connection&, Statement&, CatalogFunctionId,
                                                  const std::vector<Support::Variant>&)
{
    ThrowError(Support::DIAG_FUNC_SQNCE_ERR, MSG_KEY("FuncSeqErr"));
}

SQLRETURN ConnectionState::SQLExecute(Connection& io_connection, Statement&)
{
    Enter(io_connection, BASE_CLASS, "SQLExecute");
    return SQL_INVALID_HANDLE;
}

SQLRETURN ConnectionState::SQLExecDirectW(Connection& io_connection, Statement&, SQLWCHAR*, SQLINTEGER)
{
    Enter(io_connection, BASE_CLASS, "SQLExecDirectW");
    return SQL_INVALID_HANDLE;
}

void ConnectionState::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    Enter(io_connection, BASE_CLASS, "SQLFreeHandle");
    if (SQL_HANDLE_DESC == in_handleType)
    {
        FreeExplicitDescriptor(io_connection, in_handle);
        return;
    }
    if (SQL_HANDLE_STMT == in_handleType)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("FreeStmtWithoutAllocStmt")));
    }
    ORLEK_THROW(ODBCInternalException(MSG_KEY("FreeNonStmtDescInConn")));
}

SQLRETURN ConnectionState::SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                           SQLUSMALLINT* out_supported)
{
    Enter(io_connection, BASE_CLASS, "SQLGetFunctions");
    if (SQL_API_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC2(out_supported);
    }
    else if (SQL_API_ODBC3_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC3(out_supported);
    }
    else
    {
        const Support::AttributeValue version =
            io_connection.GetParentEnvironment()->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
        ODBCFunctionsHelper::FunctionIsSupported(in_functionId, out_supported,
                                                 static_cast<std::int32_t>(InfoValue::AsUInt64(version)));
    }
    return SQL_SUCCESS;
}

void ConnectionState::SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    Enter(io_connection, BASE_CLASS, "SQLGetInfoW");
    const bool isAlwaysZero =
        (SQL_DRIVER_AWARE_POOLING_SUPPORTED == in_infoType) || (SQL_ASYNC_NOTIFICATION == in_infoType);
    const Support::AttributeValue value =
        isAlwaysZero ? Support::AttributeValue() : io_connection.GetInfo(in_infoType);
    if (!isAlwaysZero && (nullptr == value))
    {
        ORLEK_THROW(ErrorException(Support::DIAG_INVALID_INFO_TYPE, Support::ODBC_ERROR,
                                   MSG_KEY("GetInfoPropNotFound"),
                                   {Support::orlek_wstring(std::to_string(in_infoType))}));
    }
    if (isAlwaysZero || (SQL_CURSOR_SENSITIVITY == in_infoType))
    {
        // 32-bit answers, whatever width the value is kept in.
        std::uint64_t wide = 0;
        if (nullptr != value)
        {
            Attributes::ExtractAttrData(&io_connection.GetDiagManager(), *value, sizeof(wide), &wide,
                                        nullptr);
        }
        const std::uint32_t narrow = static_cast<std::uint32_t>(wide);
        if (nullptr != out_value)
        {
            std::memcpy(out_value, &narrow, sizeof(narrow));
        }
        if (nullptr != out_length)
        {
            *out_length = sizeof(narrow);
        }
        return;
    }
    SQLINTEGER length = 0;
    Attributes::ExtractAttrData(&io_connection.GetDiagManager(), *value, in_bufferLength, out_value, &length);
    if (nullptr != out_length)
    {
        *out_length = OrlekWStringHelper::NarrowLength(length);
    }
}

void ConnectionState::SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_text, SQLINTEGER in_length,
                                    SQLWCHAR* out_text, SQLINTEGER in_bufferLength, SQLINTEGER* out_length)
{
    Enter(io_connection, BASE_CLASS, "SQLNativeSqlW");
    Support::orlek_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length,
                                                                                           false, text);
    Support::ILogger* log = io_connection.GetLog();
    const bool isLogged = (nullptr != log) && (Support::LOG_DEBUG <= log->GetLogLevel());
    const std::string before = text.IsNull() ? std::string() : text.GetAsAnsiString(Support::ENC_UTF8);
    ORLEK_TRACE(3, "Query Before: %s", before.c_str());
    if (isLogged)
    {
        log->LogDebug(ODBC_LOG_NAMESPACE, BASE_CLASS, "SQLNativeSqlW", "Query Before: %s", before.c_str());
    }
    Support::orlek_wstring native;
    io_connection.GetDSIConnection().ToNativeSQL(text, native);
    const std::string after = native.IsNull() ? std::string() : native.GetAsAnsiString(Support::ENC_UTF8);
    ORLEK_TRACE(3, "Query After: %s", after.c_str());
    if (isLogged)
    {
        log->LogDebug(ODBC_LOG_NAMESPACE, BASE_CLASS, "SQLNativeSqlW", "Query After: %s", after.c_str());
    }
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(native, true, out_text, in_bufferLength, out_length,
                                                         &io_connection.GetDiagManager(), nullptr);
}

void ConnectionState::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                        SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                        SQLINTEGER* out_length)
{
    Enter(io_connection, BASE_CLASS, "SQLGetConnectAttr");
    io_connection.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_length);
}

void ConnectionState::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                        SQLPOINTER in_value, SQLINTEGER in_length)
{
    Enter(io_connection, BASE_CLASS, "SQLSetConnectAttr");
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) && (SQL_AUTOCOMMIT_OFF == ValueBits(in_value)) &&
        !io_connection.IsTransactionsSupported())
    {
        if (!io_connection.IsConnected())
        {
            DSI::IDriver* driver = io_connection.GetDSIConnection().GetParentEnvironment()->GetParentDriver();
            if (1 != InfoValue::AsUInt64(driver->GetProperty(DSI::DSI_DRIVER_AUTOCOMMIT_OFF_BEFORE_CONNECT)))
            {
                io_connection.SetDelayedAutocommitOff(true);
            }
            ThrowError(Support::DIAG_OPTL_FEAT_NOT_IMPLD, MSG_KEY("TransNotSupported"));
        }
        const Support::AttributeValue readOnly = io_connection.GetInfo(SQL_DATA_SOURCE_READ_ONLY);
        ORLEK_ASSERT(nullptr != readOnly);
        if ((nullptr != readOnly->GetWStringValue()) &&
            (Support::orlek_wstring("Y") == *readOnly->GetWStringValue()))
        {
            return;
        }
        DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
        if ((nullptr != semantics) && semantics->AllowFakeTransactions(&io_connection.GetDSIConnection()))
        {
            return;
        }
        ThrowError(Support::DIAG_OPTL_FEAT_NOT_IMPLD, MSG_KEY("TransNotSupported"));
    }
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) &&
        !io_connection.GetDiagManager().IsAtLeastODBCVersion(SQL_OV_ODBC3_80))
    {
        ORLEK_THROW(ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                   MSG_KEY("InvalidAttrIdent"),
                                   {Support::orlek_wstring("SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE")}));
    }
    if ((SQL_ATTR_CURRENT_CATALOG == in_attribute) && io_connection.HasOpenCursors())
    {
        ThrowError(Support::DIAG_INVALID_CURSOR_STATE, MSG_KEY("InvalidCursorStateSetCatalog"));
    }
    if (((1041 == in_attribute) || (1042 == in_attribute)) &&
        Support::SingletonWrapperT<Support::DMCharacteristics>::HasInstance() &&
        ("DataDirect Driver Manager" ==
         Support::SingletonWrapperT<Support::DMCharacteristics>::GetInstance()->GetName()))
    {
        return;
    }
    ConnectionAttributes* attributes = io_connection.GetAttributes();
    ORLEK_ASSERT(nullptr != attributes);
    attributes->SetAttribute(in_attribute, in_value, in_length);
    if (SQL_ATTR_AUTOCOMMIT == in_attribute)
    {
        const Support::AttributeValue value = attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
        ORLEK_ASSERT(nullptr != value);
        io_connection.SetAutocommitEnabled(SQL_AUTOCOMMIT_ON == value->GetUInt32Value());
    }
    else if (SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute)
    {
        io_connection.SetAsyncEnabled(1 == ValueBits(in_value));
    }
    else if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
    {
        io_connection.SetStatementExecutionMode(1 == reinterpret_cast<std::uintptr_t>(in_value));
    }
}

SQLRETURN ConnectionState::DisconnectDataSource(Connection& io_connection)
{
    io_connection.GetDSIConnection().Disconnect();
    io_connection.GetDSIConnection().SetProperty(
        DSI::DSI_CONN_RESET_CONNECTION,
        Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("")));
    return SQL_SUCCESS;
}

void ConnectionState::EndTransactions(Connection& io_connection, SQLSMALLINT in_completionType)
{
    if (SQL_ROLLBACK == in_completionType)
    {
        io_connection.RollbackAllTransactions(false);
    }
    else if (SQL_COMMIT == in_completionType)
    {
        io_connection.CommitAllTransactions(false);
    }
    else
    {
        ThrowError(Support::DIAG_INVALID_TRANSACTION_OPCODE, MSG_KEY("InvalidTransType"));
    }
}

// C2's refusals of work that needs a connection.

SQLRETURN ConnectionStateAllocated::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                                   SQLHANDLE, SQLHANDLE*)
{
    Enter(io_connection, "ConnectionStateAllocated", "SQLAllocHandle");
    RefuseAllocation(in_handleType);
}

SQLRETURN ConnectionStateAllocated::SQLDisconnect(Connection& io_connection, const std::function<bool()>&)
{
    Enter(io_connection, "ConnectionStateAllocated", "SQLDisconnect");
    RefuseNotConnected();
}

SQLRETURN ConnectionState2::SQLGetFunctions(Connection& io_connection, SQLUSMALLINT, SQLUSMALLINT*)
{
    Enter(io_connection, "ConnectionState2", "SQLGetFunctions");
    RefuseSequence();
}

void ConnectionState2::SQLNativeSqlW(Connection& io_connection, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER,
                                     SQLINTEGER*)
{
    Enter(io_connection, "ConnectionState2", "SQLNativeSqlW");
    RefuseNotConnected();
}

// Before a connect only the attributes the driver manager itself may hold
// answer SQL_NO_DATA; the others are refused as not connected.
void ConnectionState2::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                         SQLINTEGER* out_length)
{
    try
    {
        ConnectionState::SQLGetConnectAttr(io_connection, in_attribute, out_value, in_bufferLength,
                                           out_length);
    }
    catch (const NoDataException&)
    {
        if (((SQL_ATTR_ACCESS_MODE <= in_attribute) && (in_attribute <= 105)) || (110 == in_attribute))
        {
            throw;
        }
        RefuseNotConnected();
    }
}

void ConnectionState2::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_length)
{
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        RefuseNotConnected();
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_length);
}

// What C3 to C6 share.

SQLRETURN ConnectionStateOpen::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                                 SQLSMALLINT, SQLSMALLINT*)
{
    Enter(io_connection, "ConnectionStateOpen", "SQLBrowseConnectW");
    return RefuseConnected();
}

SQLRETURN ConnectionStateOpen::SQLConnectW(Connection& io_connection, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                           SQLSMALLINT, SQLWCHAR*, SQLSMALLINT)
{
    Enter(io_connection, "ConnectionStateOpen", "SQLConnectW");
    return RefuseConnected();
}

SQLRETURN ConnectionStateOpen::SQLDriverConnectW(Connection& io_connection, void*, SQLWCHAR*, SQLSMALLINT,
                                                 SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    Enter(io_connection, "ConnectionStateOpen", "SQLDriverConnectW");
    return RefuseConnected();
}

// What C3 and C4 share.

SQLRETURN ConnectionStateConnected::SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal)
{
    Enter(io_connection, "ConnectionStateConnected", "SQLDisconnect");
    if (!in_seal())
    {
        return SQL_ERROR;
    }
    return DisconnectDataSource(io_connection);
}

SQLRETURN ConnectionState3::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE,
                                           SQLHANDLE*)
{
    Enter(io_connection, "ConnectionState3", "SQLAllocHandle");
    RefuseAllocation(in_handleType);
}

SQLRETURN ConnectionState3::SQLGetFunctions(Connection& io_connection, SQLUSMALLINT, SQLUSMALLINT*)
{
    Enter(io_connection, "ConnectionState3", "SQLGetFunctions");
    RefuseSequence();
}

void ConnectionState3::SQLNativeSqlW(Connection& io_connection, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER,
                                     SQLINTEGER*)
{
    Enter(io_connection, "ConnectionState3", "SQLNativeSqlW");
    RefuseNotConnected();
}

void ConnectionState3::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER, SQLPOINTER, SQLINTEGER,
                                         SQLINTEGER*)
{
    Enter(io_connection, "ConnectionState3", "SQLGetConnectAttr");
    RefuseSequence();
}

void ConnectionState3::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    Enter(io_connection, "ConnectionState3", "SQLSetConnectAttr");
    RefuseSequence();
}

void ConnectionState4::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_length)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        RefuseSetNow();
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_length);
}

// What C5 and C6 share.

// A refused transaction was posted on the statement; a failed execution
// leaves the statements' completion to the next successful one.
template <typename Execution>
SQLRETURN ConnectionStateStatement::ExecuteInTransaction(Connection& io_connection, Statement& io_statement,
                                                         Execution in_execution)
{
    if (!io_connection.BeginTransaction(&io_statement))
    {
        return SQL_ERROR;
    }
    const SQLRETURN result = in_execution();
    if (SQL_ERROR == result)
    {
        return result;
    }
    if (!io_connection.IsTransactionInProgress())
    {
        io_connection.CompleteStatementTransactions();
    }
    return result;
}

SQLRETURN ConnectionStateStatement::SQLExecute(Connection& io_connection, Statement& io_statement)
{
    Enter(io_connection, "ConnectionStateStatement", "SQLExecute");
    return ExecuteInTransaction(io_connection, io_statement, [&]() { return io_statement.SQLExecute(); });
}

SQLRETURN ConnectionStateStatement::SQLExecDirectW(Connection& io_connection, Statement& io_statement,
                                                   SQLWCHAR* in_text, SQLINTEGER in_length)
{
    Enter(io_connection, "ConnectionStateStatement", "SQLExecDirectW");
    return ExecuteInTransaction(io_connection, io_statement,
                                [&]() { return io_statement.SQLExecDirectW(in_text, in_length); });
}

// A refused transaction was posted on the statement.
SQLRETURN ConnectionStateStatement::ExecuteCatalogFunction(Connection& io_connection, Statement& io_statement,
                                                           CatalogFunctionId in_id,
                                                           const std::vector<Support::Variant>& in_arguments)
{
    if (!io_connection.BeginTransaction(&io_statement))
    {
        return SQL_ERROR;
    }
    return io_statement.ExecuteCatalogFunction(in_id, in_arguments);
}

void ConnectionStateStatement::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                             SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT != in_handleType)
    {
        ConnectionState::SQLFreeHandle(io_connection, in_handleType, in_handle);
        return;
    }
    Enter(io_connection, "ConnectionStateStatement", "SQLFreeHandle");
    // Found among the connection's statements, not in the lookups: the free
    // of the handle has taken it out of them already.
    io_connection.DeleteStatement(in_handle);
}

SQLRETURN ConnectionState5::SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal)
{
    Enter(io_connection, "ConnectionState5", "SQLDisconnect");
    if (!in_seal())
    {
        return SQL_ERROR;
    }
    io_connection.DeleteAllStatements();
    return DisconnectDataSource(io_connection);
}

SQLRETURN ConnectionState5::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT in_completionType)
{
    Enter(io_connection, "ConnectionState5", "SQLEndTran");
    EndTransactions(io_connection, in_completionType);
    return SQL_SUCCESS;
}

void ConnectionState5::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_length)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        RefuseSetNow();
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_length);
}

SQLRETURN ConnectionState6::SQLDisconnect(Connection& io_connection, const std::function<bool()>&)
{
    Enter(io_connection, "ConnectionState6", "SQLDisconnect");
    ThrowError(Support::DIAG_INVALID_TRANSACTION_STATE, MSG_KEY("InvalidTransState"));
}

SQLRETURN ConnectionState6::SQLEndTran(Connection& io_connection, SQLSMALLINT in_handleType,
                                       SQLSMALLINT in_completionType)
{
    Enter(io_connection, "ConnectionState6", "SQLEndTran");
    if ((SQL_HANDLE_ENV != in_handleType) && (SQL_HANDLE_DBC != in_handleType))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value %d", static_cast<int>(in_handleType));
    }
    EndTransactions(io_connection, in_completionType);
    if (SQL_HANDLE_DBC == in_handleType)
    {
        return SQL_SUCCESS;
    }
    // Cursors preserved across the end of a transaction need a new one at once.
    const SQLUSMALLINT behaviourType =
        (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR;
    const std::uint64_t behaviour = InfoValue::AsUInt64(io_connection.GetInfo(behaviourType));
    if ((SQL_CB_PRESERVE == behaviour) && io_connection.HasStatements() &&
        !io_connection.BeginTransaction(nullptr))
    {
        return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

void ConnectionState6::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_length)
{
    if ((SQL_ATTR_TXN_ISOLATION == in_attribute) || (SQL_ATTR_PACKET_SIZE == in_attribute))
    {
        RefuseSetNow();
    }
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) && (SQL_AUTOCOMMIT_ON == ValueBits(in_value)))
    {
        io_connection.CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_length);
}

void CreateConnectionStates()
{
    Support::SingletonWrapperT<ConnectionState2>::SetInstance(new ConnectionState2());
    Support::SingletonWrapperT<ConnectionState3>::SetInstance(new ConnectionState3());
    Support::SingletonWrapperT<ConnectionState4>::SetInstance(new ConnectionState4());
    Support::SingletonWrapperT<ConnectionState5>::SetInstance(new ConnectionState5());
    Support::SingletonWrapperT<ConnectionState6>::SetInstance(new ConnectionState6());
}

void DestroyConnectionStates()
{
    Support::SingletonWrapperT<ConnectionState2>::Destroy();
    Support::SingletonWrapperT<ConnectionState3>::Destroy();
    Support::SingletonWrapperT<ConnectionState4>::Destroy();
    Support::SingletonWrapperT<ConnectionState5>::Destroy();
    Support::SingletonWrapperT<ConnectionState6>::Destroy();
}

}  // namespace ODBC
}  // namespace Orlek
