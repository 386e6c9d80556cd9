// What every STS request for a role's credentials carries: the role, and how long the
// credentials should last.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AwsCore/STS/STSRequest.h"

namespace Aws
{
namespace STS
{
namespace Model
{
template <typename DerivedT>
class RoleRequest : public STSRequest
{
public:
    const std::string& GetRoleArn() const { return m_roleArn; }
    void SetRoleArn(const std::string& in_value) { m_roleArn = in_value; }
    DerivedT& WithRoleArn(const std::string& in_value)
    {
        SetRoleArn(in_value);
        return static_cast<DerivedT&>(*this);
    }

    // Sent only when set.
    int GetDurationSeconds() const { return m_durationSeconds; }
    bool DurationSecondsHasBeenSet() const { return m_durationSecondsHasBeenSet; }
    void SetDurationSeconds(int in_value)
    {
        m_durationSeconds = in_value;
        m_durationSecondsHasBeenSet = true;
    }
    DerivedT& WithDurationSeconds(int in_value)
    {
        SetDurationSeconds(in_value);
        return static_cast<DerivedT&>(*this);
    }

protected:
    // The role first, then the request's own parameters, then the duration when set.
    std::vector<std::pair<std::string, std::string>> RoleParameters(
        std::vector<std::pair<std::string, std::string>> in_own) const
    {
        std::vector<std::pair<std::string, std::string>> parameters = {{"RoleArn", m_roleArn}};
        parameters.insert(parameters.end(), in_own.begin(), in_own.end());
        if (m_durationSecondsHasBeenSet)
        {
            parameters.emplace_back("DurationSeconds", std::to_string(m_durationSeconds));
        }
        return parameters;
    }

private:
    std::string m_roleArn;
    int m_durationSeconds = 0;
    bool m_durationSecondsHasBeenSet = false;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
