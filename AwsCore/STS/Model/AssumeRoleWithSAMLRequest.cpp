/*
 * Adds the principal and the SAML assertion to the parameters that RoleRequest builds, between the
 * role and the optional duration.
 */
#include "AwsCore/STS/Model/AssumeRoleWithSAMLRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
std::vector<std::pair<std::string, std::string>> AssumeRoleWithSAMLRequest::GetParameters() const
{
    return RoleParameters({{"PrincipalArn", m_principalArn}, {"SAMLAssertion", m_samlAssertion}});
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
