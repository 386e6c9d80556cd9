// The frame every SQL-to-SQL converter follows: NULL in, NULL out; the always-failing cells; the character
// builder.
#include "SqlToSqlTestSupport.h"

#include <gtest/gtest.h>

#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadataFactory.h"

#include <typeinfo>

using namespace SqlToSqlTest;

namespace
{

// Runs converters picked from the SQL-to-SQL table and checks what they leave in the target cell.
// The first two tests walk the table with CellOf, skip empty cells and judge the rest by type
// groups; the later ones pin single pairs with known values. A cell starts with a converted length
// of -99, so a length still at -99 shows that the converter stored none. Outcome turns a result
// into a short string, empty when there is no result. The last test reaches two converters through
// a second interface that takes application values.
bool IsNumber(int in_type)
{
    return TDW_SQL_BIT == in_type || (in_type >= TDW_SQL_NUMERIC && in_type <= TDW_SQL_DOUBLE);
}

bool IsInterval(int in_type)
{
    return in_type >= TDW_SQL_INTERVAL_DAY && in_type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

// Of the thirteen interval types seven remain once the six single-field ones are taken out, for
// instance day to hour.
bool IsMultiFieldInterval(int in_type)
{
    return IsInterval(in_type) && TDW_SQL_INTERVAL_DAY != in_type && TDW_SQL_INTERVAL_HOUR != in_type &&
           TDW_SQL_INTERVAL_MINUTE != in_type && TDW_SQL_INTERVAL_MONTH != in_type &&
           TDW_SQL_INTERVAL_SECOND != in_type && TDW_SQL_INTERVAL_YEAR != in_type;
}

// Narrower than IsNumber: bit, real, float and double do not count, which leaves numeric, decimal
// and the eight integer types.
bool IsExactOrInteger(int in_type)
{
    return in_type >= TDW_SQL_NUMERIC && in_type <= TDW_SQL_UBIGINT;
}

// Every cell: a NULL source makes a NULL target and no result, except the
// cells that fail whatever the value (a number into a multi-field interval,
// a multi-field interval into a number).
TEST(SqlToSqlFrameTest, NullSourceGivesNullTargetInEveryCell)
{
    int cells = 0;
    for (int source = TDW_SQL_CHAR; source <= TDW_SQL_GUID; ++source)
    {
        for (int target = TDW_SQL_CHAR; target <= TDW_SQL_GUID; ++target)
        {
            if (nullptr == Table()[source][target])
            {
                continue;
            }
            ++cells;
            SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
            std::unique_ptr<Cell> from = CellOf(static_cast<TDWType>(source));
            std::unique_ptr<Cell> to = CellOf(static_cast<TDWType>(target));
            from->SetNull();
            // The target starts as not NULL, so a NULL seen afterwards was put there by the
            // converter.
            to->Data().SetNull(false);
            const AutoPtr<ConversionResult> result = Convert(*from, *to);
            // The pair itself is refused here, NULL source or not, and the target keeps both its
            // flag and the -99.
            if (IsNumber(source) && IsMultiFieldInterval(target))
            {
                EXPECT_EQ("22015 invalid", Outcome(result));
                EXPECT_FALSE(to->IsNull());
                EXPECT_EQ(-99, to->ConvertedLength());
            }
            else if (IsMultiFieldInterval(source) && IsExactOrInteger(target))
            {
                EXPECT_EQ("07006", Outcome(result));
                EXPECT_EQ("InvalidMultiFieldIntervalConversion",
                          result->GetMessageKey().GetAsAnsiString(ENC_UTF8));
                EXPECT_FALSE(to->IsNull());
            }
            else
            {
                EXPECT_EQ("", Outcome(result));
                EXPECT_TRUE(to->IsNull());
                // Multi-field targets went to the first branch, so this leaves out numbers into
                // single-field intervals, whose length is not checked.
                if (!(IsNumber(source) && IsInterval(target)))
                {
                    EXPECT_EQ(-99, to->ConvertedLength());
                }
            }
        }
    }
    EXPECT_EQ(1168, cells);
}

// Every cell converts a zero value (zero bytes, the text "0") without
// failing the process, and a clean conversion leaves a value.
TEST(SqlToSqlFrameTest, EveryCellConvertsAZeroValue)
{
    for (int source = TDW_SQL_CHAR; source <= TDW_SQL_GUID; ++source)
    {
        for (int target = TDW_SQL_CHAR; target <= TDW_SQL_GUID; ++target)
        {
            if (nullptr == Table()[source][target])
            {
                continue;
            }
            SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
            std::unique_ptr<Cell> from = CellOf(static_cast<TDWType>(source));
            std::unique_ptr<Cell> to = CellOf(static_cast<TDWType>(target));
            // Types without a branch, such as the integers, bit and the intervals, keep the bytes
            // they were created with; only their NULL flag is cleared below.
            if (source <= TDW_SQL_WLONGVARCHAR)
            {
                from->SetText("0");
            }
            else if (source <= TDW_SQL_LONGVARBINARY && source >= TDW_SQL_BINARY)
            {
                from->SetBytes(std::string(1, '\0'));
            }
            else if (TDW_SQL_NUMERIC == source || TDW_SQL_DECIMAL == source)
            {
                from->SetExact("0");
            }
            else if (TDW_SQL_TYPE_DATE == source)
            {
                // Zero is no date; the first day of year one is.
                from->Set(TDWDate{1, 1, 1});
            }
            else if (TDW_SQL_TYPE_TIMESTAMP == source)
            {
                TDWTimestamp first = TDWTimestamp();
                first.Year = 1;
                first.Month = 1;
                first.Day = 1;
                from->Set(first);
            }
            from->Data().SetNull(false);
            // The target starts as NULL, so the check below can tell that the converter cleared
            // the flag.
            to->Data().SetNull(true);
            const AutoPtr<ConversionResult> result = Convert(*from, *to);
            // A cell that returns a result, be it a warning or an error, is not judged further;
            // getting this far is all that is asked of it.
            if (result.IsNull())
            {
                EXPECT_FALSE(to->IsNull());
                EXPECT_NE(-99, to->ConvertedLength());
            }
        }
    }
}

TEST(SqlToSqlFrameTest, MultiFieldIntervalIntoIntegerFailsWhateverTheValue)
{
    Cell from(SQL_INTERVAL_DAY_TO_HOUR);
    Cell to(SQL_INTEGER);
    from.Set(TDWDayHourInterval{3, 4, false});
    EXPECT_EQ("07006", Outcome(Convert(from, to)));
    // The length is the four bytes of an SQL integer, stored although the conversion fails.
    EXPECT_EQ(4, to.ConvertedLength());
    from.SetNull();
    // A fresh target, so that its 4 cannot be left over from the first conversion.
    Cell nullTarget(SQL_INTEGER);
    EXPECT_EQ("07006", Outcome(Convert(from, nullTarget)));
    EXPECT_EQ(4, nullTarget.ConvertedLength());
}

TEST(SqlToSqlFrameTest, NumberIntoMultiFieldIntervalLeavesTheTargetAlone)
{
    Cell from(SQL_INTEGER);
    Cell to(SQL_INTERVAL_DAY_TO_HOUR);
    from.Set(std::int32_t(5));
    // A marked value, minus 7 days 8 hours, makes a write to any of its fields visible.
    to.Set(TDWDayHourInterval{7, 8, true});
    EXPECT_EQ("22015 invalid", Outcome(Convert(from, to)));
    const TDWDayHourInterval kept = to.Get<TDWDayHourInterval>();
    EXPECT_EQ(7u, kept.Day);
    EXPECT_EQ(8u, kept.Hour);
    EXPECT_TRUE(kept.IsNegative);
    EXPECT_EQ(-99, to.ConvertedLength());
}

struct BuilderCase
{
    std::int16_t source;
    EncodingType sourceEncoding;
    std::int16_t target;
    EncodingType targetEncoding;
    // Part of the Itanium-mangled type name: the length of the class name, the name, then any
    // template argument. IPhE means an unsigned char pointer and IPwE a wchar_t pointer, so the
    // match needs a compiler that mangles names this way.
    const char* className;
};

TEST(SqlToSqlFrameTest, CharacterCellsCopyOrTranscodeByTheTwoEncodings)
{
    // Equal encodings give the plain copy even when the SQL types differ. The last row transcodes
    // between two narrow types because UTF-8 and UTF-16BE differ.
    const BuilderCase cases[] = {
        {SQL_CHAR, ENC_UTF8, SQL_VARCHAR, ENC_UTF8, "14IdentVarLenCvt"},
        {SQL_CHAR, ENC_UTF8, SQL_WCHAR, ENC_UTF16_LE, "13CharToCharCvtIPhE"},
        {SQL_WVARCHAR, ENC_UTF16_LE, SQL_VARCHAR, ENC_UTF8, "15WCharToWCharCvtIPwE"},
        {SQL_WCHAR, ENC_UTF16_LE, SQL_WLONGVARCHAR, ENC_UTF16_LE, "14IdentVarLenCvt"},
        {SQL_VARCHAR, ENC_UTF8, SQL_LONGVARCHAR, ENC_UTF16_BE, "13CharToCharCvtIPhE"},
    };
    for (const BuilderCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        Cell from(c.source, Encoded(c.sourceEncoding));
        Cell to(c.target, Encoded(c.targetEncoding));
        AutoPtr<ISqlToSqlConverter> converter = Build(from, to);
        ASSERT_FALSE(converter.IsNull());
        EXPECT_NE(std::string::npos, std::string(typeid(*converter).name()).find(c.className));
    }
}

TEST(SqlToSqlFrameTest, TextCopiesAndTranscodesWithoutTerminator)
{
    Cell same(SQL_CHAR);
    Cell sameTarget(SQL_VARCHAR);
    same.SetText("h\xC3\xA9llo");
    EXPECT_EQ("", Outcome(Convert(same, sameTarget)));
    EXPECT_EQ("h\xC3\xA9llo", sameTarget.Bytes());
    // Five characters but six bytes, as the accented letter takes two in UTF-8; a counted
    // terminator would make it seven.
    EXPECT_EQ(6, sameTarget.ConvertedLength());

    Cell wide(SQL_WCHAR);
    wide.SetText("h\xC3\xA9llo");
    Cell narrow(SQL_VARCHAR);
    EXPECT_EQ("", Outcome(Convert(wide, narrow)));
    EXPECT_EQ("h\xC3\xA9llo", narrow.Bytes());
    EXPECT_EQ(6, narrow.ConvertedLength());

    Cell back(SQL_WLONGVARCHAR, Encoded(ENC_UTF32_LE));
    EXPECT_EQ("", Outcome(Convert(narrow, back)));
    EXPECT_EQ("h\xC3\xA9llo", back.Text());
    // Five characters at four bytes each in UTF-32.
    EXPECT_EQ(20, back.ConvertedLength());
}

// One transcoding converter keeps its stream converter for later values.
TEST(SqlToSqlFrameTest, TranscodingConverterServesSeveralValues)
{
    Cell from(SQL_WVARCHAR);
    Cell to(SQL_CHAR);
    AutoPtr<ISqlToSqlConverter> converter = Build(from, to);
    // The empty text stands between two others, so leftovers of the first value would show in the
    // target.
    for (const char* text : {"one", "", "\xE2\x82\xAC three"})
    {
        from.SetText(text);
        EXPECT_EQ("", Outcome(converter->Convert(from.Data(), to.Data())));
        EXPECT_EQ(text, to.Bytes());
    }
}

// A target that cannot grow keeps what fits, with 01004.
TEST(SqlToSqlFrameTest, ShortCharacterTargetKeepsWhatFits)
{
    Cell from(SQL_BINARY);
    Cell to(SQL_VARBINARY, Shape(), 2);
    from.SetBytes("abcd");
    EXPECT_EQ("01004", Outcome(Convert(from, to)));
    EXPECT_EQ("ab", to.Bytes());
    // The length tells the full four bytes although the buffer holds two, so a caller can see how
    // much was cut.
    EXPECT_EQ(4, to.ConvertedLength());
}

}  // namespace

namespace
{

// Two families also take an application value: GUID text refused as an
// invalid character value there, approximate text ended with a terminator.
TEST(SqlToSqlFrameTest, ApplicationSideFormsOfTheTwoDualConverters)
{
    SqlCTypeMetadataFactory cFactory;
    Cell text(SQL_VARCHAR);
    Cell guid(SQL_GUID);
    AutoPtr<ISqlToSqlConverter> guidConverter = Build(text, guid);
    // A second view of the object that guidConverter holds, so it is valid only as long as that
    // holder keeps it.
    ICToSqlConverter* fromApplication = dynamic_cast<ICToSqlConverter*>(guidConverter.Get());
    ASSERT_NE(nullptr, fromApplication);
    std::string bad = "not a guid";
    SqlCData badText(&cFactory, SQL_C_CHAR);
    badText.SetBuffer(reinterpret_cast<std::uint8_t*>(&bad[0]));
    badText.SetDataLength(static_cast<std::int64_t>(bad.size()));
    badText.SetNull(false);
    EXPECT_EQ("22018", Outcome(fromApplication->Convert(badText, guid.Data())));

    Cell real(SQL_REAL);
    Cell narrow(SQL_VARCHAR);
    AutoPtr<ISqlToSqlConverter> textConverter = Build(real, narrow);
    ICToSqlConverter* approxFromApplication = dynamic_cast<ICToSqlConverter*>(textConverter.Get());
    ASSERT_NE(nullptr, approxFromApplication);
    float value = 2.5f;
    SqlCData number(&cFactory, SQL_C_FLOAT);
    number.SetBuffer(reinterpret_cast<std::uint8_t*>(&value));
    number.SetNull(false);
    EXPECT_EQ("", Outcome(approxFromApplication->Convert(number, narrow.Data())));
    // The explicit count of 4 keeps the closing zero byte in the expected string; the converted
    // length of 3 leaves it out.
    EXPECT_EQ(std::string("2.5\0", 4), narrow.Bytes());
    EXPECT_EQ(3, narrow.ConvertedLength());
}

}  // namespace
