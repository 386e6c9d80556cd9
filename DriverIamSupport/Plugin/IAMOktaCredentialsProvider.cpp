// The Okta plug-in: a session token from the authentication API opens the AWS application's page.
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "Support/NarrowStringUtilities.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Signs on to Okta in two requests over one client. The first posts the user and password as JSON
// and yields a session token; the second opens the AWS application's page with that token in the
// address, and the SAML assertion is cut out of the page. The application's name and id come from
// the argument map, which the constructor fills and ValidateArgumentsMap checks. Validation has to
// come before the sign-on, since the sign-on reads the map with operator[], which creates a
// missing "app_id" as an empty entry that the check would then accept.
const char* const LOG_CLASS = "IAMOktaCredentialsProvider";
const char* const OKTA_SESSION_TOKEN_STATUS = "status";
const char* const OKTA_SESSION_TOKEN_STATUS_SUCCESS = "SUCCESS";
const char* const OKTA_SESSION_TOKEN = "sessionToken";
const char* const OKTA_DEFAULT_APP_NAME = "zazire_aws";
}  // namespace

IAMOktaCredentialsProvider::IAMOktaCredentialsProvider(Support::ILogger* in_log,
                                                       const IAMConfiguration& in_configuration,
                                                       const IAMArgumentsMap& in_argsMap)
    : IAMSamlPluginCredentialsProvider(in_log, in_configuration, in_argsMap)
{
    InitArgumentsMap();
}

void IAMOktaCredentialsProvider::InitArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "InitArgumentsMap");
    IAMPluginCredentialsProvider::InitArgumentsMap();
    // An empty id is not stored, because ValidateArgumentsMap tests for the key's presence and not
    // for its value. An id already among the constructor's arguments stays.
    if (!m_configuration.GetAppId().empty())
    {
        m_argsMap[IAMArgument::APP_ID] = m_configuration.GetAppId();
    }
    // Encoded here because GetSamlAssertion puts the name into the address as it stands. The
    // default contains no character that encoding changes.
    SetArgumentKeyValuePair(IAMArgument::APP_NAME, m_configuration.GetAppName(), OKTA_DEFAULT_APP_NAME, true);
}

void IAMOktaCredentialsProvider::ValidateArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "ValidateArgumentsMap");
    IAMSamlPluginCredentialsProvider::ValidateArgumentsMap();
    // Uses find, as operator[] would insert the key it is looking for.
    if (m_argsMap.end() == m_argsMap.find(IAMArgument::APP_ID))
    {
        IAMUtils::ThrowConnectionError("Missing required connection attribute: app_id");
    }
}

std::string IAMOktaCredentialsProvider::GetAuthSessionToken(const std::shared_ptr<IAMHttpClient>& in_client)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetAuthSessionToken");
    // Checked first because the client is dereferenced below; the error then reaches the user as
    // an ordinary connection error.
    if (!in_client)
    {
        IAMUtils::ThrowConnectionError("Invalid HttpClient Exception.");
    }
    const std::string address = "https://" + m_argsMap[IAMArgument::IDP_HOST] + "/api/v1/authn";
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetAuthSessionToken", "Using URI: %s",
                  Support::MaskUrlUserInfo(address).c_str());
    const HttpFields headers = {{"Accept", "application/json"},
                                {"Cache-Control", "no-cache"},
                                {"Content-Type", "application/json; charset=utf-8"}};
    // The JSON body carries the password in plain form, so it is left out of the log lines here.
    const std::string body = IAMHttpClient::CreateHttpJsonRequestBody(
        {{"password", m_argsMap[IAMArgument::PASSWORD]}, {"username", m_argsMap[IAMArgument::USER]}});
    const HttpResponse response = in_client->MakeHttpRequest(address, Aws::Http::HttpMethod::HTTP_POST, headers, body);
    // The body carries the session token and the headers its cookies: only the size and the names are logged.
    IAM_LOG_TRACE(m_log, LOG_CLASS, "GetAuthSessionToken", "Response Code: %d, Response Header: %s, Response Body: %s",
                  static_cast<int>(response.m_statusCode), IAMHttpClient::HeaderNames(response.m_headers).c_str(),
                  ("(" + std::to_string(response.m_body.size()) + " bytes)").c_str());
    // Comes after the trace line, so that a refused sign-in still leaves its status code in the
    // log, and before parsing, so that an error page is not reported as bad JSON.
    IAMHttpClient::CheckHttpResponseStatus(
        response, "Connection or authentication failed to the Okta server. Please check the IdP Host, user and password.");

    const Aws::Utils::Json::JsonValue answer(response.m_body);
    if (!answer.WasParseSuccessful())
    {
        IAMUtils::ThrowConnectionError("Failed to retrieve Okta session token. Please verify the connection settings.");
    }
    const std::string status = GetValueByKeyFromJson(answer, OKTA_SESSION_TOKEN_STATUS);
    // CaselessCompare is true for equal texts, so this branch takes each status other than
    // success, such as "MFA_REQUIRED", and also an answer with no status, which reads as empty.
    if (!Aws::Utils::StringUtils::CaselessCompare(status.c_str(), OKTA_SESSION_TOKEN_STATUS_SUCCESS))
    {
        return std::string();
    }
    return GetValueByKeyFromJson(answer, OKTA_SESSION_TOKEN);
}

std::string IAMOktaCredentialsProvider::GetSamlAssertion()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetSamlAssertion");
    const std::shared_ptr<IAMHttpClient> client = MakeIdpHttpClient(LOG_CLASS, "GetSamlAssertion");
    const std::string sessionToken = GetAuthSessionToken(client);
    // The token must stay the last part of the address: the logged form is made by cutting as many
    // characters off the end as the token has. With a token of 20 characters, the last 20 are
    // replaced by "...".
    const std::string address = "https://" + m_argsMap[IAMArgument::IDP_HOST] + "/home/" +
                                m_argsMap[IAMArgument::APP_NAME] + "/" + m_argsMap[IAMArgument::APP_ID] +
                                "?onetimetoken=" + sessionToken;
    // The address carries the one-time token.
    const std::string logged = address.substr(0, address.size() - sessionToken.size()) + "...";
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetSamlAssertion", "Using URI: %s",
                  Support::MaskUrlUserInfo(logged).c_str());
    const HttpResponse page = client->MakeHttpRequest(address, Aws::Http::HttpMethod::HTTP_GET, {}, "");
    IAMHttpClient::CheckHttpResponseStatus(
        page, "Failed to retrieve SAML assertion from the Okta server. Please check App ID and App Name.");
    std::string assertion = ExtractSamlAssertion(page.m_body, SAML_RESPONSE_PATTERN);
    // Base64 text uses "+" and "=", which the page may write as hexadecimal character references.
    // EscapeHtmlEntity does not know these forms, so they are decoded here: "ab&#x2b;c&#x3d;"
    // becomes "ab+c=".
    Aws::Utils::StringUtils::Replace(assertion, "&#x2b;", "+");
    Aws::Utils::StringUtils::Replace(assertion, "&#x3d;", "=");
    return assertion;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
