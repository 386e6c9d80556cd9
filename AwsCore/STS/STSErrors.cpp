#include "AwsCore/STS/STSErrors.h"

#include <cstring>

namespace Aws
{
namespace STS
{
namespace STSErrorMapper
{
namespace
{
struct STSErrorName
{
    const char* name;
    STSErrors type;
};

// None of these is worth sending again unchanged.
const STSErrorName s_stsErrorNames[] = {
    {"ExpiredToken", STSErrors::EXPIRED_TOKEN},
    {"IDPRejectedClaim", STSErrors::I_D_P_REJECTED_CLAIM},
    {"InvalidIdentityToken", STSErrors::INVALID_IDENTITY_TOKEN},
    {"MalformedPolicyDocument", STSErrors::MALFORMED_POLICY_DOCUMENT},
    {"PackedPolicyTooLarge", STSErrors::PACKED_POLICY_TOO_LARGE},
    {"RegionDisabledException", STSErrors::REGION_DISABLED},
};
}  // namespace

Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    if (in_errorName)
    {
        for (const STSErrorName& entry : s_stsErrorNames)
        {
            if (std::strcmp(entry.name, in_errorName) == 0)
            {
                return Client::AWSError<Client::CoreErrors>(static_cast<Client::CoreErrors>(entry.type),
                                                            false);
            }
        }
    }
    return Client::CoreErrorsMapper::GetErrorForName(in_errorName);
}
}  // namespace STSErrorMapper

Client::AWSError<Client::CoreErrors> STSErrorMarshaller::FindErrorByName(const char* in_errorName) const
{
    return STSErrorMapper::GetErrorForName(in_errorName);
}
}  // namespace STS
}  // namespace Aws
