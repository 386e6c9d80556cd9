#pragma once

#include <sstream>

#include "AwsCore/Utils/Logging/LogLevel.h"

namespace Aws
{
namespace Utils
{
namespace Logging
{
// Where the layer's own log statements go; installed by InitAPI from the options' factory.
class LogSystemInterface
{
public:
    virtual ~LogSystemInterface() = default;
    virtual LogLevel GetLogLevel() const = 0;
    // printf-style statement.
    virtual void Log(LogLevel in_level, const char* in_tag, const char* in_format, ...) = 0;
    virtual void LogStream(LogLevel in_level, const char* in_tag, const std::ostringstream& in_message) = 0;
    virtual void Flush() = 0;
};
}  // namespace Logging
}  // namespace Utils
}  // namespace Aws
