#pragma once

#include "Support/AttributeType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <memory>

namespace Orlek
{
namespace Support
{
// A tagged attribute or property value. Getters widen a stored integer only
// within its signedness and refuse every other reading. A string value owns
// its heap string. Values live on the heap; a store shares them with its readers
// (AttributeValue) and never changes one in place; Clone copies.
class AttributeData
{
public:
    AttributeData(std::uint64_t in_value, AttributeTypeTag<ATTR_UINT_NATIVE> in_tag);

    ~AttributeData();

    AttributeData(const AttributeData&) = delete;
    AttributeData& operator=(const AttributeData&) = delete;

    static AttributeData* MakeNewInt16AttributeData(std::int16_t in_value);
    static AttributeData* MakeNewUInt16AttributeData(std::uint16_t in_value);
    static AttributeData* MakeNewInt32AttributeData(std::int32_t in_value);
    static AttributeData* MakeNewUInt32AttributeData(std::uint32_t in_value);
    static AttributeData* MakeNewIntNativeAttributeData(std::int64_t in_value);
    static AttributeData* MakeNewUIntNativeAttributeData(std::uint64_t in_value);
    static AttributeData* MakeNewPointerAttributeData(std::uintptr_t in_value);

    // Takes ownership of the heap string (null allowed).
    static AttributeData* MakeNewWStringAttributeData(orlek_wstring* in_value);
    static AttributeData* MakeNewWStringAttributeData(const orlek_wstring& in_value);

    AttributeData* Clone() const;

    AttributeType GetType() const { return m_type; }

    std::int16_t GetInt16Value() const;
    std::uint16_t GetUInt16Value() const;
    std::int32_t GetInt32Value() const;
    std::uint32_t GetUInt32Value() const;
    std::int64_t GetIntNativeValue() const;
    std::uint64_t GetUIntNativeValue() const;
    // The owned string itself, not a copy.
    orlek_wstring* GetWStringValue() const;
    std::uintptr_t GetPointerValue() const;

    // Same tag and same value in the tag's width.
    bool operator==(const AttributeData& in_other) const;
    bool operator!=(const AttributeData& in_other) const { return !(*this == in_other); }

private:
    AttributeData(AttributeType in_type, std::uint64_t in_bits);

    // Ends the process for a tag outside the enumeration.
    void CheckType() const;

    AttributeType m_type;
    union
    {
        std::int16_t m_int16;
        std::uint16_t m_uint16;
        std::int32_t m_int32;
        std::uint32_t m_uint32;
        std::int64_t m_intNative;
        std::uint64_t m_uintNative;
        std::uintptr_t m_pointer;
        orlek_wstring* m_wstring;
    } m_value;
};

// A value as an attribute or property store hands it out: the reader shares it with the store, so it stays
// whole while the reader holds it, even when another thread's set replaces it in the store meanwhile.
typedef std::shared_ptr<const AttributeData> AttributeValue;
}  // namespace Support
}  // namespace Orlek
