/*
 * Checks exact decimal arithmetic at two levels: LargeInteger, an unsigned magnitude built from
 * 32-bit words, and TDWExactNumericType, which adds a sign and a power of ten to such a magnitude.
 * Small helpers turn text into values and values back into text, so the expectations compare
 * strings instead of internal words. The LargeInteger tests cover text, carries, division by
 * powers of ten and the step to and from binary. The later tests cover parsing, canonical keys,
 * scale changes, conversion to SQL and native types, comparison, and loading from raw bytes. The
 * tests share no state, so their order does not matter.
 */
#include "TypedTestSupport.h"

#include "Support/LargeInteger.h"
#include "Support/SupportExceptions.h"
#include "Support/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

// Passing true makes unreadable or oversized text throw. Tests that want the quiet form, an object
// whose IsValid() is false, call the constructor themselves with false.
TDWExactNumericType Exact(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

// ToCharArray hands over an array the caller must free, so the unique_ptr takes it at once. The
// string is built from the returned length and does not depend on a terminator.
std::string Text(const TDWExactNumericType& in_value, bool in_leadingZero = true)
{
    int32_t length = 0;
    std::unique_ptr<char[]> text(in_value.ToCharArray(length, in_leadingZero));
    return std::string(text.get(), length);
}

// The key's length is the return value of ToCharKey, and the buffer must offer MAX_KEY_LENGTH
// characters.
std::string Key(const TDWExactNumericType& in_value)
{
    char key[TDWExactNumericType::MAX_KEY_LENGTH];
    return std::string(key, in_value.ToCharKey(key));
}

// The 200 characters leave room for the longest magnitude used here, 135 digits, plus a decimal
// point. in_fraction says how many of the last digits stand behind the point.
std::string Digits(const LargeInteger& in_value, int32_t in_fraction = 0)
{
    char text[200];
    return std::string(text, in_value.ToString(text, in_fraction));
}

LargeInteger Large(const std::string& in_digits)
{
    LargeInteger value;
    value.FromString(in_digits.data(), static_cast<int32_t>(in_digits.size()));
    return value;
}

TEST(LargeIntegerTest, TextAndDigits)
{
    // Zero counts as one digit and prints as a bare "0" even when three fraction digits are asked
    // for, whereas 5 with three fraction digits is padded to ".005".
    EXPECT_EQ(1, LargeInteger().DigitCount());
    EXPECT_EQ("0", Digits(LargeInteger(), 3));
    const LargeInteger nines = Large(std::string(134, '9'));
    // 134 nines need 446 bits. Thirteen words hold 416 and fourteen hold 448, hence the 14.
    EXPECT_EQ(14, nines.GetWordCount());
    EXPECT_EQ(134, nines.DigitCount());
    EXPECT_EQ(std::string(134, '9'), Digits(nines));
    // Leading zeros cost no words, so the word count follows the value and not the length of the
    // text.
    EXPECT_EQ(1, Large("000123").GetWordCount());
    EXPECT_EQ("123.45", Digits(Large("12345"), 2));
    EXPECT_EQ(".005", Digits(Large("5"), 3));
    EXPECT_EQ("1.000000000", Digits(Large("1000000000"), 9));
    EXPECT_EQ("12.0", Digits(Large("120"), 1));
    // A negative fraction count places no point and appends no zeros.
    EXPECT_EQ("12345", Digits(Large("12345"), -1));
    EXPECT_THROW(Large(""), InvalidArgumentException);
    EXPECT_THROW(Large("12a"), InvalidArgumentException);

    // All 448 bits set is about 7.3e134, a number of 135 digits. Fourteen words therefore hold
    // every 134-digit number but just part of the 135-digit ones.
    uint32_t allOnes[14];
    std::memset(allOnes, 0xFF, sizeof(allOnes));
    const LargeInteger largest(allOnes, 14);
    EXPECT_EQ(135, largest.DigitCount());
}

TEST(LargeIntegerTest, Arithmetic)
{
    const LargeInteger two64 = Large("18446744073709551616");
    // 2^64 takes three words, with the 1 in the third. Subtracting 1 borrows through both lower
    // words and empties the top one, which must then drop out of the word count.
    const LargeInteger difference = two64 - LargeInteger(static_cast<uint32_t>(1));
    EXPECT_EQ("18446744073709551615", Digits(difference));
    EXPECT_EQ(2, difference.GetWordCount());
    // Magnitudes have no sign, so a smaller one minus a larger one has no result and throws.
    // Callers must order the operands first. The first message parameter names the operation.
    const InvalidArgumentException e = Catch<InvalidArgumentException>(
        [&two64]() {
            (two64 + LargeInteger(static_cast<uint32_t>(1))) -
                (two64 + LargeInteger(static_cast<uint32_t>(2)));
        });
    EXPECT_EQ("Subtract", Params(e).at(0));

    LargeInteger value = Large("7000003000000005");
    LargeInteger remainder;
    // Scaling by -12 divides by 10^12 and hands back the rest: 7000003000000005 is 7000 * 10^12 +
    // 3000000005.
    value.ScaleByPow10(-12, &remainder);
    EXPECT_EQ("7000", Digits(value));
    value = Large("7000000000000000000000");
    // Here the quotient, 7000000000, no longer fits one 32-bit word, and the remainder is above
    // 2^31, so a signed or single-word step in the division would show up.
    value += Large("3000000005");
    // The first division has the same remainder, 3000000005. Without clearing, a stale value could
    // satisfy the check below.
    remainder.Clear();
    value.ScaleByPow10(-12, &remainder);
    EXPECT_EQ("7000000000", Digits(value));
    EXPECT_EQ("3000000005", Digits(remainder));

    // Rounding goes half up on the first dropped digit: 1.5 gives 2, 1.4 gives 1 and 14.9 gives
    // 15.
    for (const auto& c : {std::make_pair("15", "2"), std::make_pair("14", "1"), std::make_pair("149", "15")})
    {
        LargeInteger rounded = Large(c.first);
        rounded.ScaleByPow10AndRound(-1);
        EXPECT_EQ(c.second, Digits(rounded));
    }

    // Words are stored lowest first, so a 1 in words[7] is 2^(7*32) = 2^224. Its square, 2^448, is
    // one more than the largest fourteen-word value and must throw, leaving the word count of the
    // target at 8.
    uint32_t words[8] = {};
    words[7] = 1;
    LargeInteger two224(words, 8);
    const SupportException overflow = Catch<SupportException>([&two224]() { two224 *= two224; });
    EXPECT_EQ("Multiply", Params(overflow).at(0));
    EXPECT_EQ(8, two224.GetWordCount());

    bool flag = false;
    // The first argument says whether the magnitude belongs to a negative number. 128 fits as -128
    // but not as +128, which gives 0 and sets the flag.
    EXPECT_EQ(-128, Large("128").GetInt8(true, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(0, Large("128").GetInt8(false, flag));
    EXPECT_TRUE(flag);
    // The unsigned getter behaves differently on overflow: it keeps the low byte, 300 - 256 = 44,
    // and sets the flag.
    EXPECT_EQ(44, Large("300").GetUInt8(flag));
    EXPECT_TRUE(flag);

    uint8_t array[16] = {};
    uint8_t precision = 0;
    // 10^38 would still fit the 16 bytes, being below 2^128, yet it has 39 digits. The limit of 38
    // digits decides, not the size of the array.
    Large("1" + std::string(38, '0')).GetAsSqlStructArr(array, precision, flag);
    EXPECT_EQ(39, precision);
    EXPECT_TRUE(flag);
}

TEST(LargeIntegerTest, BinaryScaling)
{
    LargeInteger value;
    // The return value is the decimal exponent that goes with the magnitude: 1 * 2^-1 is 0.5,
    // stored as 5 with exponent -1.
    EXPECT_EQ(-1, value.SetValueScaleByPow2(1, -1));
    EXPECT_EQ("5", Digits(value));
    // 2^52 * 2^32 = 2^84 is a whole number, so it is kept exactly with exponent 0.
    EXPECT_EQ(0, value.SetValueScaleByPow2(static_cast<uint64_t>(1) << 52, 32));
    EXPECT_EQ("19342813113834066795298816", Digits(value));

    int16_t exponent2 = 0;
    // The first argument is a decimal exponent, so this asks for 7 * 10^-1. The mantissa carries
    // 52 bits below its leading one, which is why 52 is taken off exponent2 before ldexp.
    const uint64_t mantissa = Large("7").GetTop53Bits(-1, exponent2);
    const double seven = std::ldexp(static_cast<double>(mantissa), exponent2 - 52);
    EXPECT_EQ(0.7, seven);
    // 2^53 + 1 needs 54 bits. The dropped bit is exactly one half, and the mantissa is rounded up,
    // giving 2^53 + 2.
    const uint64_t tie = Large("9007199254740993").GetTop53Bits(0, exponent2);
    EXPECT_EQ(9007199254740994.0, std::ldexp(static_cast<double>(tie), exponent2 - 52));
}

TEST(TDWExactNumericTypeTest, ParsesUpTo134Digits)
{
    const TDWExactNumericType nines = Exact(std::string(134, '9'));
    EXPECT_TRUE(nines.IsValid());
    EXPECT_EQ(134, nines.GetMagnitude().DigitCount());

    // One digit beyond the limit. The error carries the offending text first and the name of the
    // operation second, and the form that does not throw yields an invalid object.
    const std::string tooMany(135, '9');
    const SupportException e = Catch<SupportException>([&tooMany]() { Exact(tooMany); });
    EXPECT_EQ("TDWNumericOutOfRangeError", Narrow(e.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{tooMany, "ToString"}), Params(e));
    EXPECT_FALSE(TDWExactNumericType(tooMany.data(), tooMany.size(), false).IsValid());

    // This text also has 135 digits but is accepted, because its trailing zeros move into the
    // exponent before the limit applies: magnitude 1, exponent 134.
    const TDWExactNumericType shifted = Exact("1" + std::string(134, '0'));
    EXPECT_EQ(134, shifted.GetExponent());
    EXPECT_EQ("1", Digits(shifted.GetMagnitude()));
}

TEST(TDWExactNumericTypeTest, TextForms)
{
    // A value is magnitude * 10^exponent, with the sign kept apart, so the negative zeros and
    // fractions below list plain digits.
    struct Case
    {
        const char* text;
        const char* magnitude;
        int32_t exponent;
    };
    // Without a point, trailing zeros move into the exponent, so "100" is 1 and 2. With a point
    // they stay as written, so "100.0" is 1000 and -1, and a bare point is enough, as in
    // "150.e32766". The written exponent is then added to the one implied by the fraction:
    // "1.5e-2" has -2 - 1 = -3.
    for (const Case& c :
         {Case{"100", "1", 2}, Case{"100.0", "1000", -1}, Case{"00012.3400", "123400", -4},
          Case{"1.5e-2", "15", -3}, Case{"0.0012", "12", -4}, Case{"0.000", "0", -3}, Case{"0e-5", "0", -5},
          Case{"0.0e5", "0", 0}, Case{"12.e3", "12", 3}, Case{".5", "5", -1}, Case{"5.", "5", 0},
          // The exponent, written and implied together, keeps within what GetScale() returns.
          Case{"1.5e32767", "15", 32766}, Case{"150e32766", "15", 32767}, Case{"10e-32768", "1", -32767},
          Case{"0.5e-32766", "5", -32767}, Case{"0e-32767", "0", -32767}, Case{"-0e32767", "0", 32767},
          Case{"150.e32766", "150", 32766},
          // Nineteen significant digits and fewer are read in 64 bits, more by the general path.
          Case{"9999999999999999999", "9999999999999999999", 0}, Case{"99999999999999999990", "9999999999999999999", 1},
          Case{"18446744073709551616", "18446744073709551616", 0}, Case{"-0.0000000000000000001", "1", -19},
          Case{"0000000000000000000000001.50", "150", -2}, Case{"1230000000000000000000", "123", 19},
          Case{"+12.", "12", 0}, Case{"-0.", "0", 0},
          Case{"12345678901234567890123456789012345678", "12345678901234567890123456789012345678", 0}})
    {
        const TDWExactNumericType value = Exact(c.text);
        EXPECT_EQ(c.magnitude, Digits(value.GetMagnitude())) << c.text;
        EXPECT_EQ(c.exponent, value.GetExponent()) << c.text;
        // Scale is the exponent with its sign turned, so both ends of the exponent range must
        // survive negation.
        EXPECT_EQ(-c.exponent, value.GetScale()) << c.text;
    }
    // Besides malformed text, this lists exponents just outside -32767 to 32767. "0.1e-32767"
    // would need -32768, and so would "0.10e-32766", because the zero after the point counts as a
    // fraction digit. Zero gets no exemption, as "0e-32768" shows.
    for (const char* text :
         {"", ".", "-.", ".e5", "e5", "1.2.3", "1e", "1e+", "1.5e3.2", "123.45e-32767", "0.1e-32767",
          "150e32767", "1.5e-32767", "0e-32768", "-0e-32768", "10000000000e32760", "1000.e32767",
          "150.e32767", "0.10e-32766"})
    {
        EXPECT_THROW(Exact(text), SupportException) << text;
        EXPECT_FALSE(TDWExactNumericType(text, std::strlen(text), false).IsValid()) << text;
    }
    EXPECT_THROW(Exact("12 "), InvalidArgumentException);

    // The sign is dropped from a zero when it is read. Otherwise two equal values could print or
    // hash differently and be kept apart in a hash table.
    const TDWExactNumericType negativeZero = Exact("-0");
    EXPECT_TRUE(negativeZero == 0);
    EXPECT_TRUE(negativeZero.IsPositive());
    EXPECT_EQ("0", Text(negativeZero));
    EXPECT_EQ(Exact("0").Hash(3), negativeZero.Hash(3));

    // A zero keeps its scale when printed from TDWExactNumericType, unlike a bare LargeInteger
    // zero, which prints "0" whatever the fraction.
    EXPECT_EQ("0.000", Text(Exact("0.000")));
    EXPECT_EQ("0.005", Text(TDWExactNumericType(static_cast<uint32_t>(5), 3, 1), true));
    EXPECT_EQ(".005", Text(TDWExactNumericType(static_cast<uint32_t>(5), 3, 1), false));
    EXPECT_EQ("-123.45", Text(Exact("-123.45")));
    // "1200" is stored as 12 with exponent 2, so printing has to write the two zeros back.
    EXPECT_EQ("1200", Text(Exact("1200")));
}

// Equal numbers must share key and hash however they are stored. 1.5, 1.50 and 1.500 hold the
// magnitudes 15, 150 and 1500, so trailing fraction zeros have to be removed before the key is
// formed.
TEST(TDWExactNumericTypeTest, CharKeyIsCanonical)
{
    EXPECT_EQ("1.5", Key(Exact("1.5")));
    EXPECT_EQ(Key(Exact("1.5")), Key(Exact("1.50")));
    EXPECT_EQ(Key(Exact("1.5")), Key(Exact("1.500")));
    EXPECT_EQ(Exact("1.5").Hash(11), Exact("1.500").Hash(11));
    EXPECT_EQ("150", Key(Exact("150")));
    // The same number in two stored forms: parsed it is 15 with exponent 2, built from the integer
    // it is given as 150 with scale 0.
    EXPECT_EQ(Key(Exact("150")), Key(TDWExactNumericType(static_cast<uint32_t>(150), 0, 1)));
    EXPECT_EQ("-2", Key(Exact("-2.000")));
    EXPECT_EQ(".5", Key(Exact("0.5")));
}

TEST(TDWExactNumericTypeTest, ScaleAndRound)
{
    TDWExactNumericType value = Exact("123.45");
    // SetScale cuts without rounding and returns true when digits other than zero were lost. Going
    // to a larger scale just appends zeros and returns false.
    EXPECT_TRUE(value.SetScale(1));
    EXPECT_EQ("123.4", Text(value));

    value = Exact("123.45");
    EXPECT_FALSE(value.SetScale(3));
    EXPECT_EQ("123.450", Text(value));

    value = Exact("12345");
    bool flag = false;
    // Scale -2 keeps whole hundreds, which would lose the 45. A cut left of the point is refused:
    // the flag is set and the value stays as it was, while the overload without a flag throws.
    value.SetScale(-2, flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ("12345", Text(value));
    EXPECT_THROW(value.SetScale(-2), SupportException);

    value = Exact("12000");
    // 12000 is read as 12 with exponent 3. Scale -2 turns it into 120 with exponent 2, which loses
    // nothing.
    value.SetScale(-2, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ("120", Digits(value.GetMagnitude()));
    EXPECT_EQ(2, value.GetExponent());

    value = Exact("123.45");
    // Round looks at the dropped digit, so 123.45 becomes 123.5 where SetScale(1) gave 123.4.
    value.Round(1);
    EXPECT_EQ("123.5", Text(value));
    value = Exact("123.44");
    value.Round(1);
    EXPECT_EQ("123.4", Text(value));

    value = Exact("123.456");
    // Precision 4 with scale 2 leaves two digits before the point, too few for 123. Precision 5
    // leaves three, so below just the surplus fraction digit is cut and reported.
    EXPECT_THROW(value.Adjust(4, 2), SupportException);
    value = Exact("123.456");
    bool truncated = false;
    value.Adjust(5, 2, &truncated);
    EXPECT_TRUE(truncated);
    EXPECT_EQ("123.45", Text(value));
}

TEST(TDWExactNumericTypeTest, SqlNumericStruct)
{
    const TDWExactNumericType value = Exact("123.456");
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0, sizeof(numeric));
    bool overflow = false;
    bool truncated = false;
    value.ToSqlNumericStruct(numeric, 5, 2, overflow, truncated);
    EXPECT_FALSE(overflow);
    EXPECT_TRUE(truncated);
    // 123.45 at scale 2 is the integer 12345, or 0x3039, stored lowest byte first: 0x39, then
    // 0x30. A sign of 1 means positive in ODBC.
    EXPECT_EQ(12345, numeric.val[0] | (numeric.val[1] << 8));
    EXPECT_EQ(5, numeric.precision);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(1, numeric.sign);

    value.ToSqlNumericStruct(numeric, 4, 2, overflow, truncated);
    EXPECT_TRUE(overflow);

    // The struct still has to hold 123.45 from the first conversion, so the overflowing call above
    // must not disturb its digits or scale.
    const TDWExactNumericType back(numeric);
    EXPECT_EQ("123.45", Text(back));
}

TEST(TDWExactNumericTypeTest, IntegerAndFractionParts)
{
    bool overflow = false;
    // The fraction is cut before the range is checked. That is why 127.9 and -128.5 fit, and why
    // -0.5 is a legal unsigned 0 while -1 is not.
    EXPECT_EQ(127, Exact("127.9").GetInt8(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(-128, Exact("-128.5").GetInt8(overflow));
    EXPECT_FALSE(overflow);
    Exact("128").GetInt8(overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(0, Exact("-0.5").GetUInt8(overflow));
    EXPECT_FALSE(overflow);
    Exact("-1").GetUInt8(overflow);
    EXPECT_TRUE(overflow);

    bool truncated = false;
    // The fraction comes back as an integer of the requested number of digits: .45 is 45 at two, 4
    // at one with the rest cut, and 4500 at four.
    EXPECT_EQ(45u, Exact("123.45").GetFraction(truncated, overflow, 2));
    EXPECT_EQ(4u, Exact("123.45").GetFraction(truncated, overflow, 1));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(4500u, Exact("123.45").GetFraction(truncated, overflow, 4));
    EXPECT_EQ(500000000u, Exact("0.5").GetFraction(truncated, overflow, 9));
}

TEST(TDWExactNumericTypeTest, BinaryFloatingPoint)
{
    bool overflow = false;
    // The first text rounds to DBL_MAX. The second lies more than half a step above it and has no
    // finite double.
    EXPECT_EQ(DBL_MAX, Exact("1.7976931348623157e308").GetDouble(overflow));
    EXPECT_FALSE(overflow);
    Exact("1.7976931348623159e308").GetDouble(overflow);
    EXPECT_TRUE(overflow);
    // Underflow is reported through the same flag: 1e-330 is far below half the smallest denormal,
    // about 4.9e-324, whereas 5e-324 still rounds to that denormal.
    Exact("1e-330").GetDouble(overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(std::numeric_limits<double>::denorm_min(), Exact("5e-324").GetDouble(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0.7, Exact("0.7").GetDouble(overflow));
    EXPECT_EQ(-2.5f, Exact("-2.5").GetSingle(overflow));

    // A double is taken over with 17 significant digits, enough to read back the same double. 0.1
    // becomes 0.10000000000000001.
    const TDWExactNumericType tenth(0.1);
    EXPECT_EQ("10000000000000001", Digits(tenth.GetMagnitude()));
    EXPECT_EQ(-17, tenth.GetExponent());
    EXPECT_EQ(0.1, tenth.GetDouble(overflow));
}

TEST(TDWExactNumericTypeTest, BinaryFloatingPointRoundsHalfUpOnTheFirstDroppedBit)
{
    // Away from a tie that is the nearest value, as the C library reads the same text.
    for (const char* text :
         {"0.25", "-1234.5", "0.1", "0.3", "123456789012345678.9", "-12345678901234567.89", "0.1234567890123456789",
          "9999999999999999999", "-999999999999999999.9", "1844674407370955161.5", "18446744073709551615",
          "0.0000000000000000001", "1230000000000000000000", "1e19", "9.999e-19", "1e-20", "1e20",
          "99999999999999999999999999999999999999", "-9223372036854775808", "16777217.000000001"})
    {
        // Starts as true so that a conversion which never writes the flag fails the check.
        bool overflow = true;
        EXPECT_EQ(std::strtod(text, nullptr), Exact(text).GetDouble(overflow)) << text;
        EXPECT_FALSE(overflow) << text;
        // The float must come from the decimal digits and not from the double. 16777217.000000001
        // as a double is exactly 16777217, a tie that a plain cast sends to 16777216, while the
        // nearest float to the text is 16777218.
        EXPECT_EQ(std::strtof(text, nullptr), Exact(text).GetSingle(overflow)) << text;
        EXPECT_FALSE(overflow) << text;
    }
    // A tie goes away from zero, where the C library goes to the even neighbour.
    struct Tie
    {
        const char* text;
        double asDouble;
        float asFloat;
    };
    // Each text is a tie for one of the two types. 16777217 is exact as a double but lies halfway
    // between two floats. 9007199254740993 is halfway between two doubles, while for a float the
    // first dropped bit is 0, so it goes down.
    for (const Tie& c : {Tie{"9007199254740993", 9007199254740994.0, 9007199254740992.0f},
                         Tie{"-4503599627370496.5", -4503599627370497.0, -4503599627370496.0f},
                         Tie{"16777217", 16777217.0, 16777218.0f}, Tie{"8388608.5", 8388608.5, 8388609.0f}})
    {
        bool overflow = true;
        EXPECT_EQ(c.asDouble, Exact(c.text).GetDouble(overflow)) << c.text;
        EXPECT_EQ(c.asFloat, Exact(c.text).GetSingle(overflow)) << c.text;
    }
}

TEST(TDWExactNumericTypeTest, CompareAndAdd)
{
    // Bringing both numbers to one exponent would take 201 digits, more than a magnitude holds, so
    // the comparison has to decide without it. The addition at the end cannot avoid it and throws.
    EXPECT_EQ(1, Exact("1e200").Compare(Exact("1")));
    EXPECT_EQ(-1, Exact("1").Compare(Exact("1e200")));
    EXPECT_EQ(0, Exact("1.50").Compare(Exact("1.5")));
    EXPECT_EQ(-1, Exact("-3").Compare(Exact("2")));
    EXPECT_EQ("3.75", Text(Exact("1.25") + Exact("2.5")));
    // With unlike signs the magnitudes are subtracted at the common scale, 250 - 125, and the
    // result takes the sign of the larger one.
    EXPECT_EQ("-1.25", Text(Exact("1.25") + Exact("-2.5")));
    EXPECT_THROW(Exact("1e200") + Exact("1"), SupportException);
}

}  // namespace

namespace
{

TEST(TDWExactNumericTypeTest, BytesAndRecords)
{
    EXPECT_EQ(1, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(0));
    // The largest 38-digit number needs 127 bits, so 16 bytes. 39 digits need 130 bits and a
    // seventeenth byte. Arguments out of range give -1.
    EXPECT_EQ(16, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(38));
    EXPECT_EQ(17, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(39));
    EXPECT_EQ(56, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(134));
    EXPECT_EQ(-1, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(-1));
    EXPECT_EQ(-1, TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(136));

    // Lowest byte first: 0x39 + 0x30 * 256 = 12345. The third byte is a leading zero, the false
    // below means negative, and 2 is the scale.
    const uint8_t bytes[3] = {0x39, 0x30, 0x00};
    TDWExactNumericType value;
    value.Set(bytes, 3, false, 2, true);
    EXPECT_EQ("-123.45", Text(value));
    const SupportException negative = Catch<SupportException>([&]() { value.Set(bytes, -1, true, 0, true); });
    EXPECT_EQ((std::vector<std::string>{"Negative value length", "Set"}), Params(negative));
    // The array has three bytes, so the length must be refused before anything is read from it.
    const SupportException tooLong = Catch<SupportException>([&]() { value.Set(bytes, 56, true, 0, true); });
    EXPECT_EQ((std::vector<std::string>{"Value length out-of-range", "Set"}), Params(tooLong));
    // Without throwing, a refused length marks the object invalid but leaves its old digits in
    // place. The mark does not pass to a copy, so callers must check IsValid() on the object they
    // called Set on.
    value.Set(bytes, 56, true, 0, false);
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ("-123.45", Text(value));
    EXPECT_TRUE(TDWExactNumericType(value).IsValid());

    // There is nothing to compare here: the check is that Validate returns without throwing for a
    // well-formed value and its exact size.
    const TDWExactNumericType record = Exact("42");
    TDWExactNumericType::Validate(nullptr, &record, sizeof(record));
}

}  // namespace
