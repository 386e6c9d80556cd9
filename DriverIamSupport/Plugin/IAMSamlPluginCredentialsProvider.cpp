// The base of every identity-provider plug-in: the SAML assertion, the role it grants, and STS's credentials for it.
#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"
#include "Support/Mutex.h"

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/STS/STSClient.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"
#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "DriverIamSupport/Plugin/IAMRegex.h"
#include "DriverIamSupport/Core/IAMStsSupport.h"
#include "Support/NumberConverter.h"

#include <map>

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Exchanges a SAML assertion for temporary AWS credentials and reuses them until they expire.
// GetAWSCredentials first tries the cache; failing that, it checks the arguments, obtains the
// assertion, picks a role and its provider from the XML and asks STS for credentials. m_argsMap is
// the state these steps share: the assertion can add the database user, groups and auto-create
// flag to it, and this has to happen before SaveSettings stores them. Failed checks and STS errors
// are reported through ThrowConnectionError.
const char* const LOG_CLASS = "IAMSamlPluginCredentialsProvider";
// Tells a provider ARN from a role ARN, whichever comes first in the pair.
const char* const SAML_PROVIDER_MARK = ":saml-provider/";

// Role ARN to principal ARN; a value may name either first.
std::map<std::string, std::string> MakeRoleMap(const std::vector<std::string>& in_values)
{
    // The map sorts by role ARN, so the order of the values in the assertion is lost. If a role
    // appears twice, the later provider replaces the earlier one.
    std::map<std::string, std::string> roles;
    for (const std::string& value : in_values)
    {
        const std::vector<std::string> pieces = IAMUtils::TokenizeSetting(
            Support::orlek_wstring(value.data(), static_cast<std::int32_t>(value.size()), Support::ENC_UTF8),
            Support::orlek_wstring(L","));
        // Both ARNs or none: an empty one would be sent to STS as the role or the provider.
        if ((2 != pieces.size()) || pieces[0].empty() || pieces[1].empty())
        {
            continue;
        }
        // For example, "arn:aws:iam::1:saml-provider/P,arn:aws:iam::1:role/R" is stored with the
        // role as key and the provider as value. When the first piece lacks the mark, it is taken
        // as the role without looking at the second.
        if (std::string::npos != pieces[0].find(SAML_PROVIDER_MARK))
        {
            roles[pieces[1]] = pieces[0];
        }
        else
        {
            roles[pieces[0]] = pieces[1];
        }
    }
    return roles;
}

}  // namespace

IAMSamlPluginCredentialsProvider::IAMSamlPluginCredentialsProvider(Support::ILogger* in_log,
                                                                   const IAMConfiguration& in_configuration,
                                                                   const IAMArgumentsMap& in_argsMap)
    : IAMPluginCredentialsProvider(in_log, in_configuration, in_argsMap)
{
}

bool IAMSamlPluginCredentialsProvider::HasUnexpiredCache()
{
    // Held for this check only. GetAWSCredentials already holds m_resolveLock at this point, so
    // code that needs both locks must take them in that order.
    Support::CriticalSectionLock lock(m_cacheLock);
    return CanUseCachedAwsCredentials() && !m_credentials.GetAWSCredentials().IsExpired();
}

Aws::Auth::AWSCredentials IAMSamlPluginCredentialsProvider::GetAWSCredentials()
{
    // Held through the whole login, so concurrent callers wait for one login and can then use the
    // credentials it saved, without starting their own.
    Support::MutexGuard resolving(m_resolveLock);
    if (HasUnexpiredCache())
    {
        // The qualified name calls the base implementation directly; an unqualified call would
        // come back into this method.
        return IAMCredentialsProvider::GetAWSCredentials();
    }
    ValidateArgumentsMap();
    const std::string assertion = GetSamlAssertion();
    const Aws::Auth::AWSCredentials credentials = GetAWSCredentialsWithSaml(assertion);
    // Reached only when the login succeeded, since the failures above throw; a failed login
    // therefore saves nothing.
    SaveSettings(credentials);
    return credentials;
}

void IAMSamlPluginCredentialsProvider::ValidateArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "ValidateArgumentsMap");
    // Looked up with find because the index operation would insert an empty entry, and later
    // presence tests would then succeed. The default applies to a missing port only; an entry that
    // is present but empty is left alone.
    if (m_argsMap.end() == m_argsMap.find(IAMArgument::IDP_PORT))
    {
        m_argsMap[IAMArgument::IDP_PORT] = "443";
    }
    if (m_argsMap.end() == m_argsMap.find(IAMArgument::IDP_HOST))
    {
        IAMUtils::ThrowConnectionError("Authentication failed, please verify that IDP_HOST is provided.");
    }
}

std::string IAMSamlPluginCredentialsProvider::GetSamlAssertion()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetSamlAssertion");
    // An empty assertion makes GetAWSCredentialsWithSaml throw, so a working login needs a
    // plug-in's own way of fetching one.
    return std::string();
}

Aws::Auth::AWSCredentials IAMSamlPluginCredentialsProvider::GetAWSCredentialsWithSaml(
    const std::string& in_samlAssertion)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetAWSCredentialsWithSaml");
    if (in_samlAssertion.empty())
    {
        IAMUtils::ThrowConnectionError("Failed to retrieve SAML assertion. Please verify the connection settings.");
    }
    // The assertion is a bearer credential: only its size is logged.
    IAM_LOG_TRACE(m_log, LOG_CLASS, "GetAWSCredentialsWithSaml", "Saml Assertion: %s",
                  ("(" + std::to_string(in_samlAssertion.size()) + " characters)").c_str());
    // The decoded copy serves only to read the attributes; STS is sent the Base64 text as
    // received. The length is passed explicitly because the buffer is not a zero-terminated
    // string.
    const Aws::Utils::ByteBuffer decoded = Aws::Utils::HashingUtils::Base64Decode(in_samlAssertion);
    const Aws::Utils::Xml::XmlDocument document = Aws::Utils::Xml::XmlDocument::CreateFromXmlString(
        std::string(reinterpret_cast<const char*>(decoded.GetUnderlyingData()), decoded.GetLength()));
    // Checked before the root element is read. The parser's own message is preferred, with a fixed
    // text when it gives none.
    if (!document.WasParseSuccessful())
    {
        IAMUtils::ThrowConnectionError(document.GetErrorMessage().empty() ? std::string("The SAML assertion is not XML.")
                                                : document.GetErrorMessage());
    }
    const Aws::Utils::Xml::XmlNode root = document.GetRootElement();
    std::vector<std::string> roleValues;
    GetSamlXmlAttributeValues(root, SAML_ATTR_KEYNAME, SAML_ATTR_ROLE, roleValues);
    std::map<std::string, std::string> roles = MakeRoleMap(roleValues);
    if (roles.empty())
    {
        IAMUtils::ThrowConnectionError("No role found in the SAML assertion.");
    }
    // With no preferred role, the role whose ARN sorts first is used, not the one listed first in
    // the assertion.
    std::string roleArn = roles.begin()->first;
    std::string principalArn = roles.begin()->second;
    const auto preferred = m_argsMap.find(IAMArgument::PREFERRED_ROLE);
    if (m_argsMap.end() != preferred && !preferred->second.empty())
    {
        roleArn = preferred->second;
        // For an unknown role the index operation inserts an empty provider. MakeRoleMap stores no
        // empty providers, so an empty value here means that the assertion does not grant the
        // role. The comparison is exact, including case.
        principalArn = roles[roleArn];
        if (principalArn.empty())
        {
            IAMUtils::ThrowConnectionError("Preferred role not found in the SAML assertion.");
        }
    }
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetAWSCredentialsWithSaml", "Using RoleArn: %s, PrincipalArn: %s",
                  roleArn.c_str(), principalArn.c_str());
    // Done only once a role has been settled, so an assertion without a usable role adds no
    // database arguments.
    ExtractArgsFromSamlAssertion(root);
    return AssumeRoleWithSamlRequest(in_samlAssertion, roleArn, principalArn);
}

void IAMSamlPluginCredentialsProvider::GetSamlXmlAttributeValues(const Aws::Utils::Xml::XmlNode& in_node,
                                                                 const std::string& in_keyName,
                                                                 const std::string& in_name,
                                                                 std::vector<std::string>& io_values)
{
    // The final argument asks for namespace prefixes to be ignored, since identity providers
    // differ in the prefix they put on "Attribute".
    GetXmlAttributeValues(in_node, "Attribute", in_keyName, in_name, io_values, true);
}

void IAMSamlPluginCredentialsProvider::ExtractArgsFromSamlAssertion(const Aws::Utils::Xml::XmlNode& in_root)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "ExtractArgsFromSamlAssertion");
    // An argument that is already in the map wins over the assertion, even when it is empty.
    if (m_argsMap.end() == m_argsMap.find(IAMArgument::DB_USER))
    {
        std::vector<std::string> users;
        GetSamlXmlAttributeValues(in_root, SAML_ATTR_KEYNAME, SAML_ATTR_DBUSER, users);
        if (users.empty())
        {
            // The alternative attribute name is tried only when the first one yields nothing.
            GetSamlXmlAttributeValues(in_root, SAML_ATTR_KEYNAME, SAML_ATTR_DBUSER_ALT, users);
        }
        if (!users.empty())
        {
            m_argsMap[IAMArgument::DB_USER] = users.front();
        }
    }
    if (m_argsMap.end() == m_argsMap.find(IAMArgument::DB_GROUPS))
    {
        std::vector<std::string> groups;
        GetSamlXmlAttributeValues(in_root, SAML_ATTR_KEYNAME, SAML_ATTR_DBGROUPS, groups);
        if (!groups.empty())
        {
            std::string joined;
            for (const std::string& group : groups)
            {
                // The comma depends on text already being there, so "a" and "b" become "a,b" with
                // none at the front.
                joined += (joined.empty() ? "" : ",") + group;
            }
            m_argsMap[IAMArgument::DB_GROUPS] = joined;
        }
    }
    std::vector<std::string> autoCreate;
    GetSamlXmlAttributeValues(in_root, SAML_ATTR_KEYNAME, SAML_ATTR_AUTOCREATE, autoCreate);
    // Unlike the user and groups, this overrides an existing argument, but only to switch it on: a
    // false or missing attribute leaves the entry as it was.
    if (!autoCreate.empty() && IAMUtils::ConvertStringToBool(autoCreate.front()))
    {
        m_argsMap[IAMArgument::AUTO_CREATE] = "1";
    }
}

Aws::Auth::AWSCredentials IAMSamlPluginCredentialsProvider::AssumeRoleWithSamlRequest(
    const std::string& in_samlAssertion, const std::string& in_roleArn, const std::string& in_principalArn)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "AssumeRoleWithSamlRequest");
    Aws::STS::Model::AssumeRoleWithSAMLRequest request;
    request.SetRoleArn(in_roleArn);
    request.SetPrincipalArn(in_principalArn);
    request.SetSAMLAssertion(in_samlAssertion);
    const auto duration = m_argsMap.find(IAMArgument::DURATION);
    if (m_argsMap.end() != duration)
    {
        const int seconds = Support::NumberConverter::ConvertStringToInt32(duration->second, true);
        // A zero or negative duration is not sent, so STS applies its own default, as it does when
        // the argument is absent.
        if (0 < seconds)
        {
            request.SetDurationSeconds(seconds);
        }
    }
    // Anonymous credentials suffice because AssumeRoleWithSAML is an unsigned request: the
    // assertion itself proves the caller's identity, and no AWS keys exist yet.
    const Aws::STS::STSClient client(std::make_shared<Aws::Auth::AnonymousAWSCredentialsProvider>(),
                                     MakeStsConfiguration(m_configuration));
    const Aws::STS::Model::AssumeRoleWithSAMLOutcome outcome = client.AssumeRoleWithSAML(request);
    if (!outcome.IsSuccess())
    {
        // The HTTP code is added to the message to help tell a refusal by STS from a connection
        // problem.
        IAMUtils::ThrowConnectionError(DescribeStsError(outcome.GetError()) + " (HTTP response code: " +
             std::to_string(static_cast<int>(outcome.GetError().GetResponseCode())) + ")");
    }
    return ToAwsCredentials(outcome.GetResult().GetCredentials());
}

std::string IAMSamlPluginCredentialsProvider::ExtractSamlAssertion(const std::string& in_html,
                                                                   const std::string& in_pattern)
{
    // The pattern must capture the assertion in its first group. No match, an empty group and a
    // pattern that does not compile all give an empty string and so end in the same error.
    const std::string assertion = IAMRegex::FirstGroup(in_pattern, in_html);
    if (assertion.empty())
    {
        IAMUtils::ThrowConnectionError("SAML assertion not found.");
    }
    return assertion;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
