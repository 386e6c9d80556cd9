#include "AwsCore/STS/Model/AssumeRoleRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
std::vector<std::pair<std::string, std::string>> AssumeRoleRequest::GetParameters() const
{
    std::vector<std::pair<std::string, std::string>> parameters = {{"RoleArn", m_roleArn},
                                                                   {"RoleSessionName", m_roleSessionName}};
    if (m_durationSecondsHasBeenSet)
    {
        parameters.emplace_back("DurationSeconds", std::to_string(m_durationSeconds));
    }
    return parameters;
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
