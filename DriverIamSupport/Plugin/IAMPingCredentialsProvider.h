// The PingFederate plug-in: the IdP-initiated sign-on start page, posted back with the user and password.
#pragma once

#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

namespace Orlek
{
namespace DriverIamSupport
{

class IAMPingCredentialsProvider : public IAMSamlPluginCredentialsProvider
{
public:
    IAMPingCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                               const IAMArgumentsMap& in_argsMap);

    // Adds the URL-encoded "partner_spid" (default "urn:zazire:webservices").
    void InitArgumentsMap() override;

    // Names holding "user" or "email" get the user, "pass" the password (with
    // case); other fields keep a non-empty value.
    std::map<std::string, std::string> GetNameValuePairFromInputTag(const std::vector<std::string>& in_tags) override;

    std::string GetSamlAssertion() override;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
