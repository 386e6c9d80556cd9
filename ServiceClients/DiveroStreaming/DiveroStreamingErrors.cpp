#include "ServiceClients/DiveroStreaming/DiveroStreamingErrors.h"

#include <cstring>

namespace Aws
{
namespace DiveroStreaming
{
namespace DiveroStreamingErrorMapper
{
namespace
{
struct ErrorName
{
    const char* name;
    DiveroStreamingErrors code;
};

// Matched by the whole name: a different name that merely hashes alike is unknown.
const ErrorName s_errorNames[] = {
    {"InternalServerException", DiveroStreamingErrors::INTERNAL_SERVER},
    {"InvalidRequestException", DiveroStreamingErrors::INVALID_REQUEST},
    {"TooManyRequestsException", DiveroStreamingErrors::TOO_MANY_REQUESTS},
};
}  // namespace

Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    DiveroStreamingErrors code = DiveroStreamingErrors::UNKNOWN;
    for (const ErrorName& entry : s_errorNames)
    {
        if (in_errorName != nullptr && std::strcmp(entry.name, in_errorName) == 0)
        {
            code = entry.code;
            break;
        }
    }
    return Aws::Client::AWSError<Aws::Client::CoreErrors>(static_cast<Aws::Client::CoreErrors>(code), false);
}
}  // namespace DiveroStreamingErrorMapper
}  // namespace DiveroStreaming
}  // namespace Aws
