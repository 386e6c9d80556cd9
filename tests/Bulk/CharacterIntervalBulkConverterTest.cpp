// Bulk conversion from the character rows to C intervals: every row read by the converter's own parser, one
// post per bad row, 28 bytes and a slot of 28 for every converted row, and a parser that cannot start failing
// the build.
#include "CharacterBulkTestSupport.h"

#include "Support/ErrorException.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <atomic>
#include <new>

using namespace BulkTest;
using Orlek::Support::Fake::Encode;

namespace
{

// The interval parser makes its scanner with a non-throwing new; the next such
// allocation fails once this is set.
std::atomic<bool> s_failNextNothrowNew(false);

const std::string ZEROS(28, '\0');

SQL_INTERVAL_STRUCT IntervalAt(const TargetArray& in_array, std::size_t in_row)
{
    SQL_INTERVAL_STRUCT value;
    std::memcpy(&value, in_array.Element(in_row, sizeof(value)).data(), sizeof(value));
    return value;
}

class CharacterIntervalBulkConverterTest : public ConnectionFixture
{
protected:
    AutoPtr<ISqlToCBulkConverter> DayConverter(std::int16_t in_sqlType)
    {
        Binding binding(in_sqlType, SQL_C_INTERVAL_DAY, 0);
        return binding.CreateBulk(Factory());
    }

    RecordingBulkConversionListener m_listener;
};

}  // namespace

// clang's sanitizer runtimes link their own allocator statically, so a
// replacement would be defined twice there; those builds skip the test.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define DIVERO_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifndef DIVERO_SANITIZER_ALLOCATOR
// Replaces the library's: the same allocator, with a failure on demand.
void* operator new(std::size_t in_size, const std::nothrow_t&) noexcept
{
    if (s_failNextNothrowNew.exchange(false))
    {
        return nullptr;
    }
    try
    {
        return ::operator new(in_size);
    }
    catch (...)
    {
        return nullptr;
    }
}
#endif

TEST_F(CharacterIntervalBulkConverterTest, RowsOfDaysWithLeadingPrecisionTwo)
{
    for (std::int16_t sqlType : {SQL_CHAR, SQL_WLONGVARCHAR})
    {
        SCOPED_TRACE(sqlType);
        const bool isWide = SQL_WLONGVARCHAR == sqlType;
        std::vector<std::string> values = {"5", "abc", "100", "1 12"};
        for (std::string& value : values)
        {
            value = isWide ? Encode(value, ENC_UTF16_LE) : value;
        }
        AutoPtr<ISqlToCBulkConverter> converter = DayConverter(sqlType);
        ASSERT_FALSE(converter.IsNull());
        const FakeBulkColumn column = TextColumn(values);
        TargetArray array(4, 28);
        m_listener.m_posted.clear();
        m_listener.m_rowNumber = 1;
        EXPECT_EQ(4u, array.Convert(*converter, column.DataLength(), 4, m_listener));
        EXPECT_EQ(SQL_IS_DAY, IntervalAt(array, 0).interval_type);
        EXPECT_EQ(5u, IntervalAt(array, 0).intval.day_second.day);
        EXPECT_EQ(ZEROS, array.Element(2, 28));
        EXPECT_EQ(SQL_IS_DAY, IntervalAt(array, 3).interval_type);
        EXPECT_EQ(1u, IntervalAt(array, 3).intval.day_second.day);
        EXPECT_EQ(0u, IntervalAt(array, 3).intval.day_second.hour);
        for (std::size_t row = 0; row < 4; ++row)
        {
            EXPECT_EQ(28, array.Slot(row)) << row;
        }
        EXPECT_EQ((std::vector<std::string>{"2 22018", "3 22015", "4 01S07"}), PostedStates(m_listener));
    }
}

// A code unit above 0xFF narrows to nothing: the record is cleared and the row refused.
TEST_F(CharacterIntervalBulkConverterTest, WideCharacterAboveLatin1IsRefused)
{
    AutoPtr<ISqlToCBulkConverter> converter = DayConverter(SQL_WVARCHAR);
    ASSERT_FALSE(converter.IsNull());
    const FakeBulkColumn column = TextColumn({Encode("1\xC4\x80", ENC_UTF16_LE)});
    TargetArray array(1, 28);
    EXPECT_EQ(1u, array.Convert(*converter, column.Fixed(), 28, m_listener));
    EXPECT_EQ(ZEROS, array.Element(0, 28));
    EXPECT_EQ(28, array.Slot(0));
    EXPECT_EQ((std::vector<std::string>{"1 22018"}), PostedStates(m_listener));
}

TEST_F(CharacterIntervalBulkConverterTest, NullAndFailedRowsLeaveTheirRecords)
{
    AutoPtr<ISqlToCBulkConverter> converter = DayConverter(SQL_VARCHAR);
    ASSERT_FALSE(converter.IsNull());
    FakeBulkColumn column;
    column.AddNull().AddRetrievalError(2);
    column.AddBytes("INTERVAL '7' DAY", 16, 16);
    TargetArray array(3, 28);
    EXPECT_EQ(3u, array.Convert(*converter, column.Fixed(), 28, m_listener));
    EXPECT_TRUE(array.IsUntouched(0));
    EXPECT_TRUE(array.IsUntouched(1));
    EXPECT_EQ(BULK_LENGTH_NULL, array.Slot(0));
    EXPECT_EQ(28, array.Slot(1));
    EXPECT_EQ(7u, IntervalAt(array, 2).intval.day_second.day);
    EXPECT_EQ(1u, m_listener.m_posted.size());
}

// Each converter owns its parser: one destroyed, the other still reads literals and bare text.
TEST_F(CharacterIntervalBulkConverterTest, TwoConvertersOfOneCellHaveSeparateParsers)
{
    Binding binding(SQL_CHAR, SQL_C_INTERVAL_HOUR_TO_SECOND, 0);
    binding.Target().SetPrecision(2);
    AutoPtr<ISqlToCBulkConverter> first = binding.CreateBulk(Factory());
    AutoPtr<ISqlToCBulkConverter> second = binding.CreateBulk(Factory());
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    const FakeBulkColumn literal = TextColumn({"INTERVAL '1:02:03.5' HOUR TO SECOND"});
    const FakeBulkColumn bare = TextColumn({"-4:05:06.789"});
    TargetArray array(1, 28);
    EXPECT_EQ(1u, array.Convert(*first, literal.Fixed(), 28, m_listener));
    EXPECT_EQ(1u, IntervalAt(array, 0).intval.day_second.hour);
    first = AutoPtr<ISqlToCBulkConverter>();
    EXPECT_EQ(1u, array.Convert(*second, bare.Fixed(), 28, m_listener));
    const SQL_INTERVAL_STRUCT value = IntervalAt(array, 0);
    EXPECT_EQ(SQL_IS_HOUR_TO_SECOND, value.interval_type);
    EXPECT_EQ(SQL_TRUE, value.interval_sign);
    EXPECT_EQ(4u, value.intval.day_second.hour);
    EXPECT_EQ(6u, value.intval.day_second.second);
    // The fraction keeps the two digits the converter was built with.
    EXPECT_EQ(78u, value.intval.day_second.fraction);
    EXPECT_EQ((std::vector<std::string>{"2 01S07"}), PostedStates(m_listener));
}

TEST_F(CharacterIntervalBulkConverterTest, ParserThatCannotStartFailsTheBuild)
{
#ifdef DIVERO_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
#endif
    Binding binding(SQL_WCHAR, SQL_C_INTERVAL_YEAR_TO_MONTH, 0);
    s_failNextNothrowNew = true;
    try
    {
        binding.CreateBulk(Factory());
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("GenErr1", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("Lexer Initialization failed", e.GetMessageParams().front().GetAsAnsiString(ENC_UTF8));
    }
    EXPECT_FALSE(s_failNextNothrowNew);
    EXPECT_FALSE(binding.CreateBulk(Factory()).IsNull());
}
