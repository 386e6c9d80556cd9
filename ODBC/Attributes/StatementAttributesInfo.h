// The table of the standard statement attributes: types and where each value lives.
#pragma once

#include "Support/AttributeType.h"

#include <sql.h>

#include <map>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// Built on first use and never changed, so it needs no lock.
class StatementAttributesInfo
{
public:
    static const StatementAttributesInfo& GetInstance();

    bool IsStatementAttribute(SQLINTEGER in_attribute) const;
    // "UnknownAttribute" for an id outside the table.
    Support::AttributeType GetAttributeType(SQLINTEGER in_attribute) const;

    // Kept by the ODBC layer alone.
    bool IsNonDSIAttribute(SQLINTEGER in_attribute) const { return Contains(m_odbcOnly, in_attribute); }
    const std::vector<SQLINTEGER>& GetODBCOnlyAttributes() const { return m_odbcOnly; }
    // Kept by the data source's statement as a property.
    bool IsDSIOnlyAttribute(SQLINTEGER in_attribute) const { return Contains(m_dsiOnly, in_attribute); }
    const std::vector<SQLINTEGER>& GetDSIOnlyAttributes() const { return m_dsiOnly; }
    bool IsReadOnlyAttribute(SQLINTEGER in_attribute) const { return Contains(m_readOnly, in_attribute); }
    bool IsDescHeaderAttribute(SQLINTEGER in_attribute) const { return Contains(m_descHeader, in_attribute); }
    bool IsDescHandleAttribute(SQLINTEGER in_attribute) const { return Contains(m_descHandle, in_attribute); }
    // The data source may substitute a similar value.
    bool IsModifiableAttribute(SQLINTEGER in_attribute) const { return Contains(m_modifiable, in_attribute); }

private:
    StatementAttributesInfo();

    static bool Contains(const std::vector<SQLINTEGER>& in_list, SQLINTEGER in_attribute);

    std::map<SQLINTEGER, Support::AttributeType> m_types;
    std::vector<SQLINTEGER> m_odbcOnly;
    std::vector<SQLINTEGER> m_dsiOnly;
    std::vector<SQLINTEGER> m_readOnly;
    std::vector<SQLINTEGER> m_descHeader;
    std::vector<SQLINTEGER> m_descHandle;
    std::vector<SQLINTEGER> m_modifiable;
};

}  // namespace ODBC
}  // namespace Orlek
