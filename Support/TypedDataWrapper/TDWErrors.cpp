/*
 * Builds the exception that belongs to an error code and throws it, so that callers need not
 * assemble exceptions themselves. The throwing functions differ in the exception class and in
 * their parameters: some take narrow strings, which are widened first, others a name with a source
 * position.
 */
#include "Support/TypedDataWrapper/TDWErrors.h"

#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{
namespace TDWErrors
{

namespace
{

// Keeps the order of the parameters; an empty list stays empty.
std::vector<orlek_wstring> ToWide(const std::vector<std::string>& in_params)
{
    std::vector<orlek_wstring> params;
    params.reserve(in_params.size());
    for (const std::string& param : in_params)
    {
        params.push_back(orlek_wstring(param));
    }
    return params;
}

}  // namespace

void ThrowSupport(SupportErrorType in_type, const std::vector<std::string>& in_params)
{
    ORLEK_THROW(SupportException(SupportError(in_type), ToWide(in_params)));
}

// The position is whatever the caller passes. The numeric parser gives a unit name instead of a
// file path.
void ThrowInvalidArgument(const char* in_name, const char* in_file, int in_line)
{
    ORLEK_THROW(InvalidArgumentException(SupportError(SI_ERR_INVALID_ARG_PARAM),
                                         MakeSourcePositionParams(in_name, in_file, in_line)));
}

void ThrowInvalidOperation(const char* in_function, const char* in_file, int in_line)
{
    ORLEK_THROW(InvalidOperationException(SupportError(SI_ERR_INVALID_OPR),
                                          MakeSourcePositionParams(in_function, in_file, in_line)));
}

void ThrowBadPrecision(SupportErrorType in_type, const std::vector<std::string>& in_params)
{
    ORLEK_THROW(BadPrecisionException(SupportError(in_type), ToWide(in_params)));
}

void ThrowBadScale(SupportErrorType in_type)
{
    ORLEK_THROW(BadScaleException(SupportError(in_type)));
}

}  // namespace TDWErrors
}  // namespace Support
}  // namespace Orlek
