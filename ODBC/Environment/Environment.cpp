// The object behind an ODBC environment handle: its method frame and functions.
#include "ODBC/Environment/Environment.h"

#include "DSI/IEnvironment.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/EnvironmentState.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>
#include <map>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Runs the five ODBC environment functions by handing each to the current state object inside one
// shared frame, RunInFrame, which clears old diagnostics, serialises the calls on m_functionLock
// and turns exceptions into return codes. Allocating, freeing and ending transactions may answer
// with a next state, which Install puts in place once the old state's method has returned. The
// connection list is owned here, and a connection is withdrawn from the driver's lookups before it
// is deleted. The count of open transactions is kept apart, under m_transactionLock, so counting a
// begin or a finish does not itself need m_functionLock.
const char* const CLASS_NAME = "Environment";

// The names of environment attributes, for log lines only.
const char* GetEnvAttrName(SQLINTEGER in_attribute)
{
    static const std::map<SQLINTEGER, const char*> s_envAttrStrings = {
        {0, "SQL_MAX_DRIVER_CONNECTIONS"},
        {SQL_ATTR_ODBC_VERSION, "SQL_ATTR_ODBC_VERSION"},
        {SQL_ATTR_CONNECTION_POOLING, "SQL_ATTR_CONNECTION_POOLING"},
        {SQL_ATTR_CP_MATCH, "SQL_ATTR_CP_MATCH"},
        {203, "SQL_ATTR_APPLICATION_KEY"},
        {204, "SQL_ATTR_PRIVATE_DRIVER_LOCATION"},
        {SQL_ATTR_OUTPUT_NTS, "SQL_ATTR_OUTPUT_NTS"}};
    std::map<SQLINTEGER, const char*>::const_iterator found = s_envAttrStrings.find(in_attribute);
    // An attribute missing from the table, such as 999, still gets a printable name, so callers
    // can pass the result to %s without a null check.
    return (s_envAttrStrings.end() == found) ? "Unknown Attribute" : found->second;
}

}  // namespace

// in_dsiEnvironment must not be null, because the initialisers already call through it for the log
// and the message source. They read m_dsiEnvironment, not the moved-from parameter, which works
// because that member is declared, and so initialised, before m_log and m_diagManager.
Environment::Environment(Support::AutoPtr<DSI::IEnvironment> in_dsiEnvironment)
    : m_dsiEnvironment(std::move(in_dsiEnvironment)),
      m_transactionCount(0),
      m_log(m_dsiEnvironment->GetLog()),
      m_diagManager(m_dsiEnvironment->GetMessageSource(), Support::orlek_wstring(L""),
                    Support::orlek_wstring(L""))
{
    // Built in the body, not in the initialiser list, so that both objects receive a this pointer
    // whose other members are already constructed.
    m_state.Attach(new EnvironmentState1Allocated(this));
    m_attributes.Attach(new EnvironmentAttributes(this));
}

Environment::~Environment()
{
    // Connections go while the state, the attributes and the data source's environment still
    // exist.
    DeleteAllConnections();
    // The data source's environment still points at the diagnostics: it goes first.
    m_state.Attach(nullptr);
    m_attributes.Attach(nullptr);
    // Left to the member destructors, this would be released after m_diagManager, since members
    // are destroyed in reverse order of declaration.
    m_dsiEnvironment.Attach(nullptr);
}

// Connections freed with their environment leave the handle maps too, so
// that a stale handle is refused instead of reaching a deleted object.
void Environment::DeleteAllConnections()
{
    for (Connection* connection : m_connections)
    {
        // Stays true if WithdrawConnection throws, so the connection is then still deleted below;
        // a false answer means it must not be deleted here.
        bool isFree = true;
        // The try sits inside the loop so that a failure on one connection is logged and the rest
        // are still handled. It also keeps the exception from leaving the destructor, which would
        // end the process.
        try
        {
            isFree = Driver::WithdrawConnection(*connection);
            Driver::GetDriver()->UnregisterConnection(connection->GetHandle());
        }
        catch (...)
        {
            Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                         "~Environment");
        }
        if (isFree)
        {
            delete connection;
        }
    }
    m_connections.clear();
}

// Takes ownership but no lock: the caller must keep other threads off the list.
void Environment::AddConnection(Connection* in_connection)
{
    m_connections.push_back(in_connection);
}

// Also takes no lock. The pointer leaves the list before the object can be deleted, so the list
// does not keep a dangling entry. A connection that is not in the list is still withdrawn and, if
// free, deleted.
void Environment::DeleteConnection(Connection* in_connection)
{
    std::vector<Connection*>::iterator found =
        std::find(m_connections.begin(), m_connections.end(), in_connection);
    if (m_connections.end() != found)
    {
        m_connections.erase(found);
    }
    if (Driver::WithdrawConnection(*in_connection))
    {
        delete in_connection;
    }
}

std::size_t Environment::NumAssociatedConnections()
{
    Support::CriticalSectionLock lock(m_functionLock);
    return m_connections.size();
}

bool Environment::ForEachConnection(const std::function<bool(Connection&)>& in_step)
{
    // Held across every step, so in_step must not add or delete connections: changing the vector
    // would invalidate the loop's iterators. An empty list gives true.
    Support::CriticalSectionLock lock(m_functionLock);
    for (Connection* connection : m_connections)
    {
        if (!in_step(*connection))
        {
            return false;
        }
    }
    return true;
}

Connection* Environment::FindConnection(SQLHANDLE in_handle)
{
    Support::CriticalSectionLock lock(m_functionLock);
    for (Connection* connection : m_connections)
    {
        // Compares handle values without following in_handle, so an unknown or stale handle simply
        // gives null.
        if (in_handle == connection->GetHandle())
        {
            return connection;
        }
    }
    return nullptr;
}

bool Environment::HasConnection(Connection* in_connection) const
{
    return m_connections.end() != std::find(m_connections.begin(), m_connections.end(), in_connection);
}

void Environment::BeginTransaction(Connection* in_connection)
{
    // Asked before m_transactionLock is taken, so the lock covers only the checks and the count. A
    // missing value or string counts as "not allowed".
    const Support::AttributeValue multiple = in_connection->GetInfo(SQL_MULTIPLE_ACTIVE_TXN);
    const bool isMultipleAllowed = (nullptr != multiple) && (nullptr != multiple->GetWStringValue()) &&
                                   (Support::orlek_wstring("Y") == *multiple->GetWStringValue());
    Support::CriticalSectionLock lock(m_transactionLock);
    // With a count of 0 this passes whatever the data source answers; with 1 and any answer but
    // "Y" it throws.
    if ((0 < m_transactionCount) && !isMultipleAllowed)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("MultipleTransNotSupported")));
    }
    if (!in_connection->IsTransactionsSupported())
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                            MSG_KEY("TransNotSupported")));
    }
    // Counted last, so a refused begin leaves the count as it was and needs no matching finish.
    ++m_transactionCount;
}

void Environment::FinishTransaction()
{
    Support::CriticalSectionLock lock(m_transactionLock);
    // A finish without a counted begin leaves the count at 0 instead of taking it to -1, which
    // would let a later second transaction past the check in BeginTransaction.
    if (0 < m_transactionCount)
    {
        --m_transactionCount;
    }
}

SQLRETURN Environment::CommitAllTransactions()
{
    return EndAllTransactions(SQL_COMMIT);
}

SQLRETURN Environment::RollbackAllTransactions()
{
    return EndAllTransactions(SQL_ROLLBACK);
}

SQLRETURN Environment::EndAllTransactions(SQLSMALLINT in_completionType)
{
    Support::CriticalSectionLock lock(m_functionLock);
    for (Connection* connection : m_connections)
    {
        if (!connection->IsTransactionInProgress())
        {
            continue;
        }
        const SQLRETURN result = connection->SQLEndTran(SQL_HANDLE_ENV, in_completionType);
        // SQL_SUCCESS_WITH_INFO stops the loop too. If the second of three connections answers it,
        // the first is already ended and the third is not touched.
        if (SQL_SUCCESS != result)
        {
            return result;
        }
    }
    return SQL_SUCCESS;
}

void Environment::Install(EnvironmentState* in_nextState)
{
    // Null means the state does not change.
    if (nullptr != in_nextState)
    {
        m_state.Attach(in_nextState);
    }
}

// in_body runs under m_functionLock; the inner block releases it before the result is judged, and
// an exception releases it while unwinding, so PostFailure runs without it.
template <typename Body>
SQLRETURN Environment::RunInFrame(const char* in_functionName, ResultRule in_rule, bool in_isNoDataAnswer,
                                  Body in_body)
{
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        m_diagManager.Clear();
        SQLRETURN result = SQL_SUCCESS;
        {
            Support::CriticalSectionLock lock(m_functionLock);
            result = in_body();
        }
        // Skips the warning check as well, but only for a body that returned: an exception still
        // goes to the handlers below.
        if (RESULT_ALWAYS_SUCCESS == in_rule)
        {
            return SQL_SUCCESS;
        }
        // Only a plain SQL_SUCCESS is changed by a warning; SQL_ERROR, for example, passes through
        // as it is.
        return ((SQL_SUCCESS == result) && m_diagManager.HasWarning()) ? SQL_SUCCESS_WITH_INFO : result;
    }
    catch (const NoDataException&)
    {
        // Where no data is a valid answer, SQL_NO_DATA is returned without posting an error
        // record; elsewhere the same exception is posted as a failure.
        if (in_isNoDataAnswer)
        {
            return SQL_NO_DATA;
        }
        return PostFailure(in_functionName);
    }
    catch (...)
    {
        return PostFailure(in_functionName);
    }
}

// Called inside the handler: the exception in flight becomes one error record.
SQLRETURN Environment::PostFailure(const char* in_functionName)
{
    return PostCurrentFailure(m_diagManager, m_log, CLASS_NAME, in_functionName);
}

void Environment::LogAttribute(const char* in_functionName, SQLINTEGER in_attribute)
{
    const char* name = GetEnvAttrName(in_attribute);
    ORLEK_TRACE(3, "Attribute: %s (%d)", name, static_cast<int>(in_attribute));
    if ((nullptr != m_log) && (Support::LOG_WARNING < m_log->GetLogLevel()))
    {
        m_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "Attribute: %s (%d)", name,
                       static_cast<int>(in_attribute));
    }
}

SQLRETURN Environment::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                      SQLHANDLE* out_handle)
{
    return RunInFrame("SQLAllocHandle", RESULT_WITH_WARNINGS, false,
                      [&]()
                      {
                          const EnvironmentStateResult answer =
                              m_state->SQLAllocHandle(in_handleType, in_inputHandle, out_handle);
                          // Reached only when the state's method returned: if it throws, the
                          // current state stays. A next state is installed whatever m_result says.
                          Install(answer.m_nextState);
                          return answer.m_result;
                      });
}

SQLRETURN Environment::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    return RunInFrame("SQLFreeHandle", RESULT_ALWAYS_SUCCESS, false,
                      [&]()
                      {
                          Install(m_state->SQLFreeHandle(in_handleType, in_handle));
                          return SQL_SUCCESS;
                      });
}

SQLRETURN Environment::SQLEndTran(SQLSMALLINT in_completionType)
{
    return RunInFrame("SQLEndTran", RESULT_WITH_WARNINGS, false,
                      [&]()
                      {
                          const EnvironmentStateResult answer = m_state->SQLEndTran(in_completionType);
                          Install(answer.m_nextState);
                          return answer.m_result;
                      });
}

SQLRETURN Environment::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    // The only function here that passes true, so a NoDataException from the state becomes
    // SQL_NO_DATA.
    return RunInFrame("SQLGetEnvAttr", RESULT_WITH_WARNINGS, true,
                      [&]()
                      {
                          LogAttribute("SQLGetEnvAttr", in_attribute);
                          m_state->SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
                          return SQL_SUCCESS;
                      });
}

SQLRETURN Environment::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return RunInFrame("SQLSetEnvAttr", RESULT_WITH_WARNINGS, false,
                      [&]()
                      {
                          LogAttribute("SQLSetEnvAttr", in_attribute);
                          // The state's method gives no result to pass on, so a refusal reaches
                          // the caller only as an exception, through PostFailure.
                          m_state->SQLSetEnvAttr(in_attribute, in_value, in_stringLength);
                          return SQL_SUCCESS;
                      });
}

}  // namespace ODBC
}  // namespace Orlek
