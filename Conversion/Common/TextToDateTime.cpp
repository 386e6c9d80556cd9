// Text read as dates, times and timestamps, plain or in ODBC escape form.
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/Common/TextScanning.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/TDWDateTime.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Empty or malformed date and timestamp text is an invalid character value
// when sending and an out-of-range value when fetching.
void PostRefused(bool in_isErrorMode, IConversionListener& io_listener)
{
    io_listener.Post(in_isErrorMode ? MAKE_INVALID_CHAR_VAL_FOR_CAST() : MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
}

// The text of an escape {<word> '...'}, or false when it is not one.
bool UnwrapEscape(const TrimmedText& in_text, const char* in_opening, TrimmedText& out_body)
{
    // Both ends must match before out_body is written, so a caller can try a second opening after
    // the first fails.
    if (!in_text.StartsWith(in_opening) || !in_text.EndsWith("'}"))
    {
        return false;
    }
    // For "{d '2024-01-31'}" the length 16 less 4 and 2 leaves the 10 characters of the date.
    out_body = in_text.Inner(static_cast<std::int64_t>(std::strlen(in_opening)), 2);
    return true;
}

bool ReadTimestamp(const TrimmedText& in_text, TDWTimestamp& out_value)
{
    out_value.Set(in_text.m_text, static_cast<std::size_t>(in_text.m_length), false);
    return out_value.IsValid();
}

// Applies the target's fraction digits to a fraction read from the text.
void FitFraction(const TrimmedText& in_text, bool in_isErrorMode, std::int16_t in_precision,
                 std::uint32_t& io_fraction, IConversionListener& io_listener)
{
    // Counts the characters after the last point. Without a point the count reaches the whole
    // length and nothing is cut.
    std::int64_t digits = 0;
    for (std::int64_t i = in_text.m_length - 1; i >= 0 && '.' != in_text.m_text[i]; --i)
    {
        ++digits;
    }
    if (digits == in_text.m_length || digits <= in_precision)
    {
        return;
    }
    // The fraction is in billionths, so precision 3 gives a unit of 1000000: 123456789 loses
    // 456789 and becomes 123000000. Precision 0 gives 1000000000, which still fits 32 bits.
    std::uint32_t unit = 1;
    for (std::int16_t i = in_precision; i < 9; ++i)
    {
        unit *= 10;
    }
    const std::uint32_t lost = io_fraction % unit;
    // Extra digits that are all zero, as in .1200 at precision 2, pass without a post.
    if (0 == lost)
    {
        return;
    }
    if (in_isErrorMode)
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    io_fraction -= lost;
}

}  // namespace

// Reads the text as a full timestamp and keeps its date. The outputs are written only after the
// text is accepted, so a refused text leaves them alone.
void StringTypesConversion::StringToDate(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                                         std::int16_t& out_year, std::uint16_t& out_month, std::uint16_t& out_day,
                                         IConversionListener& io_listener)
{
    TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        PostRefused(in_isErrorMode, io_listener);
        return;
    }
    // The escapes are recognised only without leading blanks.
    if ('{' == in_text[0])
    {
        // UnwrapEscape writes into text, so the whole is kept apart for the second try. The least
        // lengths are those of full forms: 4 + 10 + 2 = 16 for a date, 5 + 19 + 2 = 26 for a
        // timestamp.
        const TrimmedText whole = text;
        if (whole.m_length < 16 ||
            !(UnwrapEscape(whole, "{d '", text) || (whole.m_length >= 26 && UnwrapEscape(whole, "{ts '", text))))
        {
            PostRefused(in_isErrorMode, io_listener);
            return;
        }
    }
    TDWTimestamp value;
    // The dash after a four-digit year stands at index 4, or at 5 behind a minus sign. The length
    // is tested before that index is read.
    const std::int64_t dashAt = (text.m_length > 0 && '-' == text.m_text[0]) ? 5 : 4;
    if (!ReadTimestamp(text, value) || text.m_length <= dashAt || '-' != text.m_text[dashAt])
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    out_year = value.Year;
    out_month = value.Month;
    out_day = value.Day;
    // A time other than midnight is lost here. The date is already stored when this is posted, in
    // both modes.
    if (0 != value.Hour || 0 != value.Minute || 0 != value.Second || 0 != value.Fraction)
    {
        io_listener.Post(in_isErrorMode ? MAKE_DATETIME_FIELD_OVERFLOW()
                                        : MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    }
}

void StringTypesConversion::StringToTime(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                                         std::int16_t in_precision, std::uint16_t& out_hour,
                                         std::uint16_t& out_minute, std::uint16_t& out_second,
                                         std::uint32_t& out_fraction, IConversionListener& io_listener)
{
    TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // The brace is looked for after trimming, so leading blanks do not hide an escape here. The
    // shortest time escape is 4 + 8 + 2 = 14 characters.
    if ('{' == text.m_text[0])
    {
        const TrimmedText whole = text;
        if (whole.m_length < 14 ||
            !(UnwrapEscape(whole, "{t '", text) || (whole.m_length >= 26 && UnwrapEscape(whole, "{ts '", text))))
        {
            io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
    }
    TDWTimestamp value;
    // Text with no colon and a zero time is taken for a date alone and refused, while "00:00:00"
    // is kept for its colons.
    const bool isDateAlone = nullptr == std::memchr(text.m_text, ':', static_cast<std::size_t>(text.m_length));
    if (!ReadTimestamp(text, value) || (isDateAlone && 0 == value.Hour && 0 == value.Minute && 0 == value.Second))
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    out_hour = value.Hour;
    out_minute = value.Minute;
    out_second = value.Second;
    out_fraction = value.Fraction;
    // Changes out_fraction in place, so it must follow the assignment.
    FitFraction(text, in_isErrorMode, in_precision, out_fraction, io_listener);
}

void StringTypesConversion::StringToTimestamp(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                                              std::int16_t in_precision, TDWTimestamp* out_value,
                                              IConversionListener& io_listener)
{
    TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        PostRefused(in_isErrorMode, io_listener);
        return;
    }
    // A braced text under 26 characters is not unwrapped and goes to the reader as it stands.
    if ('{' == in_text[0] && text.m_length >= 26)
    {
        const TrimmedText whole = text;
        if (!UnwrapEscape(whole, "{ts '", text))
        {
            PostRefused(in_isErrorMode, io_listener);
            return;
        }
    }
    TDWTimestamp scratch;
    // With no target the text is still parsed, so the listener gets the same posts. With one, the
    // reading goes straight into it, before validity is known.
    TDWTimestamp& value = out_value ? *out_value : scratch;
    if (!ReadTimestamp(text, value))
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    if (0 != value.Fraction)
    {
        FitFraction(text, in_isErrorMode, in_precision, value.Fraction, io_listener);
    }
}

}  // namespace Support
}  // namespace Orlek
