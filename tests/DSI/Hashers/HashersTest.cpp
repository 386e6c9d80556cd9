// Column hashers: chosen by the column's type, alike for values the column calls equal.
#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSITypeHashers.h"
#include "Support/IHasher.h"
#include "Support/MurmurHashUtility.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;

namespace
{

// Gets its hashers through a real column, so the tests cover the choice of the hasher along with
// its results.
class HashersTest : public ::testing::Test
{
protected:
    // The column lives just for this call, so the hasher it creates must not refer back to it. The
    // default seed of 7 appears again in the expected values below. A null result is possible and
    // means that the type has no hasher.
    std::unique_ptr<Support::IHasher> HasherFor(std::int16_t in_sqlType, std::uint32_t in_seed = 7,
                                                std::uint16_t in_userDataType = 0)
    {
        Support::SqlTypeMetadata* metadata = m_factory.CreateNewSqlTypeMetadata(in_sqlType);
        // Set before the column is built, so that the column sees the user type from the start.
        metadata->SetUserDataType(in_userDataType);
        DSIResultSetColumn column(metadata, new DSIColumnMetadata());
        return std::unique_ptr<Support::IHasher>(column.CreateHasher(in_seed));
    }

    Support::SqlTypeMetadataFactory m_factory;
};

std::uint64_t HashText(Support::IHasher& in_hasher, const std::string& in_text)
{
    return in_hasher.Hash(in_text.data(), static_cast<std::uint32_t>(in_text.size()));
}

TEST_F(HashersTest, BinaryCollationIgnoresTrailingBlanksAndTabsButNotCase)
{
    std::unique_ptr<Support::IHasher> hasher = HasherFor(12);  // SQL_VARCHAR
    ASSERT_NE(nullptr, hasher.get());
    EXPECT_EQ(HashText(*hasher, "ab"), HashText(*hasher, "ab "));
    EXPECT_EQ(HashText(*hasher, "ab"), HashText(*hasher, "ab\t"));
    EXPECT_NE(HashText(*hasher, "ab"), HashText(*hasher, "AB"));
    // Only the tail is trimmed; a leading blank is part of the value.
    EXPECT_NE(HashText(*hasher, "ab"), HashText(*hasher, " ab"));
}

TEST_F(HashersTest, WideTextsTrimInTheirOwnEncoding)
{
    DSIBinaryHasherWithRightTrimmer hasher(Support::ENC_UTF16_LE);
    const char16_t plain[] = u"ab";
    const char16_t blank[] = u"ab  ";
    // Lengths are in bytes, so "ab" has 4 and the text with two blanks has 8. Trimming has to
    // remove whole units 20 00; working byte by byte, it would stop at the zero byte at the end.
    EXPECT_EQ(hasher.Hash(plain, 4), hasher.Hash(blank, 8));
    // The collation is a temporary that dies at the end of this line, so the hasher has to live
    // without it.
    std::unique_ptr<Support::IHasher> collations(DSIBinaryCollation().CreateHasher(Support::ENC_UTF16_LE));
    EXPECT_EQ(collations->Hash(plain, 4), hasher.Hash(plain, 4));
}

TEST_F(HashersTest, TheSameBytesHashAlikeWhereverTheyLie)
{
    DSIBinaryHasher hasher;
    hasher.Seed(99);
    for (std::size_t length : {5u, 16u, 37u})
    {
        // The two buffers are filled with different letters, so a hasher that read beyond the
        // given range would return different results.
        std::vector<char> first(length + 8, 'x');
        std::vector<char> second(length + 8, 'y');
        for (std::size_t i = 0; i < length; ++i)
        {
            // The second copy starts 3 bytes in, which gives the same bytes another alignment.
            first[i] = second[i + 3] = static_cast<char>('a' + i % 26);
        }
        EXPECT_EQ(hasher.Hash(first.data(), length), hasher.Hash(second.data() + 3, length)) << length;
        // The hasher adds nothing of its own: the result is the plain Murmur hash with the seed
        // 99.
        EXPECT_EQ(Support::MurmurHashUtility::Hash(first.data(), length, 99),
                  hasher.Hash(first.data(), length));
    }
}

TEST_F(HashersTest, TimesDifferingInTheFractionAreAlikeTimestampsAreNot)
{
    std::unique_ptr<Support::IHasher> times = HasherFor(92);  // SQL_TYPE_TIME
    // The empty braces set all fields to zero, so the fraction is the sole difference between the
    // two times.
    Support::TDWTime early{};
    early.Hour = 10;
    early.Minute = 11;
    early.Second = 12;
    Support::TDWTime late = early;
    late.Fraction = 5000;
    // Passes 1 as the second length to show that the hasher does not use it. Times that differ in
    // the fraction alone must hash alike, whereas the timestamps below must not.
    EXPECT_EQ(times->Hash(&early, sizeof(early)), times->Hash(&late, 1));

    std::unique_ptr<Support::IHasher> stamps = HasherFor(93);  // SQL_TYPE_TIMESTAMP
    Support::TDWTimestamp first{};
    first.Year = 2024;
    first.Month = 2;
    first.Day = 29;
    Support::TDWTimestamp second = first;
    second.Fraction = 5000;
    EXPECT_NE(stamps->Hash(&first, sizeof(first)), stamps->Hash(&second, sizeof(second)));
}

TEST_F(HashersTest, IntegersHashTheirOwnWidthWhateverTheLength)
{
    std::unique_ptr<Support::IHasher> hasher = HasherFor(4);  // SQL_INTEGER
    const std::int32_t value = 123456;
    EXPECT_EQ(hasher->Hash(&value, 4), hasher->Hash(&value, 0));
    // A length of 1000 would reach far beyond the variable if the hasher used it; it reads the 4
    // bytes of its type instead.
    EXPECT_EQ(hasher->Hash(&value, 4), hasher->Hash(&value, 1000));
    EXPECT_EQ(Support::MurmurHashUtility::Hash(&value, 4, 7), hasher->Hash(&value, 4));
}

TEST_F(HashersTest, EqualExactNumericsHashAlikeAndNullGivesTheSeed)
{
    std::unique_ptr<Support::IHasher> hasher = HasherFor(2);  // SQL_NUMERIC
    // Makes sure that the type led to the numeric hasher, so the results below really test its
    // rule.
    ASSERT_NE(nullptr, dynamic_cast<ExactNumericHasher*>(hasher.get()));
    const Support::TDWExactNumericType tenths(static_cast<std::uint64_t>(150), 1, 1);  // 15.0
    const Support::TDWExactNumericType whole(static_cast<std::uint64_t>(15), 0, 1);    // 15
    const Support::TDWExactNumericType other(static_cast<std::uint64_t>(16), 0, 1);
    // 150 with one decimal place and 15 with none are the same number, so the hash must follow the
    // value and not the stored digits.
    EXPECT_EQ(hasher->Hash(&tenths, 0), hasher->Hash(&whole, 0));
    EXPECT_NE(hasher->Hash(&whole, 0), hasher->Hash(&other, 0));
    EXPECT_EQ(7u, hasher->Hash(nullptr, 0));
    hasher->Seed(0xFFFFFFFFu);
    // The seed comes back as an unsigned 64-bit number with its upper half zero; sign extension
    // would have filled that half with ones.
    EXPECT_EQ(0xFFFFFFFFull, hasher->Hash(nullptr, 0));
}

// Both hashers must check for null before they read or trim, and then return the seed unchanged.
TEST_F(HashersTest, NullBytesGiveTheSeed)
{
    DSIBinaryHasher hasher;
    hasher.Seed(41);
    EXPECT_EQ(41u, hasher.Hash(nullptr, 0));
    DSIBinaryHasherWithRightTrimmer trimming(Support::ENC_UTF8);
    trimming.Seed(42);
    EXPECT_EQ(42u, trimming.Hash(nullptr, 0));
}

TEST_F(HashersTest, TheSeedChangesEveryFollowingHash)
{
    std::unique_ptr<Support::IHasher> hasher = HasherFor(-5, 1);  // SQL_BIGINT
    const std::int64_t value = -77;
    const std::uint64_t first = hasher->Hash(&value, 8);
    EXPECT_EQ(Support::MurmurHashUtility::Hash(&value, 8, 1), first);
    // The new seed replaces the old one in the same object; the last check shows that nothing of
    // the first hash is left in it.
    hasher->Seed(2);
    EXPECT_NE(first, hasher->Hash(&value, 8));
    EXPECT_EQ(Support::MurmurHashUtility::Hash(&value, 8, 2), hasher->Hash(&value, 8));
}

// The codes 4 and 12 do get hashers in the tests above, so it is the user type, 3 or 1, that leads
// to null here.
TEST_F(HashersTest, AUserDataTypeGetsNoHasher)
{
    EXPECT_EQ(nullptr, HasherFor(4, 7, 3).get());
    EXPECT_EQ(nullptr, HasherFor(12, 7, 1).get());
}

// Which hasher each type gets; the hasher's class tells its rule.
TEST_F(HashersTest, EachTypeGetsTheHasherOfItsRecord)
{
    struct Case
    {
        std::int16_t m_sqlType;
        // A reference is enough, because type_info objects live until the program ends.
        const std::type_info& m_hasher;
    };
    // The template argument of the integer hashers is the width in bytes, so SMALLINT has 2 and
    // BIGINT 8. DOUBLE and REAL go to the plain binary hasher, which neither trims nor knows the
    // type.
    const Case cases[] = {
        {1, typeid(DSIBinaryHasherWithRightTrimmer)},    // CHAR
        {-10, typeid(DSIBinaryHasherWithRightTrimmer)},  // WLONGVARCHAR
        {-7, typeid(IntegerTypeHasher<1u>)},             // BIT
        {-6, typeid(IntegerTypeHasher<1u>)},             // TINYINT
        {5, typeid(IntegerTypeHasher<2u>)},              // SMALLINT
        {-5, typeid(IntegerTypeHasher<8u>)},             // BIGINT
        {3, typeid(ExactNumericHasher)},                 // DECIMAL
        {91, typeid(FixedLenTypeHasher<Support::TDWDate>)},
        {-11, typeid(FixedLenTypeHasher<Support::TDWGuid>)},
        {101, typeid(FixedLenTypeHasher<Support::TDWSingleFieldInterval>)},  // YEAR
        {106, typeid(FixedLenTypeHasher<Support::TDWSecondInterval>)},       // SECOND
        {107, typeid(FixedLenTypeHasher<Support::TDWYearMonthInterval>)},
        {110, typeid(FixedLenTypeHasher<Support::TDWDaySecondInterval>)},
        {113, typeid(FixedLenTypeHasher<Support::TDWMinuteSecondInterval>)},
        {-2, typeid(DSIBinaryHasher)},  // BINARY
        {8, typeid(DSIBinaryHasher)},   // DOUBLE
        {7, typeid(DSIBinaryHasher)},   // REAL
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Support::IHasher> hasher = HasherFor(c.m_sqlType);
        // Has to come before the next check, which dereferences the pointer.
        ASSERT_NE(nullptr, hasher.get()) << c.m_sqlType;
        // Dereferencing gives the class of the object and not IHasher. The names are compared as
        // strings so that a failure prints both.
        EXPECT_EQ(std::string(c.m_hasher.name()), typeid(*hasher).name()) << c.m_sqlType;
    }
}

TEST_F(HashersTest, GuidsHashWithoutTheirValidityFlag)
{
    std::unique_ptr<Support::IHasher> hasher = HasherFor(-11);
    Support::TDWGuid valid("2AD49772-9E07-4671-8B5E-957A00EA36C7", true);
    Support::TDWGuid copy = valid;
    // Overwrites the byte right behind the 16 bytes of the GUID. Equal hashes then show that those
    // 16 bytes alone are used; hashing sizeof(TDWGuid) bytes would let the flag in.
    std::memset(reinterpret_cast<std::uint8_t*>(&copy) + 16, 0x5A, 1);
    EXPECT_EQ(hasher->Hash(&valid, 0), hasher->Hash(&copy, 0));
}

TEST(HasherDeathTest, ATrimmingHasherWithoutEncodingEndsTheProcess)
{
    // GoogleTest runs the statement in a child process and looks for the text in its standard
    // error, so the wording of the checked condition is part of this test.
    EXPECT_DEATH(DSIBinaryHasherWithRightTrimmer{Support::ENC_INVALID}, "in_encoding != ENC_INVALID");
}

}  // namespace
