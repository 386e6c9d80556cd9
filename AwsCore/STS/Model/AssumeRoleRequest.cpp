#include "AwsCore/STS/Model/AssumeRoleRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
std::vector<std::pair<std::string, std::string>> AssumeRoleRequest::GetParameters() const
{
    return RoleParameters({{"RoleSessionName", m_roleSessionName}});
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
