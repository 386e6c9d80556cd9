// The view of one connect attempt's settings that the data source receives.
#pragma once

#include "DSI/DSIConnectionSettings.h"
#include "Support/ConnectionSettingParser.h"

#include <set>

namespace Orlek
{
namespace ODBC
{

// Refers to the settings' own maps, so that every change the data source
// makes through it changes the settings; lives for one call.
class ODBCConnectionSettingsRequest : public DSI::ConnectionSettingsRequest
{
public:
    ODBCConnectionSettingsRequest(Support::ConnSettingMap& io_settings,
                                  const Support::ConnSettingMap& in_odbcSettings,
                                  const Support::ConnSettingMap& in_userInputSettings);

    void AddOrUpdateConnectionSetting(const Support::orlek_wstring& in_name,
                                      const Support::Variant& in_value) override;
    const DSI::DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    const DSI::DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_odbcSettings; }
    bool HasOdbcSettings() const override { return true; }
    bool IsUserInputSetting(const Support::orlek_wstring& in_name) const override;
    void RemoveConnectionSetting(const Support::orlek_wstring& in_name) override;
    bool AreSettingsModifiable() const override { return true; }

private:
    Support::ConnSettingMap& m_settings;
    const Support::ConnSettingMap& m_odbcSettings;
    std::set<Support::orlek_wstring, Support::orlek_wstring::CaseInsensitiveComparator> m_userInputKeys;
};

}  // namespace ODBC
}  // namespace Orlek
