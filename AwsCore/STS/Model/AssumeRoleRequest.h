// Asks STS for the credentials of a role, signed with the caller's credentials.
#pragma once

#include <string>

#include "AwsCore/STS/Model/RoleRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
class AssumeRoleRequest : public RoleRequest<AssumeRoleRequest>
{
public:
    const char* GetServiceRequestName() const override { return "AssumeRole"; }

    const std::string& GetRoleSessionName() const { return m_roleSessionName; }
    void SetRoleSessionName(const std::string& in_value) { m_roleSessionName = in_value; }
    AssumeRoleRequest& WithRoleSessionName(const std::string& in_value)
    {
        SetRoleSessionName(in_value);
        return *this;
    }

protected:
    std::vector<std::pair<std::string, std::string>> GetParameters() const override;

private:
    std::string m_roleSessionName;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
