// The reading of every Divero connection key into DiveroSettings, in its fixed order.
#include "Divero/Core/AOSettingsReader.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Divero/AOErrors.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/AOKeySets.h"
#include "DriverIamSupport/Core/DriverIamSettings.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "Support/AttributeData.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

#include <algorithm>
#include <limits>

namespace Orlek
{
namespace Divero
{

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::orlek_wstring;

namespace
{

// One connect's reading: the sources, the policy, the log and the target.
class Reader
{
public:
    // Turns the keys of a connection request into a filled DiveroSettings. ReadDiveroSettings
    // builds one Reader, which carries the request map, the reading policy, the log and the
    // target, and passes it to the helpers in turn; they write straight into the target. Values
    // already in the target serve as defaults for absent keys. The order of the steps matters,
    // because some of them work on what an earlier one stored: the KMS key depends on the
    // encryption option, the queue size on the block size, and the longest polling interval on the
    // shortest.
    Reader(const DSI::DSIConnSettingRequestMap& in_settings, const DSConnectionSettingProperties& in_properties,
           Support::ILogger* in_log, DiveroSettings& io_settings)
        : m_settings(in_settings), m_properties(in_properties), m_log(in_log), m_target(io_settings)
    {
    }

    // The result tells a key that was read from one that was absent, and callers use it to choose
    // between converting the value and keeping the current one.
    bool Text(const wchar_t* in_key, std::string& out_value, bool in_isRequired = false)
    {
        return DSConnectionUtils::ReadUTF8StringSetting(in_key, m_settings, out_value, in_isRequired, m_log,
                                                        m_properties);
    }
    // Keeps the value as a wide string for callers that trim, split or report it themselves. The
    // log comes before the required flag in this call, unlike in the readers for text and numbers.
    bool Wide(const wchar_t* in_key, orlek_wstring& out_value)
    {
        return DSConnectionUtils::ReadSetting(in_key, m_settings, out_value, m_log, false, m_properties);
    }
    bool Bool(const wchar_t* in_key, bool& out_value)
    {
        return DSConnectionUtils::ReadBooleanSetting(in_key, m_settings, out_value, false, m_log, m_properties);
    }
    bool Int32(const wchar_t* in_key, std::int32_t& out_value)
    {
        return DSConnectionUtils::ReadInt32Setting(in_key, m_settings, out_value, false, m_log, m_properties);
    }
    bool UInt32(const wchar_t* in_key, std::uint32_t& out_value)
    {
        return DSConnectionUtils::ReadUInt32Setting(in_key, m_settings, out_value, false, m_log, m_properties);
    }
    bool Port(const wchar_t* in_key, std::uint16_t& out_value)
    {
        return DSConnectionUtils::ReadPort(m_settings, out_value, false, m_log, m_properties, in_key);
    }
    // The format and its arguments are used twice, for the log if there is one and its level
    // admits warnings, and for the trace in either case. Arguments must therefore match the
    // printf-style format and be plain values: pass c_str(), not a std::string.
    template <typename... Arguments>
    void Warn(const char* in_format, Arguments... in_arguments)
    {
        if ((nullptr != m_log) && (Support::LOG_WARNING <= m_log->GetLogLevel()))
        {
            m_log->LogWarning("Orlek::DiveroODBC", "AOConnection", "HandleConnect", in_format,
                              in_arguments...);
        }
        ORLEK_TRACE(2, in_format, in_arguments...);
    }

    // References and a borrowed log pointer, so a Reader must not outlive the arguments it was
    // built from.
    const DSI::DSIConnSettingRequestMap& m_settings;
    const DSConnectionSettingProperties& m_properties;
    Support::ILogger* m_log;
    DiveroSettings& m_target;
};

// The position of in_text among in_names, compared without regard to case; -1 when absent.
std::int32_t IndexOf(const std::string& in_text, std::initializer_list<const char*> in_names)
{
    // The size is passed along with the data, so the conversion does not depend on a terminating
    // null. Names are compared in list order and the first match wins.
    const orlek_wstring text(in_text.data(), static_cast<std::int32_t>(in_text.size()), Support::ENC_UTF8);
    std::int32_t index = 0;
    for (const char* name : in_names)
    {
        if (text.IsEqual(orlek_wstring(name), orlek_wstring::CASE_INSENSITIVE_DEFAULT))
        {
            return index;
        }
        ++index;
    }
    return -1;
}

// An encryption option the driver does not know is refused: passing it over would write the results
// with the bucket's default while the user believes them encrypted. The service's documentation spells
// the options with a hyphen, so those spellings count as the underscore ones.
void ReadEncryptionOption(Reader& io_reader)
{
    std::string option;
    // An empty option counts as absent: both keep the current setting and never reach the refusal
    // below.
    if (!io_reader.Text(L"S3OutputEncOption", option) || option.empty())
    {
        return;
    }
    // Runs parallel to the names below: a match at position i selects options[i]. "SSE-KMS" is
    // found at 5, and options[5] is AO_ENC_SSE_KMS, the same as options[2] for the underscore
    // spelling. A name added to one list needs its entry at the same position in the other, or the
    // lookup picks a wrong option or runs past the array.
    const std::int32_t options[] = {AO_ENC_NOT_SET, AO_ENC_SSE_S3,  AO_ENC_SSE_KMS, AO_ENC_CSE_KMS,
                                    AO_ENC_SSE_S3,  AO_ENC_SSE_KMS, AO_ENC_CSE_KMS};
    const std::int32_t index = IndexOf(option, {NOT_SET_ENC_TYPE, SSE_S3_ENC_TYPE, SSE_KMS_ENC_TYPE,
                                                CSE_KMS_ENC_TYPE, "SSE-S3", "SSE-KMS", "CSE-KMS"});
    if (0 > index)
    {
        // This call must not return, since index is -1 here and would be used on the array below.
        ThrowAOError(
            Support::DIAG_GENERAL_ERROR, MSG_KEY("AOInvalidEncryptionOption"),
            {orlek_wstring(option.data(), static_cast<std::int32_t>(option.size()), Support::ENC_UTF8)});
    }
    io_reader.m_target.m_encryptionOption = options[index];
}

// The key is looked up only when the target's option is one of the two KMS kinds, whether it was
// just read or was there before. For the other options S3OutputEncKMSKey is passed over and
// m_kmsKey stays as it is.
void ReadOutputEncryption(Reader& io_reader)
{
    ReadEncryptionOption(io_reader);
    const std::int32_t encryption = io_reader.m_target.m_encryptionOption;
    if ((AO_ENC_SSE_KMS == encryption) || (AO_ENC_CSE_KMS == encryption))
    {
        io_reader.Text(L"S3OutputEncKMSKey", io_reader.m_target.m_kmsKey);
    }
}

void ReadMetadataRetrievalMethod(Reader& io_reader)
{
    std::string method;
    if (!io_reader.Text(L"MetadataRetrievalMethod", method))
    {
        return;
    }
    // Parallel to the names below, position by position. Unlike an unknown encryption option, an
    // unknown method is not refused: the index is -1 and the current method stays.
    const std::int32_t methods[] = {AO_METADATA_PROXY_API, AO_METADATA_AUTO, AO_METADATA_GLUE, AO_METADATA_QUERY};
    const std::int32_t index =
        IndexOf(method, {GET_METADATA_WITH_PROXY_API, AUTO_DETECT_GLUE, GET_METADATA_FROM_GLUE, GET_METADATA_WITH_QUERY});
    if (0 <= index)
    {
        io_reader.m_target.m_metadataRetrievalMethod = methods[index];
    }
}

void ReadTableTypes(Reader& io_reader)
{
    orlek_wstring list;
    if (!io_reader.Wide(L"TableTypesList", list))
    {
        return;
    }
    std::vector<orlek_wstring>& tableTypes = io_reader.m_target.m_tableTypes;
    // A given list replaces the earlier types instead of adding to them. A blank list therefore
    // leaves the vector empty, while an absent key has already returned and left it untouched.
    tableTypes.clear();
    list.Trim();
    if (list.IsEmpty())
    {
        return;
    }
    const std::string text = list.GetAsAnsiString(Support::ENC_UTF8);
    if ((nullptr != io_reader.m_log) && (Support::LOG_DEBUG <= io_reader.m_log->GetLogLevel()))
    {
        io_reader.m_log->LogDebug("Orlek::DiveroODBC", "AOConnection", "HandleConnect",
                                  "User defined custom table types list: [%s]", text.c_str());
    }
    ORLEK_TRACE(3, "User defined custom table types list: [%s]", text.c_str());
    const orlek_wstring comma(L",");
    std::int32_t start = 0;
    // For "TABLE, ,VIEW", of length 12, the pieces are 0 to 5, 6 to 7 and 8 to 12; the blank
    // middle one is dropped, and start becomes 13, which ends the loop. After a trailing comma
    // start equals the length, and that last round yields an empty piece, dropped too.
    while (start <= list.GetLength())
    {
        std::int32_t end = list.Find(comma, start);
        if (end < 0)
        {
            end = list.GetLength();
        }
        orlek_wstring item = list.Substr(start, end - start);
        // Trim changes the item in place, so the text stored below has no surrounding blanks.
        if (!item.Trim().IsEmpty())
        {
            tableTypes.push_back(item);
        }
        start = end + 1;
    }
}

// UID, PWD and EncryptedPWD serve two purposes, and the caller's output arguments decide which: an
// access key id and its secret, or a login at an identity provider. The values are read into a
// local first, so the outputs keep their former contents if the reader throws.
void ReadUserAndPassword(Reader& io_reader, std::string& out_user, std::string& out_password)
{
    DriverSupport::DSUidPwdSettings credentials;
    DSConnectionUtils::ReadUidPwdConnectionSettings(io_reader.m_settings, credentials, io_reader.m_log,
                                                    AO_UID_PWD_PROPERTIES(), io_reader.m_properties);
    out_user = credentials.m_user;
    out_password = credentials.m_password;
}

// The type and plugin name are stored before any key is read, so they stay changed if a demanded
// key is missing and the reader throws. The host is demanded for each provider, the application id
// only when in_needsApplication is set.
void ReadIdentityProvider(Reader& io_reader, const char* in_pluginName, bool in_needsApplication)
{
    DriverIamSupport::DriverIamSettings& iam = io_reader.m_target.m_iamSettings;
    iam.m_authType = DriverIamSupport::IAM_AUTH_PLUGIN;
    iam.m_pluginName = in_pluginName;
    ReadUserAndPassword(io_reader, iam.m_idpUser, iam.m_idpPassword);
    if (in_needsApplication)
    {
        io_reader.Text(L"app_id", iam.m_appId, true);
        io_reader.Text(L"app_name", iam.m_appName);
    }
    io_reader.Text(L"idp_host", iam.m_idpHost, true);
    io_reader.Port(L"idp_port", iam.m_idpPort);
    io_reader.Text(L"preferred_role", iam.m_preferredRole);
    io_reader.Bool(L"ssl_insecure", iam.m_isSslInsecure);
}

// UID fills the access key id and PWD the secret access key. The session token is not demanded,
// because only temporary credentials come with one.
void ReadStaticKeys(Reader& io_reader)
{
    DriverIamSupport::DriverIamSettings& iam = io_reader.m_target.m_iamSettings;
    iam.m_authType = DriverIamSupport::IAM_AUTH_STATIC_KEYS;
    ReadUserAndPassword(io_reader, iam.m_accessKeyId, iam.m_secretAccessKey);
    io_reader.Text(L"SessionToken", iam.m_sessionToken);
}

void ReadAuthentication(Reader& io_reader)
{
    DriverIamSupport::DriverIamSettings& iam = io_reader.m_target.m_iamSettings;
    std::string kind;
    // Without an AuthenticationType the connection uses static keys, so a string with just UID and
    // PWD works.
    if (!io_reader.Text(L"AuthenticationType", kind))
    {
        ReadStaticKeys(io_reader);
        return;
    }
    // The case labels are positions in this list, so a name inserted anywhere but at the end
    // shifts the labels behind it. Positions 0 and 1 are two names for the default chain.
    switch (IndexOf(kind, {DEFAULT_AUTH_NAME, DEFAULT_AUTH_NAME_ALIAS, IAM_CREDENTIALS_AUTH_NAME,
                           IAM_PROFILE_AUTH_NAME, INSTANCE_PROFILE_AUTH_NAME, ADFS_AUTH_NAME, OKTA_AUTH_NAME}))
    {
        case 0:
        case 1:
            // Set, not kept: a reconnect must not reuse the static keys of an earlier connect.
            iam.m_authType = DriverIamSupport::IAM_AUTH_DEFAULT_CHAIN;
            break;
        case 3:
            iam.m_authType = DriverIamSupport::IAM_AUTH_PROFILE;
            io_reader.Text(L"AwsProfile", iam.m_profileName);
            break;
        case 4:
            iam.m_authType = DriverIamSupport::IAM_AUTH_INSTANCE_PROFILE;
            break;
        case 5:
            ReadIdentityProvider(io_reader, ADFS_AUTH_NAME, false);
            break;
        case 6:
            ReadIdentityProvider(io_reader, OKTA_AUTH_NAME, true);
            break;
        // An unknown kind gives -1 and lands here with the IAM credentials name at position 2, so
        // both read UID and PWD as static keys.
        case 2:
        default:
            ReadStaticKeys(io_reader);
            break;
    }
}

void ReadCatalog(Reader& io_reader, DSI::IConnection* in_connection)
{
    std::string& catalog = io_reader.m_target.m_catalog;
    io_reader.Text(L"Catalog", catalog);
    // The check looks at the catalog now in the target, so one kept from before is set on the
    // connection even when the key is absent. The comparison is exact: the default name in another
    // letter case still counts as a different catalog.
    if ((nullptr != in_connection) && (DEFAULT_CATALOG_NAME != catalog))
    {
        in_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                                   Support::AttributeData::MakeNewWStringAttributeData(orlek_wstring(
                                       catalog.data(), static_cast<std::int32_t>(catalog.size()), Support::ENC_UTF8)));
    }
}

void ReadResultDelivery(Reader& io_reader)
{
    DiveroSettings& target = io_reader.m_target;
    io_reader.Bool(L"UseResultsetStreaming", target.m_useResultsetStreaming);
    // The 444 is only a starting value for the call. The target is written only when the key was
    // read, so an absent key keeps the port it already holds.
    std::uint16_t port = 444;
    if (io_reader.Port(L"StreamingClientPort", port))
    {
        target.m_streamingClientPort = Support::NumberConverter::ConvertUInt16ToString(port);
    }
    // Stored before the key is read, so that an explicit RowsToFetchPerBlock still overrides it.
    // With streaming on, the target's current block size is the default instead.
    if (!target.m_useResultsetStreaming)
    {
        target.m_rowsToFetchPerBlock = 1000;
    }
    io_reader.Int32(L"RowsToFetchPerBlock", target.m_rowsToFetchPerBlock);
    // Zero and negative sizes are corrected, not refused: -5 is reported and becomes 1. This has
    // to come before the queue size is derived, or the queue would be doubled from the bad value.
    if (target.m_rowsToFetchPerBlock < 1)
    {
        io_reader.Warn("Invalid value %d specified for %s. Setting to allowed minimum value %d.",
                       target.m_rowsToFetchPerBlock, "RowsToFetchPerBlock", 1);
        target.m_rowsToFetchPerBlock = 1;
    }
    // Only an absent key gets a derived size. A block of 1000 rows gives 2000; a block of
    // 2000000000 gives 4000000000 in 64 bits, which is then held at 2147483647.
    if (!io_reader.Int32(L"StreamingResultQueueSize", target.m_streamQueueSize))
    {
        // Twice the rows, held within int32 for blocks of more than half its largest value.
        const std::int64_t twice = 2 * static_cast<std::int64_t>(target.m_rowsToFetchPerBlock);
        target.m_streamQueueSize = static_cast<std::int32_t>(
            std::min<std::int64_t>(twice, std::numeric_limits<std::int32_t>::max()));
    }
}

// Certificate checking goes off only when a value says so plainly: a typo must not turn it off
// unnoticed, so any other value keeps it on and is reported.
void ReadVerifySsl(Reader& io_reader)
{
    orlek_wstring value;
    if (!io_reader.Wide(L"VerifySSL", value))
    {
        return;
    }
    // Taken before Trim changes the value in place, so that the warning quotes the text as the
    // user wrote it.
    const std::string given = value.GetAsAnsiString(Support::ENC_UTF8);
    const std::string text = value.Trim().GetAsAnsiString(Support::ENC_UTF8);
    // " False " is trimmed, matches the first list and turns checking off. "no" matches neither
    // list, so checking stays on and the warning below is given.
    io_reader.m_target.m_verifySsl = (IndexOf(text, {"0", "false"}) < 0);
    if (io_reader.m_target.m_verifySsl && (IndexOf(text, {"1", "true"}) < 0))
    {
        io_reader.Warn(
            "Invalid value \"%s\" specified for %s. Certificates are verified; only 0 or false turns "
            "that off.",
            given.c_str(), "VerifySSL");
    }
}

// Reads into a local so that a negative number never reaches the setting: -1 silently keeps the
// current value, while 0 is accepted.
void ReadNonNegative(Reader& io_reader, const wchar_t* in_key, std::int32_t& io_value)
{
    std::int32_t value = 0;
    if (io_reader.Int32(in_key, value) && (0 <= value))
    {
        io_value = value;
    }
}

void ReadProxy(Reader& io_reader)
{
    DiveroSettings& target = io_reader.m_target;
    DSConnectionUtils::ReadHttpProxySettings(target.m_proxySettings, io_reader.m_settings, io_reader.m_log,
                                             AO_PROXY_PROPS(), io_reader.m_properties);
    // ProxyScheme and UseProxyForIdP count only while the proxy is in use; otherwise they are not
    // even read.
    if (!target.m_proxySettings.m_useProxy)
    {
        return;
    }
    io_reader.Text(L"ProxyScheme", target.m_proxyScheme);
    // The identity settings hold their own copy of the proxy, which can be filled only after
    // ReadHttpProxySettings has set the host, port and credentials.
    DriverIamSupport::DriverIamSettings& iam = target.m_iamSettings;
    const DriverSupport::DSHttpProxySettings& proxy = target.m_proxySettings;
    iam.m_proxyUser = proxy.m_credentials.m_user;
    iam.m_proxyPassword = proxy.m_credentials.m_password;
    iam.m_proxyHost = proxy.m_host;
    iam.m_proxyPort = proxy.m_port;
    // The user name alone decides this: a proxy password without a user name does not count as
    // credentials.
    iam.m_isProxyUsingCredentials = !proxy.m_credentials.m_user.empty();
    iam.m_useProxy = proxy.m_useProxy;
    io_reader.Bool(L"UseProxyForIdP", iam.m_useProxyForIdp);
}

// Corrects the values without a warning, so that the shortest interval is at least 1, the longest
// is not below it, and the multiplier is at least 2. The shortest must be settled first because
// the longest is compared with it. Given 0, 3 and 1, the results are 5, 5 and 2.
void ReadPolling(Reader& io_reader)
{
    DiveroSettings& target = io_reader.m_target;
    io_reader.UInt32(L"MinQueryExecutionPollingInterval", target.m_minPollInterval);
    if (0 == target.m_minPollInterval)
    {
        target.m_minPollInterval = 5;
    }
    io_reader.UInt32(L"MaxQueryExecutionPollingInterval", target.m_maxPollInterval);
    if (target.m_maxPollInterval < target.m_minPollInterval)
    {
        target.m_maxPollInterval = target.m_minPollInterval;
    }
    io_reader.UInt32(L"QueryExecutionPollingIntervalMultiplier", target.m_pollIntervalMultiplier);
    if (target.m_pollIntervalMultiplier < 2)
    {
        target.m_pollIntervalMultiplier = 2;
    }
}

// Falls back to in_default both when there is no connection and when its timeout property has no
// value. The property is unsigned and is narrowed to the signed type of the setting.
std::int32_t ConnectionTimeout(DSI::IConnection* in_connection, std::int32_t in_default)
{
    const Support::AttributeValue timeout =
        (nullptr == in_connection) ? Support::AttributeValue()
                                   : in_connection->GetProperty(DSI::DSI_CONN_CONNECTION_TIMEOUT);
    return (nullptr == timeout) ? in_default : static_cast<std::int32_t>(timeout->GetUInt32Value());
}

}  // namespace

void ReadDiveroSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                        const DSConnectionSettingProperties& in_properties, DSI::IConnection* in_connection,
                        Support::ILogger* in_log, DiveroSettings& io_settings)
{
    Reader reader(in_settings, in_properties, in_log, io_settings);
    orlek_wstring activityId;
    // Done first, so that the log has its activity id before the other keys are read.
    if (reader.Wide(L"ActivityId", activityId) && (nullptr != in_log))
    {
        DriverSupport::DSLoggerFactory::SetActivityId(activityId, *in_log);
    }
    // The one key demanded whatever the authentication type; the other demanded keys are decided
    // in ReadAuthentication.
    reader.Text(L"AwsRegion", io_settings.m_region, true);
    reader.Text(L"S3OutputLocation", io_settings.m_outputLocation);
    ReadOutputEncryption(reader);
    ReadMetadataRetrievalMethod(reader);
    ReadTableTypes(reader);
    ReadAuthentication(reader);
    reader.Text(L"TrustedCerts", io_settings.m_iamSettings.m_caFile);
    ReadCatalog(reader, in_connection);
    reader.Text(L"Schema", io_settings.m_schema);
    reader.Text(L"Workgroup", io_settings.m_workGroup);
    reader.Text(L"UserAgent", io_settings.m_userAgent);
    reader.Text(L"EndpointOverride", io_settings.m_endpointOverride);
    reader.Text(L"GlueEndpointOverride", io_settings.m_glueEndpointOverride);
    reader.Text(L"StreamingEndpointOverride", io_settings.m_streamingEndpointOverride);
    ReadResultDelivery(reader);
    reader.Int32(L"StringColumnLength", io_settings.m_stringColumnLength);
    reader.Int32(L"ComplexTypeColumnLength", io_settings.m_complexTypeColumnLength);
    reader.Int32(L"BinaryColumnLength", io_settings.m_binaryColumnLength);
    reader.UInt32(L"MaxConnections", io_settings.m_maxConnections);
    // The connection's timeout goes in before the key is read, so that an explicit ConnectTimeout
    // wins over it.
    io_settings.m_connectTimeout = ConnectionTimeout(in_connection, io_settings.m_connectTimeout);
    reader.Int32(L"ConnectTimeout", io_settings.m_connectTimeout);
    reader.Int32(L"RequestTimeout", io_settings.m_requestTimeout);
    reader.Bool(L"ParseBadResultRowsAsTabDelimited", io_settings.m_parseBadRowsAsTabDelimited);
    reader.Bool(L"SuppressWarningDuringFetch", io_settings.m_suppressWarningDuringFetch);
    ReadVerifySsl(reader);
    reader.Bool(L"UseMultipleBuffering", io_settings.m_useMultipleBuffering);
    reader.UInt32(L"NumResultSetBuffers", io_settings.m_resultSetBuffers);
    reader.Bool(L"UseSQLUnicodeTypes", io_settings.m_useSqlUnicodeTypes);
    ReadNonNegative(reader, L"GlueDetectionMaxRetry", io_settings.m_glueDetectionMaxRetry);
    ReadNonNegative(reader, L"GlueDetectionScaleFactor", io_settings.m_glueDetectionScaleFactor);
    ReadProxy(reader);
    ReadPolling(reader);
    reader.Bool(L"ConnectionTest", io_settings.m_connectionTest);
}

}  // namespace Divero
}  // namespace Orlek
