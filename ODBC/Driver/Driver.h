// The process-wide root object of the ODBC layer.
#pragma once

#include "ODBC/Driver/HandleHolds.h"
#include "ODBC/Driver/HandleMaps.h"
#include "ODBC/Driver/TeardownMarks.h"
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

    // A teardown and the object behind its handle (the statement, connection, explicit descriptor with
    // its connection, or environment, by kind).
    struct Teardown
    {
        TeardownKind m_kind;
        void* m_handle;
        Environment* m_environment;
        Connection* m_connection;
        Statement* m_statement;
        const Descriptor* m_descriptor;

        static Teardown OfStatement(TeardownKind in_kind, Statement& io_statement);
        static Teardown OfConnection(TeardownKind in_kind, Connection& io_connection);
        static Teardown OfDescriptor(Connection& io_connection, const Descriptor& in_descriptor);
        static Teardown OfEnvironment(TeardownKind in_kind, void* in_handle, Environment& io_environment);
    };
    // What a teardown deletes or resets, each with its fate (TeardownMarks::Fate), and the statements
    // among them (or using them) whose asynchronous run refuses it.
    struct TeardownPlan
    {
        std::vector<TeardownMarks::Handle> m_handles;
        std::vector<Statement*> m_statements;
        // Any task refuses it, also a run that has ended and awaits its poll: SQL_CLOSE, SQLDisconnect and
        // the free of an explicit descriptor, whose statements stay (the connection refuses a disconnect
        // while a statement has a task).
        bool m_isRefusedByAnyTask = false;
    };
    // The one place that says what each teardown deletes or resets: the free of a statement its statement
    // and the implicit descriptors (deleted); SQL_CLOSE the statement (reset); SQLDisconnect the
    // connection (reset) and its statements with their implicit descriptors (deleted); the free of a
    // connection the connection, its statements with theirs and its explicit descriptors (deleted); the
    // free of an explicit descriptor the descriptor (deleted) and the statements that use it as ARD or APD
    // (detached: set back to their implicit one); the exported free of the environment the environment (it refuses one that owns
    // connections), the driver's own free of it the environment and whatever it still owns (deleted). What
    // in_marked marks already is left out: the same function, asked again once the calls under way have
    // ended, gives what joined meanwhile (a statement or descriptor allocated, a statement that adopted
    // the descriptor), which nothing can join any more.
    static TeardownPlan PlanTeardown(const Teardown& in_teardown, const TeardownMarks& in_marked);
    // Marks the plan, waits for the calls under way on it, marks what joined meanwhile and waits for
    // their calls. Refused, with nothing changed once io_marks goes, when a long call holds one of them,
    // a statement among them has an asynchronous run (looked for before the marks and again once they
    // stand; SQL_CLOSE, SQLDisconnect and the free of an explicit descriptor: any task), another teardown
    // runs, or a call still runs at the deadline; HANDLE_REFUSED when the teardown's own handle could not
    // be marked (a long call on it, or another teardown of it: the refusal goes beside that call's
    // records).
    enum class TeardownMarking
    {
        MARKED,
        HANDLE_REFUSED,
        REFUSED
    };
    static TeardownMarking MarkTeardown(TeardownMarks& io_marks, const Teardown& in_teardown);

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

    Support::CriticalSection m_driverLock{Support::LockRank::DRIVER};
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
