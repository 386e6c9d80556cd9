// The base of the identity-provider plug-ins: their argument map, HTTP client and page scraping.
#include "DriverIamSupport/Plugin/IAMPluginCredentialsProvider.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"
#include "DriverIamSupport/Core/IAMCurlHttpClient.h"
#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "DriverIamSupport/Plugin/IAMRegex.h"

#include <cstring>

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Gathers the arguments of a sign-on in one map and gives the plug-ins the steps they share: a
// client and addresses for the identity provider, and the reading of its HTML, XML and JSON
// answers. InitArgumentsMap lays the configuration over the arguments given at construction, and
// derived classes add their own. For a form, the page's input tags pass through
// GetNameValuePairFromInputTag to FormFields, which puts the user and password from the map among
// the fields to post. SaveSettings finally stores the credentials together with the map's database
// settings.
const char* const LOG_CLASS = "IAMPluginCredentialsProvider";

// The group takes the tag's attributes up to the next ">", across line breaks too, since [^>]
// matches them.
const char* const INPUT_TAG_PATTERN = "<input([^>]*)\\/?>";
// The lazy ".*?" stops at the first action in double quotes after "<form"; the group needs at
// least one character, so action="" is no match at that place.
const char* const FORM_ACTION_PATTERN = "<form.*?action=\"([^\"]+)\"";

struct HtmlEntity
{
    const char* m_text;
    char m_character;
};

// Tried in this order.
const HtmlEntity HTML_ENTITIES[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'},
};

}  // namespace

IAMPluginCredentialsProvider::IAMPluginCredentialsProvider(Support::ILogger* in_log,
                                                           const IAMConfiguration& in_configuration,
                                                           const IAMArgumentsMap& in_argsMap)
    : IAMCredentialsProvider(in_log, in_configuration), m_argsMap(in_argsMap)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "IAMPluginCredentialsProvider");
}

void IAMPluginCredentialsProvider::InitArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "InitArgumentsMap");
    // A configured value replaces the argument of the same name, while an empty one leaves the
    // constructor's argument in place.
    const auto setWhenPresent = [this](const char* in_name, const std::string& in_value)
    {
        if (!in_value.empty())
        {
            m_argsMap[in_name] = in_value;
        }
    };
    setWhenPresent(IAMArgument::DB_USER, m_configuration.GetDbUser());
    setWhenPresent(IAMArgument::DB_GROUPS, m_configuration.GetDbGroups());
    // A false flag is passed as empty text and so skipped: it does not switch off a "1" that came
    // with the constructor's arguments. The same holds for the insecure SSL flag below.
    setWhenPresent(IAMArgument::AUTO_CREATE, m_configuration.GetAutoCreate() ? "1" : "");
    setWhenPresent(IAMArgument::USER, m_configuration.GetUser());
    setWhenPresent(IAMArgument::PASSWORD, m_configuration.GetPassword());
    setWhenPresent(IAMArgument::IDP_HOST, m_configuration.GetIdpHost());
    const std::uint16_t port = m_configuration.GetIdpPort();
    // Port 0 counts as not configured; writing "0" would replace a port given as an argument.
    setWhenPresent(IAMArgument::IDP_PORT, 0 == port ? std::string() : std::to_string(port));
    setWhenPresent(IAMArgument::PREFERRED_ROLE, m_configuration.GetPreferredRole());
    setWhenPresent(IAMArgument::SSL_INSECURE, m_configuration.GetSslInsecure() ? "1" : "");
}

void IAMPluginCredentialsProvider::SaveSettings(const Aws::Auth::AWSCredentials& in_credentials)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "SaveSettings");
    // Held to the end, so that another holder of this lock sees the new keys together with their
    // database settings.
    Support::CriticalSectionLock lock(m_cacheLock);
    m_credentials.SetAWSCredentials(in_credentials);
    // Looked up with find, so a missing argument leaves the stored value as it was and adds
    // nothing to the map.
    const auto dbUser = m_argsMap.find(IAMArgument::DB_USER);
    if (m_argsMap.end() != dbUser)
    {
        m_credentials.SetDbUser(dbUser->second);
    }
    const auto dbGroups = m_argsMap.find(IAMArgument::DB_GROUPS);
    if (m_argsMap.end() != dbGroups)
    {
        m_credentials.SetDbGroups(dbGroups->second);
    }
    const auto autoCreate = m_argsMap.find(IAMArgument::AUTO_CREATE);
    if (m_argsMap.end() != autoCreate && IAMUtils::ConvertStringToBool(autoCreate->second))
    {
        m_credentials.SetAutoCreate(true);
    }
}

void IAMPluginCredentialsProvider::SetArgumentKeyValuePair(const std::string& in_key, const std::string& in_value,
                                                           const std::string& in_default, bool in_encode)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "SetArgumentKeyValuePair");
    // The reference creates the entry when it is missing. The configured value comes first, then
    // the argument already in the map, then the default.
    std::string& entry = m_argsMap[in_key];
    if (!in_value.empty())
    {
        entry = in_value;
    }
    else if (entry.empty())
    {
        entry = in_default;
    }
    if (in_encode)
    {
        // The encoding replaces the entry itself. When in_value is empty, a second call would
        // encode the stored text again, turning "%3A" into "%253A", so one call per map is the
        // rule.
        entry = Aws::Utils::StringUtils::URLEncode(entry);
    }
}

// Walks the tree and, for an element with the given name and attribute value, adds the text of
// each of its child nodes to io_values. What the vector already holds is kept, and the order is
// the document's.
void IAMPluginCredentialsProvider::GetXmlAttributeValues(const Aws::Utils::Xml::XmlNode& in_node,
                                                         const std::string& in_elementName,
                                                         const std::string& in_attributeName,
                                                         const std::string& in_attributeValue,
                                                         std::vector<std::string>& io_values, bool in_stripNamespace)
{
    // Siblings in a loop, children by recursion: the depth is the document's, which the parser bounds.
    for (Aws::Utils::Xml::XmlNode node = in_node; !node.IsNull(); node = node.NextNode())
    {
        std::string name = node.GetName();
        if (in_stripNamespace)
        {
            // With "saml:Attribute" the colon is at 4, so 5 characters go and "Attribute" is
            // compared; the caller need not know the prefix the provider chose.
            const std::size_t colon = name.rfind(':');
            if (std::string::npos != colon)
            {
                name.erase(0, colon + 1);
            }
        }
        const bool isMatch = (name == in_elementName) && (node.GetAttributeValue(in_attributeName) == in_attributeValue);
        if (!node.HasChildren())
        {
            if (isMatch)
            {
                return;
            }
            continue;
        }
        if (isMatch)
        {
            for (Aws::Utils::Xml::XmlNode child = node.FirstChild(); !child.IsNull(); child = child.NextNode())
            {
                io_values.push_back(child.GetText());
            }
        }
        // The children of a match are searched as well, so a matching element nested inside it
        // adds its own values.
        GetXmlAttributeValues(node.FirstChild(), in_elementName, in_attributeName, in_attributeValue, io_values,
                              in_stripNamespace);
    }
}

std::vector<std::string> IAMPluginCredentialsProvider::GetInputTagsFromHtml(const std::string& in_html)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetInputTagsFromHtml");
    std::vector<std::string> tags;
    IAMRegex regex(INPUT_TAG_PATTERN);
    IAMRegexMatch match;
    std::size_t from = 0;
    while (regex.Search(in_html, from, match))
    {
        // Stores the attributes without "<input", which is all that GetValueByKeyFromInput needs.
        // A tag without attributes still gives an entry.
        tags.push_back(match.m_groups[1].value_or(std::string()));
        // A match is never empty, but the search must move on whatever happens.
        from = (match.m_end > from) ? match.m_end : from + 1;
    }
    return tags;
}

std::string IAMPluginCredentialsProvider::GetValueByKeyFromInput(const std::string& in_tag, const std::string& in_key)
{
    // The key becomes part of the pattern unescaped, so it must hold no special regex characters.
    // The lazy second group ends at the next double quote: name="UserName" type="text" gives
    // "UserName" for the key "name".
    IAMRegex regex("(" + in_key + ")\\s*=\\s*\"(.*?)\"");
    IAMRegexMatch match;
    if (!regex.Search(in_tag, 0, match) || match.m_groups.size() < 3 || !match.m_groups[2])
    {
        return std::string();
    }
    return EscapeHtmlEntity(*match.m_groups[2]);
}

std::map<std::string, std::string> IAMPluginCredentialsProvider::GetNameValuePairFromInputTag(
    const std::vector<std::string>& in_tags)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetNameValuePairFromInputTag");
    return FormFields(in_tags,
                      [](const std::string& in_name) -> const char*
                      {
                          // Lowering the name makes the test independent of case: "UserNameInput"
                          // gets the user and "PassWord" the password. A null result marks a field
                          // that is not a credential.
                          const std::string lowerName = Aws::Utils::StringUtils::ToLower(in_name);
                          if (std::string::npos != lowerName.find("username"))
                          {
                              return IAMArgument::USER;
                          }
                          return (std::string::npos != lowerName.find("password")) ? IAMArgument::PASSWORD : nullptr;
                      });
}

// Builds the fields to post from the tags, asking in_credentialArgument which argument, if any, a
// field name stands for. Tags without a name are dropped, as a browser does not send them. When a
// name occurs twice, the later non-empty value wins.
std::map<std::string, std::string> IAMPluginCredentialsProvider::FormFields(
    const std::vector<std::string>& in_tags,
    const std::function<const char*(const std::string&)>& in_credentialArgument)
{
    std::map<std::string, std::string> fields;
    for (const std::string& tag : in_tags)
    {
        const std::string name = GetValueByKeyFromInput(tag, "name");
        if (name.empty())
        {
            continue;
        }
        const char* argument = in_credentialArgument(name);
        if (nullptr != argument)
        {
            // The map's value replaces what the page held, and the field is posted even when the
            // argument is empty.
            fields[name] = m_argsMap[argument];
            continue;
        }
        const std::string value = GetValueByKeyFromInput(tag, "value");
        if (!value.empty())
        {
            fields[name] = value;
        }
    }
    return fields;
}

std::string IAMPluginCredentialsProvider::GetFormActionFromHtml(const std::string& in_html)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetFormActionFromHtml");
    IAMRegex regex(FORM_ACTION_PATTERN);
    IAMRegexMatch match;
    if (!regex.Search(in_html, 0, match) || !match.m_groups[1])
    {
        return std::string();
    }
    // Attribute values in HTML write "&" as "&amp;", so "/a?x=1&amp;y=2" has to become
    // "/a?x=1&y=2" before it is used as an address.
    return EscapeHtmlEntity(*match.m_groups[1]);
}

// Decodes entities into characters in a single pass. Decoded text is not read again, so "&amp;lt;"
// gives "&lt;" and not "<".
std::string IAMPluginCredentialsProvider::EscapeHtmlEntity(const std::string& in_text)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "EscapeHtmlEntity");
    std::string decoded;
    decoded.reserve(in_text.size());
    for (std::size_t i = 0; i < in_text.size();)
    {
        const HtmlEntity* entity = nullptr;
        if ('&' == in_text[i])
        {
            for (const HtmlEntity& candidate : HTML_ENTITIES)
            {
                // The compare is cut to the text that remains, so an unfinished "&am" at the end
                // simply does not match.
                if (0 == in_text.compare(i, std::strlen(candidate.m_text), candidate.m_text))
                {
                    entity = &candidate;
                    break;
                }
            }
        }
        // An "&" that begins no listed entity is copied like other characters; "&#x2b;" therefore
        // passes through unchanged.
        if (nullptr == entity)
        {
            decoded += in_text[i++];
            continue;
        }
        decoded += entity->m_character;
        i += std::strlen(entity->m_text);
    }
    return decoded;
}

std::string IAMPluginCredentialsProvider::GetValueByKeyFromJson(const Aws::Utils::Json::JsonValue& in_json,
                                                                const std::string& in_key)
{
    const Aws::Utils::Json::JsonView view = in_json.View();
    // The tests build on each other: the key is looked up in an object, and its type is read once
    // it exists. A number or null under the key gives empty text, as a missing key does.
    if (!view.IsObject() || !view.ValueExists(in_key) || !view.GetObject(in_key).IsString())
    {
        return std::string();
    }
    return view.GetString(in_key);
}

std::shared_ptr<IAMHttpClient> IAMPluginCredentialsProvider::GetHttpClient(const HttpClientConfig& in_config)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetHttpClient");
    return std::make_shared<IAMCurlHttpClient>(in_config);
}

std::shared_ptr<IAMHttpClient> IAMPluginCredentialsProvider::MakeIdpHttpClient(const char* in_className,
                                                                               const char* in_functionName)
{
    HttpClientConfig config;
    // A missing argument reads as empty and converts to false, so certificates are verified unless
    // "true" or "1" asks otherwise.
    config.m_verifySsl = !IAMUtils::ConvertStringToBool(m_argsMap[IAMArgument::SSL_INSECURE]);
    IAM_LOG_DEBUG(m_log, in_className, in_functionName, "verifySSL: %s", config.m_verifySsl ? "true" : "false");
    config.m_caFile = m_configuration.GetCaFile();
    // Both settings are needed: a proxy in use for other traffic is not applied to the identity
    // provider unless that is asked for too. Otherwise the proxy fields keep their defaults.
    if (m_configuration.GetUsingHTTPSProxy() && m_configuration.GetUseProxyIdpAuth())
    {
        config.m_proxyHost = m_configuration.GetHTTPSProxyHost();
        config.m_proxyPort = m_configuration.GetHTTPSProxyPort();
        config.m_proxyUser = m_configuration.GetHTTPSProxyUser();
        config.m_proxyPassword = m_configuration.GetHTTPSProxyPassword();
    }
    // Sign-on pages are often reached through redirects, and the plug-ins expect the final page
    // from one request.
    config.m_followRedirects = true;
    return GetHttpClient(config);
}

// The path must bring its own leading slash, since it is joined directly to the port: "443" and
// "/x" give "443/x".
std::string IAMPluginCredentialsProvider::IdpAddress(const std::string& in_path)
{
    return "https://" + m_argsMap[IAMArgument::IDP_HOST] + ":" + m_argsMap[IAMArgument::IDP_PORT] + in_path;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
