// An AWS key triple with its expiry, and the database-user fields of the identity-provider protocols.
#include "DriverIamSupport/Core/IAMCredentials.h"

namespace Orlek
{
namespace DriverIamSupport
{

IAMCredentials::IAMCredentials(const std::string& in_accessId, const std::string& in_secretKey,
                               const std::string& in_sessionToken)
    : m_credentials(in_accessId, in_secretKey, in_sessionToken), m_isAutoCreate(false)
{
}

Aws::Auth::AWSCredentials IAMCredentials::GetAWSCredentials() const
{
    return m_credentials;
}

void IAMCredentials::SetAWSCredentials(const Aws::Auth::AWSCredentials& in_credentials)
{
    m_credentials = in_credentials;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
