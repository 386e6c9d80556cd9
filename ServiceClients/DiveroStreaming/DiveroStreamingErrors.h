// The error codes of the result-streaming client: the core codes under their
// own numbers, then the three service errors from 129.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace DiveroStreaming
{
// clang-format off
enum class DiveroStreamingErrors : int
{
    AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)
    SERVICE_EXTENSION_START_RANGE = 128,
    INTERNAL_SERVER = 129,
    INVALID_REQUEST = 130,
    TOO_MANY_REQUESTS = 131,
};

// clang-format on

namespace DiveroStreamingErrorMapper
{
// The service's code for one of its three error names, else UNKNOWN (100); never retryable.
Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace DiveroStreamingErrorMapper
}  // namespace DiveroStreaming
}  // namespace Aws
