// Seconds since the epoch as services write them in JSON, read to the millisecond.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "AwsCore/Utils/DateTime.h"

using Aws::Utils::DateTime;

namespace
{
int64_t MillisOfText(const char* in_text)
{
    return DateTime(std::strtod(in_text, nullptr)).Millis();
}
}  // namespace

TEST(DateTimeSeconds, EveryWholeMillisecondTextReadsAsItself)
{
    // Decimal seconds with three fraction digits, plain and in exponent form,
    // across the years services answer with (1970 to 2100).
    std::mt19937_64 random(20261212);
    std::uniform_int_distribution<int64_t> millis(0, 4102444800000LL);
    char plain[64];
    char exponent[64];
    for (int i = 0; i < 200000; ++i)
    {
        const int64_t expected = millis(random);
        std::snprintf(plain, sizeof plain, "%" PRId64 ".%03" PRId64, expected / 1000, expected % 1000);
        const int digits = std::snprintf(nullptr, 0, "%" PRId64, expected / 1000);
        // 1797057589487E-3 is written by services as 1.797057589487E9.
        std::snprintf(exponent, sizeof exponent, "%.*e", digits + 2, static_cast<double>(expected) / 1000.0);
        ASSERT_EQ(expected, MillisOfText(plain)) << plain;
        ASSERT_EQ(expected, MillisOfText(exponent)) << exponent;
    }
}

TEST(DateTimeSeconds, FractionsBelowAMillisecondAreCut)
{
    struct Case { const char* text; int64_t millis; };
    const Case cases[] = {
        {"1.797057589487E9", 1797057589487LL},
        {"1.001", 1001},
        {"1.0009", 1000},
        {"1772600767.1239", 1772600767123LL},
        {"-1.5", -1500},
        {"-0.0005", 0},
        {"0", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.millis, MillisOfText(c.text));
    }
}
