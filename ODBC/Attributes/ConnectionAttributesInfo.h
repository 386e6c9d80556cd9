// The table of the standard connection attributes: types, who keeps them, which are read-only.
#pragma once

#include "Support/AttributeType.h"

#include <sql.h>

#include <map>
#include <set>

namespace Orlek
{
namespace ODBC
{

// Built on first use and never changed.
class ConnectionAttributesInfo
{
public:
    static const ConnectionAttributesInfo& GetInstance();

    bool IsConnectionAttribute(SQLINTEGER in_attribute) const;
    // Kept by the ODBC layer itself rather than the data source.
    bool IsNonDSIAttribute(SQLINTEGER in_attribute) const;
    bool IsReadOnlyAttribute(SQLINTEGER in_attribute) const;
    // "UnknownAttribute" for an id outside the table.
    Support::AttributeType GetAttributeType(SQLINTEGER in_attribute) const;

private:
    ConnectionAttributesInfo();

    std::map<SQLINTEGER, Support::AttributeType> m_types;
    std::set<SQLINTEGER> m_nonDSIAttributes;
    std::set<SQLINTEGER> m_readOnlyAttributes;
};

}  // namespace ODBC
}  // namespace Orlek
