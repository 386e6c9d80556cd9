// The browse-connect exchange of the connection settings: later pairs, restarts and undo copies.
#include "ODBC/ConnectionSettings/ConnectionSettings.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <string>

namespace Orlek
{
namespace ODBC
{

using Support::ConnectionSetting;
using Support::ConnSettingMap;
using Support::ConnSettingResponseMap;
using Support::orlek_wstring;

namespace
{

// "?" as the first allowed value accepts anything; values compare exactly.
bool IsAllowed(const ConnectionSetting& in_setting, const orlek_wstring& in_value)
{
    const std::vector<Support::Variant>& values = in_setting.GetValues();
    if (values.empty())
    {
        // A setting without choices names no constraint.
        return true;
    }
    if (orlek_wstring("?") == values[0].GetWStringValue())
    {
        return true;
    }
    for (const Support::Variant& allowed : values)
    {
        if (allowed.GetWStringValue() == in_value)
        {
            return true;
        }
    }
    return false;
}

}  // namespace

// The string is parsed into two maps, and CheckRequestCSMap judges the parsed values before
// anything is stored. A refusal, whether returned as false or thrown, therefore leaves both the
// master and the user input settings as they were.
bool ConnectionSettings::AddAdditionalSettings(Connection*, const orlek_wstring& in_connectionString)
{
    const orlek_wstring::CaseInsensitiveComparator comparator(GetSemanticsBehaviour());
    ConnSettingMap values(comparator);
    ConnSettingMap writtenValues(comparator);
    Support::ConnectionSettingParser::ParseConnectionString(in_connectionString, values, writtenValues);
    if (!CheckRequestCSMap(nullptr, values))
    {
        return false;
    }
    for (const ConnSettingMap::value_type& entry : values)
    {
        LogEntry("AddAdditionalSettings", "Adding", entry.first, entry.second);
        // insert does not replace an entry, so a key that the master settings already hold keeps
        // its earlier value.
        m_masterSettings.insert(entry);
    }
    for (const ConnSettingMap::value_type& entry : writtenValues)
    {
        m_userInputSettings.insert(entry);
    }
    return true;
}

// The check works by elimination on a copy of the input. The first loop takes out each required
// setting, and whatever is left must be a requested optional one. If UID is required and one
// optional setting is supplied with it, the first loop removes UID, the second removes the
// optional entry, and the empty map means success. A missing required key or a value that is not
// allowed returns false, while a key that nobody requested throws. An optional setting that is not
// supplied is no error.
bool ConnectionSettings::CheckRequestCSMap(Connection*, const ConnSettingMap& in_settings)
{
    // Empty input is refused even when no required setting is outstanding.
    if (in_settings.empty())
    {
        LogError("CheckRequestCSMap", "%s", "Input map is empty.");
        return false;
    }
    ConnSettingMap remaining(in_settings);
    for (ConnSettingResponseMap::const_iterator it = m_requiredUnknownSettings.begin();
         it != m_requiredUnknownSettings.end(); ++it)
    {
        ConnSettingMap::iterator supplied = remaining.find(it->first);
        if (remaining.end() == supplied)
        {
            LogError("CheckRequestCSMap", "Missing required setting \"%s\"", Utf8(it->first).c_str());
            return false;
        }
        if (!IsAllowed(*it->second, supplied->second.GetWStringValue()))
        {
            // The texts for the message are built inside this test, so they cost nothing when
            // errors are not logged.
            if (IsWritten(Support::LOG_ERROR))
            {
                LogError("CheckRequestCSMap",
                         "Could not find match for \"%s\" in allowed values for required setting: \"%s\"",
                         Shown(it->first, supplied->second.GetStringValue()).c_str(),
                         Utf8(it->first).c_str());
            }
            return false;
        }
        remaining.erase(supplied);
    }
    while (!remaining.empty())
    {
        const ConnSettingMap::iterator supplied = remaining.begin();
        ConnSettingResponseMap::const_iterator optional = m_optionalUnknownSettings.find(supplied->first);
        if (m_optionalUnknownSettings.end() == optional)
        {
            const std::string key = ShownKey(supplied->first);
            const std::vector<orlek_wstring> params = {
                orlek_wstring(key.data(), static_cast<std::int32_t>(key.size()), Support::ENC_UTF8)};
            // Both cases throw, but the message key tells a key that the settings already hold
            // apart from one that was not requested at all.
            if (m_masterSettings.end() != m_masterSettings.find(supplied->first))
            {
                ORLEK_THROW(ODBCInternalException(MSG_KEY("ConnAttrAlreadyPresent"), params));
            }
            ORLEK_THROW(ODBCInternalException(MSG_KEY("NonRequestedConnAttr"), params));
        }
        if (!IsAllowed(*optional->second, supplied->second.GetWStringValue()))
        {
            if (IsWritten(Support::LOG_ERROR))
            {
                LogError("CheckRequestCSMap",
                         "Could not find match for \"%s\" in allowed values for optional setting: \"%s\"",
                         Shown(supplied->first, supplied->second.GetStringValue()).c_str(),
                         ShownKey(supplied->first).c_str());
            }
            return false;
        }
        remaining.erase(supplied);
    }
    return true;
}

// Restarts from the one pair the attempt began with: its key and value are joined into a single
// "key=value" string and given to LoadSettings. While m_isSettingClear is set there is nothing to
// reduce. A missing pair goes to orlek_abort, because the last line dereferences the found entry.
void ConnectionSettings::RemoveExceptDSNOrDriver()
{
    if (m_isSettingClear)
    {
        return;
    }
    const char* const key = m_isDriverFirst ? Support::DRIVER_STR : Support::DSN_STR;
    ConnSettingMap::const_iterator entry = m_userInputSettings.find(orlek_wstring(key));
    if (m_userInputSettings.end() == entry)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                      m_isDriverFirst ? "driverEntry != m_userInputSettings.end()"
                                      : "dsnEntry != m_userInputSettings.end()");
    }
    LoadSettings(orlek_wstring(key) + orlek_wstring("=") + entry->second.GetWStringValue());
}

// The credentials leave both maps, and the outstanding requests are emptied with them. Until new
// requests are filled in, CheckRequestCSMap has no key to accept and throws for any input that is
// not empty.
void ConnectionSettings::RemoveUidPwdSettings()
{
    for (const char* key : {"UID", "PWD"})
    {
        m_masterSettings.erase(orlek_wstring(key));
        m_userInputSettings.erase(orlek_wstring(key));
    }
    m_requiredUnknownSettings.DeleteClear();
    m_optionalUnknownSettings.DeleteClear();
}

// The copy is built on the same connection and filled through operator=, and it belongs to the
// caller.
Support::AutoPtr<ConnectionSettings> ConnectionSettings::Clone() const
{
    Support::AutoPtr<ConnectionSettings> copy(
        new ConnectionSettings(m_connection, orlek_wstring::CASE_INSENSITIVE_DEFAULT));
    *copy = *this;
    return copy;
}

// m_connection is not assigned, so the target stays with its own connection. The undo copies made
// by Clone come through here, so a new member that belongs to an attempt's state must be added
// here as well.
ConnectionSettings& ConnectionSettings::operator=(const ConnectionSettings& in_other)
{
    // Without this test, a self-assignment would empty the request maps before CopyInto reads
    // them.
    if (this == &in_other)
    {
        return *this;
    }
    m_masterSettings = in_other.m_masterSettings;
    m_userInputSettings = in_other.m_userInputSettings;
    m_odbcSectionSettings = in_other.m_odbcSectionSettings;
    m_requiredUnknownSettings.DeleteClear();
    CopyInto(in_other.m_requiredUnknownSettings, m_requiredUnknownSettings);
    m_optionalUnknownSettings.DeleteClear();
    CopyInto(in_other.m_optionalUnknownSettings, m_optionalUnknownSettings);
    m_isSettingClear = in_other.m_isSettingClear;
    m_isDriverFirst = in_other.m_isDriverFirst;
    return *this;
}

}  // namespace ODBC
}  // namespace Orlek
