// The error codes of the Divero client's outcomes: the core codes under their
// own numbers, then the service's own errors from 129.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace Divero
{
// clang-format off
enum class DiveroErrors : int
{
    AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)
    SERVICE_EXTENSION_START_RANGE = 128,
    ENTITY_NOT_FOUND = 129,
    INTERNAL_SERVER = 130,
    INTERNAL_SERVICE = 131,
    INVALID_INPUT = 132,
    INVALID_REQUEST = 133,
    OPERATION_TIMEOUT = 134,
    TOO_MANY_REQUESTS = 135,
};

// clang-format on

namespace DiveroErrorMapper
{
// The service's code for one of its seven error names, else UNKNOWN (100); never retryable.
Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace DiveroErrorMapper
}  // namespace Divero
}  // namespace Aws
