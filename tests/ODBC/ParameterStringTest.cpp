// The log form of a catalog function's arguments.
#include "ODBC/Connection/Connection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Orlek::Support::orlek_wstring;
using Orlek::Support::Variant;

// Turns lists of Variants into one text and compares it: an empty Variant, quoted texts and a bare
// number, joined by a comma and a space.
TEST(ParameterStringTest, NullsTextsAndNumbersEachHaveTheirForm)
{
    const std::vector<Variant> arguments = {Variant(), Variant(orlek_wstring("")),
                                            Variant(orlek_wstring("t%")),
                                            Variant(static_cast<std::uint16_t>(3))};
    EXPECT_EQ("NULL, \"\", \"t%\", 3", Orlek::ODBC::GetParameterString(arguments));
}

TEST(ParameterStringTest, ANulInsideATextIsWrittenAsBackslashZero)
{
    // The explicit length 3 is needed, as the literal alone would end at its NUL.
    const orlek_wstring withNul(std::string("a\0b", 3));
    EXPECT_EQ("\"a\\0b\"", Orlek::ODBC::GetParameterString({Variant(withNul)}));
    // No arguments give an empty text, not NULL.
    EXPECT_EQ("", Orlek::ODBC::GetParameterString({}));
}
