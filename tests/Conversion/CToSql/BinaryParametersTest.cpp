// Application bytes (SQL_C_BINARY) into character and binary values and as the byte images of fixed-size values.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlBinaryRules.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>

using namespace CToSqlTest;

namespace
{

// Application bytes are bound as SQL_C_BINARY and converted under two different rules. Character
// and binary columns take the bytes as they are and cut what exceeds the column, while fixed-size
// values accept just one exact length and read the bytes as the value itself. Pattern supplies
// recognisable bytes for both, a Binding performs the conversion and exposes its target, and the
// later tests check real values, nulls and the image length the converter reports. TIME stands
// apart because its image is shorter than its stored value.
std::string Pattern(std::size_t in_count)
{
    std::string bytes;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        // The letters repeat after 26 bytes, so a shifted or reordered copy shows up in the
        // comparison.
        bytes.push_back(static_cast<char>('A' + i % 26));
    }
    return bytes;
}

// One copy into a variable-length column: length is the declared column length in characters or
// bytes, bytes is how much the application supplies, and convertedLength is the byte count left in
// the target.
struct CopyCase
{
    std::int16_t sqlType;
    std::uint64_t length;
    std::size_t bytes;
    const char* state;
    std::int64_t convertedLength;
};

TEST(BinaryParametersTest, BytesPassUnchangedIntoCharacterAndBinaryValues)
{
    // Wide columns count two bytes to a character, so a length of 10 holds 20 bytes, and the 21st
    // brings 22001 with 20 kept. The bytes are not checked for whole characters: 3 bytes pass into
    // a WVARCHAR. A column of length 0 accepts an empty value but cuts a single byte.
    const CopyCase cases[] = {
        {SQL_VARCHAR, 10, 5, "", 5},
        {SQL_VARCHAR, 10, 10, "", 10},
        {SQL_VARCHAR, 10, 11, "22001", 10},
        {SQL_WCHAR, 10, 20, "", 20},
        {SQL_WCHAR, 10, 21, "22001", 20},
        {SQL_WVARCHAR, 10, 3, "", 3},
        {SQL_LONGVARCHAR, 4, 0, "", 0},
        {SQL_VARBINARY, 16, 8, "", 8},
        {SQL_VARBINARY, 16, 16, "", 16},
        {SQL_VARBINARY, 16, 17, "22001", 16},
        {SQL_BINARY, 0, 1, "22001", 0},
        {SQL_BINARY, 0, 0, "", 0},
        {SQL_LONGVARBINARY, 0x7FFFFFFF, 300, "", 300},
    };
    for (const CopyCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " length " + std::to_string(c.length) + " bytes " +
                     std::to_string(c.bytes));
        Binding binding(SQL_C_BINARY, c.sqlType, Shape(c.length));
        AutoPtr<ConversionResult> result = binding.Convert(Pattern(c.bytes));
        EXPECT_EQ(c.state, StateOf(result.Get()));
        EXPECT_EQ(c.convertedLength, binding.Target().GetConvertedLength());
        EXPECT_EQ(static_cast<std::uint32_t>(c.convertedLength), binding.Target().GetLength());
        // After a cut the row checks just the state and the lengths; the content is compared when
        // the conversion raised nothing.
        if (result.IsNull())
        {
            EXPECT_EQ(Pattern(c.bytes), binding.Bytes());
        }
    }
}

// The image length is what the application must send and valueSize is what the target occupies.
// They are separate fields because TIME takes 10 bytes into a 12-byte value.
struct ImageCase
{
    std::int16_t sqlType;
    bool isUnsigned;
    std::size_t imageLength;
    std::uint32_t valueSize;
};

TEST(BinaryParametersTest, FixedSizeValuesTakeOnlyTheirExactImage)
{
    const ImageCase cases[] = {
        {SQL_BIT, false, 1, 1},
        {SQL_TINYINT, false, 1, 1},
        {SQL_TINYINT, true, 1, 1},
        {SQL_SMALLINT, false, 2, 2},
        {SQL_INTEGER, false, 4, 4},
        {SQL_INTEGER, true, 4, 4},
        {SQL_BIGINT, false, 8, 8},
        {SQL_REAL, false, 4, 4},
        {SQL_FLOAT, false, 8, 8},
        {SQL_DOUBLE, false, 8, 8},
        {SQL_NUMERIC, false, 68, 68},
        {SQL_DECIMAL, false, 68, 68},
        {SQL_TYPE_DATE, false, 6, 6},
        {SQL_TYPE_TIME, false, 10, 12},
        {SQL_TYPE_TIMESTAMP, false, 16, 16},
        {SQL_GUID, false, 20, 20},
        {SQL_INTERVAL_YEAR, false, 8, 8},
        {SQL_INTERVAL_SECOND, false, 12, 12},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, 12, 12},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, 16, 16},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, 20, 20},
        {SQL_INTERVAL_DAY_TO_SECOND, false, 24, 24},
    };
    for (const ImageCase& c : cases)
    {
        // One byte short, exact and one byte long. For the one-byte types the short case is an
        // empty value, which must be refused as well.
        for (std::size_t length : {c.imageLength - 1, c.imageLength, c.imageLength + 1})
        {
            SCOPED_TRACE(std::to_string(c.sqlType) + " with " + std::to_string(length) + " bytes");
            Binding binding(SQL_C_BINARY, c.sqlType, Shape(0, 6, 0, c.isUnsigned));
            AutoPtr<ConversionResult> result = binding.Convert(Pattern(length));
            // A fixed-size target reports its own size even when the image is refused, so these
            // checks come before the split into good and bad lengths.
            EXPECT_EQ(c.valueSize, binding.Target().GetLength());
            EXPECT_EQ(c.valueSize, binding.Target().GetConvertedLength());
            if (length != c.imageLength)
            {
                ASSERT_FALSE(result.IsNull());
                EXPECT_EQ("22003", StateOf(result.Get()));
                EXPECT_EQ(TCO_INVALID, result->GetOverflowSpecifier());
            }
            else if (SQL_TYPE_TIME != c.sqlType)
            {
                EXPECT_TRUE(result.IsNull());
                EXPECT_EQ(Pattern(length), std::string(static_cast<const char*>(binding.Target().GetBuffer()), length));
            }
        }
    }
}

TEST(BinaryParametersTest, ImagesCarryTheirValues)
{
    Binding bit(SQL_C_BINARY, SQL_BIT);
    // The byte is stored as sent: 7 stays 7 and is neither reduced to 1 nor refused as out of
    // range for a bit.
    EXPECT_TRUE(bit.Convert(std::string("\x07", 1)).IsNull());
    EXPECT_EQ(7, bit.Value<std::uint8_t>());

    Binding integer(SQL_C_BINARY, SQL_INTEGER);
    const std::int32_t number = -123456;
    EXPECT_TRUE(integer.Convert(&number, sizeof(number)).IsNull());
    EXPECT_EQ(number, integer.Value<std::int32_t>());

    Binding time(SQL_C_BINARY, SQL_TYPE_TIME);
    // Three 16-bit fields, low byte first, are followed by a 32-bit fraction: 0x000F4240 is
    // 1000000.
    const std::uint8_t image[10] = {10, 0, 20, 0, 30, 0, 0x40, 0x42, 0x0F, 0};
    EXPECT_TRUE(time.Convert(image, sizeof(image)).IsNull());
    const TDWTime& value = time.Value<TDWTime>();
    EXPECT_EQ(10u, value.Hour);
    EXPECT_EQ(20u, value.Minute);
    EXPECT_EQ(30u, value.Second);
    EXPECT_EQ(1000000u, value.Fraction);

    Binding guid(SQL_C_BINARY, SQL_GUID);
    TDWGuid source;
    source.Set("6F9619FF-8B86-D011-B42D-00C04FC964FF", 36, true);
    // The image is the whole 20-byte driver object, not the 16 bytes of a bare GUID, which is why
    // IsValid still holds on the copy.
    EXPECT_TRUE(guid.Convert(&source, sizeof(source)).IsNull());
    EXPECT_TRUE(guid.Value<TDWGuid>() == source);
    EXPECT_TRUE(guid.Value<TDWGuid>().IsValid());

    Binding decimal(SQL_C_BINARY, SQL_DECIMAL);
    const TDWExactNumericType amount("123.45", 6, true);
    EXPECT_TRUE(decimal.Convert(&amount, 68).IsNull());
    EXPECT_EQ(0, decimal.Value<TDWExactNumericType>().Compare(amount));
    // The ODBC structure is 19 bytes while the expected image is 68, so it is refused by length,
    // without an attempt to interpret it.
    SQL_NUMERIC_STRUCT structure = {};
    EXPECT_EQ("22003", StateOf(decimal.Convert(&structure, sizeof(structure)).Get()));
}

TEST(BinaryParametersTest, NullValueMakesANullSqlValue)
{
    Binding binding(SQL_C_BINARY, SQL_INTEGER);
    EXPECT_TRUE(binding.ConvertNull().IsNull());
    EXPECT_TRUE(binding.Target().IsNull());
}

TEST(BinaryParametersTest, ImageLengthsAreTheValueSizesButTime)
{
    for (std::int16_t sqlType : {SQL_INTEGER, SQL_TYPE_TIME, SQL_GUID, SQL_INTERVAL_DAY_TO_SECOND})
    {
        Binding binding(SQL_C_BINARY, sqlType);
        auto* converter = binding.ConverterAs<CToSqlConverter<BinaryToSqlRule>>();
        ASSERT_NE(nullptr, converter);
        // Without the TIME exception the expected value would be 12, the size of the stored value,
        // and not the 10 bytes the application sends.
        const std::uint32_t expected = SQL_TYPE_TIME == sqlType ? 10 : binding.Target().GetLength();
        EXPECT_EQ(expected, converter->GetFunctor().GetImageLength());
    }
}

}  // namespace
