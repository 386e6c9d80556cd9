// A service's own error names, each with its code and whether it is worth retrying.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"

#include <cstddef>
#include <cstring>

namespace Aws
{
namespace Client
{
template <typename ErrorsT>
struct ServiceErrorName
{
    const char* name;
    ErrorsT type;
    bool retryable;
};

// The error of the entry named exactly in_errorName (a name that merely hashes alike is
// another name), or in_fallback() when no entry has that name or the name is null.
template <typename ErrorsT, std::size_t N, typename FallbackT>
AWSError<CoreErrors> FindServiceError(const ServiceErrorName<ErrorsT> (&in_names)[N], const char* in_errorName,
                                      FallbackT in_fallback)
{
    if (in_errorName != nullptr)
    {
        for (const ServiceErrorName<ErrorsT>& entry : in_names)
        {
            if (std::strcmp(entry.name, in_errorName) == 0)
            {
                return AWSError<CoreErrors>(static_cast<CoreErrors>(entry.type), entry.retryable);
            }
        }
    }
    return in_fallback();
}
}  // namespace Client
}  // namespace Aws
