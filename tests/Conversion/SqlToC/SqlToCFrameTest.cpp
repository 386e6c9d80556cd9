// The converter frame: nulls, the room captured at build time, fixed-size rooms and the target offset.
#include "SqlToCTestSupport.h"

#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace SqlToCTest;

// A null source goes through Converter().Convert like a value does, but only the target's null
// flag may change. The length and the bytes belong to the application and must survive as they
// were.
TEST(SqlToCFrameTest, NullSourceSetsTheNullFlagOnly)
{
    Column column(SQL_INTEGER, SQL_C_SLONG, 4);
    // 999 is a length no four-byte conversion would report, so a write to the length field would
    // show below.
    column.Target().SetConvertedLength(999);
    AutoPtr<ConversionResult> result = column.ConvertNull();
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(column.Target().IsNull());
    EXPECT_EQ(999, column.Length());
    EXPECT_TRUE(column.IsUntouchedFrom(0));

    // The next value clears the flag again.
    EXPECT_TRUE(column.Convert<std::int32_t>(7).IsNull());
    EXPECT_FALSE(column.Target().IsNull());
    EXPECT_EQ(7, column.Value<std::int32_t>());
}

TEST(SqlToCFrameTest, ConverterKeepsTheRoomItWasBuiltWith)
{
    Column column(SQL_VARCHAR, SQL_C_CHAR, 10);
    // Ten bytes leave room for nine characters and the terminator, so the 16-character source is
    // cut after "i".
    EXPECT_EQ("01004", Outcome(column.ConvertText("abcdefghijklmnop").Get()));
    EXPECT_EQ("abcdefghi", column.CText());

    // The application's length field changes; the converter still uses 10.
    column.TargetMetadata().SetOctetLength(100);
    // Column builds its converter on the first conversion and keeps it. Had the new length of 100
    // been read, all 16 characters would fit and no 01004 would come back.
    EXPECT_EQ("01004", Outcome(column.ConvertText("0123456789012345").Get()));
    EXPECT_EQ("012345678", column.CText());
    // The length reported is that of the whole source, not of the nine characters written.
    EXPECT_EQ(16, column.Length());
    EXPECT_TRUE(column.GuardsIntact());
}

TEST(SqlToCFrameTest, FixedSizeTargetsGetTheirSizeWhateverTheBufferLength)
{
    // The metadata is told 1000, but Column allocates just the four bytes of the type between its
    // guards, so trusting 1000 would damage them.
    Column column(SQL_INTEGER, SQL_C_SLONG, 1000);
    auto* converter = dynamic_cast<SqlToCConverter<IntegerToCRule>*>(&column.Converter());
    ASSERT_NE(nullptr, converter);
    EXPECT_EQ(4, converter->GetTargetLength());
    EXPECT_TRUE(column.Convert<std::int32_t>(-3).IsNull());
    EXPECT_EQ(4, column.Length());
    EXPECT_TRUE(column.GuardsIntact());
}

TEST(SqlToCFrameTest, TargetOffsetMovesTheDestination)
{
    Column column(SQL_INTEGER, SQL_C_CHAR, 16);
    column.SetOffset(8);
    EXPECT_TRUE(column.Convert<std::int32_t>(12345).IsNull());
    EXPECT_EQ(std::string(8, static_cast<char>(Column::FILL)), column.BufferBytes(8));
    // The explicit size of 6 keeps the terminator in the comparison: 8 skipped bytes plus 6
    // written make the 14 fetched.
    EXPECT_EQ(std::string("12345\0", 6), column.BufferBytes(14).substr(8));
}

TEST(SqlToCFrameTest, LengthQueryWritesNothing)
{
    Column column(SQL_INTEGER, SQL_C_CHAR, 16);
    const std::int32_t value = -5;
    // QueryLength converts with the target marked as having no buffer. "-5" gives 2, so the
    // terminator is not counted.
    EXPECT_TRUE(column.QueryLength(&value, sizeof(value)).IsNull());
    EXPECT_EQ(2, column.Length());
    EXPECT_TRUE(column.IsUntouchedFrom(0));
}
