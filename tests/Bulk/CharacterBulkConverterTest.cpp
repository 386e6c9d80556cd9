// Bulk conversion from the six character rows: the census of their cells, numbers over both segment kinds
// with NULL and failed rows, and the cells that capture a length or a precision when they are built.
#include "CharacterBulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/MultiRowsConversionListener.h"
#include "Support/SupportExceptions.h"
#include "Support/TDWDateTime.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;
using Orlek::DSI::InitializeSqlToCBulkBuilderTable;
using Orlek::DSI::SqlToCBulkBuilderTable;

namespace
{

// The posts and the row number gather in m_listener. GoogleTest builds a new fixture for each
// test, so a test starts with a fresh listener, but a test that loops over cases must reset
// whatever it checks between them.
class CharacterBulkConverterTest : public ConnectionFixture
{
protected:
    std::int32_t Int32At(const TargetArray& in_array, std::size_t in_row)
    {
        // The copy avoids reading an integer through a char pointer of unknown alignment. The
        // string Element returns lives until the end of the memcpy statement, so its data pointer
        // is still valid there.
        std::int32_t value;
        std::memcpy(&value, in_array.Element(in_row, 4).data(), 4);
        return value;
    }

    RecordingBulkConversionListener m_listener;
};

}  // namespace

TEST_F(CharacterBulkConverterTest, CensusOfTheSixRows)
{
    // The braces clear the table first, so a cell that is not null afterwards was filled by the
    // initializer.
    SqlToCBulkBuilderTable table = {};
    InitializeSqlToCBulkBuilderTable(table);
    struct Row
    {
        TDWType sqlType;
        int cells;
    };
    // Five rows of 34 cells and one of 35 give the 205 checked at the end; adding or removing a
    // builder means changing both the row's count and that total.
    const Row rows[] = {{TDW_SQL_CHAR, 34},  {TDW_SQL_VARCHAR, 34},  {TDW_SQL_LONGVARCHAR, 35},
                        {TDW_SQL_WCHAR, 34}, {TDW_SQL_WVARCHAR, 34}, {TDW_SQL_WLONGVARCHAR, 34}};
    int total = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.sqlType);
        int filled = 0;
        for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
        {
            filled += nullptr != table[row.sqlType][cType] ? 1 : 0;
        }
        EXPECT_EQ(row.cells, filled);
        total += filled;
        // The LONG cell must be present for LONGVARCHAR and absent for the other five rows, in
        // line with its count being one higher.
        EXPECT_EQ(TDW_SQL_LONGVARCHAR == row.sqlType, nullptr != table[row.sqlType][TDW_C_LONG]);
        for (TDWType none : {TDW_C_DEFAULT, TDW_C_XML, TDW_C_CUSTOM, TDW_C_NOTYPE})
        {
            EXPECT_EQ(nullptr, table[row.sqlType][none]) << none;
        }
    }
    EXPECT_EQ(205, total);
}

// C DEFAULT meets the column's default C type cell with the driver manager's encoding: narrow text is
// transcoded into UTF-16, wide text copied.
TEST_F(CharacterBulkConverterTest, DefaultCTypeReachesTheTextCells)
{
    struct Case
    {
        std::int16_t sqlType;
        std::string value;
    };
    // Both values stand for the same text but differ in size, 2 bytes narrow and 4 bytes wide, so
    // one set of expectations serves both cases.
    const Case cases[] = {{SQL_VARCHAR, "ab"},
                          {SQL_WVARCHAR, Orlek::Support::Fake::Encode("ab", ENC_UTF16_LE)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sqlType);
        Binding binding(c.sqlType, SQL_C_DEFAULT, 8);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        const FakeBulkColumn column = TextColumn({c.value});
        TargetArray array(1, 8);
        EXPECT_EQ(1u, array.Convert(*converter, column.Fixed(), 8, m_listener));
        // The explicit count of 6 keeps the zero bytes, at which a plain literal would end. They
        // are two UTF-16 units of text and a two-byte terminator; the slot reports 4 because the
        // terminator is not counted.
        EXPECT_EQ(std::string("a\0b\0\0\0", 6), array.Element(0, 6));
        EXPECT_EQ(4, array.Slot(0));
    }
}

TEST_F(CharacterBulkConverterTest, NumbersWithANullRowOverBothSegmentKinds)
{
    FakeBulkColumn column = TextColumn({"42"});
    column.AddNull();
    column.AddBytes("7", 1, 1);
    for (bool isFixed : {true, false})
    {
        SCOPED_TRACE(isFixed ? "fixed row size" : "data length");
        Binding binding(SQL_VARCHAR, SQL_C_SLONG, 0);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        TargetArray array(3, 4);
        // Starting at 5 rather than 1 shows that the converter advances the number it finds: three
        // rows, the NULL one included, take it to 8. It is set inside the loop because both
        // segment kinds share the listener.
        m_listener.m_rowNumber = 5;
        const std::uint64_t converted = isFixed
                                            ? array.Convert(*converter, column.Fixed(), 4, m_listener)
                                            : array.Convert(*converter, column.DataLength(), 4, m_listener);
        EXPECT_EQ(3u, converted);
        EXPECT_EQ(42, Int32At(array, 0));
        EXPECT_TRUE(array.IsUntouched(1));
        EXPECT_EQ(7, Int32At(array, 2));
        // A NULL row is told only through its slot, and its element keeps the fill pattern; the
        // other two slots hold the 4 bytes of the integer.
        EXPECT_EQ((std::vector<std::int64_t>{4, BULK_LENGTH_NULL, 4}),
                  (std::vector<std::int64_t>{array.Slot(0), array.Slot(1), array.Slot(2)}));
        EXPECT_EQ(8u, m_listener.m_rowNumber);
        EXPECT_TRUE(m_listener.m_posted.empty());
    }
}

// The fetch's listener throws for a failed row: the rows before it stay converted and counted.
TEST_F(CharacterBulkConverterTest, RetrievalErrorThrowsAfterTheEarlierRows)
{
    // Four rows: a good number, bad text, a retrieval error and a good number that must never be
    // reached.
    FakeBulkColumn column = TextColumn({"42", "x"});
    column.AddRetrievalError(1);
    column.AddBytes("7", 1, 1);
    Binding binding(SQL_CHAR, SQL_C_SLONG, 0);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    TargetArray array(4, 4);
    std::uint64_t row = 1;
    Orlek::DSI::Fake::FakeWarningListener warnings;
    // The listener advances the caller's row variable, so after the exception row still names the
    // row that stopped the fetch: 3, counted from 1. The bad text in row 2 did not stop it.
    MultiRowsConversionListener listener(0, row, warnings);
    try
    {
        array.Convert(*converter, column.Fixed(), 4, listener);
        ADD_FAILURE() << "no exception";
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ("DataConvAlgorithmError", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
    }
    EXPECT_EQ(42, Int32At(array, 0));
    // The slot of the failing row is already written when the exception leaves, while the row
    // after it is untouched.
    EXPECT_EQ(4, array.Slot(2));
    EXPECT_TRUE(array.IsUntouched(3));
    EXPECT_EQ(3u, row);
    EXPECT_EQ(1u, warnings.m_errors.size());
}

// Bad text posts one result per row and the loop goes on; the target of a failed number keeps its bytes.
TEST_F(CharacterBulkConverterTest, BadTextPostsPerRowAndTheLoopGoesOn)
{
    struct Case
    {
        const char* name;
        std::int16_t cType;
        std::vector<std::string> values;
        std::vector<std::string> states;
    };
    // States list only the rows that post. For integers, "abc" is no number, 300 exceeds the
    // signed byte's 127, 1.5 loses its fraction with a warning, and -4 posts nothing. Each case
    // ends with a value that converts cleanly after earlier posts. Note that a malformed GUID
    // gives 22003, not the 22018 of other malformed text.
    const Case cases[] = {
        {"integers", SQL_C_STINYINT, {"abc", "300", "1.5", "-4"}, {"1 22018", "2 22003", "3 01S07"}},
        {"bit", SQL_C_BIT, {"", "2", "0.5", "1"}, {"1 22003", "2 22003", "3 01S07"}},
        {"double", SQL_C_DOUBLE, {"1e999", "x", "-inf", "2.5"}, {"1 22003", "2 22018"}},
        {"date",
         SQL_C_TYPE_DATE,
         {"2020-13-01", "2020-01-02 10:00:00", "{d '2021-03-04'}"},
         {"1 22018", "2 01S07"}},
        {"guid", SQL_C_GUID, {"not a guid", "12345678-9ABC-DEF0-0123-456789ABCDEF"}, {"1 22003"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_listener.m_posted.clear();
        m_listener.m_rowNumber = 1;
        Binding binding(SQL_LONGVARCHAR, c.cType, 0);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        const FakeBulkColumn column = TextColumn(c.values);
        // A stride of 32 bytes is wide enough for the largest target here, the 16-byte GUID, so
        // one array shape serves every case.
        TargetArray array(c.values.size(), 32);
        EXPECT_EQ(c.values.size(), array.Convert(*converter, column.Fixed(), 32, m_listener));
        EXPECT_EQ(c.states, PostedStates(m_listener));
    }
}

TEST_F(CharacterBulkConverterTest, WideUtf32TextWithBlanksToSlong)
{
    // The wide encodings of the driver manager and the database are both UTF-32, so each character
    // of the column takes 4 bytes and "  42  " arrives as 24.
    const ProcessEncodings utf32 = Encodings(ENC_UTF8, ENC_UTF32_LE, ENC_UTF8, ENC_UTF32_LE);
    Binding binding(SQL_WVARCHAR, SQL_C_SLONG, 0, utf32);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    const FakeBulkColumn column = TextColumn({Orlek::Support::Fake::Encode("  42  ", ENC_UTF32_LE),
                                              Orlek::Support::Fake::Encode("\xC4\x80", ENC_UTF32_LE)});
    TargetArray array(2, 4);
    // The return value counts rows processed, not rows that succeeded: the second row fails and is
    // still included.
    EXPECT_EQ(2u, array.Convert(*converter, column.Fixed(), 4, m_listener));
    EXPECT_EQ(42, Int32At(array, 0));
    EXPECT_EQ(4, array.Slot(0));
    // U+0100 does not narrow to a byte.
    EXPECT_EQ((std::vector<std::string>{"2 22018"}), PostedStates(m_listener));
}

// The capacity is the octet length bound when the converter was built: 0 copies nothing, whatever the call
// says.
TEST_F(CharacterBulkConverterTest, BinaryCapacityIsTheOctetLengthAtBuilding)
{
    Binding binding(SQL_CHAR, SQL_C_BINARY, 0);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    // Raising the length after the build must have no effect. If the converter read the metadata
    // again while converting, "abc" would fit and nothing would be posted.
    binding.Target().SetOctetLength(16);
    const FakeBulkColumn column = TextColumn({"abc", ""});
    TargetArray array(2, 16);
    EXPECT_EQ(2u, array.Convert(*converter, column.Fixed(), 16, m_listener));
    EXPECT_TRUE(array.IsUntouched(0));
    // The slot gives the full 3 bytes available although none were copied, and the row posts 01004
    // for truncation. The empty value fits a capacity of 0, so row 2 posts nothing.
    EXPECT_EQ(3, array.Slot(0));
    EXPECT_EQ(0, array.Slot(1));
    EXPECT_EQ((std::vector<std::string>{"1 01004"}), PostedStates(m_listener));
}

TEST_F(CharacterBulkConverterTest, TimestampKeepsThePrecisionItWasBuiltWith)
{
    Binding binding(SQL_WCHAR, SQL_C_TYPE_TIMESTAMP, 0);
    binding.Target().SetPrecision(3);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    // The change comes after the build on purpose: with 9 digits in force the whole fraction would
    // survive and the checks below would fail.
    binding.Target().SetPrecision(9);
    const FakeBulkColumn column =
        TextColumn({Orlek::Support::Fake::Encode("2020-01-02 03:04:05.123456789", ENC_UTF16_LE)});
    TargetArray array(1, 16);
    EXPECT_EQ(1u, array.Convert(*converter, column.Fixed(), 16, m_listener));
    SQL_TIMESTAMP_STRUCT value;
    std::memcpy(&value, array.Element(0, 16).data(), sizeof(value));
    EXPECT_EQ(2020, value.year);
    EXPECT_EQ(5, value.second);
    // The fraction counts billionths of a second. Three digits of .123456789 leave .123, that is
    // 123000000, and the dropped digits are reported as 01S07.
    EXPECT_EQ(123000000u, value.fraction);
    EXPECT_EQ(16, array.Slot(0));
    EXPECT_EQ((std::vector<std::string>{"1 01S07"}), PostedStates(m_listener));
}

// A negative length that is no sentinel counts as the bytes present.
TEST_F(CharacterBulkConverterTest, NegativeLengthCountsAsItsMagnitude)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        std::string value;
        std::int64_t slot;
    };
    // The expected slot is the size of the result, not of the source: 4 bytes for the integer, 2
    // for narrow text, and 4 for the same two characters in UTF-16.
    const Case cases[] = {
        {SQL_CHAR, SQL_C_SLONG, "42", 4},
        {SQL_WCHAR, SQL_C_SLONG, Orlek::Support::Fake::Encode("42", ENC_UTF16_LE), 4},
        {SQL_CHAR, SQL_C_CHAR, "42", 2},
        {SQL_CHAR, SQL_C_WCHAR, "42", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType));
        Binding binding(c.sqlType, c.cType, 16);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        FakeBulkColumn column;
        // The bytes are real and only the stated length is negated: -2 for narrow "42", -4 for its
        // UTF-16 form.
        column.AddBytes(c.value.data(), c.value.size(), -static_cast<std::int64_t>(c.value.size()));
        TargetArray array(1, 16);
        m_listener.m_posted.clear();
        EXPECT_EQ(1u, array.Convert(*converter, column.Fixed(), 16, m_listener));
        EXPECT_EQ(c.slot, array.Slot(0));
        EXPECT_TRUE(m_listener.m_posted.empty());
        if (SQL_C_SLONG == c.cType)
        {
            EXPECT_EQ(42, Int32At(array, 0));
        }
        else
        {
            // In little-endian UTF-16 the low byte comes first, so the first byte is '4' for both
            // the narrow and the wide target.
            EXPECT_EQ('4', array.Element(0, 1)[0]);
        }
    }
}
