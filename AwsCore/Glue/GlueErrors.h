// The errors a Glue call can end with: the core errors with their numbers, then Glue's own.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace Glue
{
enum class GlueErrors
{
    INCOMPLETE_SIGNATURE = 0,
    INTERNAL_FAILURE = 1,
    INVALID_ACTION = 2,
    INVALID_CLIENT_TOKEN_ID = 3,
    INVALID_PARAMETER_COMBINATION = 4,
    INVALID_QUERY_PARAMETER = 5,
    INVALID_PARAMETER_VALUE = 6,
    MISSING_ACTION = 7,
    MISSING_AUTHENTICATION_TOKEN = 8,
    MISSING_PARAMETER = 9,
    OPT_IN_REQUIRED = 10,
    REQUEST_EXPIRED = 11,
    SERVICE_UNAVAILABLE = 12,
    THROTTLING = 13,
    VALIDATION = 14,
    ACCESS_DENIED = 15,
    RESOURCE_NOT_FOUND = 16,
    UNRECOGNIZED_CLIENT = 17,
    MALFORMED_QUERY_STRING = 18,
    SLOW_DOWN = 19,
    REQUEST_TIME_TOO_SKEWED = 20,
    INVALID_SIGNATURE = 21,
    SIGNATURE_DOES_NOT_MATCH = 22,
    INVALID_ACCESS_KEY_ID = 23,
    REQUEST_TIMEOUT = 24,
    NETWORK_CONNECTION = 99,
    UNKNOWN = 100,

    ENTITY_NOT_FOUND = static_cast<int>(Client::CoreErrors::SERVICE_EXTENSION_START_RANGE) + 1,
    FEDERATION_SOURCE,
    FEDERATION_SOURCE_RETRYABLE,
    GLUE_ENCRYPTION,
    INTERNAL_SERVICE,
    INVALID_INPUT,
    INVALID_STATE,
    OPERATION_TIMEOUT,
    RESOURCE_NOT_READY
};

namespace GlueErrorMapper
{
// Glue's own error of a name; a core error (UNKNOWN when the name is not known) otherwise.
Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace GlueErrorMapper

// Reads Glue's JSON error answers, knowing Glue's own error names.
class GlueErrorMarshaller : public Client::JsonErrorMarshaller
{
public:
    Client::AWSError<Client::CoreErrors> FindErrorByName(const char* in_errorName) const override;
};
}  // namespace Glue
}  // namespace Aws
