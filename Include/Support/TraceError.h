/*
 * Gives catch sites one macro that records a caught exception in the trace and then lets the
 * handler carry on. ORLEK_ERROR_TRACE tests orlek_trace_mode first, so its argument is not
 * evaluated when the mode is 0; the unread marker is nonzero and passes the test. The exception
 * overload of TraceError is chosen by the argument's type. Whatever it throws is swallowed, and a
 * fixed line goes out through orlek_trace instead, so the handler's own work is not cut short.
 */
#pragma once

#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{
// The forward declaration suffices because the class is used here by reference only. A catch site
// passing a derived exception needs the full definition for the conversion to the base.
class ErrorException;

namespace Impl
{
// orlek_trace_va at in_level.
void Trace(int in_level, const char* in_function, const char* in_file, int in_line, const char* in_format,
           ...) __attribute__((format(printf, 5, 6)));

// A level-1 trace line.
void TraceError(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
    __attribute__((format(printf, 4, 5)));

// The level-1 line "Exception: <ToString of the exception>".
void TraceError(const char* in_function, const char* in_file, int in_line,
                const ErrorException& in_exception);
}  // namespace Impl
}  // namespace Support
}  // namespace Orlek

// Traces a caught exception at a catch site; never throws.
#define ORLEK_ERROR_TRACE(exception)                                                           \
    do                                                                                         \
    {                                                                                          \
        if (0 != orlek_trace_mode)                                                             \
        {                                                                                      \
            try                                                                                \
            {                                                                                  \
                ::Orlek::Support::Impl::TraceError(__func__, __FILE__, __LINE__, (exception)); \
            }                                                                                  \
            catch (...)                                                                        \
            {                                                                                  \
                ::orlek_trace(1, __func__, __FILE__, __LINE__, "ORLEK_ERROR_TRACE threw");     \
            }                                                                                  \
        }                                                                                      \
    } while (0)
