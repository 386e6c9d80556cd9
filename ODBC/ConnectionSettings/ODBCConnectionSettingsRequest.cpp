// The view of one connect attempt's settings that the data source receives.
#include "ODBC/ConnectionSettings/ODBCConnectionSettingsRequest.h"

namespace Orlek
{
namespace ODBC
{

ODBCConnectionSettingsRequest::ODBCConnectionSettingsRequest(
    Support::ConnSettingMap& io_settings, const Support::ConnSettingMap& in_odbcSettings,
    const Support::ConnSettingMap& in_userInputSettings)
    : m_settings(io_settings), m_odbcSettings(in_odbcSettings)
{
    // Just the keys are copied, so later marks and removals in this object do not reach the
    // caller's user input map. The two settings maps are held by reference and must outlive the
    // object.
    for (const Support::ConnSettingMap::value_type& entry : in_userInputSettings)
    {
        m_userInputKeys.insert(entry.first);
    }
}

// A new or changed value is stored, and its key then counts as user input. Setting a value equal
// to the present one returns early, so that key keeps whatever mark it had.
void ODBCConnectionSettingsRequest::AddOrUpdateConnectionSetting(const Support::orlek_wstring& in_name,
                                                                 const Support::Variant& in_value)
{
    Support::ConnSettingMap::iterator found = m_settings.find(in_name);
    if ((m_settings.end() != found) && !(found->second != in_value))
    {
        return;
    }
    m_settings[in_name] = in_value;
    m_userInputKeys.insert(in_name);
}

bool ODBCConnectionSettingsRequest::IsUserInputSetting(const Support::orlek_wstring& in_name) const
{
    return m_userInputKeys.end() != m_userInputKeys.find(in_name);
}

// The key loses its user input mark together with its value. For a name without a setting, the
// marks stay untouched.
void ODBCConnectionSettingsRequest::RemoveConnectionSetting(const Support::orlek_wstring& in_name)
{
    Support::ConnSettingMap::iterator found = m_settings.find(in_name);
    if (m_settings.end() == found)
    {
        return;
    }
    m_settings.erase(found);
    m_userInputKeys.erase(in_name);
}

}  // namespace ODBC
}  // namespace Orlek
