/*
 * The contract between the layer above and one connection to a data source. It covers connecting
 * and disconnecting, transactions, properties, dialogs for missing settings, and access to the
 * factories and type utilities used for conversion. IConnection holds no state itself; statements
 * come from CreateStatement, and GetParentEnvironment leads back up to the environment. Except for
 * the destructor, its functions are pure virtual, so a concrete connection has to supply them all.
 */
#pragma once

#include "DSI/DSITypes.h"
#include "DSI/IWarningSource.h"
#include "Support/AttributeType.h"

#include <map>
#include <string>

namespace Orlek
{
namespace Support
{
// Declarations suffice because the interface passes these types by pointer, which keeps the
// conversion headers out of its includers.
class ILogger;
class SqlCDataPool;
class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;
class TypeConversionInfo;
}  // namespace Support

namespace DSI
{

class ConnectionSettingsRequest;
class DSIConnSettingInfoMap;
class IEnvironment;
class IMetadataFilterFactory;
class ISqlToCBulkConverterFactory;
class IStatement;
class ITransactionStateListener;

class IConnection : public IWarningSource
{
public:
    virtual ~IConnection() {}

    // Returned by reference, so the map must outlive the call; an implementation cannot build it
    // in a local variable.
    virtual const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& GetDefaultConnStrBehaviour() = 0;
    // No transaction handle is passed here or to Commit and Rollback, so they act on the
    // connection's own current transaction.
    virtual void BeginTransaction() = 0;
    // Fills the map with copies of every connection property; the caller owns them.
    virtual void ClonePropertyMap(DSIConnPropertyKeyValueMap& out_properties) = 0;
    virtual void Commit() = 0;
    // The two Connect overloads differ only in how the settings arrive. A class that overrides
    // just one hides the other from callers using the derived type, so override both; the same
    // goes for PromptDialog and UpdateConnectionSettings.
    virtual void Connect(const DSIConnSettingRequestMap& in_connectionSettings) = 0;
    virtual void Connect(const ConnectionSettingsRequest& in_request) = 0;
    virtual IStatement* CreateStatement() = 0;
    virtual void Disconnect() = 0;
    // Shared with the connection: a set on another thread replaces it there, and this one lives on.
    virtual Support::AttributeValue GetCustomProperty(std::int32_t in_key) = 0;
    // Custom properties are keyed by a plain integer rather than by DSIConnPropertyKey, so they
    // have their own type query, and IsCustomProperty tells whether a key is one of them.
    virtual Support::AttributeType GetCustomPropertyType(std::int32_t in_key) = 0;
    virtual Support::orlek_wstring GetDataSourceName() = 0;
    virtual std::string GetLocale() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual IMetadataFilterFactory* GetMetadataFilterFactory() = 0;
    // The value is passed in and may be replaced in place, with the return value telling the
    // outcome. IsValueSupported takes its value as const and so can only test it.
    virtual bool GetNewSimilarValue(DSIConnPropertyKey in_key, Support::AttributeData& io_value) = 0;
    virtual IEnvironment* GetParentEnvironment() = 0;
    // Shared with the connection: a set on another thread replaces it there, and this one lives on.
    virtual Support::AttributeValue GetProperty(DSIConnPropertyKey in_key) = 0;
    virtual ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() = 0;
    virtual Support::SqlConverterFactory* GetSqlConverterFactory() = 0;
    virtual Support::SqlDataFactory* GetSqlDataFactory() = 0;
    virtual Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() = 0;
    virtual Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() = 0;
    virtual Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() = 0;
    virtual Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() = 0;
    virtual Support::TypeConversionInfo* GetTypeConversionInfo() = 0;
    virtual Support::SqlCDataPool* GetSqlCDataPool() = 0;
    virtual bool IsCustomProperty(std::int32_t in_key) = 0;
    virtual bool IsSensitiveAttribute(const Support::orlek_wstring& in_settingName) = 0;
    // Const, unlike IsSensitiveAttribute, so it can also be asked through a const connection.
    virtual bool IsCredentialAttribute(const Support::orlek_wstring& in_settingName) const = 0;
    virtual bool IsValueSupported(DSIConnPropertyKey in_key, const Support::AttributeData& in_value) = 0;
    // Both maps are read and written: the response map carries what is still wanted, and the
    // settings map takes what the dialog gathers. The window is a void pointer so that no platform
    // header is needed here.
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_responseMap,
                              DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                              PromptType in_promptType) = 0;
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_responseMap,
                              ConnectionSettingsRequest& io_request, void* in_parentWindow,
                              PromptType in_promptType) = 0;
    // Not owned.
    virtual void RegisterTransactionStateListener(ITransactionStateListener* in_listener) = 0;
    virtual void Reset() = 0;
    virtual void Rollback() = 0;
    virtual void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) = 0;
    // Takes ownership of in_value.
    virtual void SetProperty(DSIConnPropertyKey in_key, Support::AttributeData* in_value) = 0;
    virtual void ToNativeSQL(const Support::orlek_wstring& in_sqlText,
                             Support::orlek_wstring& out_nativeText) = 0;
    // The request is const and the answer goes to out_responseMap, whereas
    // UpdateResultConnectionString edits the settings map it is given.
    virtual void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                          DSIConnSettingResponseMap& out_responseMap) = 0;
    virtual void UpdateConnectionSettings(const ConnectionSettingsRequest& in_request,
                                          DSIConnSettingResponseMap& out_responseMap) = 0;
    virtual void UpdateResultConnectionString(DSIConnSettingRequestMap& io_connectionSettings) = 0;
    // Takes no statement, so the cancel concerns the connection as a whole; ClearCancel is its
    // counterpart.
    virtual void OnCancel() = 0;
    virtual void ClearCancel() = 0;
    // A mutable reference: changes made by the caller go straight into the connection's own map.
    virtual DSIConnSettingInfoMap& GetConnectionSettingInfo() = 0;
    virtual void SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow) = 0;
};

}  // namespace DSI
}  // namespace Orlek
