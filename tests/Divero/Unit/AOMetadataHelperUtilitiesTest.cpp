// COLUMN_SIZE and BUFFER_LENGTH of every SQL type the Divero type mapping produces, in the application's
// character encodings, and the refusal of any other type.
#include "Divero/AOErrorMatchers.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"
#include "fakes/Support/ScopedAppEncoding.h"

#include <gtest/gtest.h>

#include <limits>

#include <sqlext.h>

using Orlek::Divero::AOMetadataHelperUtilities;
using Orlek::Support::Fake::ScopedAppEncoding;

namespace
{
// Precision 10, character length 100, binary length 32767 for every row.
struct Case
{
    const char* name;
    std::int16_t sqlType;
    // Counted in characters or digits, so one value serves both encodings.
    std::int32_t columnSize;
    // Buffer length in bytes when the application uses UTF-8, at one byte for each character.
    std::int32_t utf8Length;
    // Buffer length in bytes under UTF-16. Character, decimal and binary types double, while
    // fixed-size types keep their length.
    std::int32_t utf16Length;
};

// DECIMAL shows the derivation: precision 10 gives column size 10, two more characters for sign
// and decimal point give 12, and two bytes for each make 24 in UTF-16. VARBINARY doubles as well,
// from 32767 to 65534, while BIGINT stays at 20.
const Case CASES[] = {
    {"CHAR", SQL_CHAR, 100, 100, 200},
    {"VARCHAR", SQL_VARCHAR, 100, 100, 200},
    {"WCHAR", SQL_WCHAR, 100, 100, 200},
    {"WVARCHAR", SQL_WVARCHAR, 100, 100, 200},
    {"DECIMAL", SQL_DECIMAL, 10, 12, 24},
    {"VARBINARY", SQL_VARBINARY, 32767, 32767, 65534},
    {"BIT", SQL_BIT, 1, 1, 1},
    {"TINYINT", SQL_TINYINT, 3, 1, 1},
    {"SMALLINT", SQL_SMALLINT, 5, 2, 2},
    {"INTEGER", SQL_INTEGER, 10, 4, 4},
    {"BIGINT", SQL_BIGINT, 19, 20, 20},
    {"REAL", SQL_REAL, 24, 4, 4},
    {"FLOAT", SQL_FLOAT, 53, 8, 8},
    {"DOUBLE", SQL_DOUBLE, 53, 8, 8},
    {"DATE", SQL_DATE, 10, 6, 6},
    {"TYPE_DATE", SQL_TYPE_DATE, 10, 6, 6},
    {"TIMESTAMP", SQL_TIMESTAMP, 23, 16, 16},
    {"TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, 23, 16, 16},
};
}  // namespace

TEST(AOMetadataHelperUtilities, SizesFollowTheTypeAndTheApplicationsCodeUnits)
{
    for (const Case& c : CASES)
    {
        SCOPED_TRACE(c.name);
        // The arguments after the type are precision, character length and binary length; each
        // type uses at most one of them.
        EXPECT_EQ(c.columnSize, AOMetadataHelperUtilities::GetColumnSize(c.sqlType, 10, 100, 32767));
        {
            // The inner block ends the UTF-8 scope before the UTF-16 one begins, so the two never
            // overlap.
            ScopedAppEncoding utf8(Orlek::Support::ENC_UTF8);
            EXPECT_EQ(c.utf8Length, AOMetadataHelperUtilities::GetBufferLength(c.sqlType, 10, 100, 32767));
        }
        ScopedAppEncoding utf16(Orlek::Support::ENC_UTF16_LE);
        EXPECT_EQ(c.utf16Length, AOMetadataHelperUtilities::GetBufferLength(c.sqlType, 10, 100, 32767));
    }
}

TEST(AOMetadataHelperUtilities, ADecimalWithoutNumbersIsThirtyEightDigitsInFortyCharacters)
{
    ScopedAppEncoding utf8(Orlek::Support::ENC_UTF8);
    // The character length of -1 must have no effect on a decimal: the size is the precision, 38,
    // and the length is 38 + 2 = 40.
    EXPECT_EQ(38, AOMetadataHelperUtilities::GetColumnSize(SQL_DECIMAL, 38, -1, 32767));
    EXPECT_EQ(40, AOMetadataHelperUtilities::GetBufferLength(SQL_DECIMAL, 38, -1, 32767));
}

TEST(AOMetadataHelperUtilities, TheLargestLengthsStayTheLargestInteger)
{
    ScopedAppEncoding utf16(Orlek::Support::ENC_UTF16_LE);
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    // Doubling this length would overflow 32 bits, so the result is held at 2147483647 and does
    // not turn negative.
    EXPECT_EQ(largest, AOMetadataHelperUtilities::GetBufferLength(SQL_WVARCHAR, 10, largest, 32767));
    EXPECT_EQ(largest, AOMetadataHelperUtilities::GetBufferLength(SQL_VARBINARY, 10, 100, largest));
    // The largest length that can still be doubled: 2 * 1073741823 = 2147483646, one below the
    // limit, so it is returned exactly.
    EXPECT_EQ(2 * 1073741823, AOMetadataHelperUtilities::GetBufferLength(SQL_VARCHAR, 10, 1073741823, 32767));
}

TEST(AOMetadataHelperUtilities, TypesTheDriverNeverReportsAreInvalidSqlTypes)
{
    // SQL_NUMERIC is refused although SQL_DECIMAL is accepted, so the two are not interchangeable
    // here.
    for (std::int16_t sqlType : {SQL_NUMERIC, SQL_LONGVARCHAR, SQL_TYPE_TIME, SQL_GUID, SQL_INTERVAL_DAY})
    {
        SCOPED_TRACE(sqlType);
        // The error's one parameter is the type's number as text.
        const std::vector<std::string> params = {std::to_string(sqlType)};
        DiveroTest::ExpectError([&] { AOMetadataHelperUtilities::GetColumnSize(sqlType, 10, 100, 32767); },
                                "HY004", "AOInvalidSqlType", &params);
        DiveroTest::ExpectError([&] { AOMetadataHelperUtilities::GetBufferLength(sqlType, 10, 100, 32767); },
                                "HY004", "AOInvalidSqlType", &params);
    }
}
