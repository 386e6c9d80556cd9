// What the providers that call STS share: the client configuration, error texts and credentials.
#pragma once

#include "AwsCore/Auth/AWSCredentials.h"
#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/STS/Model/Credentials.h"
#include "AwsCore/STS/STSErrors.h"

#include <string>

namespace Orlek
{
namespace DriverIamSupport
{
class IAMConfiguration;

// The SDK's defaults with the configured CA file (else the driver's) and, when one is in use, the HTTPS proxy.
Aws::Client::ClientConfiguration MakeStsConfiguration(const IAMConfiguration& in_configuration);

// "<exception name>: <message>".
std::string DescribeStsError(const Aws::Client::AWSError<Aws::STS::STSErrors>& in_error);

// STS's keys with the expiration it reported; without one they never expire.
Aws::Auth::AWSCredentials ToAwsCredentials(const Aws::STS::Model::Credentials& in_credentials);

}  // namespace DriverIamSupport
}  // namespace Orlek
