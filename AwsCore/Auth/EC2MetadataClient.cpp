/*
 * Gets the instance role's keys in up to three HTTP calls: a PUT for a session token, a GET for
 * the role names and a GET for the chosen role's document. The token, when there is one, sits in a
 * header map that both reads share, and the role name from the second call forms the URL of the
 * third. A failed read ends the sequence with false, while a token failure other than a 400 only
 * leaves the header out. Token and role are fetched anew on each call.
 */
#include "AwsCore/Auth/EC2MetadataClient.h"

#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Internal
{
namespace
{
const char* const s_logTag = "EC2MetadataClient";
const char* const s_defaultEndpoint = "http://169.254.169.254";
const char* const s_tokenPath = "/latest/api/token";
const char* const s_credentialsPath = "/latest/meta-data/iam/security-credentials/";
const char* const s_tokenTtlHeader = "x-aws-ec2-metadata-token-ttl-seconds";
const char* const s_tokenHeader = "x-aws-ec2-metadata-token";
// A lifetime in seconds: 21600 / 3600 = 6 hours. The token is dropped when the call returns, so it
// only has to outlast the two reads that follow.
const char* const s_tokenTtlSeconds = "21600";

std::string WithoutTrailingSlashes(std::string in_endpoint)
{
    while (!in_endpoint.empty() && in_endpoint.back() == '/')
    {
        in_endpoint.pop_back();
    }
    return in_endpoint;
}

// A value that would end the header line early cannot be sent.
bool IsSafeHeaderValue(const std::string& in_value)
{
    return in_value.find_first_of("\r\n") == std::string::npos;
}
}  // namespace

EC2MetadataClient::EC2MetadataClient()
    : EC2MetadataClient(Environment::GetEnv("AWS_EC2_METADATA_SERVICE_ENDPOINT"))
{
}

// An empty string selects the default endpoint, which is how the default constructor gets there
// when its variable has no value.
EC2MetadataClient::EC2MetadataClient(const std::string& in_endpoint)
    : AWSHttpResourceClient(s_logTag),
      m_endpoint(WithoutTrailingSlashes(in_endpoint.empty() ? std::string(s_defaultEndpoint) : in_endpoint))
{
}

bool EC2MetadataClient::GetDefaultCredentialsSecurely(Auth::AWSCredentials& out_credentials) const
{
    Http::HeaderValueCollection headers;
    const HttpResourceAnswer token = GetResource(m_endpoint + s_tokenPath, Http::HttpMethod::HTTP_PUT,
                                                 {{s_tokenTtlHeader, s_tokenTtlSeconds}});
    if (token.IsOk())
    {
        const std::string value = Utils::StringUtils::Trim(token.body.c_str());
        // A blank token, or one with a line break inside, is dropped without a log line and the
        // reads go out without the header.
        if (!value.empty() && IsSafeHeaderValue(value))
        {
            headers[s_tokenHeader] = value;
        }
    }
    else if (token.answered && token.code == Http::HttpResponseCode::BAD_REQUEST)
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "The instance metadata service refused the token request.");
        return false;
    }
    else
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Debug, s_logTag,
                    "No instance metadata session token; reading without one.");
    }

    const HttpResourceAnswer roles =
        GetResource(m_endpoint + s_credentialsPath, Http::HttpMethod::HTTP_GET, headers);
    if (!roles.IsOk())
    {
        AWSCORE_LOG(
            Utils::Logging::LogLevel::Info, s_logTag,
            "The instance metadata service names no instance role"
                << (roles.answered ? " (HTTP " + std::to_string(static_cast<int>(roles.code)) + ")" : "")
                << ".");
        return false;
    }
    // Takes the first line that is not blank: "\nrole-a\nrole-b" gives "role-a". Each pass
    // overwrites the name, so it ends up empty when all lines are blank.
    std::string role;
    for (const std::string& line : Utils::StringUtils::Split(roles.body, '\n'))
    {
        role = Utils::StringUtils::Trim(line.c_str());
        if (!role.empty())
        {
            break;
        }
    }
    // The name has to fit in a single path segment of the next URL, so one with a slash is refused
    // here and not encoded.
    if (role.empty() || role.find('/') != std::string::npos)
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "The instance metadata service gave no usable role name.");
        return false;
    }

    const std::string rolePath = m_endpoint + s_credentialsPath + Utils::StringUtils::URLEncode(role);
    const HttpResourceAnswer document = GetResource(rolePath, Http::HttpMethod::HTTP_GET, headers);
    if (!document.IsOk())
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "Could not read the credentials of the instance role " << role << ".");
        return false;
    }
    std::string reason;
    if (!ParseCredentialsDocument(document.body, out_credentials, reason))
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag, "Instance role " << role << ": " << reason);
        return false;
    }
    return true;
}
}  // namespace Internal
}  // namespace Aws
