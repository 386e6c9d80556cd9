// The Divero connection: settings read at every connect, the wrapper replaced only by a complete new one.
#include "Divero/Core/AOConnection.h"

#include "AwsCore/Http/ContinueScope.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IEnvironment.h"
#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOClient.h"
#include "Divero/Core/AOKeySets.h"
#include "Divero/Core/AOSettingsReader.h"
#include "Divero/Core/AOStatement.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "DriverSupport/Core/DSODBCSemantics.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
namespace
{
// The do/while(0) makes the two log calls one statement, so a use followed by a semicolon also
// works as the body of an unbraced if. The macro names GetLog() unqualified, so it can only be
// used inside members of the connection.
#define AO_CONNECTION_ENTRANCE(function)                     \
    do                                                       \
    {                                                        \
        ORLEK_TRACE(4, "Core/AOConnection");                 \
        AO_LOG_ENTRANCE(GetLog(), "AOConnection", function); \
    } while (0)

// The number of the next connection log; numbers are never reused.
std::uint64_t TakeConnectionLogNumber()
{
    // Both statics are shared by the connections of the process and set up on first use. The lock
    // makes reading and raising the counter one step: without it, two connections opened on
    // different threads could take the same number and so the same log name.
    static Support::CriticalSection s_lock{Support::LockRank::CONNECT_CONSTRUCTION};
    static std::uint64_t s_counter = 0;
    Support::CriticalSectionLock lock(s_lock);
    // The old value is returned: the first log gets 0, the next 1.
    return s_counter++;
}

bool IsListed(const Support::orlek_wstring& in_key, const std::vector<std::string>& in_keys)
{
    // IsSensitiveKey serves here as a plain list lookup. The list of keys that may be shown goes
    // through it too, so true means "in this list", not "secret".
    return DriverSupport::DSConnectionUtils::IsSensitiveKey(
        in_key, in_keys, DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
}

bool IsOdbc2Environment(DSI::IEnvironment* in_environment)
{
    // An environment that holds no version counts as not ODBC 2. The null test has to stay first,
    // as the value is read through the pointer.
    const Support::AttributeValue version = in_environment->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
    return (nullptr != version) && (2 == version->GetInt32Value());
}
}  // namespace

AOConnection::AOConnection(DSI::IEnvironment* in_environment)
    : DSCommonConnection(in_environment), m_settings(in_environment->GetLog())
{
    AO_CONNECTION_ENTRANCE("AOConnection");
    // The argument may be null because the method ignores it. This comes before the two key lists,
    // which take their aliases from *m_properties.
    m_properties.Attach(GetConnectionSettingProperties(nullptr));
    m_secretKeys = DriverSupport::DSConnectionUtils::WithAliases(
        AO_SETTINGS_BLUR_IN_LOG(), *m_properties,
        DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    m_shownKeys = DriverSupport::DSConnectionUtils::WithAliases(
        AO_SETTINGS_SHOWN_IN_LOG(), *m_properties,
        DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    SetConnectionPropertyValues();
    const Support::orlek_wstring& fallback = DriverSupport::DSProductHelper::GetDriverIDValue(
        Support::orlek_wstring("use-streaming-api-fallback"));
    // Only the exact texts "1" and "0" override the streaming fallback. Any other text leaves the
    // value m_settings was built with.
    if (fallback == Support::orlek_wstring("1"))
    {
        m_settings.m_useStreamingFallback = true;
    }
    else if (fallback == Support::orlek_wstring("0"))
    {
        m_settings.m_useStreamingFallback = false;
    }
}

AOConnection::~AOConnection()
{
    AO_CONNECTION_ENTRANCE("~AOConnection");
    m_properties.Attach(nullptr);
    // The wrapper may shut the AWS layer down; it goes before the log it writes to.
    m_client.reset();
}

DSI::IStatement* AOConnection::CreateStatement()
{
    AO_CONNECTION_ENTRANCE("CreateStatement");
    const Support::AttributeValue catalog = GetProperty(DSI::DSI_CONN_CURRENT_CATALOG);
    // A missing property and a property without wide text both give an empty catalog, so the
    // statement is created in either case.
    const std::string catalogText = ((nullptr == catalog) || (nullptr == catalog->GetWStringValue()))
                                        ? std::string()
                                        : ToUtf8(*catalog->GetWStringValue());
    return new AOStatement(this, m_settings, catalogText);
}

void AOConnection::Disconnect()
{
    AO_CONNECTION_ENTRANCE("Disconnect");
    // Only the flag changes. The wrapper stays in m_client until a later connect replaces it or
    // the destructor drops it, so GetClient() can be non-null on a connection that is not
    // connected.
    m_settings.m_isConnected = false;
}

Support::ILogger* AOConnection::GetLog()
{
    // A number is taken only when the log is made, so one connection uses one number however often
    // it asks for its log.
    if (m_log.IsNull())
    {
        m_log.Attach(DriverSupport::DSLoggerFactory::CreateLogger(
            DriverSupport::DSProductHelper::GetStandardizedConnectionLogFileName(TakeConnectionLogNumber())));
    }
    return m_log.Get();
}

bool AOConnection::PromptDialog(DSI::DSIConnSettingResponseMap&, DSI::DSIConnSettingRequestMap&, void*,
                                DSI::PromptType)
{
    AO_CONNECTION_ENTRANCE("PromptDialog");
    return false;
}

DriverSupport::DSConnectionSettingProperties* AOConnection::GetConnectionSettingProperties(const Settings*)
{
    const DriverSupport::DSSettingAliases aliases = {
        {Support::orlek_wstring(L"MaxCatalogNameLen"), {Support::orlek_wstring(L"MaxCatalogNameLength")}},
        {Support::orlek_wstring(L"MaxSchemaNameLen"), {Support::orlek_wstring(L"MaxSchemaNameLength")}},
        {Support::orlek_wstring(L"MaxTableNameLen"), {Support::orlek_wstring(L"MaxTableNameLength")}},
        {Support::orlek_wstring(L"MaxColumnNameLen"), {Support::orlek_wstring(L"MaxColumnNameLength")}},
    };
    // Each call makes a new object; the constructor hands its own to m_properties. The aliases
    // above also reach the secret and shown key lists, which are built from that object.
    return new DriverSupport::DSConnectionSettingProperties(false, false, aliases, false);
}

void AOConnection::HandleConnect(const Settings& in_settings)
{
    AO_CONNECTION_ENTRANCE("HandleConnect");
    // Taken before anything else, so the time spent on logging and reading the settings counts
    // against the login timeout as well.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Cleared first and set again only in the last line: whatever throws in between leaves the
    // connection unconnected.
    m_settings.m_isConnected = false;
    DriverSupport::DSConnectionUtils::LogConnectionSettings(
        GetLog(), in_settings, [this](const Support::orlek_wstring& in_key) { return IsSensitiveAttribute(in_key); });
    m_connectionSettings = in_settings;
    // The cancel flag is tested but not cleared here. Clearing it would lose a cancel that came
    // after ClearCancel and before this line.
    ThrowIfConnectCancelled();
    // This fills m_settings, which the following steps read: the binary literal length and the new
    // wrapper both depend on it.
    ReadDiveroSettings(in_settings, *m_properties, this, GetLog(), m_settings);
    m_settings.m_isOdbc2Application = IsOdbc2Environment(GetParentEnvironment());
    SetMaxBinaryLiteralLength();
    // The previous wrapper stays until the new one is complete.
    std::unique_ptr<AOClient> client = ConnectClient(start);
    // Reached only when the new wrapper is complete; if ConnectClient throws, m_client keeps the
    // old one. After the swap the local holds the old wrapper, and the reset destroys it once
    // m_client already points to the new one.
    m_client.swap(client);
    client.reset();
    m_settings.m_isConnected = true;
}

std::unique_ptr<AOClient> AOConnection::ConnectClient(std::chrono::steady_clock::time_point in_start)
{
    // The login timeout bounds every request of the connect (credentials, the connection test) and the
    // waits between their retries, on top of their own timeouts.
    const Support::AttributeValue loginTimeout = GetProperty(DSI::DSI_CONN_LOGIN_TIMEOUT);
    const std::uint32_t loginSeconds = (nullptr == loginTimeout) ? 0 : loginTimeout->GetUInt32Value();
    // With a timeout of 15, the connect is in time up to, but not including, 15 seconds after
    // in_start. With 0 the deadline equals in_start and has passed already, which is why isInTime
    // tests for 0 first.
    const std::chrono::steady_clock::time_point deadline = in_start + std::chrono::seconds(loginSeconds);
    const auto isInTime = [loginSeconds, deadline]()
    { return (0 == loginSeconds) || (std::chrono::steady_clock::now() < deadline); };
    std::unique_ptr<AOClient> client;
    {
        // The condition holds for this block only, that is, while the wrapper is being built.
        // Requests that statements make later are not bound by the login timeout or the connect's
        // cancel. The lambda refers to the local isInTime, so it must not outlive this method.
        const Aws::Http::ContinueScope whileWanted([this, &isInTime]()
                                                   { return !m_connectCancel.IsSet() && isInTime(); });
        try
        {
            client.reset(new AOClient(m_settings, GetLog()));
        }
        catch (...)
        {
            // Whatever a request given up for the cancel or the timeout answered, that is why it ended.
            ThrowIfConnectCancelled();
            // Asked after the cancel: when both apply, the connect reports the cancel. A failure
            // that came in time and without a cancel goes on unchanged through the bare throw.
            if (!isInTime())
            {
                ThrowAOError(Support::DIAG_TIMEOUT_EXPIRED, MSG_KEY("AOLoginTimeout"),
                             {Support::NumberConverter::ConvertUInt32ToWString(loginSeconds)});
            }
            throw;
        }
    }
    // A cancel that came after the last request still ends the connect.
    ThrowIfConnectCancelled();
    return client;
}

void AOConnection::ThrowIfConnectCancelled() const
{
    if (m_connectCancel.IsSet())
    {
        ORLEK_THROW(DSI::OperationCanceledException(Support::ODBC_ERROR, MSG_KEY("OperationCanceled")));
    }
}

void AOConnection::OnCancel()
{
    AO_CONNECTION_ENTRANCE("OnCancel");
    // Only sets the flag, as this runs on another thread than the connect. The exception is raised
    // on the connecting thread, by ThrowIfConnectCancelled.
    m_connectCancel.Set();
}

void AOConnection::ClearCancel()
{
    AO_CONNECTION_ENTRANCE("ClearCancel");
    m_connectCancel.Clear();
}

void AOConnection::HandleDoReset()
{
    AO_CONNECTION_ENTRANCE("HandleDoReset");
    // The fixed answers do not include the binary literal length, which comes from the settings.
    // It is therefore set again separately, from the settings last read.
    SetConnectionPropertyValues();
    SetMaxBinaryLiteralLength();
}

void AOConnection::HandleUpdateConnectionSettings(const Settings& in_settings, Requests& io_requests)
{
    AO_CONNECTION_ENTRANCE("HandleUpdateConnectionSettings");
    UpdateDiveroSettingsRequests(in_settings, io_requests, GetLog(), *m_properties);
}

// A key in both lists is masked, since the secret list decides first; a key in neither is masked
// too. A value is shown only when its key is in the shown list and not in the secret one.
bool AOConnection::IsSensitiveAttribute(const Support::orlek_wstring& in_settingName)
{
    // The one answer of every settings line, so that no line shows what another masks: a secret, or a
    // value under a key this driver does not know, which may be a secret's tail.
    return IsListed(in_settingName, m_secretKeys) || !IsListed(in_settingName, m_shownKeys);
}

void AOConnection::SetMaxBinaryLiteralLength()
{
    // Must run after the settings are read, or the property would keep the length of the earlier
    // settings.
    SetProperty(DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN,
                Support::AttributeData::MakeNewUInt32AttributeData(
                    static_cast<std::uint32_t>(m_settings.m_binaryColumnLength)));
}
}  // namespace Divero
}  // namespace Orlek
