// The exact-number formatter and the C integer and C NUMERIC rules that write SQL character text through it.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlExactToTextRules.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Support/ConversionUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <limits>
#include <type_traits>

using namespace CToSqlTest;

namespace
{

// Restores the process-wide text switches after a test changes them.
class ScopedNumberSwitches
{
public:
    // The initialiser list copies both old values before the body overwrites the globals, so the
    // destructor has the true earlier settings to put back.
    ScopedNumberSwitches(bool in_keepLeadingZero, bool in_truncateZero)
        : m_keepLeadingZero(ConversionUtilities::s_keepNumstringLeadingZero),
          m_truncateZero(ConversionUtilities::s_numstringTruncateZero)
    {
        ConversionUtilities::s_keepNumstringLeadingZero = in_keepLeadingZero;
        ConversionUtilities::s_numstringTruncateZero = in_truncateZero;
    }
    // Runs on every way out of the scope, so later tests in the process see the switches as they
    // were.
    ~ScopedNumberSwitches()
    {
        ConversionUtilities::s_keepNumstringLeadingZero = m_keepLeadingZero;
        ConversionUtilities::s_numstringTruncateZero = m_truncateZero;
    }

private:
    bool m_keepLeadingZero;
    bool m_truncateZero;
};

// Splits a signed test value into the magnitude and the sign of 1 or -1 that the number type
// takes. Zero gets sign 1.
TDWExactNumericType Number(std::int64_t in_signedMagnitude, std::int32_t in_scale)
{
    // Negating after the cast keeps the lowest int64 defined: its magnitude, 2^63, has no int64
    // form. For -5 the cast gives 2^64 - 5, and 0 minus that wraps to 5.
    const std::uint64_t magnitude =
        in_signedMagnitude < 0 ? 0 - static_cast<std::uint64_t>(in_signedMagnitude) : in_signedMagnitude;
    return TDWExactNumericType(magnitude, in_scale, static_cast<std::int16_t>(in_signedMagnitude < 0 ? -1 : 1));
}

// The text followed by its NUL.
std::string Z(const char* in_text)
{
    // The NUL is appended as a counted character, so comparing by size() also checks the
    // terminator: Z("123") has size 4.
    return std::string(in_text) + '\0';
}

struct FormatCase
{
    std::int64_t value;
    std::int32_t scale;
    // Bytes offered to the formatter. With nul set, the terminator must fit in them too, so room 7
    // holds at most six characters of text.
    std::int64_t room;
    bool nul;
    std::string written;  // the bytes written, a NUL included
    // The in/out length after the call: the full text length without the NUL, even when the text
    // was cut. In the 22003 rows it is still the room passed in.
    std::int64_t length;
    const char* state;
};

TEST(ExactNumberFormatterTest, WorkedExamples)
{
    // Only fraction digits may be cut. 123.45 in room 5 with a NUL has four places, "123.", and a
    // point left last is dropped too, giving "123" and 01004 with the full length 6. Room 3 with a
    // NUL has two places for three integer digits, so nothing is written and the state is 22003.
    // By the same rule ".5" in one place becomes empty text and "-.5" in two becomes "-", both
    // merely truncated because no integer digit was lost.
    const FormatCase cases[] = {
        {12345, 2, 7, true, Z("123.45"), 6, ""},
        {12345, 2, 6, true, Z("123.4"), 6, "01004"},
        {12345, 2, 5, true, Z("123"), 6, "01004"},
        {12345, 2, 3, true, "", 3, "22003"},
        {12345, 2, 6, false, "123.45", 6, ""},
        {12345, 2, 5, false, "123.4", 6, "01004"},
        {12345, 2, 4, false, "123", 6, "01004"},
        {12345, 2, 3, false, "123", 6, "01004"},
        {12345, 2, 2, false, "", 2, "22003"},
        {-12345, 2, 5, true, Z("-123"), 7, "01004"},
        {5, 1, 2, true, Z(""), 2, "01004"},
        {-5, 1, 3, true, Z("-"), 3, "01004"},
        {-5, 1, 4, false, "-.5", 3, ""},
        {150, 2, 9, false, "1.50", 4, ""},
        {5, 3, 9, false, ".005", 4, ""},
        {0, 2, 2, true, Z("0"), 1, ""},
        {0, 2, 1, true, "", 1, "22003"},
        {-7, 0, 1, false, "", 1, "22003"},
        {12, -2, 5, true, Z("1200"), 4, ""},
        // The trailing zeros of a negative scale are digits before the point.
        {12, -2, 3, true, "", 3, "22003"},
        {12, -2, 4, false, "1200", 4, ""},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " scale " + std::to_string(c.scale) + " room " +
                     std::to_string(c.room) + (c.nul ? " nul" : ""));
        Fake::RecordingConversionListener listener;
        const TDWExactNumericType value = Number(c.value, c.scale);
        char target[32];
        // The filler makes a stray write visible: a row that expects no output must leave even the
        // first byte as 'x'.
        std::memset(target, 'x', sizeof(target));
        // Passed by reference: room on the way in, reported length on the way out, so it is set
        // afresh for each row.
        std::int64_t length = c.room;
        NumericTypesConversion::ConvertExactNumericToChar(&value, 0, target, length, listener, c.nul);
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.state, listener.LastState());
        EXPECT_EQ(c.written, std::string(target, c.written.size()));
        EXPECT_EQ('x', target[c.written.size()]) << "nothing written past the text";
        // The emptiness test must come first, since back() on an empty list is undefined. Lost
        // integer digits are reported with TCO_INVALID whatever the sign of the value.
        if (!listener.m_posted.empty() && "22003" == listener.m_posted.back().state)
        {
            EXPECT_EQ(TCO_INVALID, listener.m_posted.back().overflow);
        }
    }
}

TEST(ExactNumberFormatterTest, ZeroAndLeadingZeroFollowTheSwitches)
{
    struct SwitchCase
    {
        bool keepLeadingZero;
        bool truncateZero;
        std::int64_t value;
        std::int32_t scale;
        const char* text;
    };
    // truncateZero matters for the value zero alone: 0 at scale 5 shrinks to "0", while 12345 at
    // scale 2 keeps its digits. keepLeadingZero puts a 0 before a bare point, after any minus, as
    // in "-0.5". With both set, zero is still "0", and at scale 0 there is no point to write at
    // all.
    const SwitchCase cases[] = {
        {false, true, 0, 5, "0"},
        {false, false, 0, 5, ".00000"},
        {true, false, 0, 5, "0.00000"},
        {true, true, 0, 5, "0"},
        {false, false, 0, 0, "0"},
        {true, true, -5, 1, "-0.5"},
        {true, true, 5, 3, "0.005"},
        {true, true, 12345, 2, "123.45"},
    };
    for (const SwitchCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Lives for one iteration, so each row starts from the original switches and the order of
        // rows does not matter.
        const ScopedNumberSwitches switches(c.keepLeadingZero, c.truncateZero);
        Fake::RecordingConversionListener listener;
        const TDWExactNumericType value = Number(c.value, c.scale);
        char target[32] = {};
        std::int64_t length = sizeof(target);
        NumericTypesConversion::ConvertExactNumericToChar(&value, 0, target, length, listener, true);
        EXPECT_STREQ(c.text, target);
        EXPECT_EQ(static_cast<std::int64_t>(std::strlen(c.text)), length);
        EXPECT_TRUE(listener.m_posted.empty());
    }
    // Zero's point and fraction zeros are cut like any fraction.
    const ScopedNumberSwitches switches(false, false);
    Fake::RecordingConversionListener listener;
    const TDWExactNumericType zero = Number(0, 5);
    char target[8] = {};
    // Room 4 less the NUL leaves three characters of ".00000", which gives ".00" and a truncation
    // warning.
    std::int64_t length = 4;
    NumericTypesConversion::ConvertExactNumericToChar(&zero, 0, target, length, listener, true);
    EXPECT_STREQ(".00", target);
    EXPECT_EQ("01004", listener.LastState());
}

TEST(ExactNumberFormatterTest, WideFormIsWrittenWholeOrNotAtAll)
{
    const TDWExactNumericType value = Number(-12345, 2);
    Fake::RecordingConversionListener listener;
    // "-123.45" is seven characters of two bytes each, so 14 bytes fit exactly when no terminator
    // is asked for.
    std::int64_t length = 14;
    char target[16];
    std::memset(target, 'x', sizeof(target));
    NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, target, length, ENC_UTF16_LE, listener, false);
    EXPECT_EQ(14, length);
    EXPECT_EQ(Encode("-123.45", ENC_UTF16_LE), std::string(target, 14));
    EXPECT_TRUE(listener.m_posted.empty());

    // One code unit short: the room is zero-filled and the whole length still reported.
    length = 12;
    std::memset(target, 'x', sizeof(target));
    NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, target, length, ENC_UTF16_LE, listener, false);
    // Unlike the narrow form, which leaves the room in place when it fails, the wide form reports
    // the 14 bytes it needed. It also refuses here although only a fraction digit would be lost.
    EXPECT_EQ(14, length);
    EXPECT_EQ(std::string(12, '\0'), std::string(target, 12));
    EXPECT_EQ('x', target[12]);
    EXPECT_EQ("22003", listener.LastState());

    // A null target with length 0 works as a size query. Seven characters of four bytes give 28:
    // the terminator is not counted although one was asked for.
    std::int64_t query = 0;
    NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, nullptr, query, ENC_UTF32_LE, listener, true);
    EXPECT_EQ(28, query);
}

// Every C integer and C NUMERIC cell towards a character type has this rule.
static_assert(std::is_same<CToSqlFunctor<TDW_C_NUMERIC, TDW_SQL_VARCHAR>, ExactNumericToTextRule>::value, "");
// Checked while compiling, so a cell mapped to another rule stops the build instead of failing at
// run time.
static_assert(std::is_same<CToSqlFunctor<TDW_C_TINYINT, TDW_SQL_WLONGVARCHAR>, ExactNumericToTextRule>::value, "");

// A C value converted by the rule of its cell, with the target's declared length.
class ExactToTextRuleTest : public ::testing::Test
{
protected:
    // Builds a new binding and converter for each call and keeps them in the fixture, so a test
    // can read the target through m_binding afterwards. Those contents last until the next call. A
    // null result means that no diagnostic was raised.
    AutoPtr<ConversionResult> Convert(std::int16_t in_cType, std::int16_t in_sqlType, std::uint64_t in_length,
                                      const void* in_value, std::size_t in_size)
    {
        SqlShape shape;
        shape.length = in_length;
        // The converter below is constructed from this binding's metadata, so the binding has to
        // be replaced first.
        m_binding.reset(new Binding(in_cType, in_sqlType, shape));
        m_converter.reset(new CToSqlConverter<ExactNumericToTextRule>(*m_binding->Source().GetMetadata(),
                                                                  m_binding->TargetMetadata()));
        // The source buffer points into this copy, so m_bytes must stay unchanged until the
        // conversion has run.
        m_bytes.assign(static_cast<const char*>(in_value), in_size);
        SqlCData& source = m_binding->Source();
        source.SetBuffer(reinterpret_cast<std::uint8_t*>(&m_bytes[0]));
        source.SetDataLength(static_cast<std::int64_t>(in_size));
        source.SetNull(false);
        return m_converter->Convert(source, m_binding->Target());
    }

    // Declared before the converter and therefore destroyed after it.
    std::unique_ptr<Binding> m_binding;
    std::unique_ptr<ICToSqlConverter> m_converter;
    std::string m_bytes;
};

// The tests use sign 1 for positive and 2 for negative. The precision matters beyond description:
// it decides how many magnitude bytes are read.
SQL_NUMERIC_STRUCT Numeric(std::uint64_t in_magnitude, SQLSCHAR in_scale, SQLCHAR in_sign, SQLCHAR in_precision)
{
    SQL_NUMERIC_STRUCT value = {};
    value.precision = in_precision;
    value.scale = in_scale;
    value.sign = in_sign;
    // Fills the low eight of the sixteen magnitude bytes. The structure wants the least
    // significant byte first, which a plain copy gives on a little-endian host; the upper bytes
    // stay zero from the initialiser.
    std::memcpy(value.val, &in_magnitude, sizeof(in_magnitude));
    return value;
}

TEST_F(ExactToTextRuleTest, NumericIsCutToTheColumnWithoutLosingDigitsBeforeThePoint)
{
    struct Case
    {
        std::uint64_t length;
        const char* text;
        const char* state;
    };
    // The value is 123.45. A column of 4 would end on the point, so it gets "123"; a column of 2
    // cannot hold the integer digits and fails. Length 0 sets no limit and gives the whole text.
    const SQL_NUMERIC_STRUCT value = Numeric(12345, 2, 1, 5);
    for (const Case& c : {Case{10, "123.45", ""}, Case{5, "123.4", "01004"}, Case{4, "123", "01004"},
                          Case{2, "", "22003"}, Case{0, "123.45", ""}})
    {
        SCOPED_TRACE(c.length);
        AutoPtr<ConversionResult> result =
            Convert(SQL_C_NUMERIC, SQL_VARCHAR, c.length, &value, sizeof(value));
        EXPECT_EQ(c.state, StateOf(result.Get()));
        EXPECT_EQ(c.text, m_binding->Bytes());
        // The converted length is that of the text stored, 5 for "123.4", not the full 6 that the
        // formatter reports.
        EXPECT_EQ(static_cast<std::int64_t>(std::strlen(c.text)), m_binding->Target().GetConvertedLength());
    }
}

TEST_F(ExactToTextRuleTest, NumericStructureIsReadByItsOwnPrecisionSignAndScale)
{
    // Precision 5 reads 3 magnitude bytes: the fourth is ignored.
    const SQL_NUMERIC_STRUCT wide = Numeric(0x01000000 + 12345, 0, 2, 5);
    EXPECT_TRUE(Convert(SQL_C_NUMERIC, SQL_CHAR, 20, &wide, sizeof(wide)).IsNull());
    EXPECT_EQ("-12345", m_binding->Bytes());

    const SQL_NUMERIC_STRUCT zero = Numeric(0, 5, 1, 10);
    EXPECT_TRUE(Convert(SQL_C_NUMERIC, SQL_CHAR, 20, &zero, sizeof(zero)).IsNull());
    EXPECT_EQ("0", m_binding->Bytes());
}

TEST_F(ExactToTextRuleTest, IntegersAreWrittenWholeOrOutOfRange)
{
    // "-128" needs four characters. An integer has no fraction to give up, so a column of 3 is an
    // error and not a truncation.
    const std::int8_t smallest = -128;
    EXPECT_EQ("22003", StateOf(Convert(SQL_C_STINYINT, SQL_CHAR, 3, &smallest, 1).Get()));
    EXPECT_EQ("", m_binding->Bytes());
    EXPECT_TRUE(Convert(SQL_C_STINYINT, SQL_CHAR, 4, &smallest, 1).IsNull());
    EXPECT_EQ("-128", m_binding->Bytes());

    // The magnitude 2^63 exceeds the largest int64, so this catches a sign removed in signed
    // arithmetic.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    EXPECT_TRUE(Convert(SQL_C_SBIGINT, SQL_VARCHAR, 100, &lowest, 8).IsNull());
    EXPECT_EQ("-9223372036854775808", m_binding->Bytes());

    const std::uint64_t highest = std::numeric_limits<std::uint64_t>::max();
    EXPECT_TRUE(Convert(SQL_C_UBIGINT, SQL_LONGVARCHAR, 20, &highest, 8).IsNull());
    EXPECT_EQ("18446744073709551615", m_binding->Bytes());

    // A wide column is measured in characters: ten digits fit a length of 10 although they take 20
    // bytes, and 9 is one too few.
    const std::uint32_t count = 4000000000u;
    EXPECT_TRUE(Convert(SQL_C_ULONG, SQL_WVARCHAR, 10, &count, 4).IsNull());
    EXPECT_EQ(Encode("4000000000", ENC_UTF16_LE), m_binding->Bytes());
    EXPECT_EQ("22003", StateOf(Convert(SQL_C_ULONG, SQL_WCHAR, 9, &count, 4).Get()));

    // With no declared length the type's own cap sets the room.
    const std::int16_t negative = -42;
    EXPECT_TRUE(Convert(SQL_C_SHORT, SQL_WLONGVARCHAR, 0, &negative, 2).IsNull());
    EXPECT_EQ(Encode("-42", ENC_UTF16_LE), m_binding->Bytes());
}

TEST(ExactToTextRoomTest, RoomIsTheSmallerOfTheColumnAndTheTypesCap)
{
    // The integer caps are the longest texts of each type: "-128" is 4, "255" is 3, "-2147483648"
    // is 11 and the largest unsigned 64-bit value is 20.
    EXPECT_EQ(4, ExactNumericToTextRule::GetNarrowCap(TDW_C_STINYINT));
    EXPECT_EQ(3, ExactNumericToTextRule::GetNarrowCap(TDW_C_UTINYINT));
    EXPECT_EQ(11, ExactNumericToTextRule::GetNarrowCap(TDW_C_LONG));
    EXPECT_EQ(20, ExactNumericToTextRule::GetNarrowCap(TDW_C_UBIGINT));
    EXPECT_EQ(136, ExactNumericToTextRule::GetNarrowCap(TDW_C_NUMERIC));

    SqlShape shape;
    shape.length = 100;
    Binding narrow(SQL_C_SLONG, SQL_VARCHAR, shape);
    EXPECT_EQ(11, ExactNumericToTextRule(*narrow.Source().GetMetadata(), narrow.TargetMetadata()).GetRoom());
    // Wide room is in bytes and has a cap of its own: 24 here, not twice the narrow 11.
    Binding wide(SQL_C_SLONG, SQL_WVARCHAR, shape);
    EXPECT_EQ(24, ExactNumericToTextRule(*wide.Source().GetMetadata(), wide.TargetMetadata()).GetRoom());
    // Now the column is the smaller limit: three characters of two bytes make 6.
    shape.length = 3;
    Binding shortColumn(SQL_C_NUMERIC, SQL_WCHAR, shape);
    EXPECT_EQ(6, ExactNumericToTextRule(*shortColumn.Source().GetMetadata(), shortColumn.TargetMetadata()).GetRoom());
}

}  // namespace
