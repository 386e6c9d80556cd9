/*
 * Answers size questions about text encodings: code unit width, longest code point, worst-case
 * size after conversion and length of terminated text. Some facts come from tables indexed by
 * EncodingType, while unit widths come from a switch. The functions keep no state and build on one
 * another, so changing a unit width also shifts the code point size, the conversion bound and the
 * big-endian length scan.
 */
#include "Support/EncodingInfo.h"

#include "EncodingTables.h"
#include "Support/ICUUtils.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

namespace Orlek
{
namespace Support
{
namespace
{
bool IsInTable(EncodingType in_encoding)
{
    // The tables have ENC_MAX + 1 entries, so ENC_MAX itself is a valid index.
    return in_encoding >= 0 && in_encoding <= ENC_MAX;
}
}  // namespace

const char* EncodingInfo::GetEncodingName(EncodingType in_encoding)
{
    return ICUUtils::GetEncoding(in_encoding);
}

std::uint8_t EncodingInfo::GetNumBytesInCodeUnit(EncodingType in_encoding)
{
    switch (in_encoding)
    {
        case ENC_UTF16_LE:
        case ENC_UTF16_BE:
            return 2;
        case ENC_UTF32_LE:
        case ENC_UTF32_BE:
            return 4;
        default:
            return 1;
    }
}

std::uint8_t EncodingInfo::GetMaxCodeUnitsInCodePoint(EncodingType in_encoding)
{
    // The range check keeps an unknown value from indexing outside the table; such a value gets 2
    // instead.
    return IsInTable(in_encoding) ? g_maxCodeUnitsInCodePoint[in_encoding] : 2;
}

std::uint8_t EncodingInfo::GetMaxBytesInCodePoint(EncodingType in_encoding)
{
    return static_cast<std::uint8_t>(GetMaxCodeUnitsInCodePoint(in_encoding) *
                                     GetNumBytesInCodeUnit(in_encoding));
}

// Gives an upper bound for sizing a buffer, saturating at the largest 64-bit value instead of
// wrapping. Ten bytes of UTF-16 going to a target with at most 4 bytes per code point give a
// factor of 4 / 2 = 2 and a bound of 20.
std::uint64_t EncodingInfo::GetMaxBytesAfterConversion(std::uint64_t in_numBytes, EncodingType in_source,
                                                       EncodingType in_target)
{
    if (in_source == in_target)
    {
        return in_numBytes;
    }
    // Every source code unit may start a code point of the largest target size.
    const double factor = static_cast<double>(GetMaxBytesInCodePoint(in_target)) /
                          static_cast<double>(GetNumBytesInCodeUnit(in_source));
    const double limit = 18446744073709551616.0 / factor;
    if (static_cast<double>(in_numBytes) > limit)
    {
        return std::numeric_limits<std::uint64_t>::max();
    }
    const double product = std::ceil(static_cast<double>(in_numBytes) * factor);
    // With a factor of 4 the limit is 2^62; an input of exactly that size passes the first test
    // yet yields 2^64. Casting that to 64 bits would be undefined, so equality saturates too.
    if (product >= 18446744073709551616.0)
    {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(product);
}

bool EncodingInfo::IsAsciiCompatible(EncodingType in_encoding)
{
    return IsInTable(in_encoding) && g_asciiCompatible[in_encoding];
}

// The length is in bytes and leaves out the terminator. The text must be non-null and end in a
// whole zero code unit, because the scan has no other bound.
std::int64_t EncodingInfo::GetNullTerminatedStringLength(const void* in_text, EncodingType in_encoding)
{
    switch (in_encoding)
    {
        case ENC_UTF16_LE:
        {
            const char16_t* units = static_cast<const char16_t*>(in_text);
            return static_cast<std::int64_t>(std::char_traits<char16_t>::length(units)) * 2;
        }
        case ENC_UTF32_LE:
        {
            // Multiplying by 4 relies on a 4-byte wchar_t, as on Linux and macOS.
            return static_cast<std::int64_t>(std::wcslen(static_cast<const wchar_t*>(in_text))) * 4;
        }
        case ENC_UTF16_BE:
        case ENC_UTF32_BE:
        {
            // Counted unit by unit: a big-endian unit may well begin with a
            // zero byte, so a byte-wise terminator search would cut the text.
            const size_t unit = GetNumBytesInCodeUnit(in_encoding);
            const unsigned char* bytes = static_cast<const unsigned char*>(in_text);
            std::int64_t length = 0;
            for (;; length += static_cast<std::int64_t>(unit))
            {
                bool zero = true;
                for (size_t i = 0; i < unit; ++i)
                {
                    zero = zero && 0 == bytes[length + static_cast<std::int64_t>(i)];
                }
                // For the UTF-16BE bytes 00 41 00 00, the 41 keeps the first unit from counting as
                // zero; the second unit ends the scan and 2 is returned.
                if (zero)
                {
                    return length;
                }
            }
        }
        default:
            return static_cast<std::int64_t>(std::strlen(static_cast<const char*>(in_text)));
    }
}

}  // namespace Support
}  // namespace Orlek
