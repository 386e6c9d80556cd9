// The external plug-in: an identity provider reached through a program, which this platform does not run.
#pragma once

#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

namespace Orlek
{
namespace DriverIamSupport
{

// Obtains no assertion, so every request for credentials fails with the SAML
// base's missing-assertion error, without a network request.
class IAMExternalCredentialsProvider : public IAMSamlPluginCredentialsProvider
{
public:
    IAMExternalCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                                   const IAMArgumentsMap& in_argsMap);

    void InitArgumentsMap() override;

    // Checks nothing: no identity-provider host is needed.
    void ValidateArgumentsMap() override;

    std::string GetSamlAssertion() override;

private:
    std::string RunExecutable();
};

}  // namespace DriverIamSupport
}  // namespace Orlek
