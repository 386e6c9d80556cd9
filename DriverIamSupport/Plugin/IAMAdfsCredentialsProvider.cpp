// The AD FS plug-in: form-based sign-on at the IdP-initiated sign-on page for AWS.
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"

#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "Support/NarrowStringUtilities.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Signs on to AD FS by acting as a browser would: it fetches the sign-on page, fills in the form
// it finds there, posts it and takes the SAML assertion from the answer. GetSamlAssertion chooses
// between this and the integrated sign-on by whether the argument map holds both a user and a
// password. The base classes supply the map, the HTTP client and the page parsing. Both requests
// go through one client, and each answer's status is checked before its body is read.
const char* const LOG_CLASS = "IAMAdfsCredentialsProvider";
const char* const SIGN_ON_PATH = "/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices";
}  // namespace

IAMAdfsCredentialsProvider::IAMAdfsCredentialsProvider(Support::ILogger* in_log,
                                                       const IAMConfiguration& in_configuration,
                                                       const IAMArgumentsMap& in_argsMap)
    : IAMSamlPluginCredentialsProvider(in_log, in_configuration, in_argsMap)
{
    // During construction a virtual call reaches this class's version, not one of a class derived
    // from it, so such a class has to make its own call.
    InitArgumentsMap();
}

void IAMAdfsCredentialsProvider::InitArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "InitArgumentsMap");
    IAMPluginCredentialsProvider::InitArgumentsMap();
}

std::string IAMAdfsCredentialsProvider::GetSamlAssertion()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetSamlAssertion");
    // Reading with operator[] treats a missing argument like an empty one; a user without a
    // password therefore also takes the integrated path.
    if (!m_argsMap[IAMArgument::USER].empty() && !m_argsMap[IAMArgument::PASSWORD].empty())
    {
        return FormBasedAuthentication();
    }
    WindowsIntegratedAuthentication();
}

std::string IAMAdfsCredentialsProvider::FormBasedAuthentication()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "FormBasedAuhentication");
    const std::shared_ptr<IAMHttpClient> client = MakeIdpHttpClient(LOG_CLASS, "FormBasedAuhentication");
    const std::string signOnAddress = IdpAddress(SIGN_ON_PATH);
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "FormBasedAuhentication", "Using URI: %s",
                  Support::MaskUrlUserInfo(signOnAddress).c_str());

    const HttpResponse page = client->MakeHttpRequest(signOnAddress, Aws::Http::HttpMethod::HTTP_GET, {}, "");
    IAMHttpClient::CheckHttpResponseStatus(
        page, "Connection to the AD FS server failed. Please check the IdP Host and IdP Port.");

    // The page's own fields, such as hidden ones with a value, are posted back together with the
    // user and password that the base puts in by field name.
    const std::map<std::string, std::string> fields = GetNameValuePairFromInputTag(GetInputTagsFromHtml(page.m_body));
    // An action "/adfs/ls/?a=1" is joined to the configured host and port, while "https:..." or
    // "ls/" does not start with a slash and an absent action is empty.
    const std::string action = GetFormActionFromHtml(page.m_body);
    // Only a path on the same server is followed; anything else goes back to the sign-on page.
    const std::string postAddress = (!action.empty() && '/' == action[0]) ? IdpAddress(action) : signOnAddress;

    const HttpResponse answer =
        client->MakeHttpRequest(postAddress, Aws::Http::HttpMethod::HTTP_POST,
                                {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
                                IAMHttpClient::CreateHttpFormRequestBody(fields));
    IAMHttpClient::CheckHttpResponseStatus(
        answer, "Authentication failed on the AD FS server. Please check the user and password.");
    return ExtractSamlAssertion(answer.m_body, SAML_RESPONSE_PATTERN);
}

void IAMAdfsCredentialsProvider::WindowsIntegratedAuthentication()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "WindowsIntegratedAuthentication");
    IAMUtils::ThrowConnectionError(
        "ADFS Integrated Authentication is only supported on Windows. Please use Form Based ADFS Authentication.");
}

}  // namespace DriverIamSupport
}  // namespace Orlek
