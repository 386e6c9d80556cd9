// Reading an information or property value as a number, whatever its width.
#include "ODBC/Attributes/InfoValue.h"

namespace Orlek
{
namespace ODBC
{

// Widens an integer value to 64 bits so that callers can compare it without knowing its stored
// width. Null and any type not listed read as 0, which the checks in ConnectionAttributes treat as
// a missing capability.
std::uint64_t InfoValue::AsUInt64(const Support::AttributeData* in_value)
{
    if (nullptr == in_value)
    {
        return 0;
    }
    switch (in_value->GetType())
    {
        case Support::ATTR_INT16:
            // Widening through the signed type keeps the sign: -1 becomes 0xFFFFFFFFFFFFFFFF, not
            // 0xFFFF.
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value->GetInt16Value()));
        case Support::ATTR_UINT16:
            return in_value->GetUInt16Value();
        case Support::ATTR_INT32:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value->GetInt32Value()));
        case Support::ATTR_UINT32:
            return in_value->GetUInt32Value();
        case Support::ATTR_INT_NATIVE:
            return static_cast<std::uint64_t>(in_value->GetIntNativeValue());
        case Support::ATTR_UINT_NATIVE:
            return in_value->GetUIntNativeValue();
        default:
            return 0;
    }
}

}  // namespace ODBC
}  // namespace Orlek
