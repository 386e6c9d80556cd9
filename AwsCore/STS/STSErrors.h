// The errors an STS call can end with: the core errors with their numbers, then STS's own.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace STS
{
enum class STSErrors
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

    EXPIRED_TOKEN = static_cast<int>(Client::CoreErrors::SERVICE_EXTENSION_START_RANGE) + 1,
    I_D_P_REJECTED_CLAIM,
    INVALID_IDENTITY_TOKEN,
    MALFORMED_POLICY_DOCUMENT,
    PACKED_POLICY_TOO_LARGE,
    REGION_DISABLED
};

namespace STSErrorMapper
{
// STS's own error of a name; a core error (UNKNOWN when the name is not known) otherwise.
Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace STSErrorMapper

// Reads STS's XML error answers, knowing STS's own error names.
class STSErrorMarshaller : public Client::XmlErrorMarshaller
{
public:
    Client::AWSError<Client::CoreErrors> FindErrorByName(const char* in_errorName) const override;
};
}  // namespace STS
}  // namespace Aws
