// The process-wide log system of the layer, and the statements the layer writes to it.
#pragma once

#include <memory>
#include <sstream>

#include "AwsCore/Utils/Logging/LogSystemInterface.h"

namespace Aws
{
namespace Utils
{
namespace Logging
{
void InitializeAWSLogging(const std::shared_ptr<LogSystemInterface>& in_logSystem);
void ShutdownAWSLogging();
// The installed log system, or null; the shared pointer keeps it alive while a statement is written.
std::shared_ptr<LogSystemInterface> GetLogSystem();
}  // namespace Logging
}  // namespace Utils
}  // namespace Aws

#define AWSCORE_LOG(level, tag, streamExpression)                                         \
    do                                                                                    \
    {                                                                                     \
        auto awscoreLogSystem = ::Aws::Utils::Logging::GetLogSystem();                    \
        if (awscoreLogSystem &&                                                           \
            static_cast<int>(awscoreLogSystem->GetLogLevel()) >= static_cast<int>(level)) \
        {                                                                                 \
            std::ostringstream awscoreLogStream;                                          \
            awscoreLogStream << streamExpression;                                         \
            awscoreLogSystem->LogStream(level, tag, awscoreLogStream);                    \
        }                                                                                 \
    } while (false)
