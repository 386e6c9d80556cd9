#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
enum VariantValueType : std::int32_t
{
    VARIANT_WSTRING = 0,
    VARIANT_STRING = 1,
    VARIANT_UINT16 = 2,
    VARIANT_INT16 = 5,
    VARIANT_NULL = 8,
    VARIANT_BOOL = 9
};

// A setting value kept as text together with the type it was made from;
// numbers are stored as decimal text and parsed when they are read.
class Variant
{
public:
    Variant();
    Variant(const Variant& in_other);
    Variant(const orlek_wstring& in_value);
    Variant(const wchar_t* in_value);
    // Narrow text, converted as narrow text of the application is.
    Variant(const std::string& in_value);
    Variant(const char* in_value);
    Variant(std::uint16_t in_value);
    Variant(std::int16_t in_value);
    Variant(bool in_value);

    Variant& operator=(const Variant& in_other);
    // Also makes the type VARIANT_WSTRING.
    Variant& operator=(const orlek_wstring& in_value);

    const orlek_wstring& GetWStringValue() const { return m_value; }

    VariantValueType GetValueType() const { return m_type; }

    // The text as UTF-8.
    std::string GetStringValue() const;

    // The text parsed strictly, whatever the value type.
    std::uint16_t GetUInt16Value() const;
    std::int16_t GetInt16Value() const;
    std::uint64_t GetUIntNativeValue() const;

    bool GetBoolValue() const;

    // Compares the texts only; the value types are not compared.
    bool operator!=(const Variant& in_other) const;

private:
    orlek_wstring m_value;
    VariantValueType m_type;
};
}  // namespace Support
}  // namespace Orlek
