// The attribute store of a statement: the layer's own values, DSI properties and descriptor fields.
#pragma once

#include "ODBC/Attributes/Attributes.h"
#include "Support/AutoValueMap.h"

namespace Orlek
{
namespace ODBC
{

class Connection;
class ConnectionAttributes;
class Descriptor;
class Statement;

// Decides per attribute where its value lives: in this store, in the data
// source's statement, in a header field of one of the four descriptors, or
// as the choice of the application descriptors. Listens to the connection's
// store, so statement attributes set later on the connection reach it.
class StatementAttributes : public Attributes
{
public:
    StatementAttributes(Statement& io_statement, Connection& io_connection);
    ~StatementAttributes() override;

    // No change of the connection's attributes reaches this store after it returns.
    void LeaveConnection();

    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;
    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // The current value, shared with its holder.
    Support::AttributeValue GetAttributeData(SQLINTEGER in_attribute);
    // An integer attribute read as unsigned native.
    std::uint64_t GetUIntNative(SQLINTEGER in_attribute);
    // Puts back the values the data source held before it substituted similar ones.
    void RevertToSavedSettings();
    bool IsCustomAttribute(SQLINTEGER in_attribute);
    Support::AttributeType GetCustomAttributeType(SQLINTEGER in_attribute);

    static bool IsValueSupported(SQLINTEGER in_attribute, const Support::AttributeData& in_value);
    static Support::AttributeData* GetNewODBCSpecDefaultValue(SQLINTEGER in_attribute);

private:
    void SetODBCAttrDefaults();
    void SetDSIStmtPropDefaults();
    Support::AttributeType GetSetType(SQLINTEGER in_attribute);
    void CheckSettable(SQLINTEGER in_attribute, SQLPOINTER in_value);
    void SetODBCOnlyAttribute(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void SetDSIOnlyAttribute(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    Descriptor& GetHeaderDescriptor(SQLINTEGER in_attribute, std::int16_t& out_fieldId);
    void GetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER* out_length);
    void SetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER in_value);
    void GetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER out_value);
    void SetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER in_value);

    Statement& m_statement;
    ConnectionAttributes* m_connectionAttributes;
    Support::AutoValueMap<std::int32_t, Support::AttributeData> m_savedSettings;
};

}  // namespace ODBC
}  // namespace Orlek
