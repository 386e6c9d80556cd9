// The adapter that sends the AWS layer's own log statements into the driver log.
#pragma once

#include "AwsCore/Utils/Logging/LogLevel.h"
#include "AwsCore/Utils/Logging/LogSystemInterface.h"
#include "Support/LogLevel.h"

#include <memory>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
// The driver log that adapters created from now on write to; null stops
// nothing already created. Set by the service-client wrapper when it starts
// the AWS layer, cleared when it shuts the layer down.
void SetAwsSdkDriverLogger(Support::ILogger* in_logger);

// FATAL to TRACE map in order to Fatal to Trace; anything else is Off.
Aws::Utils::Logging::LogLevel MapToAwsLogLevel(Support::LogLevel in_level);

// The log-system factory handed to the AWS layer's start: an adapter over the
// current driver log, at that log's level.
std::shared_ptr<Aws::Utils::Logging::LogSystemInterface> CreateAwsSdkLogger();
}  // namespace Divero
}  // namespace Orlek
