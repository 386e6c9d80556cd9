/*
 * Parses GUID text into three integers and eight bytes, writes it back as text, and compares and
 * hashes the result. The text constructor delegates to the default one, which zeroes everything,
 * then hands over to Set, where trimming, brace removal, layout check and hex decoding happen in
 * that order. A validity flag records whether the last parse succeeded, and it is copied and
 * compared along with the value.
 */
#include "Support/TDWGuid.h"

#include "Support/MurmurHashUtility.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <cstring>
#include <string>

namespace Orlek
{
namespace Support
{

namespace
{

int HexValue(char in_char)
{
    if (in_char >= '0' && in_char <= '9')
        return in_char - '0';
    if (in_char >= 'a' && in_char <= 'f')
        return in_char - 'a' + 10;
    if (in_char >= 'A' && in_char <= 'F')
        return in_char - 'A' + 10;
    return -1;
}

// Reads 2 * in_byteCount hex digits as a big-endian number; false on a non-hex digit.
bool ReadHex(const char* in_text, int in_byteCount, uint64_t& out_value)
{
    uint64_t value = 0;
    for (int i = 0; i < 2 * in_byteCount; ++i)
    {
        const int digit = HexValue(in_text[i]);
        if (digit < 0)
        {
            return false;
        }
        // Each digit shifts the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31. The
        // longest group read here is 12 digits, 48 bits, so nothing overflows.
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    out_value = value;
    return true;
}

}  // namespace

TDWGuid::TDWGuid() : Data1(0), Data2(0), Data3(0), Data4(), m_isValid(false) {}

TDWGuid::TDWGuid(const char* in_text, bool in_strict) : TDWGuid()
{
    // strlen must not see a null pointer, so null goes on with length 0 and Set handles it.
    Set(in_text, in_text ? std::strlen(in_text) : 0, in_strict);
}

TDWGuid& TDWGuid::operator=(const TDWGuid& in_other)
{
    Data1 = in_other.Data1;
    Data2 = in_other.Data2;
    Data3 = in_other.Data3;
    std::memcpy(Data4, in_other.Data4, sizeof(Data4));
    m_isValid = in_other.m_isValid;
    return *this;
}

bool TDWGuid::operator==(const TDWGuid& in_other) const
{
    return Data1 == in_other.Data1 && Data2 == in_other.Data2 && Data3 == in_other.Data3 &&
           0 == std::memcmp(Data4, in_other.Data4, sizeof(Data4)) && m_isValid == in_other.m_isValid;
}

void TDWGuid::Set(const char* in_text, size_t in_length, bool in_strict)
{
    if (nullptr == in_text)
    {
        if (in_strict)
        {
            TDWErrors::ThrowSupport(SI_ERR_INVALID_GUID_VALUE, {std::string()});
        }
        m_isValid = false;
        return;
    }
    size_t begin = 0;
    size_t end = in_length;
    while (begin < end && ' ' == in_text[begin])
    {
        ++begin;
    }
    while (end > begin && ' ' == in_text[end - 1])
    {
        --end;
    }
    const char* text = in_text + begin;
    size_t length = end - begin;
    // Copied before the braces come off, so the error carries the text as given, less its outer
    // spaces.
    const std::string trimmed(text, length);

    if (length > 0 && '{' == text[0])
    {
        if (length < 2 || '}' != text[length - 1])
        {
            // An unmatched opening brace zeroes the length, which makes the layout check below
            // fail.
            length = 0;
        }
        else
        {
            ++text;
            length -= 2;
        }
    }

    // The length is compared first, so the dash lookups stay inside the text.
    bool ok =
        TEXT_LENGTH == length && '-' == text[8] && '-' == text[13] && '-' == text[18] && '-' == text[23];
    uint64_t group[5] = {};
    if (ok)
    {
        ok = ReadHex(text, 4, group[0]) && ReadHex(text + 9, 2, group[1]) &&
             ReadHex(text + 14, 2, group[2]) && ReadHex(text + 19, 2, group[3]) &&
             ReadHex(text + 24, 6, group[4]);
    }
    if (!ok)
    {
        if (in_strict)
        {
            TDWErrors::ThrowSupport(SI_ERR_INVALID_GUID_VALUE, {trimmed});
        }
        m_isValid = false;
        return;
    }
    // Reached only once all five groups have parsed, so rejected text leaves the previous numbers
    // in place.
    Data1 = static_cast<uint32_t>(group[0]);
    Data2 = static_cast<uint16_t>(group[1]);
    Data3 = static_cast<uint16_t>(group[2]);
    // The last two groups are stored in reading order: 8a2b becomes 8a, then 2b.
    Data4[0] = static_cast<uint8_t>(group[3] >> 8);
    Data4[1] = static_cast<uint8_t>(group[3]);
    for (int i = 0; i < 6; ++i)
    {
        // The shift runs from 40 down to 0, putting the highest byte first.
        Data4[2 + i] = static_cast<uint8_t>(group[4] >> (8 * (5 - i)));
    }
    m_isValid = true;
}

// Needs room for TEXT_LENGTH characters, plus one when terminating. The validity flag is not
// consulted.
void TDWGuid::ToCharArray(char* out_text, bool in_terminate) const
{
    // The first three groups are little-endian numbers: their bytes print reversed.
    TypeConverter::ConvertToHexString(reinterpret_cast<const uint8_t*>(&Data1), 4, out_text, true);
    out_text[8] = '-';
    TypeConverter::ConvertToHexString(reinterpret_cast<const uint8_t*>(&Data2), 2, out_text + 9, true);
    out_text[13] = '-';
    TypeConverter::ConvertToHexString(reinterpret_cast<const uint8_t*>(&Data3), 2, out_text + 14, true);
    out_text[18] = '-';
    TypeConverter::ConvertToHexString(Data4, 2, out_text + 19, false);
    out_text[23] = '-';
    TypeConverter::ConvertToHexString(Data4 + 2, 6, out_text + 24, false);
    if (in_terminate)
    {
        out_text[TEXT_LENGTH] = '\0';
    }
}

uint64_t TDWGuid::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    // Hashes the 16 bytes at in_data, not this object's own fields.
    return MurmurHashUtility::Hash(in_data, 16, in_seed);
}

}  // namespace Support
}  // namespace Orlek
