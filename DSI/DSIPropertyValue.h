// Reading integer property values whatever their width and signedness.
#pragma once

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/AutoValueMap.h"
#include "Support/NumberConverter.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Orlek
{
namespace DSI
{

// An integer property value of any width and signedness, as the unsigned
// native integer that ODBC attribute values are (negative values wrap as they
// do in an SQLULEN). A text or pointer value is refused by its getter.
inline std::uint64_t GetPropertyValueAsUInt64(const Support::AttributeData& in_value)
{
    switch (in_value.GetType())
    {
        case Support::ATTR_INT16:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value.GetInt16Value()));
        case Support::ATTR_UINT16:
            return in_value.GetUInt16Value();
        case Support::ATTR_INT32:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value.GetInt32Value()));
        case Support::ATTR_INT_NATIVE:
            return static_cast<std::uint64_t>(in_value.GetIntNativeValue());
        default:
            return in_value.GetUIntNativeValue();
    }
}

// The message parameters naming a property key by its number.
inline std::vector<Support::orlek_wstring> NumberParam(std::int32_t in_number)
{
    return std::vector<Support::orlek_wstring>(1, Support::NumberConverter::ConvertInt32ToWString(in_number));
}

// Replaces the caller's values by deep copies of a property store's values (taken at one moment: see
// AttributeValueMap::Snapshot); the caller owns the copies.
template <typename t_Key>
void ClonePropertyValues(const std::map<t_Key, Support::AttributeValue>& in_properties,
                         std::map<t_Key, Support::AttributeData*>& io_copies)
{
    for (typename std::map<t_Key, Support::AttributeData*>::iterator it = io_copies.begin();
         it != io_copies.end(); ++it)
    {
        delete it->second;
    }
    io_copies.clear();
    for (typename std::map<t_Key, Support::AttributeValue>::const_iterator it = in_properties.begin();
         it != in_properties.end(); ++it)
    {
        Support::AutoPtr<Support::AttributeData> copy(it->second->Clone());
        io_copies[it->first] = copy.Get();
        copy.Detach();
    }
}

}  // namespace DSI
}  // namespace Orlek
