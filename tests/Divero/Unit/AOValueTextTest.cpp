// The readers of a typed column's values read each value's text to its length: in a received stream
// line or page, the bytes after a value are the next value's or the line's.
#include "Support/NumberConverter.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// A reader of the text and its length, as the result set calls it, giving what it read as text.
using Reader = std::function<std::string(const char*, std::size_t)>;

// The text form lets readers with different result types share one signature. For float,
// std::to_string writes six decimals, so 0.25 becomes "0.250000".
template <typename Number>
std::string Shown(Number in_value)
{
    return std::to_string(in_value);
}

// An exception of any kind becomes the word "refused", so a reader that throws on a tail shows up
// as a differing text and the loops run on.
std::string Read(const Reader& in_reader, const char* in_text, std::size_t in_length)
{
    try
    {
        return in_reader(in_text, in_length);
    }
    catch (...)
    {
        return "refused";
    }
}
}  // namespace

// Each value is first read with the terminating null right behind it, then with other text behind
// it but the same length passed. Both readings must agree.
TEST(AOValueTextTest, EachReaderOfATypedColumnStopsAtTheValuesLength)
{
    struct Case
    {
        const char* name;
        Reader reader;
        std::vector<const char*> texts;
    };
    // Several values sit where one more digit would show. 32767 followed by "9" no longer fits 16
    // bits, and 922337203685477580 followed by "9" exceeds the 64-bit maximum. 9007199254740993 is
    // 2^53 + 1, which a detour through double would change.
    const Case cases[] = {
        {"smallint",
         [](const char* t, std::size_t n)
         { return Shown(NumberConverter::ConvertStringToInt16(t, n, true)); },
         {"300", "-300", "32767", "0"}},
        {"bigint",
         [](const char* t, std::size_t n)
         { return Shown(NumberConverter::ConvertStringToInt64(t, n, true)); },
         {"9007199254740993", "-5", "922337203685477580", "0"}},
        {"real",
         [](const char* t, std::size_t n)
         { return Shown(NumberConverter::ConvertStringToType<float>(t, n, true)); },
         {"0.25", "3.5", "1e3", "-1", "3.4e38"}},
        {"double",
         [](const char* t, std::size_t n)
         {
             // Seventeen significant digits tell any two doubles apart, where Shown's six decimals
             // would hide small differences. The longest such text has 24 characters, so 40 bytes
             // are enough.
             char text[40];
             std::snprintf(text, sizeof(text), "%.17g",
                           NumberConverter::ConvertStringToType<double>(t, n, true));
             return std::string(text);
         },
         {"1.5", "-2.75", "1e308", "0.1", "1"}},
        {"decimal",
         [](const char* t, std::size_t n)
         {
             TDWExactNumericType value;
             value.Set(t, n, true);
             std::int32_t length = 0;
             // The returned array is released by the unique_ptr, and the text is built from the
             // length that the call fills in, not from a terminator.
             const std::unique_ptr<char[]> text(value.ToCharArray(length, true));
             return std::string(text.get(), static_cast<std::size_t>(length));
         },
         {"12.50", "0.05", "-1", "123456789012345678"}},
        {"date",
         [](const char* t, std::size_t n)
         {
             TDWDate value;
             value.Set(t, n, true);
             return Shown(value.Year) + "-" + Shown(value.Month) + "-" + Shown(value.Day);
         },
         {"2024-01-31", "1999-12-31", "2000-02-29"}},
        {"timestamp",
         [](const char* t, std::size_t n)
         {
             // The list includes a bare date: followed by the tail " 12:34:56.789", it would turn
             // into a full timestamp if the reader went past its length.
             TDWTimestamp value;
             value.Set(t, n, true);
             return Shown(value.Year) + "-" + Shown(value.Month) + "-" + Shown(value.Day) + " " +
                    Shown(value.Hour) + ":" + Shown(value.Minute) + ":" + Shown(value.Second) + "." +
                    Shown(value.Fraction);
         },
         {"2024-01-31 12:34:56.789", "1999-12-31 23:59:59", "2024-01-31 12:34:56", "2024-01-31"}},
    };
    // The first four tails could carry a value on, as more digits, a fraction with exponent, a
    // time of day or another date part. The last two are what follows a value in a JSON page or at
    // a line's end.
    const char* const tails[] = {"9", ".5e3", " 12:34:56.789", "-01", "\"},{\"varCharValue\":\"7\"}]}", "\n"};
    for (const Case& c : cases)
    {
        for (const char* text : c.texts)
        {
            const std::string value(text);
            const std::string alone = Read(c.reader, value.c_str(), value.size());
            // Without this check a reader that refuses everything would pass, because "refused"
            // equals "refused" in the comparison below.
            EXPECT_NE("refused", alone) << c.name << " '" << value << "'";
            for (const char* tail : tails)
            {
                SCOPED_TRACE(std::string(c.name) + ": '" + value + "' before '" + tail + "'");
                const std::string followed = value + tail;
                // The buffer is longer now, but the length still is that of the value alone.
                EXPECT_EQ(alone, Read(c.reader, followed.c_str(), value.size()));
            }
        }
    }
}
