/*
 * Holds a value as text plus a tag for the type it came from. Constructors turn numbers and
 * booleans into text, and the getters convert that text back on request, whatever the tag says.
 * Only the boolean reading consults the tag.
 */
#include "Support/Variant.h"

#include "Support/NumberConverter.h"

namespace Orlek
{
namespace Support
{
namespace
{
// Built on first use: another unit's static initialiser may read a Variant.
const orlek_wstring& FALSE_STR()
{
    static const orlek_wstring s_false("false", 5, ENC_UTF8);
    return s_false;
}

const orlek_wstring& NO_STR()
{
    static const orlek_wstring s_no("no", 2, ENC_UTF8);
    return s_no;
}

bool IsEmptyText(const orlek_wstring& in_text)
{
    return in_text.IsNull() || in_text.IsEmpty();
}
}  // namespace

Variant::Variant() : m_type(VARIANT_NULL) {}

Variant::Variant(const Variant& in_other) : m_value(in_other.m_value), m_type(in_other.m_type) {}

Variant::Variant(const orlek_wstring& in_value) : m_value(in_value), m_type(VARIANT_WSTRING) {}

Variant::Variant(const wchar_t* in_value) : m_value(in_value), m_type(VARIANT_WSTRING) {}

Variant::Variant(const std::string& in_value) : m_value(in_value), m_type(VARIANT_STRING) {}

Variant::Variant(const char* in_value) : m_value(in_value), m_type(VARIANT_STRING) {}

Variant::Variant(std::uint16_t in_value)
    : m_value(NumberConverter::ConvertUInt16ToWString(in_value)), m_type(VARIANT_UINT16)
{
}

Variant::Variant(std::int16_t in_value)
    : m_value(NumberConverter::ConvertInt16ToWString(in_value)), m_type(VARIANT_INT16)
{
}

// Stored as a single digit, which GetBoolValue recognises by its first character.
Variant::Variant(bool in_value) : m_value(in_value ? "1" : "0", 1, ENC_UTF8), m_type(VARIANT_BOOL) {}

Variant& Variant::operator=(const Variant& in_other)
{
    m_value = in_other.m_value;
    m_type = in_other.m_type;
    return *this;
}

// The tag changes along with the text, so a variant that held a number is read by the text rules
// of GetBoolValue afterwards.
Variant& Variant::operator=(const orlek_wstring& in_value)
{
    m_value = in_value;
    m_type = VARIANT_WSTRING;
    return *this;
}

std::string Variant::GetStringValue() const
{
    // Null text becomes an empty string, so the caller can't tell the two apart.
    return m_value.IsNull() ? std::string() : m_value.GetAsAnsiString(ENC_UTF8);
}

std::uint16_t Variant::GetUInt16Value() const
{
    return NumberConverter::ConvertWStringToUInt16(m_value, true);
}

std::int16_t Variant::GetInt16Value() const
{
    return NumberConverter::ConvertWStringToInt16(m_value, true);
}

std::uint64_t Variant::GetUIntNativeValue() const
{
    return NumberConverter::ConvertWStringToUIntNative(m_value, true);
}

bool Variant::GetBoolValue() const
{
    if (VARIANT_NULL == m_type)
    {
        return false;
    }
    // Must come before the character checks, which read position 0.
    if (IsEmptyText(m_value))
    {
        return false;
    }
    if ((VARIANT_WSTRING == m_type) || (VARIANT_STRING == m_type))
    {
        // Whole words are compared before the length test, which would otherwise take "no" for
        // true.
        if (m_value.IsEqual(FALSE_STR(), false) || m_value.IsEqual(NO_STR(), false))
        {
            return false;
        }
        // Any other longer text is true, even "00"; only single characters are examined further.
        if (1 < m_value.GetLength())
        {
            return true;
        }
        switch (m_value.Char32At(0))
        {
            case '0':
            case 'F':
            case 'N':
            case 'f':
            case 'n':
                return false;
            default:
                return true;
        }
    }
    // For numbers and booleans the first character is enough as long as no leading zeros are
    // written: "10" and "-1" are true, "0" is false.
    return '0' != m_value.Char32At(0);
}

// Compares the text and ignores the tag: true and the string "1" both hold "1" and so don't
// differ.
bool Variant::operator!=(const Variant& in_other) const
{
    return m_value != in_other.m_value;
}
}  // namespace Support
}  // namespace Orlek
