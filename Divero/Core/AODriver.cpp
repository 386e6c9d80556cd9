// The Divero driver: driver log, message files, product lines and driver properties.
#include "Divero/Core/AODriver.h"

#include "DSI/DSIMessageSource.h"
#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/Core/AOEnvironment.h"
#include "Divero/Core/AOUtilities.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "DriverSupport/Core/DSMessageComponents.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Trace.h"

#include <unistd.h>

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AODriver";

// Uses m_log directly and, unlike the connection's GetLog(), does not create it. It must not be
// used before the constructor has attached the log.
#define AO_DRIVER_ENTRANCE(function)                       \
    do                                                     \
    {                                                      \
        ORLEK_TRACE(4, "Core/AODriver");                   \
        AO_LOG_ENTRANCE(m_log.Get(), LOG_CLASS, function); \
    } while (0)
}  // namespace

AODriver::AODriver()
{
    // Comes first, since the entrance line and LogProductInfo below both write to this log.
    m_log.Attach(DriverSupport::DSLoggerFactory::CreateLogger(
        DriverSupport::DSProductHelper::GetStandardizedDriverLogFileName()));
    AO_DRIVER_ENTRANCE("AODriver");
    DSI::DSIMessageSource& messages = GetDSIMessageSource();
    // Ties each message file to the component id its messages belong to. A new component with
    // messages of its own needs a line here.
    messages.RegisterMessages("AOMessages", AO_ERROR_COMPONENT);
    messages.RegisterMessages("DSMessages", DriverSupport::DS_COMPONENT_ID);
    messages.RegisterMessages("DSIamMessages", DriverIamSupport::IAM_COMPONENT_ID);
    DriverSupport::DSProductHelper::LogProductInfo(*m_log);
    const Support::orlek_wstring& vendor = DriverSupport::DSProductHelper::GetVendorName();
    // An empty vendor name is not passed on, so the message source keeps the name it has.
    if (!vendor.IsEmpty())
    {
        messages.SetVendorName(vendor);
    }
    SetDriverPropertyValues();
}

AODriver::~AODriver()
{
    // The log can still be written to here: members are destroyed only after the destructor's
    // body.
    AO_DRIVER_ENTRANCE("~AODriver");
}

Support::ILogger* AODriver::GetDriverLog()
{
    return m_log.Get();
}

DSI::IEnvironment* AODriver::CreateEnvironment()
{
    AO_DRIVER_ENTRANCE("CreateEnvironment");
    return new AOEnvironment(this);
}

void AODriver::SetDriverPropertyValues()
{
    SetProperty(DSI::DSI_DRIVER_DRIVER_NAME, Support::AttributeData::MakeNewWStringAttributeData(
                                                 DriverSupport::DSProductHelper::GetDriverName()));
    SetProperty(DSI::DSI_DRIVER_QUERY_LOGGING, Support::AttributeData::MakeNewInt32AttributeData(0));
    // Divero's text is UTF-8 in both kinds of character column.
    SetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING,
                Support::AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF8));
    SetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                Support::AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF8));
    // The suffix is joined to the product's version, so a version of 1.2.3 would be reported as
    // 1.2.3-preview.
    SetProperty(DSI::DSI_DRIVER_DRIVER_VER,
                Support::AttributeData::MakeNewWStringAttributeData(
                    DriverSupport::DSProductHelper::GetVersionNumber() + Support::orlek_wstring("-preview")));
}

DSI::IDriver* CreateDiveroDriver(std::uint64_t& out_instanceId)
{
    // The process id serves as the instance id, so drivers created in the same process get the
    // same one. A process id is positive, so the casts keep its value: 4242 stays 4242.
    out_instanceId = static_cast<std::uint64_t>(static_cast<std::int64_t>(::getpid()));
    // Has to come before the driver is built, whose constructor already asks DSProductHelper for
    // the log file name, the vendor and the version.
    AOUtilities::SetProductInfo();
    return new AODriver();
}
}  // namespace Divero
}  // namespace Orlek
