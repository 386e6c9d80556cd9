// The connection base of drivers on the shared services: common keys, identifier lengths, ignored transactions.
#pragma once

#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnectionSettingProperties.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DriverSupport
{

// Turns Connect, UpdateConnectionSettings and DoReset into fixed sequences of
// virtual steps around the data source's own Handle* hooks.
class DSCommonConnection : public DSI::DSIConnection
{
public:
    typedef DSI::DSIConnSettingRequestMap Settings;
    typedef DSI::DSIConnSettingResponseMap Requests;

    explicit DSCommonConnection(DSI::IEnvironment* in_environment);
    ~DSCommonConnection() override;

    // Without effect while transactions are ignored; otherwise "FuncNotSupported".
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    using DSI::DSIConnection::Connect;
    // Reads the common keys, lets the data source connect, then publishes the lengths.
    void Connect(const DSI::ConnectionSettingsRequest& in_request) override;

    using DSI::DSIConnection::UpdateConnectionSettings;
    void UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                  Requests& out_requests) override;

    // The lengths read at connect survive the reset of the properties.
    void DoReset() override;

    virtual bool IsTransactionIgnored();

    // The reading policy, owned by the caller: no aliases, all flags off.
    virtual DSConnectionSettingProperties* GetConnectionSettingProperties(const Settings* in_settings);

    virtual void HandleConnect(const Settings& in_settings) = 0;
    virtual void HandleDoReset() = 0;
    virtual void HandleUpdateConnectionSettings(const Settings& in_settings, Requests& io_requests) = 0;

    virtual void ReadIgnoreTransactions(const Settings& in_settings,
                                        const DSConnectionSettingProperties& in_properties);
    // A length that is no unsigned 16-bit number is a warning and keeps the default.
    virtual void ReadMaxCatalogNameLen(const Settings& in_settings,
                                       const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxColumnNameLen(const Settings& in_settings,
                                      const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxSchemaNameLen(const Settings& in_settings,
                                      const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxTableNameLen(const Settings& in_settings, const DSConnectionSettingProperties& in_properties);
    virtual void SetIdentiferMaxNameLenProperies();

    virtual void VerifyIgnoreTransactions(const Settings& in_settings, Requests& io_requests);
    virtual void VerifyMaxCatalogNameLen(const Settings& in_settings, Requests& io_requests);
    virtual void VerifyMaxColumnNameLen(const Settings& in_settings, Requests& io_requests);
    virtual void VerifyMaxSchemaNameLen(const Settings& in_settings, Requests& io_requests);
    virtual void VerifyMaxTableNameLen(const Settings& in_settings, Requests& io_requests);

private:
    void ReadMaxNameLen(const Settings& in_settings, const DSConnectionSettingProperties& in_properties,
                        const wchar_t* in_key, Support::orlek_wstring& out_length, const char* in_function,
                        const char* in_what);

    Support::orlek_wstring m_maxCatalogNameLen;
    Support::orlek_wstring m_maxSchemaNameLen;
    Support::orlek_wstring m_maxTableNameLen;
    Support::orlek_wstring m_maxColumnNameLen;
    bool m_isTransactionIgnored;
};

}  // namespace DriverSupport
}  // namespace Orlek
