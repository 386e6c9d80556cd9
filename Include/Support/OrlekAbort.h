// Ending the process on a broken invariant: orlek_abort, ORLEK_ASSERT and their kin.
#pragma once

#include <string>

// Ends the process after a broken internal invariant: traces the place and the
// reason, writes them to standard error and aborts. in_function may be null.
[[noreturn]] void orlek_abort(const char* in_function, const char* in_file, int in_line,
                              const char* in_format, ...) __attribute__((format(printf, 4, 5)));

// The platform's text for an error number.
std::string orlek_strerror(int in_errorNumber);

// Checks an internal invariant; a failure ends the process with
// "Assertion Failed: <condition>". Only for programming errors.
#define ORLEK_ASSERT(condition)                                                              \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
        {                                                                                    \
            ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", #condition); \
        }                                                                                    \
    } while (0)

// Ends the process for an enumeration value outside its range.
#define ORLEK_ABORT_INVALID_ENUM(value) \
    ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value %d", static_cast<int>(value))
