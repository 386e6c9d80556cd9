/*
 * Reads and prints numbers under the fixture's German locale and expects the point, not the comma,
 * as decimal mark. The loop runs the string converter with both values of the global parser
 * switch, then the direct parser and the printers are checked once. Since the loop leaves the
 * switch on, the teardown must clear it.
 */
#include "Support/ConversionUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SupportExceptions.h"
#include "Support/orlek_strtod.h"

#include "fakes/Platform/GermanLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Orlek::Support;

namespace
{
// The conversion switch is put back after each test.
class CommaDecimalLocale : public Fake::GermanLocaleTest
{
protected:
    void TearDown() override
    {
        Fake::GermanLocaleTest::TearDown();
        ConversionUtilities::s_UseStdlibStrtod = false;
    }
};

std::string Print(std::uint16_t in_precision, double in_value)
{
    char buffer[23];
    modp_dtoa3(buffer, in_precision, in_value);
    return buffer;
}
}  // namespace

TEST_F(CommaDecimalLocale, NumbersReadAndWriteAsInTheCLocale)
{
    for (bool exact : {false, true})
    {
        ConversionUtilities::s_UseStdlibStrtod = exact;
        EXPECT_EQ(1.5, NumberConverter::ConvertStringToType<double>("1.5", 3, true)) << exact;
        // The count 9 covers two spaces and the seven characters of the number.
        EXPECT_EQ(-125.0, NumberConverter::ConvertStringToType<double>("  -12.5e1", 9, true)) << exact;
        EXPECT_THROW(NumberConverter::ConvertStringToType<double>("1,5", 3, true),
                     NumberConversionInvalidDataException)
            << exact;
    }

    char* end = nullptr;
    const char* text = "2.2250738585072011e-308";
    const double largestSubnormal = orlek_strtod(text, &end);
    std::uint64_t bits;
    std::memcpy(&bits, &largestSubnormal, sizeof(bits));
    // All 52 fraction bits set under a zero exponent: the largest subnormal.
    EXPECT_EQ(0x000FFFFFFFFFFFFFULL, bits);
    EXPECT_EQ(text + std::strlen(text), end);
    // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2, and the tie goes to the even mantissa,
    // 2^53.
    EXPECT_EQ(9007199254740992.0, orlek_strtod("9007199254740993", nullptr));

    EXPECT_EQ("0.1", Print(15, 0.1));
    EXPECT_EQ("-2.5", Print(15, -2.5));
    EXPECT_EQ("10000000000", Print(15, 1e10));
    EXPECT_EQ("1e-08", Print(7, 1e-8));
    EXPECT_EQ("1.5e-300", Print(15, 1.5e-300));

    EXPECT_EQ("1234567", NumberConverter::ConvertInt32ToString(1234567));
    EXPECT_EQ(1234567, NumberConverter::ConvertStringToInt32("1234567", true));
}
