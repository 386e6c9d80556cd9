// The table of the standard connection attributes: types, who keeps them, which are read-only.
#include "ODBC/Attributes/ConnectionAttributesInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeType;

// Answers from three fixed tables how a standard connection attribute is typed, whether the ODBC
// layer keeps it and whether it may be set. ConnectionAttributes uses the answers to convert a
// value and choose its route. The single instance is a function-local static, which C++
// initializes once even when threads race for it, and being const it can then be read without a
// lock.
const ConnectionAttributesInfo& ConnectionAttributesInfo::GetInstance()
{
    static const ConnectionAttributesInfo s_instance;
    return s_instance;
}

// Both sets hold only ids that also have a type, and an added id must do the same or
// IsConnectionAttribute will not recognise it. An id with a type alone belongs to the data source:
// SQL_ATTR_AUTOCOMMIT, for example, is converted as 32 bits and sent on by SetDSIAttribute.
ConnectionAttributesInfo::ConnectionAttributesInfo()
    : m_types({{SQL_ATTR_ASYNC_ENABLE, Support::ATTR_UINT_NATIVE},
               {SQL_ATTR_ACCESS_MODE, Support::ATTR_UINT32},
               {SQL_ATTR_AUTOCOMMIT, Support::ATTR_UINT32},
               {SQL_ATTR_LOGIN_TIMEOUT, Support::ATTR_UINT32},
               {SQL_ATTR_TRANSLATE_LIB, Support::ATTR_WSTRING},
               {SQL_ATTR_TRANSLATE_OPTION, Support::ATTR_UINT32},
               {SQL_ATTR_TXN_ISOLATION, Support::ATTR_UINT32},
               {SQL_ATTR_CURRENT_CATALOG, Support::ATTR_WSTRING},
               {SQL_ATTR_QUIET_MODE, Support::ATTR_UINT_NATIVE},
               {SQL_ATTR_PACKET_SIZE, Support::ATTR_UINT32},
               {SQL_ATTR_CONNECTION_TIMEOUT, Support::ATTR_UINT32},
               {SQL_ATTR_ANSI_APP, Support::ATTR_INT32},
               {SQL_ATTR_RESET_CONNECTION, Support::ATTR_UINT32},
               {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, Support::ATTR_UINT32},
               {SQL_ATTR_CONNECTION_DEAD, Support::ATTR_UINT32},
               {SQL_ATTR_AUTO_IPD, Support::ATTR_UINT32},
               {SQL_ATTR_METADATA_ID, Support::ATTR_UINT32}}),
      m_nonDSIAttributes({SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_RESET_CONNECTION,
                          SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_ATTR_METADATA_ID}),
      m_readOnlyAttributes({SQL_ATTR_CONNECTION_DEAD, SQL_ATTR_AUTO_IPD})
{
}

bool ConnectionAttributesInfo::IsConnectionAttribute(SQLINTEGER in_attribute) const
{
    return m_types.end() != m_types.find(in_attribute);
}

// False for unknown ids too, so it shows that the data source keeps an attribute only together
// with IsConnectionAttribute.
bool ConnectionAttributesInfo::IsNonDSIAttribute(SQLINTEGER in_attribute) const
{
    return m_nonDSIAttributes.end() != m_nonDSIAttributes.find(in_attribute);
}

bool ConnectionAttributesInfo::IsReadOnlyAttribute(SQLINTEGER in_attribute) const
{
    return m_readOnlyAttributes.end() != m_readOnlyAttributes.find(in_attribute);
}

AttributeType ConnectionAttributesInfo::GetAttributeType(SQLINTEGER in_attribute) const
{
    std::map<SQLINTEGER, AttributeType>::const_iterator found = m_types.find(in_attribute);
    if (m_types.end() == found)
    {
        // There is no fallback type, since a wrong one would make the caller misread the
        // application's pointer.
        ORLEK_THROW(ODBCInternalException(MSG_KEY("UnknownAttribute")));
    }
    return found->second;
}

}  // namespace ODBC
}  // namespace Orlek
