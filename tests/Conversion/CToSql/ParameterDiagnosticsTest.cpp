// What the parameter layer makes of a converted value's result: the SQLSTATE and message key of each failure.
#include "CToSqlTestSupport.h"

#include "Conversion/Common/StringTypesConversion.h"
#include "Support/ConversionUtilities.h"
#include "Support/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/TDWGuid.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace CToSqlTest;

namespace
{

// The state and the message key are kept apart because the raised exception carries them
// separately, and each is compared on its own.
struct DiagnosticCase
{
    const char* text;
    std::int16_t sqlType;
    const char* sqlState;
    const char* key;
};

// Convert hands back a result object and does not raise anything itself in these rows.
// CheckConversionResultUnsafe then turns that result into an ErrorException, which is where the
// state and key are read.
TEST(ParameterDiagnosticsTest, FailedTextParametersRaiseTheirStateAndKey)
{
    // A lost fraction is an error for an INTEGER parameter, so 12.5 gives 22001. 99999999999 is
    // well formed but above 2147483647, hence 22003 and not 22018. The timestamp fails for a DATE
    // because its time of 10:00:00 is not midnight and would be lost.
    const DiagnosticCase cases[] = {
        {"12.5", SQL_INTEGER, "22001", "StrRightTruncErr"},
        {"abc", SQL_INTEGER, "22018", "InvalidCharValForCast"},
        {"99999999999", SQL_INTEGER, "22003", "NumericValOutOfRange"},
        {"{ts '2024-02-29 10:00:00'}", SQL_TYPE_DATE, "22008", "DatetimeFieldOverflow"},
    };
    for (const DiagnosticCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Binding binding(SQL_C_CHAR, c.sqlType);
        AutoPtr<ConversionResult> result = binding.Convert(std::string(c.text));
        // A null result means that nothing was reported, so there would be no failure to hand on.
        // The assertion ends the test before the pointer is used.
        ASSERT_FALSE(result.IsNull());
        Orlek::DSI::Fake::FakeWarningListener warnings;
        try
        {
            ConversionUtilities::CheckConversionResultUnsafe(&warnings, result.Get(), 1, 1);
            // Reached when the call returns normally. Without this line a failure that raised
            // nothing would pass unnoticed, since the checks below run in the handler.
            ADD_FAILURE() << "no error raised";
        }
        catch (const ErrorException& e)
        {
            EXPECT_STREQ(c.sqlState, SQLState(e.GetStateKey()).c_str());
            EXPECT_EQ(c.key, e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        }
    }
}

// The counterpart of the test above: these results exist but must come back as false, with no
// exception. An exception would leave the test body and fail it.
TEST(ParameterDiagnosticsTest, CutTextAndCutFractionsOnlyWarn)
{
    // Ten characters go into a column of two, so the text has to be cut.
    Binding text(SQL_C_CHAR, SQL_VARCHAR, Shape(2));
    AutoPtr<ConversionResult> cut = text.Convert(std::string("abcdefghij"));
    ASSERT_FALSE(cut.IsNull());
    Orlek::DSI::Fake::FakeWarningListener warnings;
    EXPECT_FALSE(ConversionUtilities::CheckConversionResultUnsafe(&warnings, cut.Get(), 1, 1));

    // A BIT target treats a lost fraction more mildly than INTEGER does: 0.5 warns here, whereas
    // 12.5 into INTEGER raises an error above.
    Binding bit(SQL_C_CHAR, SQL_BIT);
    AutoPtr<ConversionResult> fraction = bit.Convert(std::string("0.5"));
    ASSERT_FALSE(fraction.IsNull());
    EXPECT_FALSE(ConversionUtilities::CheckConversionResultUnsafe(&warnings, fraction.Get(), 1, 1));
}

// The wide entry points take their length in bytes, so the encoded string's size is passed and not
// its count of characters. One listener serves the whole test, which is why a LastState check
// directly follows the call it belongs to.
TEST(WideTextEntriesTest, NarrowThenReadAsNarrowText)
{
    Fake::RecordingConversionListener listener;
    // Five characters at four bytes each give a length of 20. The blanks around the number must be
    // skipped.
    const std::string number = Encode(" -17 ", ENC_UTF32_LE);
    std::int16_t value = 0;
    StringTypesConversion::ConvertWCharToSqlNum<std::int16_t>(number.data(), static_cast<std::int64_t>(number.size()),
                                                              ENC_UTF32_LE, true, value, listener);
    EXPECT_EQ(-17, value);

    const std::string hex = Encode("0x0A0B0C", ENC_UTF16_LE);
    unsigned char bytes[2] = {};
    // The length goes in as the buffer's capacity and comes out as the result. The three bytes 0A
    // 0B 0C do not fit in two, so it returns as -2, the negative sign marking the cut, and the two
    // bytes that fit are still written.
    std::int64_t length = 2;
    StringTypesConversion::ConvertCWCharToSqlBinary(hex.data(), static_cast<std::int64_t>(hex.size()), ENC_UTF16_LE,
                                                    bytes, length, listener);
    EXPECT_EQ(-2, length);
    EXPECT_EQ(0x0B, bytes[1]);
    EXPECT_EQ("01004", listener.LastState());

    const std::string guid = Encode("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", ENC_UTF16_BE);
    TDWGuid parsed;
    // Reset because the variable still holds -2 from the binary conversion.
    length = 0;
    StringTypesConversion::ConvertWCharToSqlGuid(guid.data(), static_cast<std::int64_t>(guid.size()), ENC_UTF16_BE,
                                                 &parsed, length, listener);
    EXPECT_TRUE(parsed.IsValid());
    EXPECT_EQ(20, length);

    // The two escaped bytes are the UTF-8 form of U+0100, the first character that does not fit in
    // one byte. The text must be refused, not read as the leading 1.
    const std::string wide = Encode("1\xC4\x80", ENC_UTF16_LE);
    // 9 is a value no bit conversion produces, so finding it afterwards proves that the failed
    // call left the target alone.
    std::uint8_t bit = 9;
    StringTypesConversion::ConvertWCharToBit(wide.data(), static_cast<std::int64_t>(wide.size()), ENC_UTF16_LE, bit,
                                             listener);
    EXPECT_EQ("22018", listener.LastState());
    EXPECT_EQ(9, bit);
}

TEST(HexadecimalTextTest, LengthQueriesAndWholeLengths)
{
    Fake::RecordingConversionListener listener;
    std::int64_t length = 5;
    // A null target makes this a length query. The incoming 5 is chosen to differ from the real
    // length of 3, so an overwrite would show.
    StringTypesConversion::ConvertHexaStringToBinary("0A0B0C", 6, nullptr, length, false, listener);
    EXPECT_EQ(5, length) << "a length query leaves the length as it came";
    EXPECT_TRUE(listener.m_posted.empty());
    // The digits are checked even when there is no target: G is not hexadecimal.
    StringTypesConversion::ConvertHexaStringToBinary("0A0G", 4, nullptr, length, false, listener);
    EXPECT_EQ("22018", listener.LastState());

    unsigned char bytes[2] = {};
    // Set again because the length is both input and output. With the flag now true it returns as
    // 3, the size of the whole value, although the buffer holds two bytes.
    length = 2;
    StringTypesConversion::ConvertHexaStringToBinary("0A0B0C", 6, bytes, length, true, listener);
    EXPECT_EQ(3, length) << "the whole value's length when asked";
}

}  // namespace

namespace
{

// What the parameter layer will raise for the values the driver-manager
// checks bind: a warning with its key, or an error with its SQLSTATE and key.
struct LayerCase
{
    const char* name;
    std::int16_t cType;
    std::int16_t sqlType;
    SqlShape shape;
    std::string input;
    // Tells errors, which must raise an exception, from warnings, which must return false.
    bool isError;
    // An empty state means that no result object is expected at all.
    const char* sqlState;
    const char* key;
    const char* value;
};

TEST(ParameterDiagnosticsTest, NumbersTimestampsAndIntervalsRaiseTheirStateAndKey)
{
    // The last field is the fraction in nanoseconds, so the value carries nine significant
    // fraction digits.
    SQL_TIMESTAMP_STRUCT stamp = {2024, 1, 2, 3, 4, 5, 123456789};
    // Zeroing the structure first leaves the sign at 0, which is positive, and the unused fields
    // at 0.
    SQL_INTERVAL_STRUCT interval = {};
    // The type has to match the bound C type and the union member filled below; day to hour lives
    // in day_second.
    interval.interval_type = SQL_IS_DAY_TO_HOUR;
    interval.intval.day_second.day = 5;
    interval.intval.day_second.hour = 3;
    // TIMESTAMP(3) would keep 123 of the fraction and lose 456789, which is an error for a
    // parameter. The interval renders as "5 03", with the hour padded to two digits. That is four
    // characters, so VARCHAR(20) takes it and VARCHAR(3) raises an error where the double is
    // merely cut with a warning. "100" has three digits against a leading precision of 2.
    const LayerCase cases[] = {
        {"double cut into VARCHAR(5)", SQL_C_DOUBLE, SQL_VARCHAR, Shape(5), Raw(123.456), false, "01S07",
         "FractionalTrunc", "123.4"},
        {"fraction finer than TIMESTAMP(3)", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, Shape(0, 3),
         Raw(stamp), true, "22008", "DatetimeFieldOverflow", nullptr},
        {"day to hour as text", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20), Raw(interval), false, "",
         "", "5 03"},
        {"an hour literal for a day column", SQL_C_CHAR, SQL_INTERVAL_DAY, Shape(2), "INTERVAL '5' HOUR",
         true, "22018", "InvalidCharValForCast", nullptr},
        {"interval text too long", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(3), Raw(interval), true,
         "22001", "StrRightTruncErr", nullptr},
        {"leading field too long", SQL_C_CHAR, SQL_INTERVAL_DAY, Shape(2), "100", true, "22015",
         "IntervalFieldOverflow", nullptr},
    };
    for (const LayerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Binding binding(c.cType, c.sqlType, c.shape);
        AutoPtr<ConversionResult> result = binding.Convert(c.input);
        // Checked before the result, because rows without a diagnostic leave the loop body early
        // and would otherwise skip their value.
        if (nullptr != c.value)
        {
            EXPECT_EQ(c.value, Render(binding));
        }
        if (0 == std::string(c.sqlState).size())
        {
            EXPECT_TRUE(result.IsNull());
            // The checks below dereference the result, which is null for these rows.
            continue;
        }
        ASSERT_FALSE(result.IsNull());
        EXPECT_EQ(c.key, result->GetMessageKey().GetAsAnsiString(ENC_UTF8));
        Orlek::DSI::Fake::FakeWarningListener warnings;
        try
        {
            // For an error row this call must throw, so the two lines after it are reached by
            // warnings. If an error row did return, the next check would report it.
            EXPECT_EQ(c.isError,
                      ConversionUtilities::CheckConversionResultUnsafe(&warnings, result.Get(), 1, 1));
            EXPECT_FALSE(c.isError) << "no error raised";
            EXPECT_EQ(c.sqlState, StateOf(result.Get()));
        }
        catch (const ErrorException& e)
        {
            EXPECT_TRUE(c.isError);
            EXPECT_STREQ(c.sqlState, SQLState(e.GetStateKey()).c_str());
            EXPECT_EQ(c.key, e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        }
    }
}

}  // namespace
