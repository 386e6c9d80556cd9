// The PingFederate plug-in: the IdP-initiated sign-on start page, posted back with the user and password.
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"

#include "DriverIamSupport/Core/IAMLogging.h"
#include "Support/NarrowStringUtilities.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Signs on to PingFederate with one address used twice: a GET fetches the start page, and a POST
// sends its form back with the user and password filled in. The SAML assertion is then read from
// the second answer. The partner id in that address is encoded when the argument map is filled, so
// the map must be set up before the sign-on. This class brings its own rule for recognising the
// credential fields, and the base's FormFields applies it to the page's input tags.
const char* const LOG_CLASS = "IAMPingCredentialsProvider";
const char* const DEFAULT_PARTNER_SPID = "urn:zazire:webservices";

// Compares with case, unlike the base's rule, which lowers the name first.
bool Holds(const std::string& in_text, const char* in_part)
{
    return std::string::npos != in_text.find(in_part);
}
}  // namespace

IAMPingCredentialsProvider::IAMPingCredentialsProvider(Support::ILogger* in_log,
                                                       const IAMConfiguration& in_configuration,
                                                       const IAMArgumentsMap& in_argsMap)
    : IAMSamlPluginCredentialsProvider(in_log, in_configuration, in_argsMap)
{
    InitArgumentsMap();
}

void IAMPingCredentialsProvider::InitArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "InitArgumentsMap");
    IAMPluginCredentialsProvider::InitArgumentsMap();
    // The id goes into a query string, so its colons are escaped: the default becomes
    // "urn%3Azazire%3Awebservices".
    SetArgumentKeyValuePair(IAMArgument::PARTNER_SPID, m_configuration.GetPartnerSpId(), DEFAULT_PARTNER_SPID, true);
}

std::map<std::string, std::string> IAMPingCredentialsProvider::GetNameValuePairFromInputTag(
    const std::vector<std::string>& in_tags)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetNameValuePairFromInputTag");
    return FormFields(in_tags,
                      [](const std::string& in_name) -> const char*
                      {
                          // The user is tested before the password, so a name that holds both
                          // parts, such as "userpass", gets the user. "pf.username" also gets the
                          // user and "pf.pass" the password, while "Password" with a capital P
                          // matches neither and keeps the page's value.
                          if (Holds(in_name, "user") || Holds(in_name, "email"))
                          {
                              return IAMArgument::USER;
                          }
                          return Holds(in_name, "pass") ? IAMArgument::PASSWORD : nullptr;
                      });
}

std::string IAMPingCredentialsProvider::GetSamlAssertion()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetSamlAssertion");
    const std::shared_ptr<IAMHttpClient> client = MakeIdpHttpClient(LOG_CLASS, "GetSamlAssertion");
    // The partner id is joined as it stands, since InitArgumentsMap has already encoded it;
    // encoding it again here would turn "%3A" into "%253A".
    const std::string startAddress =
        IdpAddress("/idp/startSSO.ping?PartnerSpId=" + m_argsMap[IAMArgument::PARTNER_SPID]);
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetSamlAssertion", "Using URI: %s",
                  Support::MaskUrlUserInfo(startAddress).c_str());

    const HttpResponse page = client->MakeHttpRequest(startAddress, Aws::Http::HttpMethod::HTTP_GET, {}, "");
    IAMHttpClient::CheckHttpResponseStatus(
        page, "Connection to the Ping server failed. Please check the IdP Host, IdP Port and Partner SPID.");

    // The call is virtual and reaches this class's field rule.
    const std::map<std::string, std::string> fields = GetNameValuePairFromInputTag(GetInputTagsFromHtml(page.m_body));
    // The form is posted to the start address, whatever action the page names.
    const HttpResponse answer =
        client->MakeHttpRequest(startAddress, Aws::Http::HttpMethod::HTTP_POST,
                                {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
                                IAMHttpClient::CreateHttpFormRequestBody(fields));
    IAMHttpClient::CheckHttpResponseStatus(
        answer, "Authentication failed on the Ping server. Please check the user and password.");
    return ExtractSamlAssertion(answer.m_body, SAML_RESPONSE_PATTERN);
}

}  // namespace DriverIamSupport
}  // namespace Orlek
