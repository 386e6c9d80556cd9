#ifndef ORLEK_DSI_DSIPROPERTYVALUE_H
#define ORLEK_DSI_DSIPROPERTYVALUE_H

#include "Support/AttributeData.h"

#include <cstdint>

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

}  // namespace DSI
}  // namespace Orlek

#endif
