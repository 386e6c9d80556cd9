// The base of the identity-provider plug-ins: their argument map, HTTP client and page scraping.
#pragma once

#include "DriverIamSupport/Core/IAMCredentialsProvider.h"
#include "DriverIamSupport/Core/IAMHttpClient.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Aws
{
namespace Utils
{
namespace Json
{
class JsonValue;
}
namespace Xml
{
class XmlNode;
}
}  // namespace Utils
}  // namespace Aws

namespace Orlek
{
namespace DriverIamSupport
{

typedef std::map<std::string, std::string> IAMArgumentsMap;

// The argument names of the plug-ins.
namespace IAMArgument
{
const char* const USER = "user";
const char* const PASSWORD = "password";
const char* const IDP_HOST = "idp_host";
const char* const IDP_PORT = "idp_port";
const char* const PREFERRED_ROLE = "preferred_role";
const char* const SSL_INSECURE = "ssl_insecure";
const char* const DB_USER = "dbuser";
const char* const DB_GROUPS = "dbgroups";
const char* const AUTO_CREATE = "autocreate";
const char* const APP_ID = "app_id";
const char* const APP_NAME = "app_name";
const char* const PARTNER_SPID = "partner_spid";
const char* const DURATION = "duration";
}  // namespace IAMArgument

// A concrete plug-in's constructor calls InitArgumentsMap as its last step.
// Arguments are read through the map's index operation, so an absent one reads
// empty (and is inserted). The map is not locked: the flows run under the SAML
// base's resolution lock.
class IAMPluginCredentialsProvider : public IAMCredentialsProvider
{
public:
    IAMPluginCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration,
                                 const IAMArgumentsMap& in_argsMap);

    Aws::Auth::AWSCredentials GetAWSCredentials() override = 0;

    // Also stores the "dbuser", "dbgroups" and a true "autocreate" argument.
    void SaveSettings(const Aws::Auth::AWSCredentials& in_credentials) override;

    // Completes and checks the arguments before a login.
    virtual void ValidateArgumentsMap() = 0;

    // A non-empty value wins, else a non-empty existing entry, else the default;
    // with in_encode the entry is then URL-encoded.
    virtual void SetArgumentKeyValuePair(const std::string& in_key, const std::string& in_value,
                                         const std::string& in_default, bool in_encode);

    // Appends the child element texts of every element named in_elementName whose
    // attribute in_attributeName is in_attributeValue, depth-first from in_node
    // over its subtree and its later siblings.
    virtual void GetXmlAttributeValues(const Aws::Utils::Xml::XmlNode& in_node, const std::string& in_elementName,
                                       const std::string& in_attributeName, const std::string& in_attributeValue,
                                       std::vector<std::string>& io_values, bool in_stripNamespace);

    // The text inside each "<input ...>" tag, in document order.
    virtual std::vector<std::string> GetInputTagsFromHtml(const std::string& in_html);

    // Form fields: the user and password fields get those arguments, other named
    // fields keep a non-empty value.
    virtual std::map<std::string, std::string> GetNameValuePairFromInputTag(const std::vector<std::string>& in_tags);

    // The decoded action of the first form on one line, or empty.
    virtual std::string GetFormActionFromHtml(const std::string& in_html);

    // Decodes &amp; &apos; &quot; &lt; &gt;; anything else stays as written.
    virtual std::string EscapeHtmlEntity(const std::string& in_text);

    // The decoded double-quoted value of in_key="..." in a tag, or empty.
    virtual std::string GetValueByKeyFromInput(const std::string& in_tag, const std::string& in_key);

    // A string member, or empty for anything else.
    virtual std::string GetValueByKeyFromJson(const Aws::Utils::Json::JsonValue& in_json, const std::string& in_key);

    virtual std::shared_ptr<IAMHttpClient> GetHttpClient(const HttpClientConfig& in_config);

    // Fills the map from the configuration; plug-ins replace it and call this one first.
    virtual void InitArgumentsMap();

    const IAMArgumentsMap& GetArgumentsMap() const { return m_argsMap; }

protected:
    // The identity-provider client every flow builds: certificate checks unless
    // "ssl_insecure", the configured CA file and, when asked for, the proxy.
    std::shared_ptr<IAMHttpClient> MakeIdpHttpClient(const char* in_className, const char* in_functionName);

    // Form fields from input tags: a named field for which in_credentialArgument
    // gives an argument name carries that argument; any other keeps a non-empty value.
    std::map<std::string, std::string> FormFields(
        const std::vector<std::string>& in_tags,
        const std::function<const char*(const std::string&)>& in_credentialArgument);

    // "https://" idp_host ":" idp_port in_path.
    std::string IdpAddress(const std::string& in_path);

    IAMArgumentsMap m_argsMap;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
