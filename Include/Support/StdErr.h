// The driver's writes to standard error: only to the one the process had when the driver was loaded.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace Orlek
{
namespace Support
{
namespace StdErr
{

// Writes the bytes to fd 2 if fd 2 is still the file that was standard error when the library was
// loaded; drops them otherwise. A daemon that closed fd 0-2 hands fd 2 to the next descriptor it opens,
// which may be one of the driver's own sockets: a line written there would corrupt the stream. The write
// never raises SIGPIPE, whatever the reader of the pipe or socket did.
void Write(const char* in_bytes, std::size_t in_length);

// Formats, then writes as Write does, adding a line end.
void PrintLine(const char* in_format, ...) __attribute__((format(printf, 1, 2)));
void VPrintLine(const char* in_format, va_list in_args) __attribute__((format(printf, 1, 0)));

// Whether fd 2 is the standard error of the library's load (what Write checks).
bool IsLoadTimeStdErr();

// Takes fd 2 as it is now for the standard error that Write writes to. The library does so as it is
// loaded; a host that replaces its standard error on purpose afterwards (a test that captures it) calls
// it again, and once more when it puts the old one back.
void AdoptCurrentStdErr();

}  // namespace StdErr
}  // namespace Support
}  // namespace Orlek
