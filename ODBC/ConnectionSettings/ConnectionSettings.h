// The settings of one connection attempt and their negotiation with the data source.
#pragma once

#include "ODBC/ConnectionSettings/ODBCConnectionSettingsRequest.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/LogLevel.h"

#include <sql.h>

#include <cstdarg>
#include <string>

namespace Orlek
{
namespace ODBC
{

class Connection;

// Built from SQLConnect's arguments or from a connection string, merged with
// the data source's odbc.ini section (and, for a connection string, the
// section "ODBC"); asks the data source which settings are still needed and
// writes the texts that go back to the application. The maps:
// - master: everything handed to the data source (values unescaped);
// - user input: what the application typed (values raw): the result string;
// - required and optional unknowns: what the data source still asks for;
// - ODBC section: the section "ODBC", handed over apart.
class ConnectionSettings
{
public:
    ConnectionSettings(const Support::orlek_wstring& in_connectionString, Connection& in_connection);
    ConnectionSettings(const Support::orlek_wstring& in_dataSourceName,
                       const Support::orlek_wstring& in_userName, const Support::orlek_wstring& in_password,
                       Connection& in_connection);
    ~ConnectionSettings();

    ConnectionSettings(const ConnectionSettings&) = delete;
    // Replaces the contents; the connection stays.
    ConnectionSettings& operator=(const ConnectionSettings& in_other);

    // Empties every map and loads the string, its DSN section and the section "ODBC".
    void LoadSettings(const Support::orlek_wstring& in_connectionString);

    ODBCConnectionSettingsRequest GetConnectionSettingRequest();
    // Asks the data source what is still needed; 08001 "UnableToEstConn"
    // when it asks again for a setting the request holds.
    void UpdateSettings(Connection* in_connection);
    // SQL_NO_DATA when the data source's dialog is cancelled (or there is none).
    SQLRETURN UpdateSettingsWithDialog(Connection* in_connection, void* in_windowHandle,
                                       SQLUSMALLINT in_driverCompletion);
    bool IsRequiredUnknownSettingsEmpty() const { return m_requiredUnknownSettings.empty(); }

    // "{[KEY] [KEY]}" of the missing required settings.
    Support::orlek_wstring GetMissingRequiredSettingsAsString() const;
    // The same for the credentials among them; empty when there are none.
    Support::orlek_wstring GetMissingCredentialsAsString(Connection& in_connection) const;

    // Writes the whole string (true) or, while required settings are
    // missing, the browse request (false) into the application's buffer.
    bool GetResultConnectionString(Connection& in_connection, bool& out_isTruncated, SQLWCHAR* out_buffer,
                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length);
    // The whole string; "GenErr" while required settings are missing.
    Support::orlek_wstring GetResultConnectionString(Connection& in_connection);

    const Support::ConnSettingMap& GetMasterSettings() const { return m_masterSettings; }
    const Support::ConnSettingMap& GetUserInputSettings() const { return m_userInputSettings; }
    const Support::ConnSettingMap& GetOdbcSectionSettings() const { return m_odbcSectionSettings; }

    // Browse-connect: checks the pairs of a later call against what was
    // asked for and adds them; false (nothing changed) when they do not fit.
    bool AddAdditionalSettings(Connection* in_connection, const Support::orlek_wstring& in_connectionString);
    bool CheckRequestCSMap(Connection* in_connection, const Support::ConnSettingMap& in_settings);
    // Starts again from the DSN (or DRIVER) pair alone.
    void RemoveExceptDSNOrDriver();
    void RemoveUidPwdSettings();
    Support::AutoPtr<ConnectionSettings> Clone() const;
    bool IsSettingClear() const { return m_isSettingClear; }

    // A key or value for a log line.
    static std::string Utf8(const Support::orlek_wstring& in_text);
    // A key the application wrote, as a log line or a message shows it: none of the text that a stray ';'
    // glued to it.
    static std::string ShownKey(const Support::orlek_wstring& in_key);

private:
    ConnectionSettings(Connection& in_connection,
                       Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);

    Support::orlek_wstring::CaseInsensitiveBehaviour GetSemanticsBehaviour();
    void ClearMaps(Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);
    void LoadDSNSettings(const Support::orlek_wstring& in_dataSourceName);
    void LoadODBCSettings();
    void LoadFromOdbcIni(const Support::orlek_wstring& in_section, Support::ConnSettingMap& io_settings);
    void MergeMapContents(const Support::ConnSettingMap& in_settings);
    void MergeMapContents(Support::ConnSettingResponseMap& io_response);
    void MergeResponseEntry(const Support::orlek_wstring& in_key,
                            const Support::ConnectionSetting& in_setting);
    void MergeMapContents(const ODBCConnectionSettingsRequest& in_request);
    void FillResponseWithUnknowns(Support::ConnSettingResponseMap& out_response) const;
    // Adds copies of the source's settings to the target.
    static void CopyInto(const Support::ConnSettingResponseMap& in_source,
                         Support::ConnSettingResponseMap& io_target);
    Support::orlek_wstring RetrieveWholeConnectionString();
    Support::orlek_wstring RetrieveUnknownsAsConnectionString() const;
    bool IsSensitive(const Support::orlek_wstring& in_key);
    // A value as every settings line shows it: in_mask in place of the value of a key the data source calls
    // sensitive, and any other value without the user information of the addresses in it.
    std::string Shown(const Support::orlek_wstring& in_key, const std::string& in_value,
                      const char* in_mask = "***");
    // Whether a line of that level reaches the trace or the connection's log. What only a line shows is
    // built after this says so: showing a setting asks the data source about its key and scans its value,
    // on every connect.
    bool IsWritten(Support::LogLevel in_level);
    // An INFO line "<label> setting: "KEY" = "value"", built only when it is written.
    void LogEntry(const char* in_functionName, const char* in_label, const Support::orlek_wstring& in_key,
                  const Support::Variant& in_value, const char* in_mask = "***");
    void LogMap(const Support::ConnSettingMap& in_settings, const char* in_functionName,
                const char* in_label);
    void LogSetting(const char* in_functionName, const char* in_format, ...)
        __attribute__((format(printf, 3, 4)));
    void LogError(const char* in_functionName, const char* in_format, ...)
        __attribute__((format(printf, 3, 4)));
    void Write(Support::LogLevel in_level, const char* in_functionName, const char* in_format,
               va_list in_arguments);

    Connection& m_connection;
    Support::ConnSettingMap m_masterSettings;
    Support::ConnSettingResponseMap m_requiredUnknownSettings;
    Support::ConnSettingResponseMap m_optionalUnknownSettings;
    Support::ConnSettingMap m_userInputSettings;
    Support::ConnSettingMap m_odbcSectionSettings;
    bool m_isSettingClear;
    bool m_isDriverFirst;
};

}  // namespace ODBC
}  // namespace Orlek
