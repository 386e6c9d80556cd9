// The settings of one connection attempt: loading, negotiation with the data source, result texts.
#include "ODBC/ConnectionSettings/ConnectionSettings.h"

#include "DSI/DSIConnectionSettings.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ODBCIniReader.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/TraceError.h"

#include <sqlext.h>

#include <cstdio>
#include <string>
#include <vector>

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

// Gathers the key/value pairs for connecting to a data source, asks the data source what it still
// needs, and builds the texts returned to the application. The constructors fill the master and
// user-input maps from the application first and add odbc.ini values behind them, so typed values
// win. UpdateSettings and UpdateSettingsWithDialog then send a request built from these maps and
// sort the answer: settled values go back into both maps, open questions into the required and
// optional unknowns. The result-string methods read those unknowns, so they are meaningful only
// after a negotiation. Response maps hold owned pointers that are freed explicitly on each path,
// and log lines mask values whose keys the data source calls sensitive.
const char* const CLASS_NAME = "ConnectionSettings";

orlek_wstring OdbcSection()
{
    return orlek_wstring("ODBC");
}

// Formats into a stack buffer first and allocates only when the text does not fit. A length of
// 1023 still fits beside the terminator; 1024 takes the heap path. A formatting error yields an
// empty string.
std::string Format(const char* in_format, va_list in_arguments)
{
    char buffer[1024];
    va_list copy;
    // Each vsnprintf call consumes the list it is given, so both passes work on a copy and
    // in_arguments stays usable for the second.
    va_copy(copy, in_arguments);
    const int length = std::vsnprintf(buffer, sizeof(buffer), in_format, copy);
    va_end(copy);
    if ((length < 0) || (static_cast<std::size_t>(length) < sizeof(buffer)))
    {
        return (length < 0) ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
    }
    // The extra byte holds the terminator that vsnprintf writes; the returned string is built from
    // length alone and leaves it out.
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    va_copy(copy, in_arguments);
    std::vsnprintf(large.data(), large.size(), in_format, copy);
    va_end(copy);
    return std::string(large.data(), static_cast<std::size_t>(length));
}

// Keys UID and PWD give "{[UID] [PWD]}", and an empty list gives "{}". Callers that want an empty
// text for no keys must test for that themselves.
orlek_wstring Bracketed(const std::vector<orlek_wstring>& in_keys)
{
    orlek_wstring text("{");
    for (std::size_t i = 0; i < in_keys.size(); ++i)
    {
        if (0 != i)
        {
            text += orlek_wstring(" ");
        }
        text += orlek_wstring("[") + in_keys[i] + orlek_wstring("]");
    }
    return text + orlek_wstring("}");
}

// For response maps local to a negotiation. The merge methods take copies of the settings, so
// freeing the originals here leaves the members intact.
void DeleteResponse(ConnSettingResponseMap& io_response)
{
    io_response.DeleteClear();
}

}  // namespace

// Common base of the two public constructors. Once it has finished, the object counts as
// constructed, so an exception thrown later in a delegating constructor's body still runs the
// destructor.
ConnectionSettings::ConnectionSettings(Connection& in_connection,
                                       orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
    : m_connection(in_connection),
      m_masterSettings(orlek_wstring::CaseInsensitiveComparator(in_behaviour)),
      m_userInputSettings(orlek_wstring::CaseInsensitiveComparator(in_behaviour)),
      m_odbcSectionSettings(orlek_wstring::CaseInsensitiveComparator(in_behaviour)),
      m_isSettingClear(true),
      m_isDriverFirst(false)
{
}

// The default comparator is only a starting point: LoadSettings rebuilds the maps with the
// behaviour the data source's semantics ask for before it parses anything.
ConnectionSettings::ConnectionSettings(const orlek_wstring& in_connectionString, Connection& in_connection)
    : ConnectionSettings(in_connection, orlek_wstring::CASE_INSENSITIVE_DEFAULT)
{
    LoadSettings(in_connectionString);
}

// Stores the arguments first and merges the DSN section afterwards with an insert that keeps
// existing keys. With UID "ann" passed and UID=bob in the section, the master map keeps "ann".
// Section values do not enter the user-input map here, and the section "ODBC" is not read on this
// path.
ConnectionSettings::ConnectionSettings(const orlek_wstring& in_dataSourceName,
                                       const orlek_wstring& in_userName, const orlek_wstring& in_password,
                                       Connection& in_connection)
    : ConnectionSettings(in_connection, orlek_wstring::CASE_INSENSITIVE_DEFAULT)
{
    const orlek_wstring dsnKey("DSN");
    m_masterSettings[dsnKey] = in_dataSourceName;
    m_userInputSettings[dsnKey] = in_dataSourceName;
    LogSetting("ConnectionSettings", "DSN = \"%s\"", Utf8(in_dataSourceName).c_str());
    const orlek_wstring uidKey("UID");
    // Null and empty differ: a null name leaves the key absent, so the DSN section can supply it,
    // while an empty one is stored and blocks the section's value.
    if (!in_userName.IsNull())
    {
        m_masterSettings[uidKey] = in_userName;
        m_userInputSettings[uidKey] = in_userName;
        // Tested first because Shown would otherwise query the data source about the key even when
        // no line is written.
        if (IsWritten(Support::LOG_INFO))
        {
            LogSetting("ConnectionSettings", "UID = \"%s\"",
                       Shown(uidKey, Utf8(in_userName), "*****").c_str());
        }
    }
    if (!in_password.IsNull())
    {
        const orlek_wstring pwdKey("PWD");
        m_masterSettings[pwdKey] = in_password;
        m_userInputSettings[pwdKey] = in_password;
        // Only the fact that a password was given is logged, whatever the data source says about
        // the key's sensitivity.
        LogSetting("ConnectionSettings", "%s", "PWD specified.");
    }
    ODBCIniReader::KeyValueMap section{orlek_wstring::CaseInsensitiveComparator(GetSemanticsBehaviour())};
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::SOURCE_ODBC_INI, in_dataSourceName, section);
    for (const ConnSettingMap::value_type& entry : section)
    {
        LogEntry("ConnectionSettings", "DSN", entry.first, entry.second, "*****");
    }
    MergeMapContents(section);
    m_isSettingClear = false;
}

// The unknown maps hold raw owned pointers, so their settings must be deleted explicitly; the
// value maps release their own contents.
ConnectionSettings::~ConnectionSettings()
{
    m_isSettingClear = true;
    m_requiredUnknownSettings.DeleteClear();
    m_optionalUnknownSettings.DeleteClear();
}

// Falls back to the default comparison when the driver supplies no semantics object. Maps built
// from this result decide whether two spellings of a key are the same entry.
orlek_wstring::CaseInsensitiveBehaviour ConnectionSettings::GetSemanticsBehaviour()
{
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    return (nullptr == semantics)
               ? orlek_wstring::CASE_INSENSITIVE_DEFAULT
               : semantics->GetCaseInsensitiveBehaviourForConnSettings(&m_connection.GetDSIConnection());
}

// The value maps are replaced rather than just emptied, because the comparator belongs to the map
// and a new behaviour has to come in with a new one. The unknowns are deleted through their owner
// maps.
void ConnectionSettings::ClearMaps(orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const orlek_wstring::CaseInsensitiveComparator comparator(in_behaviour);
    m_requiredUnknownSettings.DeleteClear();
    m_optionalUnknownSettings.DeleteClear();
    m_masterSettings = ConnSettingMap(comparator);
    m_userInputSettings = ConnSettingMap(comparator);
    m_odbcSectionSettings = ConnSettingMap(comparator);
}

// Two routes: when the parser reports that the driver comes first, the string stands alone and
// odbc.ini is not read; otherwise a DSN pair is mandatory and its section and the section "ODBC"
// are loaded. The parser's verdict is kept in m_isDriverFirst because building the result string
// needs it later.
void ConnectionSettings::LoadSettings(const orlek_wstring& in_connectionString)
{
    ClearMaps(GetSemanticsBehaviour());
    // Stays true until the last statement, so a load that throws part way leaves the object marked
    // as clear even though parsed pairs may already be in the maps.
    m_isSettingClear = true;
    m_isDriverFirst = Support::ConnectionSettingParser::ParseConnectionString(
        in_connectionString, m_masterSettings, m_userInputSettings);
    LogMap(m_masterSettings, "LoadSettings", "ConnString");
    if (m_isDriverFirst)
    {
        // The later code relies on the parser's promise that a driver-first string really contains
        // a DRIVER pair.
        ORLEK_ASSERT(m_masterSettings.end() != m_masterSettings.find(orlek_wstring(Support::DRIVER_STR)));
    }
    else
    {
        ConnSettingMap::const_iterator dsn = m_masterSettings.find(orlek_wstring(Support::DSN_STR));
        if (m_masterSettings.end() == dsn)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidConnStr")));
        }
        LoadDSNSettings(dsn->second.GetWStringValue());
        LoadODBCSettings();
        LogMap(m_masterSettings, "MergedLoadSettings", "Master");
    }
    m_isSettingClear = false;
}

// Reads into a temporary map so that the sensitive-value hook has finished before anything reaches
// the master map. If the hook throws, nothing of the section is merged.
void ConnectionSettings::LoadDSNSettings(const orlek_wstring& in_dataSourceName)
{
    ConnSettingMap section{orlek_wstring::CaseInsensitiveComparator(GetSemanticsBehaviour())};
    LoadFromOdbcIni(in_dataSourceName, section);
    MergeMapContents(section);
}

// Fills its own map directly, without a merge, so these values never compete with DSN or typed
// values in the master map.
void ConnectionSettings::LoadODBCSettings()
{
    LoadFromOdbcIni(OdbcSection(), m_odbcSectionSettings);
}

// Reads a section and then visits its entries: each is logged as it was read, and sensitive ones
// of a data source section are passed to the semantics hook, which may replace the value. Without
// a semantics object the values stay as read.
void ConnectionSettings::LoadFromOdbcIni(const orlek_wstring& in_section, ConnSettingMap& io_settings)
{
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::SOURCE_ODBC_INI, in_section, io_settings);
    const bool isOdbcSection = in_section.IsEqual(OdbcSection(), false);
    // Converted only when a line will be written, since nothing but the log uses it.
    const std::string section = IsWritten(Support::LOG_INFO) ? Utf8(in_section) : std::string();
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    for (ConnSettingMap::value_type& entry : io_settings)
    {
        LogEntry("LoadSettings", section.c_str(), entry.first, entry.second);
        // Only the data source's own sections go through its hook for sensitive values.
        if (isOdbcSection || !IsSensitive(entry.first) || (nullptr == semantics))
        {
            continue;
        }
        try
        {
            // The hook works on a local copy, and the entry is assigned only after it returns, so
            // a throwing hook does not leave a half-changed value behind through this argument.
            orlek_wstring value = entry.second.GetWStringValue();
            semantics->GetSensitiveKeyValue(&m_connection.GetDSIConnection(), entry.first, value,
                                            io_settings);
            entry.second = value;
        }
        catch (const Support::ErrorException& e)
        {
            ORLEK_ERROR_TRACE(e);
            // Names the key but not its value, then passes the same exception on, so the caller's
            // load fails.
            LogError("LoadFromOdbcIni", "Sensitive key handling failed for key \"%s\".",
                     ShownKey(entry.first).c_str());
            throw;
        }
    }
}

// insert leaves a key that is already present untouched, so whichever source was merged first
// wins. This is what gives the application's values precedence over odbc.ini.
void ConnectionSettings::MergeMapContents(const ConnSettingMap& in_settings)
{
    for (const ConnSettingMap::value_type& entry : in_settings)
    {
        m_masterSettings.insert(entry);
    }
}

ODBCConnectionSettingsRequest ConnectionSettings::GetConnectionSettingRequest()
{
    return ODBCConnectionSettingsRequest(m_masterSettings, m_odbcSectionSettings, m_userInputSettings);
}

namespace
{

// Fails when the data source asks again for a setting the request already
// holds (with a value, or empty where empty is allowed).
bool CompareRequestResponseMaps(const ConnSettingMap& in_request, const ConnSettingResponseMap& in_response,
                                orlek_wstring& out_missing, Support::ILogger* in_log)
{
    // Collects the keys instead of stopping at the first, so that the error can name them
    // together.
    std::vector<orlek_wstring> reported;
    for (ConnSettingResponseMap::const_iterator it = in_response.begin(); it != in_response.end(); ++it)
    {
        // A processed entry carries a value the data source has settled; it is not a question, so
        // finding its key in the request is no conflict.
        if (it->second->IsProcessed())
        {
            continue;
        }
        if (it->first.IsEmpty())
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("EmptyKeyNameInSettings")));
        }
        ConnSettingMap::const_iterator held = in_request.find(it->first);
        // Asking is legitimate when the key is absent, or held empty while the setting does not
        // accept empty. With UID held as "", a request for UID passes unless it allows empty; with
        // UID held as "ann", it is reported in both cases.
        if ((in_request.end() == held) ||
            (held->second.GetStringValue().empty() && !it->second->AllowsEmpty()))
        {
            continue;
        }
        reported.push_back(it->first);
        ORLEK_TRACE(3, "Missing setting: \"%s\"", ConnectionSettings::Utf8(it->first).c_str());
        if ((nullptr != in_log) && (Support::LOG_INFO <= in_log->GetLogLevel()))
        {
            in_log->LogInfo(ODBC_LOG_NAMESPACE, "<Namespace Scope>", "CompareRequestResponseMaps",
                            "Missing setting: \"%s\"", ConnectionSettings::Utf8(it->first).c_str());
        }
    }
    if (reported.empty())
    {
        return true;
    }
    // Despite the parameter's name, these keys are present in the request; the data source asked
    // for them again. The output is written only when the result is false.
    out_missing = Bracketed(reported);
    return false;
}

}  // namespace

// One round without a dialog: send the request, check the answer, then merge it. Since the check
// comes before the merge, a rejected answer changes neither the value maps nor the stored unknowns
// by way of the merge. Settings still open afterwards are no error here; callers see them through
// IsRequiredUnknownSettingsEmpty.
void ConnectionSettings::UpdateSettings(Connection* in_connection)
{
    LogSetting("UpdateSettings", "%s", "+++++ enter +++++");
    LogMap(m_masterSettings, "UpdateSettings", "masterSettingsMap");
    ODBCConnectionSettingsRequest request = GetConnectionSettingRequest();
    ConnSettingResponseMap response;
    try
    {
        in_connection->GetDSIConnection().UpdateConnectionSettings(request, response);
        orlek_wstring missing;
        if (!CompareRequestResponseMaps(request.GetSettings(), response, missing, in_connection->GetLog()))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_UNABLE_TO_CONNECT, Support::ODBC_ERROR,
                                                MSG_KEY("UnableToEstConn"), {missing}));
        }
        MergeMapContents(response);
    }
    catch (...)
    {
        // The response is local but its settings are owned pointers, so the failure path must free
        // them before rethrowing, including after the throw in the check above.
        DeleteResponse(response);
        throw;
    }
    DeleteResponse(response);
    LogSetting("UpdateSettings", "%s", "----- exit -----");
}

// The unknowns describe the latest answer only, so those of the previous round are dropped first.
// An answer without open questions therefore leaves both maps empty, which marks the settings as
// complete. If an entry throws, the entries before it stay merged.
void ConnectionSettings::MergeMapContents(ConnSettingResponseMap& io_response)
{
    m_requiredUnknownSettings.DeleteClear();
    m_optionalUnknownSettings.DeleteClear();
    for (ConnSettingResponseMap::const_iterator it = io_response.begin(); it != io_response.end(); ++it)
    {
        if (nullptr == it->second)
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "connSetting");
        }
        MergeResponseEntry(it->first, *it->second);
    }
}

// Routes one answer: an optional or required setting is an open question and is kept as an
// unknown, while anything else counts as settled and must carry exactly one value.
void ConnectionSettings::MergeResponseEntry(const orlek_wstring& in_key, const ConnectionSetting& in_setting)
{
    if (in_setting.IsOptional() || in_setting.IsRequired())
    {
        ConnSettingResponseMap& unknowns =
            in_setting.IsOptional() ? m_optionalUnknownSettings : m_requiredUnknownSettings;
        // A copy is stored because the caller deletes the response, with its settings, after the
        // merge.
        unknowns.TakeOwnership(in_key, new ConnectionSetting(in_setting));
        if (IsWritten(Support::LOG_INFO))
        {
            LogSetting("MergeMapContents", "%s setting: \"%s\"",
                       in_setting.IsOptional() ? "Optional" : "Required", Utf8(in_key).c_str());
        }
        return;
    }
    const std::vector<Support::Variant>& values = in_setting.GetValues();
    // Guards the use of values[0] below: neither an empty list nor a list of choices can stand as
    // a settled value.
    if (1 != values.size())
    {
        LogError("MergeMapContents", "Processed setting \"%s\" has %u values, expected 1.",
                 Utf8(in_key).c_str(), static_cast<unsigned>(values.size()));
        ORLEK_THROW(Support::InvalidArgumentException(
            Support::SupportError(Support::SI_ERR_INVALID_ARG),
            {orlek_wstring(__FILE__), Support::NumberConverter::ConvertInt32ToWString(__LINE__)}));
    }
    // A secret the data source settled is still a secret in the log.
    LogEntry("MergeMapContents", "Processed", in_key, values[0]);
    // Assignment overwrites, unlike the insert-based merges, so a value settled by the data source
    // replaces a typed one.
    m_masterSettings[in_key] = values[0];
    // This map feeds the connection string builder and holds raw text, so the plain value has to
    // be put into attribute form first. The key is added even when the application never typed it,
    // and so enters the result string.
    m_userInputSettings[in_key] =
        Support::ConnectionSettingParser::FormatAttrValue(values[0].GetWStringValue());
}

// Takes over what the dialog added to the request. insert only fills in keys not yet held, and a
// key enters the user-input map only when the request marks it as user input.
void ConnectionSettings::MergeMapContents(const ODBCConnectionSettingsRequest& in_request)
{
    for (const ConnSettingMap::value_type& entry : in_request.GetSettings())
    {
        if (in_request.IsUserInputSetting(entry.first))
        {
            m_userInputSettings.insert(entry);
        }
        m_masterSettings.insert(entry);
    }
}

// Hands out copies of both kinds of unknowns, so the members keep theirs while the caller is free
// to delete the response between rounds.
void ConnectionSettings::FillResponseWithUnknowns(ConnSettingResponseMap& out_response) const
{
    CopyInto(m_requiredUnknownSettings, out_response);
    CopyInto(m_optionalUnknownSettings, out_response);
}

void ConnectionSettings::CopyInto(const ConnSettingResponseMap& in_source, ConnSettingResponseMap& io_target)
{
    for (ConnSettingResponseMap::const_iterator it = in_source.begin(); it != in_source.end(); ++it)
    {
        io_target.TakeOwnership(it->first, new ConnectionSetting(*it->second));
    }
}

// Repeats prompt, update and check until no required setting is left. Each round's answer becomes
// the input of the next prompt; the first prompt starts from the unknowns stored by an earlier
// negotiation. The merges come after the loop, so a cancel or an exception in any round skips
// them.
SQLRETURN ConnectionSettings::UpdateSettingsWithDialog(Connection* in_connection, void* in_windowHandle,
                                                       SQLUSMALLINT in_driverCompletion)
{
    LogSetting("UpdateSettingsWithDialog", "%s", "+++++ enter +++++");
    ConnSettingResponseMap response;
    FillResponseWithUnknowns(response);
    // Only SQL_DRIVER_COMPLETE_REQUIRED narrows the prompt to required settings; other completion
    // values, such as SQL_DRIVER_PROMPT, show everything.
    const DSI::PromptType promptType = (SQL_DRIVER_COMPLETE_REQUIRED == in_driverCompletion)
                                           ? DSI::PROMPT_TYPE_REQUIRED
                                           : DSI::PROMPT_TYPE_ALL;
    LogMap(m_masterSettings, "PreUpdatedDialogSettingsInMasterMaps", "masterSettingsMap");
    ODBCConnectionSettingsRequest request = GetConnectionSettingRequest();
    DSI::IConnection& connection = in_connection->GetDSIConnection();
    try
    {
        for (;;)
        {
            if (!connection.PromptDialog(response, request, in_windowHandle, promptType))
            {
                // This return bypasses both the catch block and the cleanup at the end, so the
                // response has to be freed here.
                DeleteResponse(response);
                return SQL_NO_DATA;
            }
            // The old questions were answered in the dialog. They must go before the data source
            // fills the map again, or they would be mixed with the new ones and could trigger a
            // false conflict or another prompt.
            DeleteResponse(response);
            connection.UpdateConnectionSettings(request, response);
            orlek_wstring missing;
            if (!CompareRequestResponseMaps(request.GetSettings(), response, missing,
                                            in_connection->GetLog()))
            {
                ORLEK_THROW(ODBCInternalException(MSG_KEY("DataSourceDidNotGiveProperResp")));
            }
            bool isRequiredLeft = false;
            for (ConnSettingResponseMap::const_iterator it = response.begin(); it != response.end(); ++it)
            {
                // Optional settings still open do not cause another prompt; they end up in the
                // optional unknowns through the final merge.
                isRequiredLeft = isRequiredLeft || it->second->IsRequired();
            }
            if (!isRequiredLeft)
            {
                break;
            }
        }
        // The request goes first because it only adds missing keys; the response then overwrites,
        // so values settled by the data source have the last word over those from the dialog.
        MergeMapContents(request);
        MergeMapContents(response);
    }
    catch (...)
    {
        DeleteResponse(response);
        throw;
    }
    DeleteResponse(response);
    LogMap(m_masterSettings, "PostUpdatedDialogSettingsInMasterMaps", "masterSettingsMap");
    LogSetting("UpdateSettingsWithDialog", "%s", "----- exit -----");
    return SQL_SUCCESS;
}

// To be called only while required settings are missing; the assertion enforces that, so "{}" is
// not a valid result. Optional unknowns are not listed.
orlek_wstring ConnectionSettings::GetMissingRequiredSettingsAsString() const
{
    ORLEK_ASSERT(!IsRequiredUnknownSettingsEmpty());
    std::vector<orlek_wstring> keys;
    for (ConnSettingResponseMap::const_iterator it = m_requiredUnknownSettings.begin();
         it != m_requiredUnknownSettings.end(); ++it)
    {
        keys.push_back(it->first);
    }
    return Bracketed(keys);
}

// Filters the required unknowns by asking the data source of the connection passed in which keys
// are credentials. With UID and SERVER missing and only UID a credential, the result is "{[UID]}".
orlek_wstring ConnectionSettings::GetMissingCredentialsAsString(Connection& in_connection) const
{
    std::vector<orlek_wstring> keys;
    for (ConnSettingResponseMap::const_iterator it = m_requiredUnknownSettings.begin();
         it != m_requiredUnknownSettings.end(); ++it)
    {
        if (in_connection.GetDSIConnection().IsCredentialAttribute(it->first))
        {
            keys.push_back(it->first);
        }
    }
    return keys.empty() ? orlek_wstring("") : Bracketed(keys);
}

// The data source may edit the user-input map itself before the string is built, so this call can
// change the object, and each further call runs that hook again on the edited map.
orlek_wstring ConnectionSettings::RetrieveWholeConnectionString()
{
    m_connection.GetDSIConnection().UpdateResultConnectionString(m_userInputSettings);
    return Support::ConnectionSettingParser::BuildConnectionString(m_userInputSettings, m_isDriverFirst);
}

// Required settings come before optional ones; either part may come from an empty map.
orlek_wstring ConnectionSettings::RetrieveUnknownsAsConnectionString() const
{
    return Support::ConnectionSettingParser::BuildConnectionString(m_requiredUnknownSettings) +
           Support::ConnectionSettingParser::BuildConnectionString(m_optionalUnknownSettings);
}

// The return value tells whether the settings are complete, not whether the text fitted. A whole
// string that is too long for the buffer still returns true, with the shortening reported through
// out_isTruncated.
bool ConnectionSettings::GetResultConnectionString(Connection&, bool& out_isTruncated, SQLWCHAR* out_buffer,
                                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    out_isTruncated = false;
    const bool isComplete = IsRequiredUnknownSettingsEmpty();
    const orlek_wstring text =
        isComplete ? RetrieveWholeConnectionString() : RetrieveUnknownsAsConnectionString();
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(text, true, out_buffer, in_bufferLength, out_length,
                                                         nullptr, &out_isTruncated);
    return isComplete;
}

// Offers no browse text: without a buffer variant's true/false result the caller could not tell
// the two apart, so open required settings raise an error instead.
orlek_wstring ConnectionSettings::GetResultConnectionString(Connection&)
{
    if (!IsRequiredUnknownSettingsEmpty())
    {
        ORLEK_THROW(
            Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr")));
    }
    return RetrieveWholeConnectionString();
}

// Null and empty texts both come out as an empty string, so a log line cannot tell them apart.
std::string ConnectionSettings::Utf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(Support::ENC_UTF8);
}

std::string ConnectionSettings::ShownKey(const orlek_wstring& in_key)
{
    return Support::MaskStrayKeyText(Utf8(in_key));
}

bool ConnectionSettings::IsSensitive(const orlek_wstring& in_key)
{
    return m_connection.GetDSIConnection().IsSensitiveAttribute(in_key);
}

// The mask replaces the value completely, so not even its length shows. Values of other keys still
// pass through the URL masking, since an address can carry user information under a harmless key.
std::string ConnectionSettings::Shown(const orlek_wstring& in_key, const std::string& in_value,
                                      const char* in_mask)
{
    return IsSensitive(in_key) ? std::string(in_mask) : Support::MaskUrlUserInfo(in_value);
}

// With tracing on, the answer is true whatever the log's level. Otherwise a log must exist and its
// level must be at least in_level.
bool ConnectionSettings::IsWritten(Support::LogLevel in_level)
{
    if (0 != orlek_trace_mode)
    {
        return true;
    }
    Support::ILogger* log = m_connection.GetLog();
    return (nullptr != log) && (in_level <= log->GetLogLevel());
}

void ConnectionSettings::LogEntry(const char* in_functionName, const char* in_label,
                                  const orlek_wstring& in_key, const Support::Variant& in_value,
                                  const char* in_mask)
{
    // LogSetting would drop the line as well, but only after its arguments had been evaluated, and
    // those query the data source and scan the value.
    if (!IsWritten(Support::LOG_INFO))
    {
        return;
    }
    LogSetting(in_functionName, "%s setting: \"%s\" = \"%s\"", in_label, ShownKey(in_key).c_str(),
               Shown(in_key, in_value.GetStringValue(), in_mask).c_str());
}

void ConnectionSettings::LogMap(const ConnSettingMap& in_settings, const char* in_functionName,
                                const char* in_label)
{
    // Saves walking the map when nothing is written, although LogEntry makes the same test per
    // entry.
    if (!IsWritten(Support::LOG_INFO))
    {
        return;
    }
    for (const ConnSettingMap::value_type& entry : in_settings)
    {
        LogEntry(in_functionName, in_label, entry.first, entry.second);
    }
}

// C variadic arguments cannot be passed on directly, so they travel to Write as a va_list. Keys
// and values belong in the arguments, not in in_format, where a percent sign would be read as a
// conversion.
void ConnectionSettings::LogSetting(const char* in_functionName, const char* in_format, ...)
{
    va_list arguments;
    va_start(arguments, in_format);
    Write(Support::LOG_INFO, in_functionName, in_format, arguments);
    va_end(arguments);
}

void ConnectionSettings::LogError(const char* in_functionName, const char* in_format, ...)
{
    va_list arguments;
    va_start(arguments, in_format);
    Write(Support::LOG_ERROR, in_functionName, in_format, arguments);
    va_end(arguments);
}

// Settings lines go to the trace and, at INFO, to the connection's log;
// check failures are trace errors and ERROR lines.
void ConnectionSettings::Write(Support::LogLevel in_level, const char* in_functionName, const char* in_format,
                               va_list in_arguments)
{
    Support::ILogger* log = m_connection.GetLog();
    const bool isLogged = (nullptr != log) && (in_level <= log->GetLogLevel());
    // Formatting is skipped when neither target wants the line. isLogged is kept apart from the
    // trace test because tracing may be on while the log is absent or set to a lower level.
    if ((0 == orlek_trace_mode) && !isLogged)
    {
        return;
    }
    const std::string text = Format(in_format, in_arguments);
    const bool isError = (Support::LOG_ERROR == in_level);
    if ((0 != orlek_trace_mode) && isError)
    {
        // The file and line recorded are those of this call, so in_functionName is what leads back
        // to the place that reported the error.
        Support::Impl::TraceError(in_functionName, __FILE__, __LINE__, "%s", text.c_str());
    }
    else
    {
        // The text is already formatted and may contain percent signs from a setting's value, so
        // it is passed as an argument to "%s" and not as a format.
        ORLEK_TRACE(3, "%s", text.c_str());
    }
    if (isLogged && isError)
    {
        log->LogError(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "%s", text.c_str());
    }
    else if (isLogged)
    {
        log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "%s", text.c_str());
    }
}

}  // namespace ODBC
}  // namespace Orlek
