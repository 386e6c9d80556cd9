// The object behind an ODBC connection handle: construction, information values and bookkeeping.
#include "ODBC/Connection/Connection.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeData;

namespace
{

// Owns the statements and explicit application descriptors of one connection, answers its
// information queries and keeps its cursor names and counts of child statements. Statements,
// descriptors, cursor names, information values and child counters each have a lock of their own.
// An object is deleted in a fixed order: it leaves its list under the lock, is withdrawn through
// the Driver with that lock released, and is deleted if the withdrawal allows it. For statements,
// the state manager is then told of closed cursors and freed statements. The destructor relies on
// this and ends running tasks before it deletes anything.
const char* const CLASS_NAME = "Connection";

}  // namespace

// Both arguments must be non-null: the initializers already read the message source and the log
// from the data source's connection, and the body reads the environment's ODBC version.
Connection::Connection(Environment* in_environment, DSI::IConnection* in_dsiConnection)
    : m_transactionManager(*this),
      m_stateManager(m_transactionManager),
      m_dsiConnection(in_dsiConnection),
      m_diagMgr(in_dsiConnection->GetMessageSource(), Support::orlek_wstring(L""),
                Support::orlek_wstring(L"")),
      m_parentEnvironment(in_environment),
      m_handle(nullptr),
      m_log(in_dsiConnection->GetLog()),
      m_defaultQueryTimeout(0),
      m_isInCancelableFunction(false),
      m_appCharEncoding(Support::orlek_wstring::s_appCharEncoding),
      m_delayedAutocommitOff(false),
      m_numChildStatementsInAsync(0),
      m_numChildStatementsInNeedData(0),
      m_statementExecutionMode(false),
      m_isCancelPending(false)
{
    // Created in the body because it is given this connection, whose other members are initialized
    // by then.
    m_attributes.Attach(new ConnectionAttributes(this));
    m_diagMgr.SetODBCVersion(in_environment->GetDiagManager().GetODBCVersion());
    InsertInfoValues();
    // The data source's connection now has a pointer to a member of this object, so it must be
    // released before that member is destroyed; the destructor sees to it.
    m_dsiConnection->RegisterTransactionStateListener(&m_transactionManager);
}

// An exception must not leave a destructor, so failures while ending tasks, deleting statements or
// disconnecting are logged and the releases after the try block still run.
Connection::~Connection()
{
    try
    {
        // Must come before the statements are deleted, because a task on the pool still works on
        // its statement.
        CancelAndAwaitStatementTasks();
        DeleteAllStatements();
        // A connection that is still waiting for connection data is not connected yet, but it too
        // has to be ended at the data source.
        if (m_stateManager.GetIsConnected() || m_stateManager.GetNeedsData())
        {
            m_dsiConnection->Disconnect();
        }
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME, "~Connection");
    }
    // The data source's connection points at the diagnostics and the
    // transaction manager: it goes before them.
    m_settings.Attach(nullptr);
    m_attributes.Attach(nullptr);
    // Their records give their value cells back to the data source's pool.
    DeleteExplicitAppDescriptors();
    // Released by hand because the automatic destruction of members follows their declaration
    // order in reverse, which need not keep the order required here.
    m_dsiConnection.Attach(nullptr);
}

// Stores fixed answers that GetInfo falls back on when none of the property maps knows the
// information type. An entry for a type that one of the maps does know would never be returned.
void Connection::InsertInfoValues()
{
    InsertInfoValue(SQL_NEED_LONG_DATA_LEN,
                    AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("N")));
    InsertInfoValue(SQL_SCROLL_OPTIONS, AttributeData::MakeNewUInt32AttributeData(SQL_SO_FORWARD_ONLY));
    InsertInfoValue(SQL_FETCH_DIRECTION, AttributeData::MakeNewInt32AttributeData(SQL_FD_FETCH_NEXT));
    InsertInfoValue(SQL_LOCK_TYPES, AttributeData::MakeNewInt32AttributeData(SQL_LCK_EXCLUSIVE));
    InsertInfoValue(SQL_ODBC_API_CONFORMANCE, AttributeData::MakeNewInt16AttributeData(SQL_OAC_LEVEL2));
    InsertInfoValue(SQL_POS_OPERATIONS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(SQL_POSITIONED_STATEMENTS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(SQL_SCROLL_CONCURRENCY, AttributeData::MakeNewInt32AttributeData(SQL_SCCO_READ_ONLY));
    InsertInfoValue(SQL_STATIC_SENSITIVITY,
                    AttributeData::MakeNewInt32AttributeData(SQL_SS_ADDITIONS | SQL_SS_DELETIONS));
    InsertInfoValue(SQL_ODBC_SAG_CLI_CONFORMANCE,
                    AttributeData::MakeNewInt16AttributeData(SQL_OSCC_NOT_COMPLIANT));
    DSI::IDriver* driver = m_dsiConnection->GetParentEnvironment()->GetParentDriver();
    // One driver property switches all three extension bits together: the value 1 gives any
    // column, any order and bound columns, and another value gives 0, none of them.
    const bool isAnyOrder =
        (1 == InfoValue::AsUInt64(driver->GetProperty(DSI::DSI_DRIVER_RETRIEVE_DATA_ORDER)));
    // No SQL_GD_BLOCK: SQLGetData reaches a row of a block only after SQLSetPos, which this driver does
    // not offer, and clients that see the bit call it.
    const std::uint32_t extensions = isAnyOrder ? (SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND) : 0;
    InsertInfoValue(SQL_GETDATA_EXTENSIONS, AttributeData::MakeNewUInt32AttributeData(extensions));
}

void Connection::InsertInfoValue(SQLUSMALLINT in_infoType, AttributeData* in_value)
{
    // Takes ownership before anything else can fail, so the value is freed even if the insertion
    // into the map throws.
    Support::AttributeValue value(in_value);
    {
        Support::CriticalSectionLock lock(m_infoLock);
        // For a new type, operator[] first creates an empty entry, and the swap then leaves value
        // empty; for a known type, it leaves the old value there.
        m_infoValues[in_infoType].swap(value);
    }
    // value holds the replaced one: the store's share of it ends here, outside the lock.
}

// Asks four sources in turn: driver, environment and connection properties, then this connection's
// own map. The first source that knows the type decides, even if its property is empty. An unknown
// type gives an empty pointer, so callers have to test the result.
Support::AttributeValue Connection::GetInfo(SQLUSMALLINT in_infoType)
{
    DSI::IEnvironment* environment = m_dsiConnection->GetParentEnvironment();
    DSI::DSIDriverPropertyKey driverKey;
    if (DSI::DSIDriverProperties::GetInstance().MapDriverInfoKeyToDSIDriverPropKey(in_infoType, driverKey))
    {
        return environment->GetParentDriver()->GetProperty(driverKey);
    }
    DSI::DSIEnvPropertyKey environmentKey;
    if (DSI::DSIEnvProperties::GetInstance().MapEnvInfoKeyToDSIEnvPropKey(in_infoType, environmentKey))
    {
        return environment->GetProperty(environmentKey);
    }
    DSI::DSIConnPropertyKey connectionKey;
    if (DSI::DSIConnProperties::GetInstance().MapConnInfoKeyToDSIConnPropKey(in_infoType, connectionKey))
    {
        return m_dsiConnection->GetProperty(connectionKey);
    }
    // The lock protects just the map. The caller gets its own share of the value, which stays
    // valid if InsertInfoValue replaces the entry afterwards.
    Support::CriticalSectionLock lock(m_infoLock);
    std::map<SQLUSMALLINT, Support::AttributeValue>::const_iterator found = m_infoValues.find(in_infoType);
    return (m_infoValues.end() == found) ? Support::AttributeValue() : found->second;
}

bool Connection::IsTransactionsSupported()
{
    // SQL_TXN_CAPABLE is 0 (SQL_TC_NONE) without transaction support; the other values differ in
    // how they treat data definition statements, and all of them count as support here.
    return 0 != InfoValue::AsUInt64(GetInfo(SQL_TXN_CAPABLE));
}

// Takes over the settings passed in and releases the previous ones.
void Connection::SetSettings(Support::AutoPtr<ConnectionSettings> in_settings)
{
    if (in_settings.Get() != m_settings.Get())
    {
        m_settings.Attach(in_settings.Detach());
    }
    else
    {
        // The argument already points at the settings held here. Without the detach it would
        // delete them on return and leave m_settings dangling.
        in_settings.Detach();
    }
}

// Lets a caller that may or may not have a statement report to the right place: null means the
// connection's own diagnostics.
DiagManager& Connection::GetDiagnosticsFor(Statement* in_statement)
{
    return (nullptr == in_statement) ? m_diagMgr : in_statement->GetDiagManager();
}

// From here on the connection is responsible for deleting the descriptor. A double entry would
// later lead to a double delete, hence the assertion.
void Connection::AddExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    Support::CriticalSectionLock lock(m_explicitAppDescriptorsLock);
    ORLEK_ASSERT(m_explicitAppDescriptors.end() ==
                 std::find(m_explicitAppDescriptors.begin(), m_explicitAppDescriptors.end(), in_descriptor));
    m_explicitAppDescriptors.push_back(in_descriptor);
}

// Taken out of the list first, so that the one call that found it there
// deletes it; the wait for the calls holding it is made without the list's lock.
void Connection::DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    {
        Support::CriticalSectionLock lock(m_explicitAppDescriptorsLock);
        const std::vector<AppDescriptor*>::iterator found =
            std::find(m_explicitAppDescriptors.begin(), m_explicitAppDescriptors.end(), in_descriptor);
        // Also the outcome for the second of two calls that free the same descriptor at once: the
        // first has already taken it out of the list.
        if (m_explicitAppDescriptors.end() == found)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidExplAppDesc")));
        }
        ORLEK_ASSERT(m_explicitAppDescriptors.end() ==
                     std::find(found + 1, m_explicitAppDescriptors.end(), in_descriptor));
        // Swapping with the last entry avoids moving the rest, at the price of the list's order,
        // which nothing may rely on. It also works when the entry is itself the last.
        std::iter_swap(found, m_explicitAppDescriptors.end() - 1);
        m_explicitAppDescriptors.pop_back();
    }
    // A false result means the descriptor must not be deleted here.
    if (Driver::WithdrawAppDescriptor(*in_descriptor))
    {
        delete in_descriptor;
    }
}

// Gives null for a handle that is not in this connection's list. The lock ends with the return, so
// it does not protect the descriptor while the caller uses it.
AppDescriptor* Connection::FindExplicitAppDescriptor(SQLHANDLE in_handle)
{
    Support::CriticalSectionLock lock(m_explicitAppDescriptorsLock);
    for (AppDescriptor* descriptor : m_explicitAppDescriptors)
    {
        if (in_handle == descriptor->GetHandle())
        {
            return descriptor;
        }
    }
    return nullptr;
}

// Called from the destructor and takes no lock, so no other thread may be using the list at that
// point.
void Connection::DeleteExplicitAppDescriptors()
{
    for (AppDescriptor* descriptor : m_explicitAppDescriptors)
    {
        if (nullptr == descriptor)
        {
            ::orlek_abort(__func__, "Connection/Connection", __LINE__, "Assertion Failed: %s", "desc");
        }
        const bool isFree = Driver::WithdrawAppDescriptor(*descriptor);
        // The handle is read from the descriptor, so this must come before the delete.
        Driver::GetDriver()->UnregisterAppDescriptor(descriptor->GetHandle());
        if (isFree)
        {
            delete descriptor;
        }
    }
    m_explicitAppDescriptors.clear();
}

void Connection::AddStatement(Statement* in_statement)
{
    {
        // A statement comes here once, from its allocation: no search of the list, which a connection
        // with many statements would pay on every allocation.
        Support::CriticalSectionLock lock(m_statementsLock);
        // The mode is taken under the lock that its change holds while it sets the listed statements:
        // a change during the allocation reaches the new statement one way or the other.
        if (m_statementExecutionMode)
        {
            in_statement->SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
        }
        // Listed after the mode is set: if setting it throws, the list does not hold a statement
        // whose allocation failed.
        m_statements.push_back(in_statement);
    }
    // Sent after the block ends, so the state manager is not called with the statements' lock
    // held.
    m_stateManager.NotifyStatementAllocated();
}

namespace
{

// ODBC's answer for a handle whose statement runs a function asynchronously.
void RefuseBusyStatement(Statement& in_statement)
{
    // Callers use this with the statements' lock held; the lock object releases it as the
    // exception unwinds.
    if (in_statement.IsBusy())
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                            MSG_KEY("FuncSeqErr")));
    }
}

}  // namespace

// Taken out of the list first, so that the one call that found it there deletes it; a statement
// in the list is alive, so the checks read it under the list's lock. The wait for the calls that
// hold it is made without that lock, which a call setting a cursor name takes.
void Connection::DeleteStatement(SQLHANDLE in_handle)
{
    Statement* statement = nullptr;
    {
        Support::CriticalSectionLock lock(m_statementsLock);
        const std::vector<Statement*>::iterator found =
            std::find_if(m_statements.begin(), m_statements.end(),
                         [in_handle](Statement* in_statement) { return in_handle == in_statement->GetHandle(); });
        if (m_statements.end() == found)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidStmt")));
        }
        statement = *found;
        // Tested before the list changes, so a refused statement remains listed and usable.
        RefuseBusyStatement(*statement);
        std::iter_swap(found, m_statements.end() - 1);
        m_statements.pop_back();
    }
    // Read now, because the statement may be gone after the next step, while the state manager
    // must still learn about its cursor.
    const bool hadCursor = statement->HasCursor();
    if (Driver::WithdrawStatement(*statement))
    {
        delete statement;
    }
    // Uses the handle passed in, not the statement, which may already be deleted.
    Driver::GetDriver()->UnregisterStatement(in_handle);
    if (hadCursor)
    {
        // The closed cursor is reported before the freed statement, the same order as in
        // DeleteAllStatements.
        m_stateManager.NotifyCursorClosed(1);
    }
    m_stateManager.NotifyStatementFreed(1);
}

// Stops at the first step that returns false and passes that on; an empty list gives true. The
// step runs under the list's lock and must not add or delete statements, which would change the
// vector while the loop walks it.
bool Connection::ForEachStatement(const std::function<bool(Statement&)>& in_step)
{
    Support::CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        if (!in_step(*statement))
        {
            return false;
        }
    }
    return true;
}

// Works like ForEachStatement, with the descriptors' lock: the step must not add or delete
// explicit descriptors.
bool Connection::ForEachExplicitAppDescriptor(const std::function<bool(AppDescriptor&)>& in_step)
{
    Support::CriticalSectionLock lock(m_explicitAppDescriptorsLock);
    for (AppDescriptor* descriptor : m_explicitAppDescriptors)
    {
        if (!in_step(*descriptor))
        {
            return false;
        }
    }
    return true;
}

// A call that looked a statement up just before its handle left the lookups
// may still run on it: each statement is deleted once no call holds it.
void Connection::DeleteAllStatements()
{
    // The whole list is swapped out under the lock, so no other call can find these statements
    // through it and the deletions can wait without holding the lock.
    std::vector<Statement*> statements;
    {
        Support::CriticalSectionLock lock(m_statementsLock);
        statements.swap(m_statements);
    }
    // Counted and reported once at the end instead of per statement: three statements, two of them
    // with a cursor, give NotifyCursorClosed(2) and then NotifyStatementFreed(3).
    std::uint64_t withCursor = 0;
    std::uint64_t deleted = 0;
    for (Statement* statement : statements)
    {
        // Handle and cursor state are read first, since the statement may not exist after its
        // withdrawal.
        const SQLHANDLE handle = statement->GetHandle();
        withCursor += statement->HasCursor() ? 1 : 0;
        if (Driver::WithdrawStatement(*statement))
        {
            delete statement;
        }
        Driver::GetDriver()->UnregisterStatement(handle);
        ++deleted;
    }
    // A count of zero is not reported, so an empty connection sends the state manager nothing.
    if (0 != withCursor)
    {
        m_stateManager.NotifyCursorClosed(withCursor);
    }
    if (0 != deleted)
    {
        m_stateManager.NotifyStatementFreed(deleted);
    }
}

// A run on the pool still uses its statement and holds this connection's
// lock: it must end before either goes. No lock is held while waiting, since
// the run takes the connection's locks on its way out.
void Connection::CancelAndAwaitStatementTasks()
{
    // Keeps plain pointers beyond the lock, so no listed statement may be deleted by another
    // thread until this method returns.
    std::vector<Statement*> running;
    {
        Support::CriticalSectionLock lock(m_statementsLock);
        for (Statement* statement : m_statements)
        {
            if (statement->HasRunningTask())
            {
                running.push_back(statement);
            }
        }
    }
    // All runs are cancelled before the first wait, so they wind down side by side and the total
    // wait is nearer to the slowest run than to the sum of them.
    for (Statement* statement : running)
    {
        statement->SQLCancel();
    }
    for (Statement* statement : running)
    {
        // Polls once a millisecond with no time limit: a run that does not react to the cancel
        // keeps the caller here until it ends by itself.
        while (statement->HasRunningTask())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// Throws a function sequence error at the first busy statement and returns normally if there is
// none, an empty list included.
void Connection::RefuseWhileAnyStatementBusy()
{
    Support::CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        RefuseBusyStatement(*statement);
    }
}

// Deletion has to take a statement out of the list under this same lock, so a listed statement
// cannot disappear during the question.
bool Connection::IsStatementBusy(Statement& in_statement)
{
    Support::CriticalSectionLock lock(m_statementsLock);
    return in_statement.IsBusyBesideEndedRun();
}

void Connection::CloseOpenCursors()
{
    Support::CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        // ODBC treats closing a cursor that is not open as an error, so statements without one are
        // passed over.
        if (statement->HasCursor())
        {
            statement->SQLCloseCursor();
        }
    }
}

// Passes the outcome of the transaction to each listed statement, which handles its own cursor.
// The lock is held throughout, so statements cannot join or leave halfway.
void Connection::EndStatementTransactions(std::int16_t in_completionType, bool in_closeCursors)
{
    Support::CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        statement->EndTransaction(in_completionType, in_closeCursors);
    }
}

void Connection::SetCursorNameForStatement(const Support::orlek_wstring& in_name, Statement* in_statement)
{
    LogEntrance(m_log, CLASS_NAME, "SetCursorNameForStatement");
    const std::uint64_t maxLength = InfoValue::AsUInt64(GetInfo(SQL_MAX_CURSOR_NAME_LEN));
    // A maximum of 0 means no limit or an unknown one. Otherwise it is inclusive: with 18, a name
    // of 18 units passes and one of 19 throws.
    if ((0 != maxLength) && (static_cast<std::uint64_t>(in_name.GetLength()) > maxLength))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_NAME, Support::ODBC_ERROR,
                                            MSG_KEY("CursorNameTooLong")));
    }
    // Held from the search to the entry in the map; otherwise two statements could both find the
    // same name free and both take it.
    Support::CriticalSectionLock lock(m_cursorNamesLock);
    for (const std::pair<const Statement* const, Support::orlek_wstring>& named : m_cursorNames)
    {
        // A statement may be given its own current name again; just a match with another statement
        // is a duplicate.
        if ((named.first != in_statement) && (named.second == in_name))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_DUPLICATE_CURSOR_NAME, Support::ODBC_ERROR,
                                                MSG_KEY("DuplicateCursorName")));
        }
    }
    // The statement refuses a reserved name before it changes anything.
    in_statement->SetCursorName(in_name);
    // Recorded last, so a name the statement refuses is not kept as taken and the statement's
    // earlier entry stays as it was.
    m_cursorNames[in_statement] = in_name;
}

// The map is keyed by the statement's address, so an entry that outlived its statement would keep
// the name taken and could be mistaken for that of a new statement at the same address. Erasing a
// statement that has no entry does nothing.
void Connection::ForgetCursorName(const Statement* in_statement)
{
    Support::CriticalSectionLock lock(m_cursorNamesLock);
    m_cursorNames.erase(in_statement);
}

namespace
{

// The ceiling is that of a 32-bit unsigned number whatever the counter's type. The test comes
// before the increment, so the counter is unchanged when this throws.
template <typename Counter>
void CountUp(Counter& io_counter, const char* in_overflowText)
{
    if (std::numeric_limits<std::uint32_t>::max() == io_counter)
    {
        throw std::overflow_error(in_overflowText);
    }
    ++io_counter;
}

// Going below zero means that a start and its finish were not paired. That is a driver error and
// aborts, unlike the overflow in CountUp, which throws.
template <typename Counter>
void CountDown(Counter& io_counter, const char* in_underflowText)
{
    if (0 == io_counter)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s", in_underflowText);
    }
    --io_counter;
}

}  // namespace

// Each call must be matched by exactly one OnChildStatementFinishAsync; a surplus finish aborts
// the process.
void Connection::OnChildStatementStartAsync()
{
    Support::CriticalSectionLock lock(m_childCountersLock);
    CountUp(m_numChildStatementsInAsync, "Too many async statements.");
}

void Connection::OnChildStatementFinishAsync()
{
    Support::CriticalSectionLock lock(m_childCountersLock);
    CountDown(m_numChildStatementsInAsync, "Should not be called when no m_numChildStatementsInAsync is 0.");
}

// Pairs with OnChildStatementExitingNeedData in the same way. The two counters are independent but
// share one lock.
void Connection::OnChildStatementEnteringNeedData()
{
    Support::CriticalSectionLock lock(m_childCountersLock);
    CountUp(m_numChildStatementsInNeedData, "Too many NEED DATA statements.");
}

void Connection::OnChildStatementExitingNeedData()
{
    Support::CriticalSectionLock lock(m_childCountersLock);
    CountDown(m_numChildStatementsInNeedData,
              "Should not be called when no m_numChildStatementsInNeedData is 0.");
}

// Only stores the wish; ApplyDelayedAutocommitSetting carries it out later.
void Connection::SetDelayedAutocommitOff(bool in_isOff)
{
    try
    {
        ORLEK_TRACE(3, "in_autocommitSetting=%s", in_isOff ? "True" : "False");
        // The level is tested first, so the message is not passed on when debug logging is off; a
        // connection without a log is allowed.
        if ((nullptr != m_log) && (Support::LOG_DEBUG <= m_log->GetLogLevel()))
        {
            m_log->LogDebug(ODBC_LOG_NAMESPACE, CLASS_NAME, "SetDelayedAutocommitOff",
                            "in_autocommitSetting=%s", in_isOff ? "True" : "False");
        }
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "SetDelayedAutocommitOff");
    }
    // Stands outside the try block, so a failure while logging cannot keep the setting from being
    // stored.
    m_delayedAutocommitOff = in_isOff;
}

void Connection::ApplyDelayedAutocommitSetting()
{
    // The flag is tested first, so transaction support is looked up only when there is a setting
    // to apply. Without that support the request has no effect.
    if (!m_delayedAutocommitOff || !IsTransactionsSupported())
    {
        return;
    }
    m_attributes->SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                               SQL_IS_INTEGER);
    // The attribute is read back instead of assuming that "off" was stored, so the connection's
    // autocommit state follows what the attribute really holds.
    const Support::AttributeValue value = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    ORLEK_ASSERT(nullptr != value);
    SetAutocommitEnabled(SQL_AUTOCOMMIT_ON == value->GetUInt32Value());
}

// New statements copy the mode as they join the list (AddStatement).
void Connection::SetStatementExecutionMode(bool in_isAsync)
{
    Support::CriticalSectionLock lock(m_statementsLock);
    m_statementExecutionMode = in_isAsync;
    for (Statement* statement : m_statements)
    {
        statement->TakeConnectionExecutionMode(in_isAsync);
    }
}

// Builds one line of text from an argument list: a wide string abc, a null string and the number 5
// give "abc", NULL, 5. An empty list gives an empty text.
std::string GetParameterString(const std::vector<Support::Variant>& in_arguments)
{
    std::string text;
    for (std::size_t i = 0; i < in_arguments.size(); ++i)
    {
        if (0 != i)
        {
            text += ", ";
        }
        const Support::orlek_wstring& value = in_arguments[i].GetWStringValue();
        if (value.IsNull())
        {
            // Written without quotes, so a null argument can be told from the text "NULL".
            text += "NULL";
            continue;
        }
        std::string argument = value.GetAsAnsiString(Support::ENC_UTF8);
        // A zero character inside the value would cut the line short wherever it is handled as a C
        // string, so it is written as a backslash and a 0. The lengths 1 and 2 are passed
        // explicitly because a zero character cannot be measured as a C string.
        Support::ReplaceAll(argument, std::string(1, '\0').c_str(), 1, "\\0", 2);
        const Support::VariantValueType type = in_arguments[i].GetValueType();
        // Just the two string types get quotes; values of other types appear bare.
        const bool isText = (Support::VARIANT_WSTRING == type) || (Support::VARIANT_STRING == type);
        text += isText ? ("\"" + argument + "\"") : argument;
    }
    return text;
}

}  // namespace ODBC
}  // namespace Orlek
