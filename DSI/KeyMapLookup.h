// Looking an ODBC attribute or information type up in a key map.
#pragma once

namespace Orlek
{
namespace DSI
{

// Looks an ODBC attribute or information type up in a key map; out_value is
// left alone when the key is not mapped.
template <typename Map>
bool FindMappedKey(const Map& in_map, const typename Map::key_type& in_key,
                   typename Map::mapped_type& out_value)
{
    const typename Map::const_iterator found = in_map.find(in_key);
    if (in_map.end() == found)
    {
        return false;
    }
    out_value = found->second;
    return true;
}

}  // namespace DSI
}  // namespace Orlek
