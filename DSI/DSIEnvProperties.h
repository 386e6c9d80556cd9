#pragma once

#include "DSI/DSIEnvPropertyKey.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace DSI
{

// Translates ODBC environment attributes and SQLGetInfo codes into
// environment property keys. Read-only once built.
class DSIEnvProperties
{
public:
    static const DSIEnvProperties& GetInstance();

    // True and the key when mapped; out_key is left alone otherwise.
    bool MapEnvAttrKeyToDSIEnvPropKey(std::int32_t in_attribute, DSIEnvPropertyKey& out_key) const;

    bool MapEnvInfoKeyToDSIEnvPropKey(std::uint16_t in_infoType, DSIEnvPropertyKey& out_key) const;

private:
    DSIEnvProperties();

    std::map<std::int32_t, DSIEnvPropertyKey> m_attributeMap;
    std::map<std::uint16_t, DSIEnvPropertyKey> m_infoMap;
};

}  // namespace DSI
}  // namespace Orlek
