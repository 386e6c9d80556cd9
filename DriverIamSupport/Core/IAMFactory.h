// The credentials provider of a connection, chosen by its credential kind.
#pragma once

#include "AwsCore/Auth/AWSCredentialsProvider.h"
#include "DriverIamSupport/Core/DriverIamSettings.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"

#include <memory>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DriverIamSupport
{
// No state; every operation is static.
class IAMFactory
{
public:
    // One provider for the three service clients of a connection, never null.
    // Creating it sends nothing: credentials are fetched at the first request.
    static std::shared_ptr<Aws::Auth::AWSCredentialsProvider> CreateCredentialsProvider(
        const DriverIamSettings& in_settings, Support::ILogger* in_log);

    // A simple provider over the configuration's access key id, secret key and session token.
    static std::shared_ptr<Aws::Auth::AWSCredentialsProvider> CreateStaticCredentialsProvider(
        const IAMConfiguration& in_configuration);

    // The provider of the configuration's profile; the logger may be null.
    static std::shared_ptr<Aws::Auth::AWSCredentialsProvider> CreateProfileCredentialsProvider(
        Support::ILogger* in_log, const IAMConfiguration& in_configuration);

    // The identity-provider plug-in the configuration names ("ADFS" when none), with no arguments of its own.
    static std::shared_ptr<Aws::Auth::AWSCredentialsProvider> CreatePluginCredentialsProvider(
        Support::ILogger* in_log, const IAMConfiguration& in_configuration);
};
}  // namespace DriverIamSupport
}  // namespace Orlek
