/*
 * Forwards formatted messages and exceptions to the trace functions, with errors fixed at level 1.
 */
#include "Support/TraceError.h"

#include "Support/ErrorException.h"

#include <cstdarg>
#include <string>

namespace Orlek
{
namespace Support
{
namespace Impl
{
void Trace(int in_level, const char* in_function, const char* in_file, int in_line, const char* in_format,
           ...)
{
    va_list args;
    va_start(args, in_format);
    orlek_trace_va(in_level, in_function, in_file, in_line, in_format, args);
    va_end(args);
}

void TraceError(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    orlek_trace_va(1, in_function, in_file, in_line, in_format, args);
    va_end(args);
}

void TraceError(const char* in_function, const char* in_file, int in_line, const ErrorException& in_exception)
{
    // Tested before the conversion, so a disabled trace doesn't pay for building the text.
    if (!orlek_trace_enabled(1))
    {
        return;
    }
    const std::string text = in_exception.ToString().GetAsAnsiString(ENC_UTF8);
    // The text goes in as an argument, so percent signs in it aren't read as format.
    orlek_trace(1, in_function, in_file, in_line, "Exception: %s", text.c_str());
}
}  // namespace Impl
}  // namespace Support
}  // namespace Orlek
