// Exchanges an identity provider's SAML assertion for a role's credentials. Sent unsigned.
#pragma once

#include <string>

#include "AwsCore/STS/Model/RoleRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
class AssumeRoleWithSAMLRequest : public RoleRequest<AssumeRoleWithSAMLRequest>
{
public:
    const char* GetServiceRequestName() const override { return "AssumeRoleWithSAML"; }

    const std::string& GetPrincipalArn() const { return m_principalArn; }
    void SetPrincipalArn(const std::string& in_value) { m_principalArn = in_value; }
    AssumeRoleWithSAMLRequest& WithPrincipalArn(const std::string& in_value)
    {
        SetPrincipalArn(in_value);
        return *this;
    }

    // The Base64 text of the SAML response.
    const std::string& GetSAMLAssertion() const { return m_samlAssertion; }
    void SetSAMLAssertion(const std::string& in_value) { m_samlAssertion = in_value; }
    AssumeRoleWithSAMLRequest& WithSAMLAssertion(const std::string& in_value)
    {
        SetSAMLAssertion(in_value);
        return *this;
    }

protected:
    std::vector<std::pair<std::string, std::string>> GetParameters() const override;

private:
    std::string m_principalArn;
    std::string m_samlAssertion;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
