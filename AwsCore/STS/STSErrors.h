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
    AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)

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
