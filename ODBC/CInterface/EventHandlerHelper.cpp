// The scope that reports one ODBC call's start and end to the data source's event callback.
#include "ODBC/CInterface/EventHandlerHelper.h"

#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ErrorException.h"
#include "Support/OrlekAbort.h"
#include "Support/TraceError.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Brackets one ODBC call with a start and an end event sent to a callback. Construction only
// stores the function's id and the callback; one of the three Start functions then sends the start
// event with the object the call works on and marks the scope as started. The destructor sends the
// end event if that mark is set. A caller therefore constructs the scope, starts it once the
// handle's object is known, and lets it go out of scope when the call is done.
EventHandlerHelper::EventHandlerHelper(ODBCFunctionId in_functionId)
    : EventHandlerHelper(in_functionId, Driver::GetDriver()->GetEventHandler())
{
}

EventHandlerHelper::EventHandlerHelper(ODBCFunctionId in_functionId, Support::ThreadEventHandler in_eventHandler)
    : m_functionId(in_functionId), m_eventHandler(in_eventHandler), m_isStarted(false)
{
}

EventHandlerHelper::~EventHandlerHelper()
{
    // Both tests are needed: Start sets the mark even when there is no callback to tell.
    if (!m_isStarted || (nullptr == m_eventHandler))
    {
        return;
    }
    // Destructors are noexcept by default, so an exception that got out of here would end the
    // process through std::terminate.
    try
    {
        // The id travels as the pointer's value, not as an address: SQL_API_SQLALLOCHANDLE, 1001,
        // arrives as 0x3E9. The callback must cast it back and never dereference it, whereas the
        // start events pass a real object.
        m_eventHandler(Support::THREAD_EVENT_FUNCTION_END,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_functionId)));
    }
    catch (...)
    {
        // The call's result stands; a failing callback is only reported.
        try
        {
            Support::ILogger* log = Driver::GetDriver()->GetDSILog();
            if (nullptr == log)
            {
                return;
            }
            Support::ErrorException::LogCurrentException(log, ODBC_LOG_NAMESPACE, "EventHandlerHelper",
                                                         "~EventHandlerHelper");
            if (0 < orlek_trace_mode)
            {
                Support::Impl::TraceError("~EventHandlerHelper", __FILE__, __LINE__,
                                          Support::ErrorException::GetCurrentExceptionAsErrorException(0));
            }
        }
        catch (...)
        {
            // A second barrier, because getting the driver or writing the log can throw as well,
            // and that must not leave the destructor either.
            TraceSwallowedLogFailure();
        }
    }
}

void EventHandlerHelper::StartEnvironmentFunction(DSI::IEnvironment* in_environment)
{
    // Tested before the callback is looked at, so a missing object is noticed even when no
    // callback is registered.
    if (nullptr == in_environment)
    {
        ::orlek_abort("StartEnvironmentFunction", __FILE__, __LINE__, "Assertion Failed: %s", "in_environment");
    }
    Start(Support::THREAD_EVENT_ENV_FUNCTION_START, in_environment);
}

void EventHandlerHelper::StartConnectionFunction(DSI::IConnection* in_connection)
{
    if (nullptr == in_connection)
    {
        ::orlek_abort("StartConnectionFunction", __FILE__, __LINE__, "Assertion Failed: %s", "in_connection");
    }
    Start(Support::THREAD_EVENT_CONN_FUNCTION_START, in_connection);
}

void EventHandlerHelper::StartStatementFunction(DSI::IStatement* in_statement)
{
    if (nullptr == in_statement)
    {
        ::orlek_abort("StartStatementFunction", __FILE__, __LINE__, "Assertion Failed: %s", "in_statement");
    }
    Start(Support::THREAD_EVENT_STMT_FUNCTION_START, in_statement);
}

// A throwing callback leaves the scope unstarted: no end event follows.
void EventHandlerHelper::Start(Support::ThreadEventID in_event, void* in_object)
{
    if (nullptr != m_eventHandler)
    {
        m_eventHandler(in_event, in_object);
    }
    m_isStarted = true;
}

}  // namespace ODBC
}  // namespace Orlek
