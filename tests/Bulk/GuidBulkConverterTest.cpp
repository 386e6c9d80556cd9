// Bulk conversion from GUID columns to C GUID, CHAR, WCHAR and BINARY arrays, through a connection's factory.
#include "BulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;

namespace
{

// 36 characters plus the terminating null make this array 37 bytes, so std::string(GUID_TEXT, 37)
// below compares the terminator too.
const char GUID_TEXT[] = "12345678-9ABC-DEF0-0123-456789ABCDEF";

// The column is filled once per test, while each Run builds a new converter from the binding as it
// stands at that moment. Tests read rows 0 and 2 for converted values and row 1 for the NULL.
class GuidBulkConverterTest : public ConnectionFixture
{
protected:
    GuidBulkConverterTest() { m_column.Add(SampleGuid()).AddNull().Add(SampleGuid()); }

    // Converts the three rows (GUID, NULL, GUID) as the first rows of a rowset.
    std::uint64_t Run(Binding& io_binding, TargetArray& io_array, std::int64_t in_targetLength)
    {
        // Posts carry the listener's row number, so it has to start at 1 again for each rowset.
        // Earlier posts are not cleared here; a test that runs several cases with posts clears
        // them itself.
        m_listener.m_rowNumber = 1;
        AutoPtr<ISqlToCBulkConverter> converter = io_binding.CreateBulk(Factory());
        EXPECT_FALSE(converter.IsNull());
        // Returning 0 makes the caller's expectation of 3 rows fail instead of dereferencing a
        // null converter.
        return converter.IsNull()
                   ? 0
                   : io_array.Convert(*converter, m_column.Fixed(), in_targetLength, m_listener);
    }

    // Gives each post as row and SQLSTATE, for example "3 22003". The overflow direction is left
    // out and has to be checked separately.
    std::vector<std::string> PostedStates() const
    {
        std::vector<std::string> states;
        for (const auto& posted : m_listener.m_posted)
        {
            states.push_back(std::to_string(posted.row) + " " + posted.result.state);
        }
        return states;
    }

    FakeBulkColumn m_column;
    RecordingBulkConversionListener m_listener;
};

std::string GuidStruct()
{
    const TDWGuid guid = SampleGuid();
    return std::string(reinterpret_cast<const char*>(&guid), 16);
}

}  // namespace

TEST_F(GuidBulkConverterTest, GuidTargetsGetTheSixteenBytes)
{
    // The binding's octet length is 0 in both cases and the rows still convert, so a GUID target
    // is not measured against it.
    for (std::int16_t cType : {SQL_C_GUID, SQL_C_DEFAULT})
    {
        SCOPED_TRACE(cType);
        Binding binding(SQL_GUID, cType, 0);
        TargetArray array(3, 16);
        EXPECT_EQ(3u, Run(binding, array, 16));
        EXPECT_EQ(GuidStruct(), array.Element(0, 16));
        // A NULL row writes its slot only; the target bytes keep their fill.
        EXPECT_TRUE(array.IsUntouched(1));
        EXPECT_EQ(GuidStruct(), array.Element(2, 16));
        EXPECT_EQ(16, array.Slot(0));
        EXPECT_EQ(BULK_LENGTH_NULL, array.Slot(1));
        EXPECT_EQ(16, array.Slot(2));
        EXPECT_TRUE(PostedStates().empty());
    }
    // Copies the same bytes into the ODBC structure to show that the driver's record and SQLGUID
    // share one layout: Data1 is the first text group and Data4[7] the last two digits, EF.
    const SQLGUID odbc = []
    {
        SQLGUID value;
        std::memcpy(&value, GuidStruct().data(), sizeof(value));
        return value;
    }();
    EXPECT_EQ(0x12345678u, odbc.Data1);
    EXPECT_EQ(0x9ABC, odbc.Data2);
    EXPECT_EQ(0xDEF0, odbc.Data3);
    EXPECT_EQ(0xEF, odbc.Data4[7]);
}

TEST_F(GuidBulkConverterTest, NullTargetAsksForTheLengthsOnly)
{
    struct Case
    {
        std::int16_t cType;
        std::int64_t octetLength;
        std::int64_t length;
    };
    // Text lengths leave out the terminator: 37 bytes of CHAR room report 36, and 74 bytes of
    // WCHAR room, at two bytes a unit, report 72.
    const Case cases[] = {
        {SQL_C_GUID, 16, 16}, {SQL_C_CHAR, 37, 36}, {SQL_C_WCHAR, 74, 72}, {SQL_C_BINARY, 20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cType);
        Binding binding(SQL_GUID, c.cType, c.octetLength);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        // Filling the slots with UNSET first shows that Convert wrote all three, the NULL row
        // included.
        std::vector<std::int64_t> slots(3, TargetArray::UNSET);
        EXPECT_EQ(3u, converter->Convert(m_column.Fixed(), nullptr, c.octetLength, c.octetLength,
                                         slots.data(), 8, m_listener));
        EXPECT_EQ((std::vector<std::int64_t>{c.length, BULK_LENGTH_NULL, c.length}), slots);
        EXPECT_TRUE(PostedStates().empty());
    }
}

TEST_F(GuidBulkConverterTest, CharGetsTheTextAndItsTerminator)
{
    Binding fits(SQL_GUID, SQL_C_CHAR, 37);
    TargetArray array(3, 37);
    EXPECT_EQ(3u, Run(fits, array, 37));
    EXPECT_EQ(std::string(GUID_TEXT, 37), array.Element(0, 37));
    EXPECT_EQ(36, array.Slot(0));
    EXPECT_EQ(36, array.Slot(2));
}

// One byte or code unit short: 22003 for each GUID row, nothing written, the room left in the slot.
TEST_F(GuidBulkConverterTest, ShortTargetsPostAndWriteNothing)
{
    struct Case
    {
        std::int16_t cType;
        std::int64_t octetLength;
    };
    const Case cases[] = {{SQL_C_CHAR, 36}, {SQL_C_WCHAR, 73}, {SQL_C_BINARY, 19}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cType);
        // Run keeps old posts, so without this the second case would also see the first case's
        // two.
        m_listener.m_posted.clear();
        Binding tight(SQL_GUID, c.cType, c.octetLength);
        TargetArray array(3, c.octetLength);
        EXPECT_EQ(3u, Run(tight, array, c.octetLength));
        EXPECT_TRUE(array.IsUntouched(0));
        EXPECT_TRUE(array.IsUntouched(2));
        EXPECT_EQ(c.octetLength, array.Slot(0));
        EXPECT_EQ(BULK_LENGTH_NULL, array.Slot(1));
        // Row 2 is NULL and posts nothing, even though the room is too short.
        EXPECT_EQ((std::vector<std::string>{"1 22003", "3 22003"}), PostedStates());
        // A GUID that does not fit is neither too large nor too small, so the post carries no
        // direction.
        EXPECT_EQ(TCO_INVALID, m_listener.m_posted[0].result.overflow);
    }
}

// The room is the binding's, taken when the converter was built.
TEST_F(GuidBulkConverterTest, RoomIsCapturedAtBuildingNotPassedPerCall)
{
    Binding binding(SQL_GUID, SQL_C_CHAR, 37);
    TargetArray array(3, 37);
    // The call passes a target length of 1. Were that the measure, both GUID rows would post
    // 22003; the 37 captured from the binding lets them through.
    EXPECT_EQ(3u, Run(binding, array, 1));
    EXPECT_EQ(std::string(GUID_TEXT, 37), array.Element(2, 37));
    EXPECT_EQ(36, array.Slot(2));
    EXPECT_TRUE(PostedStates().empty());
}

TEST_F(GuidBulkConverterTest, WideCharGetsThirtySevenCodeUnits)
{
    ProcessEncodings utf16;
    utf16.driverManager = ENC_UTF16_LE;
    Binding fits(SQL_GUID, SQL_C_WCHAR, 74, utf16);
    TargetArray array(3, 74);
    EXPECT_EQ(3u, Run(fits, array, 74));
    // Each ASCII character becomes itself and a zero byte, in little-endian order, and a two-byte
    // terminator follows: 36 * 2 + 2 = 74 bytes, of which the slot counts 72.
    std::string expected;
    for (const char* c = GUID_TEXT; *c; ++c)
    {
        expected += *c;
        expected += '\0';
    }
    expected += std::string(2, '\0');
    EXPECT_EQ(expected, array.Element(0, 74));
    EXPECT_EQ(72, array.Slot(0));
    EXPECT_TRUE(PostedStates().empty());
}

// The encoding is the driver manager's when the converter is built.
TEST_F(GuidBulkConverterTest, WideCharTakesTheDriverManagersEncodingAtBuilding)
{
    ProcessEncodings utf32;
    utf32.driverManager = ENC_UTF32_LE;
    // 37 code units of four bytes need 148 bytes; the slot leaves out the terminator and reports
    // 36 * 4 = 144.
    Binding binding(SQL_GUID, SQL_C_WCHAR, 148, utf32);
    TargetArray array(3, 148);
    EXPECT_EQ(3u, Run(binding, array, 148));
    EXPECT_EQ(144, array.Slot(0));
    // The literal is split because "\0" directly followed by the digit 2 would be read as one
    // octal escape. The explicit length 8 keeps the embedded zeros.
    EXPECT_EQ(std::string("1\0\0\0"
                          "2\0\0\0",
                          8),
              array.Element(0, 8));
}

TEST_F(GuidBulkConverterTest, BinaryTakesTheWholeRecord)
{
    Binding fits(SQL_GUID, SQL_C_BINARY, 20);
    TargetArray array(3, 20);
    EXPECT_EQ(3u, Run(fits, array, 20));
    // Only the leading 16 bytes are compared with the GUID; the slot reports the full record of
    // 20.
    EXPECT_EQ(GuidStruct(), array.Element(0, 16));
    EXPECT_EQ(20, array.Slot(0));
    EXPECT_TRUE(PostedStates().empty());
}
