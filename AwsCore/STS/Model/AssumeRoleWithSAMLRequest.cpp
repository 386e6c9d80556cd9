#include "AwsCore/STS/Model/AssumeRoleWithSAMLRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
std::vector<std::pair<std::string, std::string>> AssumeRoleWithSAMLRequest::GetParameters() const
{
    std::vector<std::pair<std::string, std::string>> parameters = {
        {"RoleArn", m_roleArn}, {"PrincipalArn", m_principalArn}, {"SAMLAssertion", m_samlAssertion}};
    if (m_durationSecondsHasBeenSet)
    {
        parameters.emplace_back("DurationSeconds", std::to_string(m_durationSeconds));
    }
    return parameters;
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
