// Exchanges an identity provider's SAML assertion for a role's credentials. Sent unsigned.
#pragma once

#include <string>

#include "AwsCore/STS/STSRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
class AssumeRoleWithSAMLRequest : public STSRequest
{
public:
    const char* GetServiceRequestName() const override { return "AssumeRoleWithSAML"; }

    const std::string& GetRoleArn() const { return m_roleArn; }
    void SetRoleArn(const std::string& in_value) { m_roleArn = in_value; }
    AssumeRoleWithSAMLRequest& WithRoleArn(const std::string& in_value)
    {
        SetRoleArn(in_value);
        return *this;
    }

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

    // Sent only when set.
    int GetDurationSeconds() const { return m_durationSeconds; }
    bool DurationSecondsHasBeenSet() const { return m_durationSecondsHasBeenSet; }
    void SetDurationSeconds(int in_value)
    {
        m_durationSeconds = in_value;
        m_durationSecondsHasBeenSet = true;
    }
    AssumeRoleWithSAMLRequest& WithDurationSeconds(int in_value)
    {
        SetDurationSeconds(in_value);
        return *this;
    }

protected:
    std::vector<std::pair<std::string, std::string>> GetParameters() const override;

private:
    std::string m_roleArn;
    std::string m_principalArn;
    std::string m_samlAssertion;
    int m_durationSeconds = 0;
    bool m_durationSecondsHasBeenSet = false;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
