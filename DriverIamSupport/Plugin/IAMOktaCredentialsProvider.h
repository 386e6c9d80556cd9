// The Okta plug-in: a session token from the authentication API opens the AWS application's page.
#pragma once

#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

#include <memory>

namespace Orlek
{
namespace DriverIamSupport
{

// Every address is "https://" and the "idp_host" argument; a port belongs in that argument.
class IAMOktaCredentialsProvider : public IAMSamlPluginCredentialsProvider
{
public:
    IAMOktaCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                               const IAMArgumentsMap& in_argsMap);

    // Adds "app_id" and the URL-encoded "app_name" (default "zazire_aws").
    void InitArgumentsMap() override;

    // The SAML base's checks, and "app_id" must be present.
    void ValidateArgumentsMap() override;

    std::string GetSamlAssertion() override;

    // The session token of a successful sign-in; empty for any other status.
    std::string GetAuthSessionToken(const std::shared_ptr<IAMHttpClient>& in_client);
};

}  // namespace DriverIamSupport
}  // namespace Orlek
