// Asks STS for the credentials of a role, signed with the caller's credentials.
#pragma once

#include <string>

#include "AwsCore/STS/STSRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
class AssumeRoleRequest : public STSRequest
{
public:
    const char* GetServiceRequestName() const override { return "AssumeRole"; }

    const std::string& GetRoleArn() const { return m_roleArn; }
    void SetRoleArn(const std::string& in_value) { m_roleArn = in_value; }
    AssumeRoleRequest& WithRoleArn(const std::string& in_value)
    {
        SetRoleArn(in_value);
        return *this;
    }

    const std::string& GetRoleSessionName() const { return m_roleSessionName; }
    void SetRoleSessionName(const std::string& in_value) { m_roleSessionName = in_value; }
    AssumeRoleRequest& WithRoleSessionName(const std::string& in_value)
    {
        SetRoleSessionName(in_value);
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
    AssumeRoleRequest& WithDurationSeconds(int in_value)
    {
        SetDurationSeconds(in_value);
        return *this;
    }

protected:
    std::vector<std::pair<std::string, std::string>> GetParameters() const override;

private:
    std::string m_roleArn;
    std::string m_roleSessionName;
    int m_durationSeconds = 0;
    bool m_durationSecondsHasBeenSet = false;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
