// The log lines every operation of the service-client wrapper writes: entrance, debug text, service-call
// brackets.
#pragma once

#include "Divero/AOLogging.h"

namespace Orlek
{
namespace Divero
{
namespace ClientLogging
{
// A constant pointer at namespace scope has internal linkage, so each source file that includes
// this header gets its own without a clash at link time.
const char* const LOG_CLASS = "AOClient";

// Brackets one service call with the "+++++ enter +++++" and "+++++ exit +++++" trace lines.
class ServiceCallTrace
{
public:
    // Keeps the logger only when its level is above LOG_DEBUG, so a logger set exactly to
    // LOG_DEBUG writes no brackets. The level is tested once, here, which keeps the two lines
    // paired: a level changed during the call cannot produce an exit without an enter.
    ServiceCallTrace(Support::ILogger* in_log, const char* in_namespace, const char* in_className,
                     const char* in_operation)
        : m_log(((nullptr != in_log) && (Support::LOG_DEBUG < in_log->GetLogLevel())) ? in_log : nullptr),
          m_namespace(in_namespace),
          m_className(in_className),
          m_operation(in_operation)
    {
        if (nullptr != m_log)
        {
            m_log->LogTrace(m_namespace, m_className, m_operation, "+++++ enter +++++");
        }
    }

    // Also runs when the call leaves by exception, so the exit line marks the end of the call and
    // says nothing about its success.
    ~ServiceCallTrace()
    {
        if (nullptr != m_log)
        {
            m_log->LogTrace(m_namespace, m_className, m_operation, "+++++ exit +++++");
        }
    }

    // A copy would write a second exit line for the same call.
    ServiceCallTrace(const ServiceCallTrace&) = delete;
    ServiceCallTrace& operator=(const ServiceCallTrace&) = delete;

private:
    // Null stands for tracing switched off, and both the constructor and the destructor test for
    // it. The logger is borrowed: it is not deleted here and must outlive this object.
    Support::ILogger* m_log;
    // These three are kept as bare pointers and read again in the destructor, so the strings must
    // live as long as the object does. String literals, as the call macros pass for the namespace
    // and class, meet this.
    const char* m_namespace;
    const char* m_className;
    const char* m_operation;
};
}  // namespace ClientLogging
}  // namespace Divero
}  // namespace Orlek

// The do-while wrapper makes the two lines a single statement, so the macro can stand with its
// semicolon under an if that has an else. Like the other macros below, it finds m_log by name at
// the place of use and therefore needs a logger of that name in scope, as in the members of
// AOClient. The warning macro evaluates its arguments only if the level lets the line through, so
// they should have no side effects.
#define AO_CLIENT_ENTRANCE(function)                                                 \
    do                                                                               \
    {                                                                                \
        ORLEK_TRACE(4, "API/AOClient");                                              \
        AO_LOG_ENTRANCE(m_log, ::Orlek::Divero::ClientLogging::LOG_CLASS, function); \
    } while (0)

// A DEBUG line of the wrapper, also written to the trace at level 3.
#define AO_CLIENT_LOG_DEBUG(function, ...) \
    AO_LOG_DEBUG(m_log, ::Orlek::Divero::ClientLogging::LOG_CLASS, function, __VA_ARGS__)

// A WARN line of the wrapper.
#define AO_CLIENT_LOG_WARNING(function, ...)                                                              \
    do                                                                                                    \
    {                                                                                                     \
        if ((nullptr != m_log) && (::Orlek::Support::LOG_WARNING <= m_log->GetLogLevel()))                \
        {                                                                                                 \
            m_log->LogWarning(::Orlek::Divero::AO_LOG_NAMESPACE, ::Orlek::Divero::ClientLogging::LOG_CLASS, \
                              function, __VA_ARGS__);                                                     \
        }                                                                                                 \
    } while (0)

// A Divero service call bracketed by its trace lines.
#define AO_DIVERO_CALL(operation, call)                                                                    \
    [&]                                                                                                    \
    {                                                                                                      \
        ::Orlek::Divero::ClientLogging::ServiceCallTrace aoCallTrace(m_log, "Aws::Divero", "DiveroClient", \
                                                                     operation);                           \
        return call;                                                                                       \
    }()

// A Glue service call bracketed by its trace lines.
#define AO_GLUE_CALL(operation, call)                                                                  \
    [&]                                                                                                \
    {                                                                                                  \
        ::Orlek::Divero::ClientLogging::ServiceCallTrace aoCallTrace(m_log, "Aws::Glue", "GlueClient", \
                                                                     operation);                       \
        return call;                                                                                   \
    }()
