// Enumeration names in answers: matched by the name itself, unknown ones kept within bounds.
#include <gtest/gtest.h>

#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

using namespace Aws::Divero::Model;
using Aws::Utils::Json::JsonValue;

namespace
{
ColumnNullable NullableOf(const std::string& in_name)
{
    JsonValue value("{\"Nullable\":\"" + in_name + "\"}");
    EXPECT_TRUE(value.WasParseSuccessful()) << in_name;
    return ColumnInfo(value.View()).GetNullable();
}
}  // namespace

TEST(EnumerationNames, ANameWithTheHashOfAKnownNameIsNotThatName)
{
    // Going from N to O adds 1 to the character code and from U to 6 takes off 31, which cancel
    // under a multiplier of 31. The assert stops the test if that collision no longer holds.
    ASSERT_EQ(Aws::Utils::HashingUtils::HashString("NULLABLE"),
              Aws::Utils::HashingUtils::HashString("O6LLABLE"));
    EXPECT_EQ(ColumnNullable::NULLABLE, NullableOf("NULLABLE"));
    const ColumnNullable read = NullableOf("O6LLABLE");
    EXPECT_NE(ColumnNullable::NULLABLE, read);
    EXPECT_EQ("O6LLABLE", ColumnNullableMapper::GetNameForColumnNullable(read));
    // The explicit length of 10 keeps the embedded NUL and the x, so a comparison that stopped at
    // the NUL would wrongly find NULLABLE.
    EXPECT_EQ(ColumnNullable::NOT_SET,
              ColumnNullableMapper::GetColumnNullableForName(std::string("NULLABLE\0x", 10)));
}

TEST(EnumerationNames, AnUnknownNameWithTheHashOfAKeptOneReadsAsNotSet)
{
    // Moving one unit between two neighbouring characters keeps the hash.
    ASSERT_EQ(Aws::Utils::HashingUtils::HashString("ENUM_TEST_XAB"),
              Aws::Utils::HashingUtils::HashString("ENUM_TEST_XB#"));
    // This read must come first: it makes ENUM_TEST_XAB the kept name for the shared hash. The
    // colliding name then reads as NOT_SET, and the last two checks show that it did not displace
    // the kept one.
    const ColumnNullable first = NullableOf("ENUM_TEST_XAB");
    EXPECT_NE(ColumnNullable::NOT_SET, first);
    EXPECT_EQ(ColumnNullable::NOT_SET, NullableOf("ENUM_TEST_XB#"));
    EXPECT_EQ("ENUM_TEST_XAB", ColumnNullableMapper::GetNameForColumnNullable(first));
    EXPECT_EQ(first, NullableOf("ENUM_TEST_XAB"));
}
