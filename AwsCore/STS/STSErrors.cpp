/*
 * Maps the error names in STS answers to error codes. The marshaller's FindErrorByName override
 * asks GetErrorForName, which searches STS's own table and hands over the core mapper as the
 * fallback.
 */
#include "AwsCore/STS/STSErrors.h"

#include "AwsCore/Client/ServiceErrorNames.h"

namespace Aws
{
namespace STS
{
namespace STSErrorMapper
{
namespace
{
// None of these is worth sending again unchanged.
const Client::ServiceErrorName<STSErrors> s_stsErrorNames[] = {
    {"ExpiredToken", STSErrors::EXPIRED_TOKEN, false},
    {"IDPRejectedClaim", STSErrors::I_D_P_REJECTED_CLAIM, false},
    {"InvalidIdentityToken", STSErrors::INVALID_IDENTITY_TOKEN, false},
    {"MalformedPolicyDocument", STSErrors::MALFORMED_POLICY_DOCUMENT, false},
    {"PackedPolicyTooLarge", STSErrors::PACKED_POLICY_TOO_LARGE, false},
    {"RegionDisabledException", STSErrors::REGION_DISABLED, false},
};
}  // namespace

Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    // The return type is a core error even for STS's own entries. Their values start above
    // SERVICE_EXTENSION_START_RANGE, so they stay distinct from the core numbers.
    return Client::FindServiceError(s_stsErrorNames, in_errorName,
                                    [in_errorName] { return Client::CoreErrorsMapper::GetErrorForName(in_errorName); });
}
}  // namespace STSErrorMapper

Client::AWSError<Client::CoreErrors> STSErrorMarshaller::FindErrorByName(const char* in_errorName) const
{
    return STSErrorMapper::GetErrorForName(in_errorName);
}
}  // namespace STS
}  // namespace Aws
