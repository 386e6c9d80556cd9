// The process-wide root object of the ODBC layer.
#pragma once

#include "ODBC/Driver/HandleHolds.h"
#include "ODBC/Driver/HandleMaps.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ThreadPool.h"

#include <sql.h>

#include <atomic>
#include <cstdint>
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

class TeardownMarks;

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

    // A call that holds no object behind a handle (its handle is unknown) and still writes to the
    // driver's log: the driver it found, if any, is not destroyed before it ends. Calls that hold an
    // object need no such count: the object keeps its environment, and so the driver, alive.
    // Such calls are counted in one of two phases; a driver's end turns the phase and waits only for
    // the calls of the phase before, which may have found it. Calls that start later find no driver
    // and are counted in the other phase, so a stream of them never holds the end up.
    class UnheldCall
    {
    public:
        UnheldCall();
        ~UnheldCall();

        UnheldCall(const UnheldCall&) = delete;
        UnheldCall& operator=(const UnheldCall&) = delete;

        // Null when no driver exists: none is made for such a call.
        Driver* GetDriver() const { return m_driver; }
        // The phase the call counts in: a driver's end that turned the phase waits for it only if it
        // counts in the phase before.
        std::uint32_t GetPhase() const { return m_phase; }

    private:
        Driver* m_driver;
        std::uint32_t m_phase;
    };

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // SQLAllocHandle(SQL_HANDLE_ENV).
    SQLRETURN CreateEnvironment(SQLHANDLE* out_handle);
    // SQLFreeHandle(SQL_HANDLE_ENV) of an environment that the caller marked for its teardown and
    // no longer holds. Freeing the last environment moves the singleton into io_driver, which
    // deletes it once the caller is done.
    SQLRETURN FreeEnvironment(SQLHANDLE in_handle, Environment* in_environment,
                              Support::AutoPtr<Driver>& io_driver);
    // The same for a caller that holds nothing: marks the environment first.
    SQLRETURN FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver);

    // The lookups of the exported functions: the object is held for the call until the hold goes;
    // empty for an unknown handle, refused while a teardown of the handle is under way. They read
    // only the process-wide handle table, never the driver, which a call finds through the object
    // it holds. Inline: every call makes one. Connections and statements are looked up in their maps
    // (ConnectionHandleMap::MapConnectionHandle, StatementHandleMap::MapStatementHandle).
    static HandleHold<Environment> GetEnvironment(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return EnvironmentHandleMap::MapEnvironmentHandle(in_handle, in_kind);
    }
    static HandleHold<AppDescriptor> GetAppDescriptor(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return AppDescriptorHandleMap::MapDescriptorHandle(in_handle, in_kind);
    }
    // Any descriptor: the implementation descriptors are asked first.
    static HandleHold<Descriptor> GetDescriptor(SQLHANDLE in_handle, HoldKind in_kind);

    // A teardown's marks (TeardownMarks): a statement with its implicit descriptors (deleted); the
    // statements of a connection (deleted), and with in_withDescriptors its explicit descriptors too
    // (deleted); the statements that use an explicit descriptor as ARD or APD (reset). False when a long
    // call holds one of them, a statement among them has an asynchronous run, or another teardown runs.
    static bool MarkStatement(TeardownMarks& io_marks, Statement& io_statement);
    static bool MarkStatementsOf(TeardownMarks& io_marks, Connection& io_connection, bool in_withDescriptors);
    static bool MarkUsersOf(TeardownMarks& io_marks, Connection& io_connection, const Descriptor& in_descriptor);
    // The rest of a connection's teardown once its own mark is placed: marks the statements (and with
    // in_withDescriptors the explicit descriptors), waits for the calls under way on all of them (an
    // allocation among them), then marks what an allocation added meanwhile, which no allocation adds
    // to any more, and waits for their calls under way. False when a call still runs at the deadline
    // or a long call holds one of them.
    static bool MarkConnectionAndItsStatements(TeardownMarks& io_marks, Connection& io_connection,
                                               bool in_withDescriptors);

    // The owner's last step before it destroys the object (HandleSlots::Withdraw), once its teardown
    // sealed it; a statement goes with its implicit descriptors. The numbers stay issued until
    // Unregister*. False only when a call still holds the object at the limit (a fault of the
    // teardown's order): the owner leaves it undestroyed.
    [[nodiscard]] static bool WithdrawStatement(Statement& io_statement);
    [[nodiscard]] static bool WithdrawConnection(Connection& io_connection);
    [[nodiscard]] static bool WithdrawAppDescriptor(AppDescriptor& io_descriptor);
    [[nodiscard]] static bool WithdrawEnvironment(SQLHANDLE in_handle);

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
    // The UnheldCall scopes under way, by phase, and the phase new ones count in.
    static std::atomic<std::uint32_t> s_unheldCalls[2];
    static std::atomic<std::uint32_t> s_unheldPhase;
    // The driver handed over by the last environment's release, until it is destroyed.
    static std::atomic<Driver*> s_retiring;

    Support::CriticalSection m_driverLock;
    Support::ILogger* m_driverLog;
    Support::AutoPtr<DSI::ODBCSemantics> m_semantics;
    Support::ThreadEventHandler m_eventHandler;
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
