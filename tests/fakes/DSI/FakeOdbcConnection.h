// The fake data source's connection as the ODBC layer meets it: settings, connect, transactions.
#pragma once

#include "DSI/DSIConnection.h"
#include "Support/AttributeValueMap.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// A connection over the data store interface's connection base, so that
// the ODBC layer sees the base's property defaults. What it asks for at
// connect, refuses and reports is set through FakeDataSourceConfig.
class FakeOdbcConnection : public DSIConnection
{
public:
    explicit FakeOdbcConnection(IEnvironment* in_environment);

    IStatement* CreateStatement() override;
    void Disconnect() override { m_isConnected = false; }
    void DoReset() override { ++m_resetCalls; }
    void Connect(const ConnectionSettingsRequest& in_request) override;
    using DSIConnection::Connect;
    void UpdateConnectionSettings(const ConnectionSettingsRequest& in_request,
                                  DSIConnSettingResponseMap& out_responseMap) override;
    using DSIConnection::UpdateConnectionSettings;
    std::string GetLocale() override;
    Support::AttributeValue GetProperty(DSIConnPropertyKey in_key) override;

    // The data source has no dialog: every prompt is a cancel.
    bool PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void*, PromptType) override;
    bool PromptDialog(DSIConnSettingResponseMap&, ConnectionSettingsRequest&, void*, PromptType) override;

    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    void RegisterTransactionStateListener(ITransactionStateListener* in_listener) override;
    // The data source begins, or commits, a transaction on its own.
    void BeginOwnTransaction();
    void CommitOwnTransaction();

    // Answers as the base does, and keeps the keys asked about in order: a settings line that shows a value
    // asks about its key first.
    bool IsSensitiveAttribute(const Support::orlek_wstring& in_settingName) override;
    const std::vector<std::string>& GetSensitivityQuestions() const { return m_sensitivityQuestions; }

    bool IsCustomProperty(std::int32_t in_key) override;
    Support::AttributeValue GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) override;

    void OnCancel() override;
    void ClearCancel() override;

    bool IsConnected() const { return m_isConnected; }
    // The settings and the "ODBC" section of the last connect.
    const DSIConnSettingRequestMap& GetConnectedSettings() const { return m_connectionSettings; }
    const DSIConnSettingRequestMap& GetConnectedOdbcSection() const { return m_odbcSection; }
    int GetCancelCalls() const { return m_cancelCalls.load(); }
    int GetClearCancelCalls() const { return m_clearCancelCalls.load(); }
    int GetPromptCalls() const { return m_promptCalls; }
    int GetCommitCalls() const { return m_commitCalls; }
    int GetRollbackCalls() const { return m_rollbackCalls; }
    int GetResetCalls() const { return m_resetCalls; }

private:
    bool HasTransactions();

    ITransactionStateListener* m_listener;
    DSIConnSettingRequestMap m_odbcSection;
    bool m_isConnected;
    std::atomic<int> m_cancelCalls;
    std::atomic<int> m_clearCancelCalls;
    // Raised by a cancel, lowered when the ODBC layer clears it: what a held connect waits for.
    std::atomic<bool> m_isConnectCanceled{false};
    int m_promptCalls;
    int m_commitCalls;
    int m_rollbackCalls;
    int m_resetCalls;
    Support::AttributeValueMap<std::int32_t> m_customProperties;
    std::vector<std::string> m_sensitivityQuestions;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
