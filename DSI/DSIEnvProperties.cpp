/*
 * Two lookup tables, one for environment attribute numbers and one for SQLGetInfo codes, lead to
 * one set of environment property keys. The private constructor fills both, and afterwards they
 * are only read through the shared const instance.
 */
#include "DSI/DSIEnvProperties.h"

#include "DSI/KeyMapLookup.h"

namespace Orlek
{
namespace DSI
{

DSIEnvProperties::DSIEnvProperties()
{
    // SQL_ATTR_OUTPUT_NTS, SQL_ATTR_ODBC_VERSION, SQL_ATTR_APPLICATION_KEY,
    // SQL_ATTR_PRIVATE_DRIVER_LOCATION.
    m_attributeMap[10001] = DSI_ENV_OUTPUT_NTS;
    m_attributeMap[200] = DSI_ENV_ODBC_VERSION;
    m_attributeMap[203] = DSI_ENV_APPLICATION_KEY;
    m_attributeMap[204] = DSI_ENV_PRIVATE_DRIVER_LOCATION;
    // SQL_MAX_DRIVER_CONNECTIONS.
    m_infoMap[0] = DSI_ENV_MAX_DRIVER_CONNECTIONS;
}

const DSIEnvProperties& DSIEnvProperties::GetInstance()
{
    // Built on the first call; the language makes this initialisation safe when several threads
    // arrive together.
    static const DSIEnvProperties s_instance;
    return s_instance;
}

bool DSIEnvProperties::MapEnvAttrKeyToDSIEnvPropKey(std::int32_t in_attribute,
                                                    DSIEnvPropertyKey& out_key) const
{
    // For example, 200 yields DSI_ENV_ODBC_VERSION, while 201 has no entry and returns false.
    return FindMappedKey(m_attributeMap, in_attribute, out_key);
}

bool DSIEnvProperties::MapEnvInfoKeyToDSIEnvPropKey(std::uint16_t in_infoType,
                                                    DSIEnvPropertyKey& out_key) const
{
    return FindMappedKey(m_infoMap, in_infoType, out_key);
}

}  // namespace DSI
}  // namespace Orlek
