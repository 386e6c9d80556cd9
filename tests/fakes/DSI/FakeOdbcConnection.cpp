// The fake data source's connection as the ODBC layer meets it: settings, connect, transactions.
#include "fakes/DSI/FakeOdbcConnection.h"

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/ITransactionStateListener.h"
#include "Support/ComponentId.h"
#include "Support/ConnectionSetting.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/MessageKey.h"
#include "fakes/DSI/FakeConnectionScript.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeOdbcStatement.h"

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// A key that is present with an empty value counts as having none, so a setting sent as blank is
// asked for again.
bool HasValue(const DSIConnSettingRequestMap& in_settings, const std::string& in_key)
{
    DSIConnSettingRequestMap::const_iterator found = in_settings.find(Support::orlek_wstring(in_key));
    return (in_settings.end() != found) && !found->second.GetWStringValue().IsEmpty();
}

}  // namespace

// Transaction support is set here, before any connect, so the ODBC layer can read it from an
// unconnected connection. A data source that has transactions only once connected starts as
// DSI_TC_NONE, and Connect raises it. The configured custom properties are copied once, so a later
// change to the configuration does not reach this connection.
FakeOdbcConnection::FakeOdbcConnection(IEnvironment* in_environment)
    : DSIConnection(in_environment),
      m_listener(nullptr),
      m_isConnected(false),
      m_cancelCalls(0),
      m_clearCancelCalls(0),
      m_promptCalls(0),
      m_commitCalls(0),
      m_rollbackCalls(0),
      m_resetCalls(0)
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    DSIPropertyUtilities::SetTransactionSupport(this, config.m_hasTransactions ? DSI_TC_ALL : DSI_TC_NONE);
    for (const std::pair<std::int32_t, std::uint32_t>& property : config.m_customProperties)
    {
        m_customProperties.Set(property.first,
                               Support::AttributeData::MakeNewUInt32AttributeData(property.second));
    }
}

bool FakeOdbcConnection::IsSensitiveAttribute(const Support::orlek_wstring& in_settingName)
{
    // Recorded before the base answers, and repeated keys are kept, so the list shows every
    // question in the order it came.
    m_sensitivityQuestions.push_back(in_settingName.GetAsAnsiString(Support::ENC_UTF8));
    return DSIConnection::IsSensitiveAttribute(in_settingName);
}

IStatement* FakeOdbcConnection::CreateStatement()
{
    return new FakeOdbcStatement(this);
}

// The order matters: the hook runs first, then the hold that a cancel can end, then the password
// check, and only then is anything stored. A connect that throws up to that point leaves the
// settings of the previous one in place.
void FakeOdbcConnection::Connect(const ConnectionSettingsRequest& in_request)
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onConnect)
    {
        config.m_onConnect();
    }
    const DSIConnSettingRequestMap& settings = in_request.GetSettings();
    FakeConnectionScript::HoldConnect(settings, m_isConnectCanceled);
    if (!config.m_acceptedPassword.empty())
    {
        // An absent PWD and a wrong one are refused alike, with the same authorization state and
        // message. An empty accepted password in the configuration turns the check off.
        DSIConnSettingRequestMap::const_iterator password = settings.find(Support::orlek_wstring("PWD"));
        if ((settings.end() == password) ||
            (Support::orlek_wstring(config.m_acceptedPassword) != password->second.GetWStringValue()))
        {
            throw Support::ErrorException(Support::DIAG_INVALID_AUTH_SPEC, Support::ODBC_ERROR,
                                          MSG_KEY("CredentialMissing"), {Support::orlek_wstring("{[PWD]}")});
        }
    }
    m_connectionSettings = settings;
    m_odbcSection = in_request.GetOdbcSectionSettings();
    FakeConnectionScript::Apply(settings, *this);
    if (config.m_hasTransactionsOnceConnected)
    {
        // Matches HasTransactions, which answers true for this configuration as soon as
        // m_isConnected is set below.
        DSIPropertyUtilities::SetTransactionSupport(this, DSI_TC_ALL);
    }
    // Set last, so that a connect that threw on the way does not report itself as connected.
    m_isConnected = true;
}

void FakeOdbcConnection::UpdateConnectionSettings(const ConnectionSettingsRequest& in_request,
                                                  DSIConnSettingResponseMap& out_responseMap)
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    const DSIConnSettingRequestMap& settings = in_request.GetSettings();
    for (const std::string& invalid : config.m_invalidSettings)
    {
        // The warning is posted once for each configured invalid key found in the request; without
        // a warning listener the key is passed over silently.
        if ((settings.end() != settings.find(Support::orlek_wstring(invalid))) &&
            (nullptr != GetWarningListener()))
        {
            GetWarningListener()->PostWarning(Support::DIAG_INVALID_CONN_STR_ATTR, Support::ODBC_ERROR,
                                              MSG_KEY("InvalidConnStr"), -1, -1);
        }
    }
    for (const FakeSetting& setting : config.m_settings)
    {
        // A setting still to be asked for drops out once the request gives it a non-empty value,
        // while a processed one is reported whether or not it has a value. For example, a required
        // UID is answered as required while missing or blank, and is left out of the response
        // after UID=x arrives.
        if (!setting.m_isProcessed && HasValue(settings, setting.m_key))
        {
            continue;
        }
        const Support::ConnectionSettingStatus status =
            setting.m_isProcessed ? Support::SETTING_STATUS_PROCESSED
                                  : (setting.m_isRequired ? Support::SETTING_STATUS_REQUIRED
                                                          : Support::SETTING_STATUS_OPTIONAL);
        Support::AutoPtr<Support::ConnectionSetting> answer(new Support::ConnectionSetting(status));
        answer->SetLabel(Support::orlek_wstring(setting.m_label));
        for (const std::string& value : setting.m_values)
        {
            answer->InsertValue(Support::Variant(Support::orlek_wstring(value)));
        }
        // The response map takes the setting over here, so the label and the values have to be
        // filled in before this call.
        out_responseMap.TakeOwnership(Support::orlek_wstring(setting.m_key), answer);
    }
}

Support::AttributeValue FakeOdbcConnection::GetProperty(DSIConnPropertyKey in_key)
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onGetConnectionProperty)
    {
        // The hook runs before the base looks the property up, so whatever it throws takes the
        // place of the answer.
        config.m_onGetConnectionProperty(in_key);
    }
    return DSIConnection::GetProperty(in_key);
}

std::string FakeOdbcConnection::GetLocale()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    return config.m_hasLocale ? config.m_locale : DSIConnection::GetLocale();
}

bool FakeOdbcConnection::PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void*,
                                      PromptType)
{
    // Only the call is counted; both maps stay untouched, and false reports the prompt as
    // canceled. Both overloads share one counter.
    ++m_promptCalls;
    return false;
}

bool FakeOdbcConnection::PromptDialog(DSIConnSettingResponseMap&, ConnectionSettingsRequest&, void*,
                                      PromptType)
{
    ++m_promptCalls;
    return false;
}

void FakeOdbcConnection::BeginTransaction()
{
    // With transactions there is nothing to start, as the fake keeps no transaction state; without
    // them the base decides what the call does.
    if (!HasTransactions())
    {
        DSIConnection::BeginTransaction();
    }
}

void FakeOdbcConnection::Commit()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (!HasTransactions())
    {
        DSIConnection::Commit();
    }
    // The scripted failure is thrown before the counter moves, so GetCommitCalls counts only the
    // commits that succeeded.
    if (config.m_failCommit)
    {
        throw DSIException(MSG_KEY("FuncNotSupported"));
    }
    ++m_commitCalls;
}

void FakeOdbcConnection::Rollback()
{
    if (!HasTransactions())
    {
        DSIConnection::Rollback();
    }
    ++m_rollbackCalls;
}

bool FakeOdbcConnection::HasTransactions()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    // Asked anew on each call, because the second case depends on the connection: such a data
    // source has no transactions before Connect, has them after it, and loses them again at
    // Disconnect.
    return config.m_hasTransactions || (config.m_hasTransactionsOnceConnected && m_isConnected);
}

void FakeOdbcConnection::RegisterTransactionStateListener(ITransactionStateListener* in_listener)
{
    // A copy of the pointer is kept for BeginOwnTransaction and CommitOwnTransaction, and the base
    // is still told, so its own handling goes on unchanged.
    m_listener = in_listener;
    DSIConnection::RegisterTransactionStateListener(in_listener);
}

void FakeOdbcConnection::BeginOwnTransaction()
{
    // A listener must have been registered first: the pointer starts as null and is used here
    // without a check.
    m_listener->NotifyBegin();
}

void FakeOdbcConnection::CommitOwnTransaction()
{
    m_listener->NotifyCommit(false);
}

bool FakeOdbcConnection::IsCustomProperty(std::int32_t in_key)
{
    return m_customProperties.Contains(in_key);
}

Support::AttributeValue FakeOdbcConnection::GetCustomProperty(std::int32_t in_key)
{
    Support::AttributeValue found = m_customProperties.Find(in_key);
    // A key that was never set goes to the base, so the ODBC layer meets the base's treatment of
    // unknown keys.
    return found ? found : DSIConnection::GetCustomProperty(in_key);
}

Support::AttributeType FakeOdbcConnection::GetCustomPropertyType(std::int32_t in_key)
{
    // The type is read from the value itself, so it follows whatever SetCustomProperty stored
    // last.
    return GetCustomProperty(in_key)->GetType();
}

void FakeOdbcConnection::SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value)
{
    m_customProperties.Set(in_key, in_value);
}

void FakeOdbcConnection::OnCancel()
{
    // Both members are atomic, since a cancel can come from another thread while Connect is being
    // held.
    ++m_cancelCalls;
    m_isConnectCanceled = true;
}

void FakeOdbcConnection::ClearCancel()
{
    ++m_clearCancelCalls;
    // Lowered before the hook runs, so a cancel that the hook itself raises stays raised for the
    // next connect.
    m_isConnectCanceled = false;
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onClearConnectionCancel)
    {
        config.m_onClearConnectionCancel();
    }
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
