// The Divero connection: its settings, its log, its service-client wrapper and the answers it fixes.
#pragma once

#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/AOCancelFlag.h"
#include "DriverSupport/Core/DSCommonConnection.h"
#include "Support/AutoPtr.h"
#include "Support/ILogger.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
class AOClient;

class AOConnection : public DriverSupport::DSCommonConnection
{
public:
    explicit AOConnection(DSI::IEnvironment* in_environment);
    ~AOConnection() override;

    DSI::IStatement* CreateStatement() override;
    void Disconnect() override;
    // Created on first use, numbered in the order connections ask for theirs.
    Support::ILogger* GetLog() override;
    // The connection never shows a dialog.
    using DriverSupport::DSCommonConnection::PromptDialog;
    bool PromptDialog(DSI::DSIConnSettingResponseMap& io_responses,
                      DSI::DSIConnSettingRequestMap& io_requests, void* in_parentWindow,
                      DSI::PromptType in_promptType) override;
    DriverSupport::DSConnectionSettingProperties* GetConnectionSettingProperties(
        const Settings* in_settings) override;
    // A cancel during the connect ends the connect's requests, the one under way at once: the connect
    // throws HY008 and leaves the connection unconnected.
    void HandleConnect(const Settings& in_settings) override;
    // From SQLCancelHandle on the connection while one of its cancelable calls runs, on another thread.
    // Only a connect (SQLConnect, SQLDriverConnect, SQLBrowseConnect) heeds it: no statement's request
    // looks at it.
    void OnCancel() override;
    // The next connection call withdraws the cancel of an earlier one before it begins.
    void ClearCancel() override;
    void HandleDoReset() override;
    void HandleUpdateConnectionSettings(const Settings& in_settings, Requests& io_requests) override;
    // UID, PWD and the keys whose values are secrets, under any spelling or alias: every settings line
    // masks them.
    bool IsSensitiveAttribute(const Support::orlek_wstring& in_settingName) override;

    // Null until the first successful connect.
    AOClient* GetClient() { return m_client.get(); }
    DiveroSettings& GetSettings() { return m_settings; }

private:
    // The fixed answers to the ODBC layer's information questions.
    void SetConnectionPropertyValues();
    void SetMaxBinaryLiteralLength();
    // Builds the wrapper, whose checks make the connect's requests, while the connect is not cancelled.
    // Builds the client within the connect's cancel and login timeout (whole seconds, 0 for none),
    // counted from in_start.
    std::unique_ptr<AOClient> ConnectClient(std::chrono::steady_clock::time_point in_start);
    void ThrowIfConnectCancelled() const;

    DiveroSettings m_settings;
    Support::AutoPtr<Support::ILogger> m_log;
    std::unique_ptr<AOClient> m_client;
    Support::AutoPtr<DriverSupport::DSConnectionSettingProperties> m_properties;
    // The secret keys and their aliases; the keys whose values a log may show, and their aliases.
    std::vector<std::string> m_secretKeys;
    std::vector<std::string> m_shownKeys;
    // Set by a cancel, withdrawn as the connection's next call begins; read by the connect's requests as
    // they wait.
    AOCancelFlag m_connectCancel;
};
}  // namespace Divero
}  // namespace Orlek
