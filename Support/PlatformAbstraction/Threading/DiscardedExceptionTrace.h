// Tracing an exception that a thread must swallow.
#pragma once

#include "Support/ErrorException.h"
#include "Support/Trace.h"

#include <string>

namespace Orlek
{
namespace Support
{
// Traces the exception being handled where a thread must swallow it;
// called only from a catch block.
inline void TraceDiscardedException(const char* in_function, const char* in_file, int in_line)
{
    if (0 == orlek_trace_mode)
    {
        return;
    }
    try
    {
        const std::string text = ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8);
        orlek_trace(1, in_function, in_file, in_line, "Exception: %s", text.c_str());
    }
    catch (...)
    {
        // Tracing must not turn a discarded failure into a new one.
    }
}
}  // namespace Support
}  // namespace Orlek
