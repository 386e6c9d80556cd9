// The reading of every Divero connection key into DiveroSettings, and the keys requested when missing.
#pragma once

#include "DSI/DSITypes.h"
#include "Divero/Core/DiveroSettings.h"
#include "DriverSupport/Core/DSConnectionSettingProperties.h"

namespace Orlek
{
namespace Support
{
class ILogger;
}
namespace DSI
{
class IConnection;
}

namespace Divero
{

// Reads the keys in their fixed order on top of io_settings' current values.
// The connection may be null; when given, its connection timeout is the
// default of ConnectTimeout and a catalog other than "AwsDataCatalog" becomes
// its current catalog. Warnings go to in_log (may be null). Reader errors pass
// on; the fields read before keep their new values.
void ReadDiveroSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                        const DriverSupport::DSConnectionSettingProperties& in_properties,
                        DSI::IConnection* in_connection, Support::ILogger* in_log, DiveroSettings& io_settings);

// Adds a required or optional request for each Divero key that the settings lack.
void UpdateDiveroSettingsRequests(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& io_requests, Support::ILogger* in_log,
                                  const DriverSupport::DSConnectionSettingProperties& in_properties);

}  // namespace Divero
}  // namespace Orlek
