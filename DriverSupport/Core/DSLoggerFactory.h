// The driver's file loggers and exception texts for log lines.
#pragma once

#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
class ErrorException;
class ILogger;
}  // namespace Support

namespace DriverSupport
{

class DSLoggerFactory
{
public:
    // A new file logger, owned by the caller, named by the driver's log prefix and in_fileName.
    static Support::ILogger* CreateLogger(const Support::orlek_wstring& in_fileName);

    // The exception's text in US English; empty before a driver object exists.
    static Support::orlek_wstring GetErrorMessageEnUS(const Support::ErrorException& in_exception);

    // Activity ids are not used by this driver.
    static void SetActivityId(const Support::orlek_wstring& in_activityId, Support::ILogger& in_logger);
};

}  // namespace DriverSupport
}  // namespace Orlek
