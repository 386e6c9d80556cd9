/*
 * Stores one value in a union, with m_type telling which member is live. The MakeNew functions
 * allocate an object that the caller owns; the getters return the value when the stored type
 * matches or widens without loss, and otherwise throw. The getters, Clone and the comparison call
 * CheckType first, so a corrupt tag is caught before the union is read. A wide string is held by
 * pointer and belongs to the object, which is why destruction and cloning treat it apart.
 */
#include "Support/AttributeData.h"

#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"

namespace Orlek
{
namespace Support
{
namespace
{
// The range test leans on the enum order, with ATTR_WSTRING as its lower and ATTR_UINT_NATIVE as
// its upper bound. A new type must fall between them or get a test of its own, as ATTR_POINTER
// has; otherwise CheckType rejects it.
bool IsValidType(AttributeType in_type)
{
    return (ATTR_POINTER == in_type) || ((ATTR_WSTRING <= in_type) && (ATTR_UINT_NATIVE >= in_type));
}
}  // namespace

AttributeData::AttributeData(std::uint64_t in_value, AttributeTypeTag<ATTR_UINT_NATIVE>)
    : m_type(ATTR_UINT_NATIVE)
{
    m_value.m_uintNative = in_value;
}

// Fills the full 64 bits. The factories for narrower types pass 0 and then write their own member,
// so no uninitialized bytes are left for Clone to copy.
AttributeData::AttributeData(AttributeType in_type, std::uint64_t in_bits) : m_type(in_type)
{
    m_value.m_uintNative = in_bits;
}

AttributeData::~AttributeData()
{
    if (ATTR_WSTRING == m_type)
    {
        delete m_value.m_wstring;
    }
}

AttributeData* AttributeData::MakeNewInt16AttributeData(std::int16_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_INT16, 0);
    data->m_value.m_int16 = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewUInt16AttributeData(std::uint16_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_UINT16, 0);
    data->m_value.m_uint16 = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewInt32AttributeData(std::int32_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_INT32, 0);
    data->m_value.m_int32 = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewUInt32AttributeData(std::uint32_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_UINT32, 0);
    data->m_value.m_uint32 = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewIntNativeAttributeData(std::int64_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_INT_NATIVE, 0);
    data->m_value.m_intNative = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewUIntNativeAttributeData(std::uint64_t in_value)
{
    return new AttributeData(ATTR_UINT_NATIVE, in_value);
}

AttributeData* AttributeData::MakeNewPointerAttributeData(std::uintptr_t in_value)
{
    AttributeData* data = new AttributeData(ATTR_POINTER, 0);
    data->m_value.m_pointer = in_value;
    return data;
}

// Takes ownership of the string from the moment of the call, even when the allocation throws, so
// the caller must not delete it in either case. A null pointer is accepted and stored as a missing
// string.
AttributeData* AttributeData::MakeNewWStringAttributeData(orlek_wstring* in_value)
{
    AttributeData* data;
    try
    {
        data = new AttributeData(ATTR_WSTRING, 0);
    }
    catch (...)
    {
        // Ownership of the string passed with the call.
        delete in_value;
        throw;
    }
    data->m_value.m_wstring = in_value;
    return data;
}

AttributeData* AttributeData::MakeNewWStringAttributeData(const orlek_wstring& in_value)
{
    return MakeNewWStringAttributeData(new orlek_wstring(in_value));
}

// The caller owns the copy. A string is duplicated, because two objects sharing one pointer would
// both delete it; a missing string stays missing. The other types are copied as raw bits through
// the 64-bit member.
AttributeData* AttributeData::Clone() const
{
    CheckType();
    if (ATTR_WSTRING == m_type)
    {
        return MakeNewWStringAttributeData(
            (nullptr == m_value.m_wstring) ? nullptr : new orlek_wstring(*m_value.m_wstring));
    }
    return new AttributeData(m_type, m_value.m_uintNative);
}

void AttributeData::CheckType() const
{
    if (!IsValidType(m_type))
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Invalid attribute type %d", static_cast<int>(m_type));
    }
}

std::int16_t AttributeData::GetInt16Value() const
{
    CheckType();
    if (ATTR_INT16 == m_type)
    {
        return m_value.m_int16;
    }
    ORLEK_THROW_INVALID_OPERATION();
}

std::uint16_t AttributeData::GetUInt16Value() const
{
    CheckType();
    if (ATTR_UINT16 == m_type)
    {
        return m_value.m_uint16;
    }
    ORLEK_THROW_INVALID_OPERATION();
}

// Both 16-bit types fit into the signed 32-bit range, so an unsigned 65535 still reads as 65535.
// ATTR_UINT32 is refused, since its values above 2147483647 would not fit.
std::int32_t AttributeData::GetInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT32:
            return m_value.m_int32;
        case ATTR_INT16:
            return m_value.m_int16;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            ORLEK_THROW_INVALID_OPERATION();
    }
}

// Signed types are refused, because a stored -1 would come out as 4294967295.
std::uint32_t AttributeData::GetUInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT32:
            return m_value.m_uint32;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            ORLEK_THROW_INVALID_OPERATION();
    }
}

// Widens from ATTR_INT32 alone; a 16-bit value is refused here although GetInt32Value accepts it.
std::int64_t AttributeData::GetIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT_NATIVE:
            return m_value.m_intNative;
        case ATTR_INT32:
            return m_value.m_int32;
        default:
            ORLEK_THROW_INVALID_OPERATION();
    }
}

std::uint64_t AttributeData::GetUIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT_NATIVE:
            return m_value.m_uintNative;
        case ATTR_UINT32:
            return m_value.m_uint32;
        default:
            ORLEK_THROW_INVALID_OPERATION();
    }
}

// Returns the stored pointer itself, which may be null. It stays owned by this object and dies
// with it, so the caller must not delete it.
orlek_wstring* AttributeData::GetWStringValue() const
{
    CheckType();
    if (ATTR_WSTRING == m_type)
    {
        return m_value.m_wstring;
    }
    ORLEK_THROW_INVALID_OPERATION();
}

std::uintptr_t AttributeData::GetPointerValue() const
{
    CheckType();
    if (ATTR_POINTER == m_type)
    {
        return m_value.m_pointer;
    }
    ORLEK_THROW_INVALID_OPERATION();
}

// Types are not converted: a 16-bit 5 and a 32-bit 5 are unequal.
bool AttributeData::operator==(const AttributeData& in_other) const
{
    CheckType();
    in_other.CheckType();
    if (m_type != in_other.m_type)
    {
        return false;
    }
    switch (m_type)
    {
        case ATTR_INT16:
        case ATTR_UINT16:
            // Comparing the unsigned member also serves the signed type of that width, since equal
            // bits mean equal values.
            return m_value.m_uint16 == in_other.m_value.m_uint16;
        case ATTR_INT32:
        case ATTR_UINT32:
            return m_value.m_uint32 == in_other.m_value.m_uint32;
        case ATTR_WSTRING:
        {
            const orlek_wstring* left = m_value.m_wstring;
            const orlek_wstring* right = in_other.m_value.m_wstring;
            // A missing string reads as the null string.
            const orlek_wstring none;
            return (nullptr == left ? none : *left) == (nullptr == right ? none : *right);
        }
        default:
            return m_value.m_uintNative == in_other.m_value.m_uintNative;
    }
}
}  // namespace Support
}  // namespace Orlek
