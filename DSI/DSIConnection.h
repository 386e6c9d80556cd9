#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIConnectionSettings.h"
#include "DSI/IConnection.h"
#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/AttributeValueMap.h"
#include "Support/AutoPtr.h"
#include "Support/AutoValueMap.h"
#include "Support/CriticalSection.h"

#include <string>

namespace Orlek
{
namespace DSI
{

// The base of a data source's connection: the connection properties with
// their defaults, the per-connection type services, the settings negotiation
// defaults, and the locale and data source name of the last connect. The data
// source supplies CreateStatement, Disconnect, DoReset and one form each of
// Connect and UpdateConnectionSettings.
class DSIConnection : public IConnection
{
public:
    // The environment is not owned and must not be null. A data source passes
    // true to start with the default property values.
    DSIConnection(IEnvironment* in_environment, bool in_setDefaultProperties = true);

    ~DSIConnection() override;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;

    // Behaviour 0 names the locale setting, "LOCALE".
    const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& GetDefaultConnStrBehaviour() override;

    // "FuncNotSupported" unless the data source has transactions.
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    // Empties the caller's map (deleting its values) and fills it with copies.
    void ClonePropertyMap(DSIConnPropertyKeyValueMap& out_properties) override;

    // The map form must be supplied by the data source unless it overrides
    // the request form; the request form hands the request's settings to it.
    void Connect(const DSIConnSettingRequestMap& in_connectionSettings) override;
    void Connect(const ConnectionSettingsRequest& in_request) override;

    Support::AttributeValue GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;

    // The "DSN" setting found at the first call; empty when there was none.
    Support::orlek_wstring GetDataSourceName() override;

    // The "LOCALE" setting found at the first call, else the driver locale.
    std::string GetLocale() override;

    Support::ILogger* GetLog() override;

    // Created on first use through CreateMetadataFilterFactory; a factory
    // that makes none raises "GenErr1".
    IMetadataFilterFactory* GetMetadataFilterFactory() override;

    // No substitute values are offered.
    bool GetNewSimilarValue(DSIConnPropertyKey in_key, Support::AttributeData& io_value) override;

    IEnvironment* GetParentEnvironment() override;

    // Throws "DSIConnPropNotFound" for a key that was never set.
    Support::AttributeValue GetProperty(DSIConnPropertyKey in_key) override;

    // The connection's one bulk converter factory, made on the first call and
    // owned by the connection; never null.
    ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override;

    Support::SqlConverterFactory* GetSqlConverterFactory() override;
    Support::SqlDataFactory* GetSqlDataFactory() override;
    Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override;
    Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override;
    Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override;
    Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override;
    Support::TypeConversionInfo* GetTypeConversionInfo() override;
    // No C data pool exists in this library: null.
    Support::SqlCDataPool* GetSqlCDataPool() override;

    bool IsCustomProperty(std::int32_t in_key) override;

    // "UID" and "PWD", in any case.
    bool IsSensitiveAttribute(const Support::orlek_wstring& in_settingName) override;
    bool IsCredentialAttribute(const Support::orlek_wstring& in_settingName) const override;

    // The access mode and autocommit take only 0 and 1; everything else is accepted.
    bool IsValueSupported(DSIConnPropertyKey in_key, const Support::AttributeData& in_value) override;

    // There is no dialog on this platform: the settings still required in
    // the response map are reported with "DSIReqSettingNotFound"; with none
    // missing the settings stay as they are and true is answered.
    bool PromptDialog(DSIConnSettingResponseMap& io_responseMap,
                      DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                      PromptType in_promptType) override;

    // Runs the map form on a copy of the request's settings and writes the
    // copy back when it answers true.
    bool PromptDialog(DSIConnSettingResponseMap& io_responseMap, ConnectionSettingsRequest& io_request,
                      void* in_parentWindow, PromptType in_promptType) override;

    void RegisterTransactionStateListener(ITransactionStateListener* in_listener) override;

    // Restores the default property values (the current catalog unchecked),
    // then runs DoReset.
    void Reset() override;

    void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) override;

    // Takes ownership. A current catalog that IsValidCatalog rejects raises
    // 3D000 "InvalidCurrentCatalog" and leaves the old value.
    void SetProperty(DSIConnPropertyKey in_key, Support::AttributeData* in_value) override;

    void ToNativeSQL(const Support::orlek_wstring& in_sqlText,
                     Support::orlek_wstring& out_nativeText) override;

    void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                  DSIConnSettingResponseMap& out_responseMap) override;
    void UpdateConnectionSettings(const ConnectionSettingsRequest& in_request,
                                  DSIConnSettingResponseMap& out_responseMap) override;

    void UpdateResultConnectionString(DSIConnSettingRequestMap& io_connectionSettings) override;

    void OnCancel() override;
    void ClearCancel() override;

    DSIConnSettingInfoMap& GetConnectionSettingInfo() override;

    void SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow) override;

    // The base's own operations.
    virtual IMetadataFilterFactory* CreateMetadataFilterFactory();
    virtual void DoReset() = 0;
    virtual bool IsValidCatalog(const Support::orlek_wstring& in_catalog);
    virtual bool IsDialogAllowed();
    virtual void* GetParentWindowHandle();

    // Adds a response entry (value "?") when the setting is missing, or empty
    // while empty is not allowed; an entry of the same name is replaced.
    static void VerifyRequiredSetting(const Support::orlek_wstring& in_settingName,
                                      const DSIConnSettingRequestMap& in_connectionSettings,
                                      DSIConnSettingResponseMap& io_responseMap, bool in_allowEmpty = false);
    static void VerifyOptionalSetting(const Support::orlek_wstring& in_settingName,
                                      const DSIConnSettingRequestMap& in_connectionSettings,
                                      DSIConnSettingResponseMap& io_responseMap, bool in_allowEmpty = false);

    // The locale of the given settings' locale setting, else the driver locale;
    // looked up at every call, so a reconnect with other settings is seen.
    void SetLocaleIfNeeded(const DSIConnSettingRequestMap& in_connectionSettings);

    void ClearPropertyValues();

protected:
    void SetDefaultPropertyValues();

    // The settings of the last connect; the data source's connect stores them.
    DSIConnSettingRequestMap m_connectionSettings;

private:
    DSIConnection(const DSIConnection&) = delete;
    DSIConnection& operator=(const DSIConnection&) = delete;

    void CreateTypeServices();

    Support::AttributeValueMap<DSIConnPropertyKey> m_properties;
    IEnvironment* m_environment;
    ITransactionStateListener* m_transactionStateListener;
    std::string m_locale;
    DSIConnSettingInfoMap m_connectionSettingInfo;
    bool m_isDialogAllowed;
    Support::IWarningListener* m_warningListener;
    void* m_parentWindow;
    bool m_isBeingReset;
    Support::CriticalSection m_lock{Support::LockRank::DSI_CONNECTION};

    Support::AutoPtr<Support::SqlConverterFactory> m_sqlConverterFactory;
    Support::AutoPtr<Support::SqlDataFactory> m_sqlDataFactory;
    Support::AutoPtr<Support::SqlDataTypeUtilities> m_sqlDataTypeUtilities;
    Support::AutoPtr<Support::SqlTypeMetadataFactory> m_sqlTypeMetadataFactory;
    Support::AutoPtr<Support::SqlCDataTypeUtilities> m_sqlCDataTypeUtilities;
    Support::AutoPtr<Support::SqlCTypeMetadataFactory> m_sqlCTypeMetadataFactory;
    Support::AutoPtr<Support::TypeConversionInfo> m_typeConversionInfo;
    Support::AutoPtr<Support::SqlCDataPool> m_sqlCDataPool;
    // Made on first request and kept, through Reset, as long as the connection.
    Support::AutoPtr<ISqlToCBulkConverterFactory> m_sqlToCBulkConverterFactory;

    // Owned; created on first use.
    IMetadataFilterFactory* m_metadataFilterFactory;
};

}  // namespace DSI
}  // namespace Orlek
