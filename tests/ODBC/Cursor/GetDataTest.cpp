// SQLGetData on the current row: values in parts, NULLs, one-step values and the refusals.
#include "CursorTestSupport.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/EncodingInfo.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using OdbcTest::CursorTest;

// Checks SQLGetData on a typed result set, by return code, bytes written, indicator and diagnostic
// record. A test opens a result from column shapes and rows, moves the cursor with Fetch, then
// reads cells with GetData. How much of a value has been read is remembered between calls, so the
// order of the calls in a test is part of what it checks. Some tests read one row in parts, others
// move through rows while the target, the C type or the binding changes, and the rest check which
// calls are refused and with which SQLSTATE.
class GetDataTest : public CursorTest
{
protected:
    // Opens a result of one row and fetches it, so that GetData can follow at once. A failed
    // assertion here leaves only this helper, not the test that called it.
    void OpenRow(const std::vector<OdbcTest::ColumnShape>& in_columns, const std::vector<Cell>& in_row)
    {
        Open(in_columns, {in_row});
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    }
};

TEST_F(GetDataTest, ALongTextComesInTerminatedPartsThenNoData)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}}, {Cell("0123456789")});
    // Room for three characters and the terminator, so ten characters come as 3, 3, 3 and 1.
    char buffer[4];
    std::int64_t length = 0;
    const char* parts[] = {"012", "345", "678"};
    for (const char* part : parts)
    {
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
        EXPECT_STREQ(part, buffer);
        // A truncated part reports SQL_NO_TOTAL, not the number of characters still to come.
        EXPECT_EQ(SQL_NO_TOTAL, length);
        ExpectStmtRecord(1, "01004", "StrRightTruncWarn");
    }
    // The last character fits, so there is no warning, and the length is that of this part, 1, not
    // the 10 of the whole value.
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("9", buffer);
    EXPECT_EQ(1, length);
    // The end is reported by a call of its own after the last part, and it leaves no diagnostic
    // record.
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_EQ(0, RecordCount());
}

TEST_F(GetDataTest, ALengthOnlyCallLeavesTheValueToStartAgain)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}, {"e", SQL_VARCHAR, 100, 0}}, {Cell("abcdef"), Cell("")});
    std::int64_t length = 0;
    // With no buffer nothing is consumed, so the next call on the column still gets all six
    // characters. The length is SQL_NO_TOTAL here too.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, nullptr, 0, &length));
    EXPECT_EQ(SQL_NO_TOTAL, length);
    char buffer[16];
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("abcdef", buffer);
    // An empty text has nothing to cut off, so the same kind of call succeeds with length 0
    // instead of warning.
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, nullptr, 0, &length));
    EXPECT_EQ(0, length);
}

TEST_F(GetDataTest, NullIsNullDataThenNoDataAndNeedsAnIndicator)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}, {"w", SQL_VARCHAR, 100, 0}}, {Cell(), Cell()});
    char buffer[8];
    std::int64_t indicator = 0;
    // NULL counts as a value that is read once: the first call reports it through the indicator,
    // the second finds no data.
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator));
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator));
    // The second column is NULL and still unread. Without an indicator there is nowhere to report
    // the NULL, so the call fails instead of succeeding silently.
    EXPECT_EQ(SQL_ERROR, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), nullptr));
    ExpectStmtRecord(1, "22002", "NullIndPtrNotSupplied");
}

TEST_F(GetDataTest, AnIntegerReadTwiceIsNoDataTheSecondTime)
{
    OpenRow({{"n", SQL_INTEGER, 10, 0}}, {Cell::Of(std::int32_t(42))});
    SQLINTEGER value = 0;
    std::int64_t length = 0;
    // A fixed-width target ignores the buffer length: 0 is no length-only call.
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &value, 0, &length));
    EXPECT_EQ(42, value);
    // The length is the size of the C type, four bytes, not the number of digits.
    EXPECT_EQ(4, length);
    // A fixed-width value is handed over whole, so one call uses it up.
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_SLONG, &value, 0, &length));
}

TEST_F(GetDataTest, TheTypeCannotChangeBetweenPartsButCanOnAnotherColumn)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}, {"w", SQL_VARCHAR, 100, 0}}, {Cell("0123456789"), Cell("xyz")});
    char buffer[4];
    std::int64_t length = 0;
    // Leaves column 1 partly read, with seven characters to come, which is the state the next call
    // needs.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    SQLWCHAR wide[8];
    // The rest of column 1 must be read with the C type of its first part.
    EXPECT_EQ(SQL_ERROR, GetData(1, SQL_C_WCHAR, wide, sizeof(wide), &length));
    ExpectStmtRecord(1, "HY000", "ChangeTypesInMultipartSQLGetDataNotSupported");
    // Column 2 is a new value, so it may have its own C type even though column 1 was never
    // finished.
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_WCHAR, wide, sizeof(wide), &length));
    // The length counts bytes, not characters: "xyz" gives 6 with two-byte units and 12 with
    // four-byte ones.
    EXPECT_EQ(3 * Orlek::Support::EncodingInfo::GetNumBytesInCodeUnit(Orlek::Support::orlek_wstring::s_driverManagerEncoding),
              length);
}

TEST_F(GetDataTest, AnotherColumnAndBackStartsTheValueAgain)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}, {"w", SQL_VARCHAR, 100, 0}}, {Cell("0123456789"), Cell("xyz")});
    char buffer[4];
    std::int64_t length = 0;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    // Reading another column drops the position in column 1, so the next call on it gives "012"
    // again and not "345". A result opened as ordered refuses such a step back, as
    // TheRefusalsAfterAGoodRead checks.
    ASSERT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("012", buffer);
}

TEST_F(GetDataTest, TheRefusals)
{
    // Three rows, so that a fetch of two followed by a fetch of one lands on the third row.
    Open({{"n", SQL_INTEGER, 10, 0}, {"m", SQL_INTEGER, 10, 0}},
         {{Cell::Of(std::int32_t(1)), Cell::Of(std::int32_t(2))}, {Cell::Of(std::int32_t(3)), Cell::Of(std::int32_t(4))},
          {Cell::Of(std::int32_t(5)), Cell::Of(std::int32_t(6))}});
    SQLINTEGER value = 0;
    std::int64_t length = 0;
    // No row has been fetched yet, so even a valid column number is refused.
    EXPECT_EQ(SQL_ERROR, GetData(1, SQL_C_SLONG, &value, 0, &length));
    ExpectStmtRecord(1, "07009", "InvalidColNumInResultSet") ;
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    // A rowset of two rows gives SQLGetData no single current row here, hence HY109.
    EXPECT_EQ(SQL_ERROR, GetData(1, SQL_C_SLONG, &value, 0, &length));
    ExpectStmtRecord(1, "HY109", "InvalidCursorPos");
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &value, 0, &length));
    // The next rowset starts after the two rows already fetched, so column 1 holds 5.
    EXPECT_EQ(5, value);
    EXPECT_EQ(SQL_ERROR, GetData(3, SQL_C_SLONG, &value, 0, &length));
    ExpectStmtRecord(1, "07009", "InvalidColNumInResultSet");
    // SQL_ARD_TYPE takes the C type from the column's ARD record, and nothing was bound to column
    // 2.
    EXPECT_EQ(SQL_ERROR, GetData(2, SQL_ARD_TYPE, &value, 0, &length));
    ExpectStmtRecord(1, "07009", "InvalidDescIndex");
    // Column 0 is the bookmark column, which has its own message under the same SQLSTATE.
    EXPECT_EQ(SQL_ERROR, GetData(0, SQL_C_SLONG, &value, 0, &length));
    ExpectStmtRecord(1, "07009", "BookmarkColumnNotSupported");
}

// Each call follows a good read of the same row, so that only the fault named refuses it.
TEST_F(GetDataTest, TheRefusalsAfterAGoodRead)
{
    struct Case
    {
        const char* m_name;
        // Passed to Open: an ordered result lets columns be read only in ascending order.
        bool m_isOrdered;
        std::uint16_t m_bound;      // 0: none
        std::uint16_t m_first;      // read well first
        bool m_isPastTheEnd;        // the fetch after the last row comes between
        std::uint16_t m_refused;
        const char* m_state;
        const char* m_key;
    };
    // The first two cases both refuse column 1 after column 2 was read, and differ only in the
    // binding: a bound column gets another message key than one merely passed by.
    const Case cases[] = {
        {"an earlier column, in order", true, 0, 2, false, 1, "07009", "NotAllowedToGetSpecifiedColumn"},
        {"a bound column, in order", true, 1, 2, false, 1, "07009", "InvalidColNumInResultSet"},
        {"past the last row", false, 0, 1, true, 2, "24000", "InvalidCursorPos"},
        {"past the last row, in order", true, 0, 1, true, 2, "24000", "InvalidCursorPos"},
        {"a column beyond the last", false, 0, 1, false, 3, "07009", "InvalidColNumInResultSet"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Each case opens its own result, so no read position is carried over from the case
        // before.
        Open({{"n", SQL_INTEGER, 10, 0}, {"m", SQL_INTEGER, 10, 0}},
             {{Cell::Of(std::int32_t(1)), Cell::Of(std::int32_t(2))}}, c.m_isOrdered);
        SQLINTEGER bound = 0;
        std::int64_t boundLength = 0;
        if (0 != c.m_bound)
        {
            Bind(c.m_bound, SQL_C_SLONG, &bound, 0, &boundLength);
        }
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        SQLINTEGER value = 0;
        std::int64_t length = 0;
        ASSERT_EQ(SQL_SUCCESS, GetData(c.m_first, SQL_C_SLONG, &value, 0, &length));
        // The row holds 1 in column 1 and 2 in column 2, so the column number is also the expected
        // value.
        EXPECT_EQ(static_cast<SQLINTEGER>(c.m_first), value);
        if (c.m_isPastTheEnd)
        {
            // This fetch leaves the cursor past the only row, and the refused call then names
            // column 2, which was not read before.
            ASSERT_EQ(SQL_NO_DATA, Fetch(1));
        }
        // A value no cell holds, to show that a refused call writes nothing to the target.
        value = -1;
        EXPECT_EQ(SQL_ERROR, GetData(c.m_refused, SQL_C_SLONG, &value, 0, &length));
        ExpectStmtRecord(1, c.m_state, c.m_key);
        EXPECT_EQ(-1, value);
        if (0 != c.m_bound)
        {
            // A null data pointer removes the binding. It has to go before the next round, because
            // it points at variables local to this one.
            Bind(c.m_bound, SQL_C_SLONG, nullptr, 0, nullptr);
        }
    }
}

// A result read in column order refuses SQLGetData on a bound column only: one unbound between two
// fetches, by a field of its ARD record, is readable in the next row.
TEST_F(GetDataTest, AColumnUnboundBetweenFetchesIsReadInOrder)
{
    struct Case
    {
        const char* m_name;
        std::int16_t m_field;
        // A descriptor field is either a pointer or an integer, so the integer for the octet
        // length travels inside a pointer.
        void* m_value;
    };
    // The second case writes the 4 that Bind already gave, so it is the act of setting the field
    // that unbinds the column, not a changed length.
    const Case cases[] = {
        {"a null data pointer", SQL_DESC_DATA_PTR, nullptr},
        {"the octet length it has", SQL_DESC_OCTET_LENGTH, reinterpret_cast<void*>(static_cast<std::intptr_t>(4))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Open({{"n", SQL_INTEGER, 10, 0}}, {{Cell::Of(std::int32_t(1))}, {Cell::Of(std::int32_t(2))}}, true);
        SQLINTEGER bound = 0;
        Bind(1, SQL_C_SLONG, &bound, 4, nullptr);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        // Shows that the binding worked for the first row, before the descriptor field takes it
        // away.
        EXPECT_EQ(1, bound);
        Ard().SetDescField(1, c.m_field, c.m_value, 0);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        SQLINTEGER value = 0;
        std::int64_t length = 0;
        // Were the column still bound, the ordered result would refuse this call. The diagnostic
        // state is printed if it does.
        EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &value, 0, &length)) << StateOf(1);
        EXPECT_EQ(2, value);
        // Still the first row's value: the second fetch did not write to the former target.
        EXPECT_EQ(1, bound);
        Bind(1, SQL_C_SLONG, nullptr, 0, nullptr);
    }
}

TEST_F(GetDataTest, BinaryIntoTextComesAsHexDigitsInParts)
{
    OpenRow({{"b", SQL_VARBINARY, 100, 0}}, {Cell(std::string("\x01\x23\x45\x67\x89", 5))});
    // Seven digits would fit beside the terminator, but a byte's two digits stay together, so the
    // first part holds six digits, for three bytes.
    char buffer[8];
    std::int64_t length = 0;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("012345", buffer);
    EXPECT_EQ(SQL_NO_TOTAL, length);
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("6789", buffer);
    // The length counts the hex digits written, not the two source bytes behind them.
    EXPECT_EQ(4, length);
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length));
}

TEST_F(GetDataTest, BinaryIntoBinaryComesInBufferSizedParts)
{
    OpenRow({{"b", SQL_VARBINARY, 100, 0}}, {Cell(std::string("abcdefg"))});
    char buffer[4];
    std::int64_t length = 0;
    // Binary data has no terminator, so all four bytes of the buffer carry data and seven bytes
    // come as 4 and 3.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_BINARY, buffer, sizeof(buffer), &length));
    EXPECT_EQ(0, std::memcmp("abcd", buffer, 4));
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_BINARY, buffer, sizeof(buffer), &length));
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, std::memcmp("efg", buffer, 3));
}

TEST_F(GetDataTest, ChunkedTextKeepsTheUnreadEndForTheNextPart)
{
    Orlek::DSI::Fake::FakeTypedResultSet& result = Open({{"v", SQL_VARCHAR, 100, 0}}, {{Cell("abcdefghijklmnopqrstuvwxyz0123456789")}});
    // Chunking is switched on before the fetch, so that the row is already read that way.
    result.SetChunked(0);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    // At most ten characters and the terminator for each part. The buffer size and the source's
    // chunks need not line up, and what a part could not take must open the next one.
    char buffer[11];
    std::int64_t length = 0;
    std::string all;
    SQLRETURN rc;
    while (SQL_NO_DATA != (rc = GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length)))
    {
        // Stops the loop on an error, since it ends by itself only on SQL_NO_DATA.
        ASSERT_NE(SQL_ERROR, rc);
        all += buffer;
    }
    // Only the joined text is checked, so no character may be lost or doubled, wherever the parts
    // were cut.
    EXPECT_EQ("abcdefghijklmnopqrstuvwxyz0123456789", all);
}

TEST_F(GetDataTest, TextIntoWideCharactersIsTranscodedInParts)
{
    OpenRow({{"v", SQL_VARCHAR, 100, 0}}, {Cell("abcdefgh")});
    const std::int64_t unit =
        Orlek::Support::EncodingInfo::GetNumBytesInCodeUnit(Orlek::Support::orlek_wstring::s_driverManagerEncoding);
    // Four code units hold three characters and the terminator, so eight characters come as 3, 3
    // and 2.
    std::vector<unsigned char> buffer(4 * unit);
    std::int64_t length = 0;
    std::string all;
    SQLRETURN rc;
    int parts = 0;
    while (SQL_NO_DATA != (rc = GetData(1, SQL_C_WCHAR, buffer.data(), 4 * unit, &length)))
    {
        ASSERT_NE(SQL_ERROR, rc);
        ++parts;
        // A truncated part gives no length, so it is taken as full, with three units. The last
        // part gives its length in bytes: two units' worth, divided by the unit size, is 2.
        const std::int64_t units = (SQL_NO_TOTAL == length) ? 3 : length / unit;
        for (std::int64_t i = 0; i < units; ++i)
        {
            // In little-endian order the first byte of a unit holds the whole ASCII character.
            all += static_cast<char>(buffer[i * unit]);
        }
        EXPECT_EQ(0, buffer[units * unit]) << "each part ends with a terminator";
        // The truncation warning and SQL_NO_TOTAL must come together or not at all.
        EXPECT_EQ((SQL_SUCCESS_WITH_INFO == rc), (SQL_NO_TOTAL == length));
    }
    EXPECT_EQ("abcdefgh", all);
    EXPECT_EQ(3, parts);
}

// One SQLGetData per row, on the rows in order.
struct RowRead
{
    std::uint16_t m_column;
    std::int16_t m_cType;
    int m_buffer;     // which of the two buffers
    std::int64_t m_length;
    int m_indicator;  // which of the two indicators, -1 for none
    SQLRETURN m_result;
    // The expected value as Render writes it. For a binary target its length also says how many
    // bytes to compare.
    const char* m_value;
    // Not checked when m_indicator is -1.
    std::int64_t m_written;  // what the chosen indicator holds afterwards
};

struct TargetCase
{
    const char* m_name;
    // One read for each row in turn, so a case can have no more reads than the three rows Check
    // opens.
    std::vector<RowRead> m_reads;
};

// Changes the target of SQLGetData from row to row. Each call must write to the buffer and
// indicator it was given, and not to those of an earlier row.
class GetDataTargetTest : public CursorTest
{
protected:
    // Fills both buffers before each read. A first byte that still holds it shows the buffer was
    // left alone.
    static constexpr unsigned char UNTOUCHED = 0x5a;
    static constexpr std::int64_t UNTOUCHED_INDICATOR = -777;

    void Check(const TargetCase& in_case)
    {
        SCOPED_TRACE(in_case.m_name);
        Open({{"n", SQL_INTEGER, 10, 0}, {"v", SQL_VARCHAR, 20, 0}},
             {{Cell::Of(std::int32_t(11)), Cell("first")},
              {Cell::Of(std::int32_t(22)), Cell("second")},
              {Cell::Of(std::int32_t(33)), Cell("third")}});
        unsigned char buffers[2][16];
        std::int64_t indicators[2];
        int row = 0;
        for (const RowRead& read : in_case.m_reads)
        {
            SCOPED_TRACE(++row);
            ASSERT_EQ(SQL_SUCCESS, Fetch(1));
            // Reset for every row, or a value left over from the row before could pass for a new
            // one.
            std::memset(buffers, UNTOUCHED, sizeof(buffers));
            indicators[0] = indicators[1] = UNTOUCHED_INDICATOR;
            std::int64_t* indicator = (read.m_indicator < 0) ? nullptr : &indicators[read.m_indicator];
            ASSERT_EQ(read.m_result, GetData(read.m_column, read.m_cType, buffers[read.m_buffer], read.m_length,
                                             indicator));
            // The length matters for binary only, where no terminator marks the end.
            EXPECT_EQ(read.m_value, Render(read.m_cType, buffers[read.m_buffer], std::strlen(read.m_value)));
            for (int other = 0; other < 2; ++other)
            {
                if (other != read.m_buffer)
                {
                    EXPECT_EQ(UNTOUCHED, buffers[other][0]) << "buffer " << other << " is not the target";
                }
                // With -1 for no indicator this holds for both, so neither of the two may change.
                if (other != read.m_indicator)
                {
                    EXPECT_EQ(UNTOUCHED_INDICATOR, indicators[other]) << "indicator " << other << " is not the target";
                }
            }
            if (nullptr != indicator)
            {
                EXPECT_EQ(read.m_written, *indicator);
            }
        }
    }

    // The value as text: a number for an integer target, in_binaryLength bytes for a binary one.
    static std::string Render(std::int16_t in_type, const unsigned char* in_buffer, std::size_t in_binaryLength)
    {
        if (SQL_C_SLONG == in_type)
        {
            SQLINTEGER value = 0;
            // Copied out because a byte buffer need not be aligned for an integer.
            std::memcpy(&value, in_buffer, sizeof(value));
            return std::to_string(value);
        }
        if (SQL_C_BINARY == in_type)
        {
            return std::string(reinterpret_cast<const char*>(in_buffer), in_binaryLength);
        }
        // Reads up to the terminator, so it relies on the call having written one.
        return std::string(reinterpret_cast<const char*>(in_buffer));
    }
};

}  // namespace

// In the case of the shorter buffer "second" is cut to "sec", and the next row must then start
// with "third", not with the unread "ond".
TEST_F(GetDataTargetTest, EachRowWritesWhereItsOwnCallPoints)
{
    // clang-format off
    const TargetCase cases[] = {
        {"the same target on every row",
         {{1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "11", 4},
          {1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "22", 4},
          {1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "33", 4}}},
        {"another buffer, then the first again",
         {{1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "11", 4},
          {1, SQL_C_SLONG, 1, 4, 0, SQL_SUCCESS, "22", 4},
          {1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "33", 4}}},
        {"another indicator, then none",
         {{2, SQL_C_CHAR, 0, 16, 0, SQL_SUCCESS, "first", 5},
          {2, SQL_C_CHAR, 0, 16, 1, SQL_SUCCESS, "second", 6},
          {2, SQL_C_CHAR, 0, 16, -1, SQL_SUCCESS, "third", 0}}},
        {"another C type for a number",
         {{1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "11", 4},
          {1, SQL_C_CHAR, 1, 16, 0, SQL_SUCCESS, "22", 2},
          {1, SQL_C_SLONG, 0, 4, 1, SQL_SUCCESS, "33", 4}}},
        {"another C type for a text",
         {{2, SQL_C_CHAR, 0, 16, 0, SQL_SUCCESS, "first", 5},
          {2, SQL_C_BINARY, 0, 16, 0, SQL_SUCCESS, "second", 6},
          {2, SQL_C_CHAR, 1, 16, 0, SQL_SUCCESS, "third", 5}}},
        {"a shorter buffer, then a longer one",
         {{2, SQL_C_CHAR, 0, 16, 0, SQL_SUCCESS, "first", 5},
          {2, SQL_C_CHAR, 0, 4, 0, SQL_SUCCESS_WITH_INFO, "sec", SQL_NO_TOTAL},
          {2, SQL_C_CHAR, 0, 16, 0, SQL_SUCCESS, "third", 5}}},
        {"another column on one row",
         {{1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "11", 4},
          {2, SQL_C_CHAR, 0, 16, 0, SQL_SUCCESS, "second", 6},
          {1, SQL_C_SLONG, 0, 4, 0, SQL_SUCCESS, "33", 4}}},
    };
    // clang-format on
    for (const TargetCase& c : cases)
    {
        Check(c);
    }
}

TEST_F(GetDataTargetTest, TheArdTypeFollowsARebindingBetweenRows)
{
    Open({{"n", SQL_INTEGER, 10, 0}}, {{Cell::Of(std::int32_t(11))}, {Cell::Of(std::int32_t(22))}});
    unsigned char bound[16];
    std::int64_t boundIndicator = 0;
    unsigned char buffer[16];
    std::int64_t indicator = 0;
    // The binding stores SQL_C_SLONG in the ARD record, which is where the later SQL_ARD_TYPE call
    // finds its C type.
    Bind(1, SQL_C_SLONG, bound, sizeof(bound), &boundIndicator);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    // Reading a bound column is allowed here, unlike in a result read in column order.
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_ARD_TYPE, buffer, sizeof(buffer), &indicator));
    EXPECT_EQ("11", Render(SQL_C_SLONG, buffer, 0));
    EXPECT_EQ(4, indicator);

    // Rebinds the same column as text. The unchanged SQL_ARD_TYPE call must now give the
    // characters "22" with length 2, not an integer with length 4.
    Bind(1, SQL_C_CHAR, bound, sizeof(bound), &boundIndicator);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    std::memset(buffer, UNTOUCHED, sizeof(buffer));
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_ARD_TYPE, buffer, sizeof(buffer), &indicator));
    EXPECT_EQ("22", Render(SQL_C_CHAR, buffer, 0));
    EXPECT_EQ(2, indicator);
}
