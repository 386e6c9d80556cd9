// What the providers that call STS share: the client configuration, error texts and credentials.
#include "DriverIamSupport/Core/IAMStsSupport.h"

#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Core/IAMUtils.h"

namespace Orlek
{
namespace DriverIamSupport
{

// Serves the credentials providers that call STS on both sides of the call. Before it,
// MakeStsConfiguration turns the driver's configuration into the SDK's client settings, with the
// driver's own CA file standing in for an empty setting and the proxy fields filled just when an
// HTTPS proxy is in use. After it, a failure becomes one line of text and a success becomes SDK
// credentials with an expiration a cache can compare. The functions keep no state, so their order
// is the caller's.
Aws::Client::ClientConfiguration MakeStsConfiguration(const IAMConfiguration& in_configuration)
{
    Aws::Client::ClientConfiguration configuration;
    configuration.caFile = in_configuration.GetCaFile();
    if (configuration.caFile.empty())
    {
        configuration.caFile =
            IAMUtils::GetDefaultCaFile().GetAsAnsiString(Support::orlek_wstring::s_appCharEncoding);
    }
    if (in_configuration.GetUsingHTTPSProxy())
    {
        configuration.proxyHost = in_configuration.GetHTTPSProxyHost();
        configuration.proxyPort = in_configuration.GetHTTPSProxyPort();
        configuration.proxyUserName = in_configuration.GetHTTPSProxyUser();
        configuration.proxyPassword = in_configuration.GetHTTPSProxyPassword();
    }
    return configuration;
}

std::string DescribeStsError(const Aws::Client::AWSError<Aws::STS::STSErrors>& in_error)
{
    return in_error.GetExceptionName() + ": " + in_error.GetMessage();
}

Aws::Auth::AWSCredentials ToAwsCredentials(const Aws::STS::Model::Credentials& in_credentials)
{
    // An answer without a readable expiration would otherwise read as long expired.
    const Aws::Utils::DateTime expiration = (0 < in_credentials.GetExpiration().Millis())
                                                ? in_credentials.GetExpiration()
                                                : Aws::Auth::AWSCredentials::NeverExpires();
    // The session token must travel with the two keys: STS keys are temporary, and AWS rejects a
    // request signed with them that lacks the token.
    return Aws::Auth::AWSCredentials(in_credentials.GetAccessKeyId(), in_credentials.GetSecretAccessKey(),
                                     in_credentials.GetSessionToken(), expiration);
}

}  // namespace DriverIamSupport
}  // namespace Orlek
