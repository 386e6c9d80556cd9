// The attribute store of an environment handle.
#pragma once

#include "ODBC/Attributes/Attributes.h"
#include "Support/AttributeType.h"

#include <map>

namespace Orlek
{
namespace ODBC
{

class Environment;

// Keeps connection pooling, its match rule and the driver manager's Unicode
// encoding itself, and forwards the rest to the data source's environment.
// Until the application declares its ODBC version (attribute 200), every
// other attribute is refused with HY010.
class EnvironmentAttributes : public Attributes
{
public:
    // The iODBC driver manager asks for the driver's SQLWCHAR encoding through this attribute.
    static constexpr SQLINTEGER DRIVER_UNICODE_TYPE_ATTR = 1065;

    explicit EnvironmentAttributes(Environment* in_environment);

    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;
    // Shared with the store or the data source's environment.
    Support::AttributeValue GetAttribute(SQLINTEGER in_attribute);
    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    void CheckFunctionSequenceError() const;

private:
    void Initialize();
    // The caller holds the store's lock.
    Support::AttributeValue GetAttributeData(SQLINTEGER in_attribute);
    Support::AttributeType GetSetType(SQLINTEGER in_attribute) const;
    void DeclareODBCVersion(SQLPOINTER in_value);

    Environment* m_environment;
    std::map<SQLINTEGER, Support::AttributeType> m_attributeTypes;
    bool m_isODBCVersionSet;
};

}  // namespace ODBC
}  // namespace Orlek
