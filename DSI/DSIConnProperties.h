#pragma once

#include "DSI/DSIConnPropertyKey.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace DSI
{

// Translates ODBC connection attributes and SQLGetInfo codes into connection
// property keys. Read-only once built, so any thread may use it.
class DSIConnProperties
{
public:
    static const DSIConnProperties& GetInstance();

    // True and the key when the attribute has one; out_key is left alone otherwise.
    bool MapConnAttrKeyToDSIConnPropKey(std::int32_t in_attribute, DSIConnPropertyKey& out_key) const;

    bool MapConnInfoKeyToDSIConnPropKey(std::uint16_t in_infoType, DSIConnPropertyKey& out_key) const;

    const std::map<std::int32_t, DSIConnPropertyKey>& GetAttributeMap() const { return m_attributeMap; }
    const std::map<std::uint16_t, DSIConnPropertyKey>& GetInfoMap() const { return m_infoMap; }

private:
    DSIConnProperties();

    std::map<std::int32_t, DSIConnPropertyKey> m_attributeMap;
    std::map<std::uint16_t, DSIConnPropertyKey> m_infoMap;
};

}  // namespace DSI
}  // namespace Orlek
