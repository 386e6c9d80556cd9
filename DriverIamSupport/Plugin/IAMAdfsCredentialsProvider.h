// The AD FS plug-in: form-based sign-on at the IdP-initiated sign-on page for AWS.
#pragma once

#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

namespace Orlek
{
namespace DriverIamSupport
{

class IAMAdfsCredentialsProvider : public IAMSamlPluginCredentialsProvider
{
public:
    IAMAdfsCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                               const IAMArgumentsMap& in_argsMap);

    void InitArgumentsMap() override;

    // Form-based sign-on with a user and a password; without them, the Windows-only error.
    std::string GetSamlAssertion() override;

    std::string FormBasedAuthentication();

    // Always raises: integrated sign-on needs Windows.
    [[noreturn]] void WindowsIntegratedAuthentication();
};

}  // namespace DriverIamSupport
}  // namespace Orlek
