// The base of every identity-provider plug-in: the SAML assertion, the role it grants, and STS's credentials for it.
#pragma once

#include "DriverIamSupport/Plugin/IAMPluginCredentialsProvider.h"
#include "Support/Mutex.h"

#include <mutex>
#include <string>
#include <vector>

namespace Orlek
{
namespace DriverIamSupport
{

// Attribute names of a SAML assertion.
const char* const SAML_ATTR_KEYNAME = "Name";
const char* const SAML_ATTR_ROLE = "https://aws.amazon.com/SAML/Attributes/Role";
const char* const SAML_ATTR_DBUSER = "https://redshift.amazon.com/SAML/Attributes/DbUser";
const char* const SAML_ATTR_DBUSER_ALT = "https://aws.amazon.com/SAML/Attributes/RoleSessionName";
const char* const SAML_ATTR_DBGROUPS = "https://redshift.amazon.com/SAML/Attributes/DbGroups";
const char* const SAML_ATTR_AUTOCREATE = "https://redshift.amazon.com/SAML/Attributes/AutoCreate";

// The pattern that finds the assertion in a login flow's last page.
const char* const SAML_RESPONSE_PATTERN = "SAMLResponse.+?value=\"([^\"]+)\"";

// Concrete plug-ins supply GetSamlAssertion. Credentials are kept until the
// expiration STS reported; one login runs at a time, so concurrent signers wait
// for it and then share its credentials.
class IAMSamlPluginCredentialsProvider : public IAMPluginCredentialsProvider
{
public:
    IAMSamlPluginCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                                     const IAMArgumentsMap& in_argsMap);

    // The cached credentials while they last, else a new login and exchange.
    Aws::Auth::AWSCredentials GetAWSCredentials() override;

    // "idp_port" defaults to "443"; "idp_host" must be present.
    void ValidateArgumentsMap() override;

    // Decodes the assertion, chooses a role and exchanges the assertion for it.
    virtual Aws::Auth::AWSCredentials GetAWSCredentialsWithSaml(const std::string& in_samlAssertion);

    // AssumeRoleWithSAML, unsigned, with "duration" as its duration when above 0.
    virtual Aws::Auth::AWSCredentials AssumeRoleWithSamlRequest(const std::string& in_samlAssertion,
                                                                const std::string& in_roleArn,
                                                                const std::string& in_principalArn);

    // The Base64 assertion; none here.
    virtual std::string GetSamlAssertion();

    // The values of the SAML attributes named in_name, in any namespace.
    virtual void GetSamlXmlAttributeValues(const Aws::Utils::Xml::XmlNode& in_node, const std::string& in_keyName,
                                           const std::string& in_name, std::vector<std::string>& io_values);

    // Adds "dbuser", "dbgroups" and "autocreate" from the assertion where the map lacks them.
    void ExtractArgsFromSamlAssertion(const Aws::Utils::Xml::XmlNode& in_root);

    // Group 1 of the pattern's first match, as written; "SAML assertion not found." otherwise.
    std::string ExtractSamlAssertion(const std::string& in_html, const std::string& in_pattern);

private:
    bool HasUnexpiredCache();

    // Held through a whole login, so only one runs per provider.
    Support::Mutex m_resolveLock{Support::LockRank::CREDENTIALS_RESOLVE};
};

}  // namespace DriverIamSupport
}  // namespace Orlek
