/*
 * Checks the conversion of text to floating point and back, mostly by comparing exact bit
 * patterns. The parameterised tests go through NumberConverter and run once for each value of a
 * global parser switch, which the fixture sets before and clears after each test. The remaining
 * tests call the printer and the decimal parser directly. One table of texts, expected bits and
 * end positions serves both the single-threaded parser test and the one with four threads.
 */
#include "Support/ConversionUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SupportExceptions.h"
#include "Support/Transcoders.h"
#include "Support/orlek_strtod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Compares representations, since == would call -0.0 equal to 0.0 and a NaN unequal to itself.
// memcpy is the defined way to read the bits; a pointer cast would break the aliasing rules.
std::uint64_t Bits(double in_value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &in_value, sizeof(bits));
    return bits;
}

std::uint32_t Bits(float in_value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &in_value, sizeof(bits));
    return bits;
}

// Passes the length explicitly, so an empty text reaches the converter as a count of 0.
double Parse(const std::string& in_text, bool in_strict = true)
{
    return NumberConverter::ConvertStringToType<double>(in_text.data(), in_text.size(), in_strict);
}

// Runs a test body with both floating-point parsers.
class FloatingPointText : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ConversionUtilities::s_UseStdlibStrtod = GetParam(); }
    // The switch is a static shared by the whole program, so leaving it on would change later
    // tests and fail the check of the load values.
    void TearDown() override { ConversionUtilities::s_UseStdlibStrtod = false; }
};
}  // namespace

TEST_P(FloatingPointText, SpecialWords)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Case does not matter, and "Infin" shows that a cut-off form of infinity passes, while "in"
    // further down is too short.
    for (const char* text : {"inf", "INF", "Infin", "infinity", "INFINITY"})
    {
        EXPECT_EQ(inf, Parse(text)) << text;
    }
    for (const char* text : {"-inf", "-Infinity", "-INFINITY"})
    {
        EXPECT_EQ(-inf, Parse(text)) << text;
    }
    // A quiet NaN with a clear sign: all exponent bits and the top fraction bit are set. The exact
    // bits are fixed here, not just that the result is some NaN.
    EXPECT_EQ(0x7FF8000000000000ULL, Bits(Parse("nan")));
    EXPECT_EQ(0x7FF8000000000000ULL, Bits(Parse("NAN")));
    EXPECT_EQ(0x7FC00000U, Bits(NumberConverter::ConvertStringToType<float>("NaN", 3, true)));
    // Not special: handed to the parser, which rejects them when strict.
    for (const char* text : {"infinityx", "+inf", "-nan", " inf", "in"})
    {
        EXPECT_THROW(Parse(text), NumberConversionInvalidDataException) << text;
    }
}

TEST_P(FloatingPointText, NumbersAndStrictness)
{
    EXPECT_EQ(1.5, Parse("1.5"));
    EXPECT_EQ(-125.0, Parse("  -12.5e1"));
    EXPECT_EQ(1.5f, NumberConverter::ConvertStringToType<float>("1.5", 3, true));
    try
    {
        Parse("1.5x");
        FAIL() << "strict parsing must reject 1.5x";
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        EXPECT_EQ("StrToNumConvFailed", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        ASSERT_EQ(1u, e.GetMessageParams().size());
        // The parameter is the whole input, not just the "x" that stopped the parser.
        EXPECT_EQ("1.5x", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
    }
    // Lenient parsing keeps the number in front and drops the rest; with no number at all, as in
    // the empty text below, it gives 0.
    EXPECT_EQ(1.5, Parse("1.5x", false));
    EXPECT_THROW(Parse(""), NumberConversionInvalidDataException) << "an empty text is no number";
    EXPECT_EQ(0.0, Parse("", false));
    // Only the counted characters are read.
    EXPECT_EQ(12.0, NumberConverter::ConvertStringToType<double>("12.75", 2, true));
}

// Runs every TEST_P of this fixture with false and with true, including the one defined below,
// because GoogleTest expands the suites when the program starts.
INSTANTIATE_TEST_SUITE_P(BothParsers, FloatingPointText, ::testing::Values(false, true));

TEST_P(FloatingPointText, ReadsTheNearestDouble)
{
    // Texts the service sends, each read as the double the compiler gives the
    // same literal; a reader that is not correctly rounded misses some by one
    // unit in the last place.
    const struct
    {
        const char* m_text;
        double m_value;
    } cases[] = {
        {"1.0E-5", 1.0E-5},
        {"-8117399.161206349", -8117399.161206349},
        {"0.3", 0.3},
        {"0.7", 0.7},
        {"2.675", 2.675},
        {"+2.675", 2.675},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"3.14159265358979323846", 3.14159265358979323846},
        {"1.00000000000000011102230246251565404236316680908203125",
         1.00000000000000011102230246251565404236316680908203125},
        {"4.9406564584124654E-324", 4.9406564584124654E-324},
        {"1.7976931348623157E308", 1.7976931348623157E308},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e-400", -0.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e22", 1e22},
        {"1e23", 1e23},
        {"9007199254740993", 9007199254740993.0},
        {"0.1e-21", 0.1e-21},
        {"123456789.123456789", 123456789.123456789},
        {"-0", -0.0},
    };
    for (const auto& c : cases)
    {
        // Comparing bits makes "-1e-400" and "-0" fail if the sign of zero is lost.
        EXPECT_EQ(Bits(c.m_value), Bits(Parse(c.m_text))) << c.m_text;
        // A REAL column, or SQL_C_FLOAT of a double, rounds that double.
        EXPECT_EQ(static_cast<float>(c.m_value),
                  NumberConverter::ConvertStringToType<float>(c.m_text, std::strlen(c.m_text), true))
            << c.m_text;
    }
    // Strict mode refuses the trailing space of "1.0E-5 " although leading spaces are allowed. C's
    // own strtod would read "0x10" as 16, yet both settings of the switch must refuse it.
    for (const char* text : {"0x10", "1e", "--1", "+-1", "1.0E-5 "})
    {
        EXPECT_THROW(Parse(text), NumberConversionInvalidDataException) << text;
    }
}

TEST(ConversionSwitches, ValuesAtLoad)
{
    // Only the ODBC layer's start-up writes them; this program never does
    // except in the tests above, which restore the load value.
    EXPECT_FALSE(ConversionUtilities::s_keepNumstringLeadingZero);
    EXPECT_TRUE(ConversionUtilities::s_numstringTruncateZero);
    EXPECT_FALSE(ConversionUtilities::s_padIntervalLeadingField);
    EXPECT_FALSE(ConversionUtilities::s_keepZeroTimestampFraction);
    EXPECT_FALSE(ConversionUtilities::s_keepZeroTimeFraction);
    EXPECT_FALSE(ConversionUtilities::s_UseStdlibStrtod);
}

TEST(ShortDecimalText, Modp_dtoa3)
{
    struct Case
    {
        std::uint16_t m_precision;
        double m_value;
        const char* m_text;
    };
    // Precision limits the digits kept, with those before the point counted first: 2.5 at
    // precision 1 has none left for decimals and gives 3. Below 1, zeros after the point count
    // too, so 0.0015 at precision 3 becomes 0.002. The tie in 2.5 goes up to 3, where half-to-even
    // would give 2. Rounding may add a digit, as 9.99999999 becomes 10, and negative zero prints
    // without its sign.
    const Case cases[] = {
        {15, 0.1, "0.1"},
        {15, 123.456, "123.456"},
        {15, -2.5, "-2.5"},
        {15, 1e10, "10000000000"},
        {15, 0.0, "0"},
        {15, -0.0, "0"},
        {15, 1.0, "1"},
        {7, 0.5, "0.5"},
        {7, 1e-8, "1e-08"},
        {1, 2.5, "3"},
        {1, 3.5, "4"},
        {15, 2147483647.0, "2147483647"},
        {15, 0.000001, "0.000001"},
        {20, 0.25, "0.25"},
        {15, -1.5e-300, "-1.5e-300"},
        {7, 9.99999999, "10"},
        {3, 0.0015, "0.002"},
    };
    for (const Case& c : cases)
    {
        char buffer[23];
        // The filler makes a missing terminator visible: the text would run on into z characters.
        std::memset(buffer, 'z', sizeof(buffer));
        const int length = modp_dtoa3(buffer, c.m_precision, c.m_value);
        EXPECT_STREQ(c.m_text, buffer) << c.m_value << " at precision " << c.m_precision;
        // The returned length leaves out the terminating NUL.
        EXPECT_EQ(static_cast<int>(std::strlen(c.m_text)), length);
    }
}

TEST(ShortDecimalText, NanTest)
{
    EXPECT_TRUE(NumberConverter::IsNan(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(NumberConverter::IsNan(std::numeric_limits<float>::quiet_NaN()));
    // Infinity shares NaN's all-ones exponent, so a test of the exponent alone would fail here.
    EXPECT_FALSE(NumberConverter::IsNan(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(NumberConverter::IsNan(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(NumberConverter::IsNan(1.0));
}

namespace
{
// One input for orlek_strtod with the exact result expected of it.
struct StrtodCase
{
    std::string m_text;
    std::uint64_t m_bits;
    // Number of characters consumed, leading spaces included; 0 when the text holds no number.
    std::size_t m_end;
};

const std::uint64_t POSITIVE_INFINITY = 0x7FF0000000000000ULL;
const std::uint64_t NEGATIVE_ZERO = 0x8000000000000000ULL;

std::vector<StrtodCase> StrtodCases()
{
    // "  -1.5e3xyz" ends at 8: two spaces and six characters. An exponent without digits is not
    // consumed, so "1e" ends at 1. The words inf and nan are no numbers at this level. Ties go to
    // the even mantissa: 9007199254740995, halfway between ...994 and ...996, gives ...996. The
    // two texts near 2.47e-324 lie on either side of half the smallest subnormal, so one gives
    // zero and the other one unit.
    std::vector<StrtodCase> cases = {
        {"  -1.5e3xyz", Bits(-1500.0), 8},
        {"1e", Bits(1.0), 1},
        {"1e+", Bits(1.0), 1},
        {".5", Bits(0.5), 2},
        {"5.", Bits(5.0), 2},
        {"05.50", Bits(5.5), 5},
        {"+7", Bits(7.0), 2},
        {"\t\n\v\f\r 3", Bits(3.0), 7},
        {"0x10", Bits(0.0), 1},
        {"inf", Bits(0.0), 0},
        {"nan", Bits(0.0), 0},
        {"", Bits(0.0), 0},
        {"+", Bits(0.0), 0},
        {"-", Bits(0.0), 0},
        {".", Bits(0.0), 0},
        {"e5", Bits(0.0), 0},
        {"-e5", Bits(0.0), 0},
        {"1,5", Bits(1.0), 1},
        {"1e400", POSITIVE_INFINITY, 5},
        {"1e-400", Bits(0.0), 6},
        {"-1e-400", NEGATIVE_ZERO, 7},
        {"-0", NEGATIVE_ZERO, 2},
        {"-0.000", NEGATIVE_ZERO, 6},
        {"1e99999999999", POSITIVE_INFINITY, 13},
        {"0e99999", Bits(0.0), 7},
        {"1e0000000000000000000001", Bits(10.0), 24},
        {"9007199254740993", Bits(9007199254740992.0), 16},
        {"9007199254740995", Bits(9007199254740996.0), 16},
        {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFULL, 23},
        {"4.9406564584124654e-324", 0x0000000000000001ULL, 23},
        {"2.4703282292062327e-324", Bits(0.0), 23},
        {"2.4703282292062328e-324", 0x0000000000000001ULL, 23},
        {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFFULL, 22},
        {"1.7976931348623159e308", POSITIVE_INFINITY, 22},
        {"0.1", Bits(0.1), 3},
    };
    // 800 significant digits just above and just below the halfway point
    // between 2^53 and 2^53 + 2.
    const std::string above = "9007199254740993." + std::string(783, '0') + "1";
    // 16 digits, 783 zeros and a final 1 make 800. Without that last 1 the text is a tie and would
    // go down to 2^53, so a parser that drops late digits fails here.
    cases.push_back({above, Bits(9007199254740994.0), above.size()});
    const std::string below = "9007199254740992." + std::string(784, '9');
    cases.push_back({below, Bits(9007199254740992.0), below.size()});
    // A long mantissa brings an exponent far outside the range back into it.
    const std::string longOne = "1" + std::string(30000, '0') + "e-30000";
    // 10^30000 times 10^-30000 is 1. Judging the exponent before counting the mantissa's digits
    // would give zero.
    cases.push_back({longOne, Bits(1.0), longOne.size()});
    // The fraction is 0.25 times 10^-30000, and the exponent 30001 brings it to 2.5.
    const std::string longFraction = "0." + std::string(30000, '0') + "25e30001";
    cases.push_back({longFraction, Bits(2.5), longFraction.size()});
    // The exponent does not fit in 64 bits, so it must not wrap round while it is read; the 30000
    // zeros come nowhere near to balancing it.
    const std::string stillTooSmall = "1" + std::string(30000, '0') + "e-99999999999999999999";
    cases.push_back({stillTooSmall, Bits(0.0), stillTooSmall.size()});
    return cases;
}
}  // namespace

TEST(DecimalTextToDouble, CorrectlyRoundedWithItsEnd)
{
    for (const StrtodCase& c : StrtodCases())
    {
        char* end = nullptr;
        const double value = orlek_strtod(c.m_text.c_str(), &end);
        // Cut to 40 characters because some texts run to 30000.
        EXPECT_EQ(c.m_bits, Bits(value)) << "'" << c.m_text.substr(0, 40) << "' gave " << value;
        EXPECT_EQ(c.m_end, static_cast<std::size_t>(end - c.m_text.c_str())) << c.m_text.substr(0, 40);
    }
    // A null end pointer is allowed when the caller does not need the position.
    EXPECT_EQ(0.25, orlek_strtod("0.25", nullptr));
}

// C's strtod reports overflow by setting errno to ERANGE; this parser gives infinity and must
// leave errno as it was.
TEST(DecimalTextToDouble, LeavesErrnoAlone)
{
    errno = 0;
    EXPECT_EQ(POSITIVE_INFINITY, Bits(orlek_strtod("1e400", nullptr)));
    EXPECT_EQ(0, errno);
}

TEST(DecimalTextToDouble, ThreadsConvertAtOnce)
{
    const std::vector<StrtodCase> cases = StrtodCases();
    std::vector<std::thread> threads;
    // One counter per thread, sized before any thread starts. Each thread writes its own element
    // only, so no lock is needed, and the vector never reallocates under them.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    for (const StrtodCase& c : cases)
                    {
                        if (Bits(orlek_strtod(c.m_text.c_str(), nullptr)) != c.m_bits)
                        {
                            ++failures[t];
                        }
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Read after all joins, so the counters are final.
    EXPECT_EQ(std::vector<int>(4, 0), failures);
}
