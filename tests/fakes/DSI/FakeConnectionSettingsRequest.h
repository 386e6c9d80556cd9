// A connect request holding a settings map that a test fills, as the ODBC layer would hand it over.
#pragma once

#include "DSI/DSIConnectionSettings.h"

namespace Orlek
{
namespace DSI
{
namespace Fake
{

class FakeConnectionSettingsRequest : public ConnectionSettingsRequest
{
public:
    void AddOrUpdateConnectionSetting(const Support::orlek_wstring& in_name,
                                      const Support::Variant& in_value) override
    {
        m_settings[in_name] = in_value;
    }
    const DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    const DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_odbc; }
    bool HasOdbcSettings() const override { return false; }
    bool IsUserInputSetting(const Support::orlek_wstring&) const override { return true; }
    void RemoveConnectionSetting(const Support::orlek_wstring& in_name) override { m_settings.erase(in_name); }
    bool AreSettingsModifiable() const override { return true; }

    DSIConnSettingRequestMap m_settings;
    DSIConnSettingRequestMap m_odbc;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
