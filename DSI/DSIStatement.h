#pragma once

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "Support/AttributeValueMap.h"

namespace Orlek
{
namespace DSI
{

// The base of a data source's statement: the statement properties with their
// defaults and the limits that bound some of them. A set of a statement
// attribute on the connection reaches the statement from the connection's
// thread, outside the statement's own calls: the properties are kept as every
// store keeps them (AttributeValueMap).
class DSIStatement : public IStatement
{
public:
    // Not owned; must outlive the statement.
    DSIStatement(IConnection* in_connection, bool in_setDefaultProperties = true);

    ~DSIStatement() override;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;

    void ClonePropertyMap(DSIStmtPropertyKeyValueMap& out_properties) override;
    Support::AttributeValue GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    Support::ILogger* GetLog() override;

    // The nearest allowed value for a refused one (a clone of the limit it
    // passed), owned by the caller, or null when there is none.
    Support::AttributeData* GetNewSimilarValue(DSIStmtPropertyKey in_key,
                                               Support::AttributeData* in_value) override;

    IConnection* GetParentConnection() override;
    Support::AttributeValue GetProperty(DSIStmtPropertyKey in_key) override;
    bool IsCustomProperty(std::int32_t in_key) override;

    // Checks the value against the limits stored on this statement. Keys that
    // are neither limited nor flags throw "DSIStmtPropLimitNotFound".
    bool IsValueSupported(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) override;

    void NotifyCursorNameChange(const Support::orlek_wstring& in_cursorName) override;
    void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) override;

    // Takes ownership; the value is not checked here (see IsValueSupported).
    void SetProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) override;

    void OnCancel() override;
    void CompleteCancel() override;
    void ClearCancel() override;

    void ClearPropertyValues();

private:
    DSIStatement(const DSIStatement&) = delete;
    DSIStatement& operator=(const DSIStatement&) = delete;

    void SetDefaultPropertyValuesAndLimitations();

    // The stored limits of a limited key; false for a key without limits.
    bool GetLimits(DSIStmtPropertyKey in_key, bool& out_hasUpper, std::uint64_t& out_upper,
                   bool& out_hasLower, std::uint64_t& out_lower, DSIStmtPropertyLimitKeys& out_limitKeys);

    Support::AttributeValueMap<DSIStmtPropertyKey> m_properties;
    Support::IWarningListener* m_warningListener;
    IConnection* m_connection;
};

}  // namespace DSI
}  // namespace Orlek
