// The process-wide root object of the ODBC layer.
#pragma once

#include "ODBC/Driver/AppDescriptorHandleMap.h"
#include "ODBC/Driver/ConnectionHandleMap.h"
#include "ODBC/Driver/EnvironmentHandleMap.h"
#include "ODBC/Driver/HandleGenerator.h"
#include "ODBC/Driver/HandleHolds.h"
#include "ODBC/Driver/ImplDescriptorHandleMap.h"
#include "ODBC/Driver/StatementHandleMap.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ThreadPool.h"

#include <sql.h>

#include <atomic>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IDriver;
class ODBCSemantics;
}  // namespace DSI

namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class AppDescriptor;
class Connection;
class Descriptor;
class Environment;
class Statement;

// Created by the first ODBC call: its construction starts the data store
// interface. It numbers and maps every handle and owns the environments;
// freeing the last environment hands it to the caller for destruction, and
// the next call starts everything again.
class Driver
{
public:
    // The singleton, created on first use. Every exported call asks for it:
    // once it exists, the answer is one load, without a call.
    static Driver* GetDriver()
    {
        Driver* driver = s_driver.load();
        return (nullptr != driver) ? driver : CreateDriver();
    }

    ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // SQLAllocHandle(SQL_HANDLE_ENV).
    SQLRETURN CreateEnvironment(SQLHANDLE* out_handle);
    // SQLFreeHandle(SQL_HANDLE_ENV) of an environment withdrawn by the
    // caller. Freeing the last environment moves the singleton into
    // io_driver, which deletes it once the caller is done.
    SQLRETURN FreeEnvironment(SQLHANDLE in_handle, Environment* in_environment,
                              Support::AutoPtr<Driver>& io_driver);
    // The same for a caller that holds nothing: withdraws the environment first.
    SQLRETURN FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver);

    // Unheld lookups, for callers that keep the object alive by other means.
    Environment* GetEnvironment(SQLHANDLE in_handle);
    AppDescriptor* GetAppDescriptor(SQLHANDLE in_handle);
    // Any descriptor: the implementation descriptors are asked first.
    Descriptor* GetDescriptor(SQLHANDLE in_handle);

    // The lookups of the exported functions: the object is held for the call
    // until the hold goes; empty for an unknown handle.
    HandleHold<Environment> HoldEnvironment(SQLHANDLE in_handle);
    HandleHold<Connection> HoldConnection(SQLHANDLE in_handle);
    HandleHold<Statement> HoldStatement(SQLHANDLE in_handle);
    HandleHold<AppDescriptor> HoldAppDescriptor(SQLHANDLE in_handle);
    HandleHold<Descriptor> HoldDescriptor(SQLHANDLE in_handle);

    // The steps before an object behind a handle is destroyed (HandleHolds):
    // by its owner, which holds nothing (Withdraw*), or by the release of
    // the handle, whose call holds the object once (WithdrawHeld*: false when
    // another release took the handle first). A statement goes with its
    // implicit descriptors. The numbers stay issued until Unregister*; a
    // refused release maps the handles again (Restore*).
    void WithdrawStatement(Statement& io_statement);
    bool WithdrawHeldStatement(Statement& io_statement);
    void RestoreStatement(Statement& io_statement);
    void WithdrawConnection(Connection& io_connection);
    bool WithdrawHeldConnection(Connection& io_connection);
    void RestoreConnection(Connection& io_connection);
    void WithdrawAppDescriptor(AppDescriptor& io_descriptor);
    bool WithdrawHeldAppDescriptor(AppDescriptor& io_descriptor);
    void RestoreAppDescriptor(AppDescriptor& io_descriptor);
    bool WithdrawHeldEnvironment(SQLHANDLE in_handle, Environment& io_environment);

    SQLHANDLE GenerateStatementHandle();
    SQLHANDLE GenerateDescriptorHandle();
    SQLHANDLE RegisterConnection(Connection* in_connection);
    void RegisterStatement(SQLHANDLE in_handle, Statement* in_statement);
    void RegisterImplDescriptor(SQLHANDLE in_handle, Descriptor* in_descriptor);
    void RegisterAppDescriptor(SQLHANDLE in_handle, AppDescriptor* in_descriptor);
    void UnregisterConnection(SQLHANDLE in_handle);
    void UnregisterStatement(SQLHANDLE in_handle);
    void UnregisterImplDescriptor(SQLHANDLE in_handle);
    void UnregisterAppDescriptor(SQLHANDLE in_handle);

    // The maps the entry points look connection and statement handles up in.
    ConnectionHandleMap& GetConnectionHandleMap() { return m_connectionHandleMap; }
    StatementHandleMap& GetStatementHandleMap() { return m_statementHandleMap; }

    // Null when start-up failed before the driver log existed.
    Support::ILogger* GetDSILog() { return m_driverLog; }
    // Null when start-up failed before it was made.
    DSI::ODBCSemantics* GetSemantics() { return m_semantics.Get(); }
    Support::ThreadEventHandler GetEventHandler() { return m_eventHandler; }

    // Whether statement functions may run without the connection lock; set
    // at start-up from driver property 29.
    static bool s_allowIncreasedStmtConc;

private:
    Driver();

    // The singleton, made under the creation lock unless another thread made it first.
    static Driver* CreateDriver();

    void Initialize();
    void InitializeSingletons();
    void ReportStartupFailure();
    void ReadStartupSwitches(DSI::IDriver& in_driver);
    void LogStartupInfo();
    void DestroySingletons();
    void LogEntrance(const char* in_functionName);

    Environment* MakeEnvironment(DSI::IDriver& in_driver);
    void CountProcessUsers();
    SQLRETURN RefuseForStartupSettings(Environment& io_environment);

    static std::atomic<Driver*> s_driver;

    Support::CriticalSection m_driverLock;
    Support::ILogger* m_driverLog;
    Support::AutoPtr<DSI::ODBCSemantics> m_semantics;
    Support::ThreadEventHandler m_eventHandler;
    HandleGenerator<void*> m_handleGenerator;
    StatementHandleMap m_statementHandleMap;
    ConnectionHandleMap m_connectionHandleMap;
    EnvironmentHandleMap m_environmentHandleMap;
    ImplDescriptorHandleMap m_implDescriptorHandleMap;
    AppDescriptorHandleMap m_appDescriptorHandleMap;
    std::vector<Environment*> m_environments;
    // Start-up raised a StartupInitException: every new environment is refused.
    bool m_isStartupSettingsFailed;
    // The data store interface start-up succeeded and is owed its shut-down.
    bool m_isDataStoreStarted;
    // The thread pool and the security services count this driver as a user.
    bool m_isProcessUser;
};

}  // namespace ODBC
}  // namespace Orlek
