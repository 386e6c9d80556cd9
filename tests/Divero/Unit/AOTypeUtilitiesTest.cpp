// Divero type names: cutting, precision and scale, character lengths, rectified names and SQL type codes.
#include "Divero/AOErrors.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/API/AODescribeLines.h"
#include "Divero/API/AOMetadataRecords.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/ErrorException.h"
#include "Support/SQLState.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>

using Orlek::Divero::AOTypeUtilities;
using Orlek::Support::ErrorException;
using Orlek::Support::orlek_wstring;

namespace
{
// Builds the settings from a null argument and sets the two flags that MapDiveroTypeNameToSqlType
// is tested with. They come back by value, so no case sees a flag set for another.
Orlek::Divero::DiveroSettings Options(bool in_unicode, bool in_odbc2)
{
    Orlek::Divero::DiveroSettings settings(nullptr);
    settings.m_useSqlUnicodeTypes = in_unicode;
    settings.m_isOdbc2Application = in_odbc2;
    return settings;
}
}  // namespace

// The name is cut at the first '<' even when a '(' stands before it, and at the first '(' when
// there is no '<'.
TEST(AOTypeUtilitiesTest, CanonicalizeCutsAtTheFirstAngleElseTheFirstParenthesis)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // In "row(a array<int>)" the parenthesis comes first, yet the cut falls at the angle and
    // leaves "row(a array". Blanks around a name stay, so " integer " isn't trimmed, and empty
    // text gives empty text.
    const Case cases[] = {
        {"array<decimal(10,2)>", "array"},    {"decimal(10,2)", "decimal"},
        {"row(a array<int>)", "row(a array"}, {"varchar", "varchar"},
        {" integer ", " integer "},           {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, AOTypeUtilities::CanonicalizeTypeName(c.text));
    }
}

// The name is matched without regard to case and without its length, precision or element type.
// Nested types, time and json are reported as character data.
TEST(AOTypeUtilitiesTest, MapsDiveroTypesToSqlTypes)
{
    struct Case
    {
        const char* text;
        bool unicode;
        bool odbc2;
        SQLSMALLINT expected;
    };
    // The two flags act separately: odbc2 swaps the date and timestamp codes for their ODBC 2
    // values, and unicode turns varchar and char results into their wide forms. Boolean and date
    // also become SQL_WVARCHAR under unicode. With both flags set, date gives SQL_WVARCHAR, so
    // unicode wins over the ODBC 2 date code.
    const Case cases[] = {
        {"INTEGER", false, false, SQL_INTEGER},
        {"int", false, false, SQL_INTEGER},
        {"boolean", false, false, SQL_BIT},
        {"tinyint", false, false, SQL_TINYINT},
        {"bigint", false, false, SQL_BIGINT},
        {"float", false, false, SQL_REAL},
        {"double", false, false, SQL_DOUBLE},
        {"decimal(10,2)", false, false, SQL_DECIMAL},
        {"Timestamp", false, false, SQL_TYPE_TIMESTAMP},
        {"Timestamp", false, true, SQL_TIMESTAMP},
        {"date", false, false, SQL_TYPE_DATE},
        {"date", false, true, SQL_DATE},
        {"varbinary", false, false, SQL_VARBINARY},
        {"char(10)", false, false, SQL_CHAR},
        {"array<int>", false, false, SQL_VARCHAR},
        {"row", false, false, SQL_VARCHAR},
        {"row(a array<int>)", false, false, SQL_VARCHAR},
        {"time", false, false, SQL_VARCHAR},
        {"json", false, false, SQL_VARCHAR},
        {"boolean", true, false, SQL_WVARCHAR},
        {"char(10)", true, false, SQL_WCHAR},
        {"time", true, false, SQL_WVARCHAR},
        {"date", true, true, SQL_WVARCHAR},
    };
    for (const Case& c : cases)
    {
        // The flags join the trace because the same text occurs with different flags, such as
        // "date" with three settings.
        SCOPED_TRACE(std::string(c.text) + (c.unicode ? " unicode" : "") + (c.odbc2 ? " odbc2" : ""));
        EXPECT_EQ(c.expected,
                  AOTypeUtilities::MapDiveroTypeNameToSqlType(c.text, Options(c.unicode, c.odbc2)));
    }
}

// Precision and scale are in-out arguments: a part that can't be read or is out of range leaves
// the caller's value in place.
TEST(AOTypeUtilitiesTest, ExtractsDecimalPrecisionAndScaleOrKeepsThePreset)
{
    struct Case
    {
        const char* text;
        std::int16_t precision;
        std::int16_t scale;
    };
    // Without a comma or a closing parenthesis both presets stay, so "decimal(10)" gives 38 and 0.
    // A scale that can't be used doesn't undo a good precision: in "decimal(10, 2)" the blank
    // before the 2 leaves the scale at 0 while 10 is taken. A precision must lie in 1 to 38 and a
    // scale in 0 to that precision, so (38,38) passes and (10,11) keeps 10 alone.
    const Case cases[] = {
        {"decimal(10,2)", 10, 2}, {"DECIMAL(5,1)", 5, 1},    {"SQL_DECIMAL(12,4)", 12, 4},
        {"decimal(10)", 38, 0},   {"decimal(10, 2)", 10, 0}, {"decimal(10,2", 38, 0},
        {"decimal(x,2)", 38, 0},  {"numeric(5,1)", 38, 0},   {"varchar(5,1)", 38, 0},
        {"decimal", 38, 0},
        // Outside what a decimal holds: the preset stays, or the scale alone.
        {"decimal(-5,2)", 38, 0},  {"decimal(0,0)", 38, 0},   {"decimal(39,2)", 38, 0},
        {"decimal(10,11)", 10, 0}, {"decimal(10,-1)", 10, 0}, {"decimal(38,38)", 38, 38},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The presets are set anew for every case, since a kept value must be 38 or 0 and not what
        // the case before wrote.
        std::int16_t precision = 38;
        std::int16_t scale = 0;
        AOTypeUtilities::ExtractDecimalPrecisionAndScale(c.text, precision, scale);
        EXPECT_EQ(c.precision, precision);
        EXPECT_EQ(c.scale, scale);
    }
}

// A length is taken from closed parentheses. Otherwise the type's default stands in: 65535 for
// varchar and 1 for char. The result -1 says that the type isn't a character type, which here
// includes "string".
TEST(AOTypeUtilitiesTest, ExtractsCharacterLengthsWithDefaults)
{
    struct Case
    {
        const char* text;
        std::int32_t expected;
    };
    // Zero counts as a written length, so "varchar(0)" gives 0 and not the default, and 300000
    // isn't capped at 65535. The last two numbers are the ends of the 32-bit range: the lowest
    // falls back to the default as a negative length, the highest is returned as it is.
    const Case cases[] = {
        {"varchar(300)", 300}, {"varchar", 65535}, {"char", 1},       {"CHAR(x)", 1},
        {"wvarchar(12)", 12},  {"SQL_WCHAR", 1},   {"varchar(0)", 0}, {"varchar(300000)", 300000},
        {"varchar(20", 65535}, {"string", -1},     {"integer", -1},
        // A negative length is no length.
        {"varchar(-1)", 65535},
        {"char(-2147483648)", 1},
        {"varchar(2147483647)", 2147483647},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, AOTypeUtilities::ExtractCharacterColMaxLen(c.text));
    }
}

// A name that gets replaced comes out in lower case, while one that needs no other name keeps the
// caller's spelling, as "Integer" does.
TEST(AOTypeUtilitiesTest, RectifiesReportedNames)
{
    EXPECT_EQ("integer", AOTypeUtilities::RectifyTypeName("INT"));
    EXPECT_EQ("varbinary", AOTypeUtilities::RectifyTypeName("Binary"));
    EXPECT_EQ("struct", AOTypeUtilities::RectifyTypeName("ROW"));
    EXPECT_EQ("Integer", AOTypeUtilities::RectifyTypeName("Integer"));
    // The optional length matters for varchar: above 65535 it is reported as string, at 65535 it
    // is still varchar. A char keeps its name even at 70000.
    EXPECT_EQ("string", AOTypeUtilities::RectifyTypeName("VARCHAR", 65536));
    EXPECT_EQ("varchar", AOTypeUtilities::RectifyTypeName("varchar", 65535));
    EXPECT_EQ("char", AOTypeUtilities::RectifyTypeName("char", 70000));
}

// IsCharacterType and IsComplexType ignore case but compare the whole name, so "varchar(3)" and
// "array<int>" don't match. A caller with a full type text must cut it first, as
// CanonicalizeTypeName does.
TEST(AOTypeUtilitiesTest, RecognisesCharacterAndComplexTypes)
{
    EXPECT_TRUE(AOTypeUtilities::IsCharacterType("VarChar"));
    EXPECT_TRUE(AOTypeUtilities::IsCharacterType("SQL_WVARCHAR"));
    EXPECT_FALSE(AOTypeUtilities::IsCharacterType("string"));
    EXPECT_FALSE(AOTypeUtilities::IsCharacterType("varchar(3)"));
    EXPECT_EQ(1, AOTypeUtilities::GetDefaultCharacterLength("WCHAR"));
    // "string" is no character type to IsCharacterType, yet it gets the long default here. This
    // call therefore can't serve as a test for character types.
    EXPECT_EQ(65535, AOTypeUtilities::GetDefaultCharacterLength("string"));
    EXPECT_TRUE(AOTypeUtilities::IsComplexType("ARRAY"));
    EXPECT_TRUE(AOTypeUtilities::IsComplexType("row"));
    EXPECT_FALSE(AOTypeUtilities::IsComplexType("array<int>"));
    // Unlike IsComplexType, this lookup goes by the start of the text and minds case: "mapping"
    // gets a code and "array<int>" needs no cutting, but "Array<int>" gives 0, the answer for a
    // text without a code.
    EXPECT_EQ(16385, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("array<int>")));
    EXPECT_EQ(16386, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("mapping")));
    EXPECT_EQ(16387, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("struct<a:int>")));
    EXPECT_EQ(16388, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("row(a int)")));
    EXPECT_EQ(0, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("Array<int>")));
    EXPECT_EQ(0, AOTypeUtilities::GetUserDefinedDataType(orlek_wstring("string")));
}

// The "SQL_" prefix may be missing, case is ignored and a length is dropped. Wide character types
// fall together with the plain ones, as SQL_WVARCHAR(20) and "varchar" do.
TEST(AOTypeUtilitiesTest, MapsSqlTypeNamesToDiveroNames)
{
    EXPECT_EQ("varchar", AOTypeUtilities::MapSqlTypeNameToDiveroTypeName("SQL_WVARCHAR(20)"));
    EXPECT_EQ("float", AOTypeUtilities::MapSqlTypeNameToDiveroTypeName("sql_float"));
    EXPECT_EQ("timestamp", AOTypeUtilities::MapSqlTypeNameToDiveroTypeName("TYPE_TIMESTAMP"));
    EXPECT_EQ("boolean", AOTypeUtilities::MapSqlTypeNameToDiveroTypeName("BIT"));
    EXPECT_EQ("char", AOTypeUtilities::MapSqlTypeNameToDiveroTypeName("SQL_WCHAR"));
}

TEST(AOTypeUtilitiesTest, RefusesUnknownSqlTypeNamesWithTheGivenText)
{
    // The last two names mark how far the clean-up goes: one prefix is removed, so "SQL_SQL_BIT"
    // still holds one, and a trailing blank isn't trimmed.
    for (const char* name : {"SQL_NUMERIC", "SQL_LONGVARCHAR", "TIME", "SQL_SQL_BIT", "SQL_INTEGER "})
    {
        SCOPED_TRACE(name);
        try
        {
            AOTypeUtilities::MapSqlTypeNameToDiveroTypeName(name);
            // Reached when the call returns normally. The failure isn't fatal, so the remaining
            // names are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("HY004", std::string(Orlek::Support::SQLState::GetStateText(e.GetStateKey())));
            EXPECT_EQ(Orlek::Divero::AO_ERROR_COMPONENT, e.GetComponentId());
            EXPECT_EQ(orlek_wstring("AOInvalidSqlType"), e.GetMessageKeyOrText());
            // An ASSERT because the next line indexes the list, which must not be empty.
            ASSERT_EQ(1u, e.GetMessageParams().size());
            // The message carries the caller's text as given, with its prefix and blanks, not the
            // shortened form used for the lookup.
            EXPECT_EQ(orlek_wstring(name), e.GetMessageParams()[0]);
        }
    }
}

// The width counts sign, decimal point and leading zero on top of the digits, and 0 stands for a
// type without a bound of this kind.
TEST(AOTypeUtilitiesTest, TextWidthHoldsTheWidestTextOfTypesWhosePrecisionCountsDigits)
{
    struct Case
    {
        const char* text;
        std::int32_t precision;
        std::int32_t scale;
        std::int32_t expected;
    };
    // A time takes 8 characters, plus a point and its digits, plus 7 for a blank and an offset: 8
    // + 1 + 3 + 7 = 19. A decimal adds one for the sign and one for the point if it has a scale,
    // so (10,2) gives 12 and (10,0) gives 11. With scale equal to precision a zero stands before
    // the point too: 5 + 3 = 8.
    const Case cases[] = {
        {"time", 3, 0, 12},                     // 23:59:59.999
        {"time", 0, 0, 12},                     // the service's usual milliseconds
        {"time(6)", 3, 0, 15},                  // written digits win
        {"time(0)", 3, 0, 8},                   //
        {"time with time zone", 0, 0, 19},      // 23:59:59.999 +05:30
        {"time(3) with time zone", 0, 0, 19},   //
        {"timestamp", 3, 0, 23},                // 2024-02-29 10:20:30.123
        {"timestamp with time zone", 3, 0, 0},  // a region's name has no bound here
        {"boolean", 0, 0, 5},                   // false
        {"integer", 10, 0, 11},                 // -2147483648
        {"bigint", 19, 0, 20},                  // -9223372036854775808
        {"double", 17, 0, 24},                  // -2.2250738585072014E-308
        {"decimal", 5, 5, 8},                   // -0.12345
        {"decimal(10,2)", 0, 0, 12},            // -12345678.90
        {"decimal(10,0)", 0, 0, 11},            //
        {"decimal", 0, 0, 39},                  // a precision of 38 when none is known
        {"date", 0, 0, 10},                     //
        {"varchar", 20, 0, 0},                  // a length of its own
        {"varbinary", 0, 0, 0},                 //
        {"array", 0, 0, 0},                     //
        {"json", 7, 0, 0},                      // no known bound
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, AOTypeUtilities::GetTextWidth(c.text, c.precision, c.scale));
    }
}

// The catalog's record of a column read from DESCRIBE: a type read as text is as long as its widest value.
TEST(AOTypeUtilitiesTest, ACatalogColumnReadAsTextIsAsLongAsItsWidestValue)
{
    struct Case
    {
        const char* type;
        bool unicode;
        std::int32_t expected;
    };
    // "integer" is read as text because of the unicode flag, "time" even without it. "varchar(20)"
    // keeps its declared 20, although GetTextWidth gives 0 for a varchar.
    const Case cases[] = {
        {"time", false, 12},     {"time with time zone", false, 19},
        {"integer", true, 11},   {"decimal(10,2)", true, 12},
        {"timestamp", true, 23}, {"varchar(20)", false, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<Orlek::Divero::AOColumnMetadata> column(Orlek::Divero::MakeColumnMetadata(
            "AwsDataCatalog", "default", "clock", "c", "", 1, c.type, Options(c.unicode, false)));
        EXPECT_EQ(c.expected, column->m_columnSize);
    }
}
