// The failures of the typed-value library: its invariant checks and its thrown errors.
#pragma once

#include "Support/OrlekAbort.h"
#include "Support/SupportError.h"

#include <string>
#include <vector>

// Invariant checks of the typed-value library: a failure is a programming error.
#define ORLEK_TDW_ASSERT(condition) ORLEK_ASSERT(condition)
#define ORLEK_TDW_ASSERT_MSG(condition, ...)                          \
    do                                                                \
    {                                                                 \
        if (!(condition))                                             \
        {                                                             \
            ::orlek_abort(__func__, __FILE__, __LINE__, __VA_ARGS__); \
        }                                                             \
    } while (0)

namespace Orlek
{
namespace Support
{
namespace TDWErrors
{

// Each writes the "Throwing: %s" trace line first (through ORLEK_THROW).

// SupportException of the error type with narrow message parameters.
[[noreturn]] void ThrowSupport(SupportErrorType in_type, const std::vector<std::string>& in_params = {});

// InvalidArgumentException (SI_ERR_INVALID_ARG_PARAM): parameter name, file, line.
[[noreturn]] void ThrowInvalidArgument(const char* in_name, const char* in_file, int in_line);

// InvalidOperationException (SI_ERR_INVALID_OPR): function name, file, line.
[[noreturn]] void ThrowInvalidOperation(const char* in_function, const char* in_file, int in_line);

[[noreturn]] void ThrowBadPrecision(SupportErrorType in_type, const std::vector<std::string>& in_params = {});
[[noreturn]] void ThrowBadScale(SupportErrorType in_type);

[[noreturn]] inline void ThrowNumericArithmetic(const char* in_operation)
{
    ThrowSupport(SI_ERR_TDW_NUMERIC_ARITHMETIC, {in_operation});
}

[[noreturn]] inline void ThrowInvalidNumeric()
{
    ThrowSupport(SI_ERR_INVALID_NUMERIC);
}

}  // namespace TDWErrors
}  // namespace Support
}  // namespace Orlek
