// The driver's file loggers and exception texts for log lines.
#include "DriverSupport/Core/DSLoggerFactory.h"

#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIFileLogger.h"
#include "Support/ErrorException.h"

namespace Orlek
{
namespace DriverSupport
{

Support::ILogger* DSLoggerFactory::CreateLogger(const Support::orlek_wstring& in_fileName)
{
    const Support::orlek_wstring name = DSI::DSIDriver::GetDriverLogPrefix() + in_fileName;
    return new DSI::DSIFileLogger(name.GetAsAnsiString(Support::ENC_UTF8));
}

Support::orlek_wstring DSLoggerFactory::GetErrorMessageEnUS(const Support::ErrorException& in_exception)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return Support::orlek_wstring(L"");
    }
    // Loading the text changes an exception; the caller's stays as it was.
    Support::ErrorException copy(in_exception);
    return copy.GetMessageText(driver->GetMessageSource(), "en-US");
}

void DSLoggerFactory::SetActivityId(const Support::orlek_wstring&, Support::ILogger&) {}

}  // namespace DriverSupport
}  // namespace Orlek
