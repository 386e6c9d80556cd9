#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
// The tag of an AttributeData: what its value slot holds. 1 is not a valid tag.
enum AttributeType : std::int32_t
{
    ATTR_POINTER = 0,
    ATTR_WSTRING = 2,
    ATTR_INT32 = 3,
    ATTR_UINT32 = 4,
    ATTR_INT16 = 5,
    ATTR_UINT16 = 6,
    ATTR_INT_NATIVE = 7,
    ATTR_UINT_NATIVE = 8
};

// An empty type per tag that selects a constructor.
template <AttributeType t_type>
struct AttributeTypeTag
{
};
}  // namespace Support
}  // namespace Orlek
