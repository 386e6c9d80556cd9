// The attribute store of a connection handle.
#pragma once

#include "ODBC/Attributes/Attributes.h"

namespace Orlek
{
namespace ODBC
{

class Connection;

// Per attribute id, the value is kept here (the asynchronous switches and
// the metadata-id rule), forwarded to the data source's connection as a
// property, or handed to the data source as one of its own attributes.
class ConnectionAttributes : public Attributes
{
public:
    explicit ConnectionAttributes(Connection* in_connection);

    // Back to the values the store keeps from construction.
    void SetDefaults();

    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;
    // The current value, shared with the store or the data source.
    Support::AttributeValue GetAttribute(SQLINTEGER in_attribute);
    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    bool IsConnectionAttributeSet(SQLINTEGER in_attribute);
    // The value the layer itself holds for the id, or null; new statements copy it.
    Support::AttributeValue GetODBCAttribute(SQLINTEGER in_attribute);
    // A statement attribute set at connection level, or null.
    Support::AttributeValue GetStatementAttribute(SQLINTEGER in_attribute);
    // The value a new statement takes from the connection for a statement attribute, or null: a share of
    // it, which another thread's SQLSetConnectAttr replaces in the store without deleting it under the
    // reader.
    Support::AttributeValue CopyStatementDefault(SQLINTEGER in_attribute);
    bool IsCustomAttribute(SQLINTEGER in_attribute);
    Support::AttributeType GetCustomAttributeType(SQLINTEGER in_attribute);

private:
    // The caller holds the store's lock (each of these).
    Support::AttributeValue GetAttributeLocked(SQLINTEGER in_attribute);
    Support::AttributeValue GetAttributeData(SQLINTEGER in_attribute);
    void CheckSettable(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
    Support::AttributeType GetSetType(SQLINTEGER in_attribute);
    void SetNonDSIAttribute(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void SetDSIAttribute(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    // False when the value was not taken and statements are not to be told.
    bool SetStatementAttribute(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    bool IsStatementAttributeHere(SQLINTEGER in_attribute) const;
    void ResetConnection();

    Connection* m_connection;
};

}  // namespace ODBC
}  // namespace Orlek
