// Start and stop of the AWS client layer for the process.
#pragma once

#include <functional>
#include <memory>

#include "AwsCore/Utils/EnumParseOverflowContainer.h"
#include "AwsCore/Utils/Logging/LogLevel.h"
#include "AwsCore/Utils/Logging/LogSystemInterface.h"

namespace Aws
{
struct SDKOptions
{
    struct LoggingOptions
    {
        // Off installs no log system.
        Utils::Logging::LogLevel logLevel = Utils::Logging::LogLevel::Off;
        // Called once by InitAPI when the level is not Off; without it nothing is logged.
        std::function<std::shared_ptr<Utils::Logging::LogSystemInterface>()> logger_create_fn;
    };
    LoggingOptions loggingOptions;
};

// Callers count their starts themselves: each InitAPI is matched by one ShutdownAPI, and the layer can be
// started again after a shutdown.
void InitAPI(const SDKOptions& in_options);
void ShutdownAPI(const SDKOptions& in_options);

// The store of unknown enumeration names; null until the layer is first started, then kept for the
// process's life so that no reader can see it freed.
Utils::EnumParseOverflowContainer* GetEnumOverflowContainer();
}  // namespace Aws
