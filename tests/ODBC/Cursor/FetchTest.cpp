// Forward-only fetch into bound columns: row statuses, short rowsets, row limits, per-cell diagnostics.
#include "CursorTestSupport.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>

namespace
{

using OdbcTest::CursorTest;

// Reads scripted rows through the base fixture's forward-only cursor. Bindings, statuses and
// diagnostics are checked as an application would see them.
class FetchTest : public CursorTest
{
protected:
    // One INTEGER column holding 1 .. in_count.
    void OpenIntegers(int in_count)
    {
        Rows rows;
        for (std::int32_t i = 1; i <= in_count; ++i)
        {
            rows.push_back({Cell::Of(i)});
        }
        Open({{"n", SQL_INTEGER, 10, 0}}, rows);
    }
};

TEST_F(FetchTest, AShortLastRowsetMarksTheRestNoRowAndThenNoData)
{
    OpenIntegers(4);
    SQLINTEGER values[10] = {};
    std::int64_t indicators[10] = {};
    Bind(1, SQL_C_SLONG, values, 4, indicators);
    std::uint16_t statuses[10];
    std::memset(statuses, 0xFF, sizeof(statuses));
    // 99 is not a possible answer for a rowset of 10, so the 4 checked below must have been
    // written by the fetch.
    std::uint64_t fetched = 99;
    ASSERT_EQ(SQL_SUCCESS, Fetch(10, statuses, &fetched));
    EXPECT_EQ(4u, fetched);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(SQL_ROW_SUCCESS, statuses[i]) << i;
        EXPECT_EQ(i + 1, values[i]);
        EXPECT_EQ(4, indicators[i]);
    }
    for (int i = 4; i < 10; ++i)
    {
        EXPECT_EQ(SQL_ROW_NOROW, statuses[i]) << i;
    }
    // Remembered to show that once the end was seen, a further fetch answers from the cursor's own
    // state and does not move the result again.
    const std::uint64_t moves = m_result->GetMoves();
    EXPECT_EQ(SQL_NO_DATA, Fetch(10, statuses, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(moves, m_result->GetMoves()) << "a fetch after the end leaves the result alone";
}

TEST_F(FetchTest, TheRowLimitCutsTheLastRowset)
{
    SQLULEN maxRows = 5;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(maxRows), 0));
    OpenIntegers(9);
    SQLINTEGER values[2] = {};
    std::int64_t indicators[2] = {};
    Bind(1, SQL_C_SLONG, values, 4, indicators);
    std::uint64_t fetched = 0;
    // Nine rows with a limit of 5, read two at a time: 2, 2, and then only 1, although the result
    // has more.
    const std::uint64_t expected[] = {2, 2, 1};
    for (std::uint64_t rows : expected)
    {
        ASSERT_EQ(SQL_SUCCESS, Fetch(2, nullptr, &fetched));
        EXPECT_EQ(rows, fetched);
    }
    // The last rowset holds one row, which goes into the first element: row 5.
    EXPECT_EQ(5, values[0]);
    EXPECT_EQ(SQL_NO_DATA, Fetch(2, nullptr, &fetched));
    EXPECT_EQ(0u, fetched);
}

TEST_F(FetchTest, TheRowLimitHoldsWhenTheRowsetSizeChanges)
{
    SQLULEN maxRows = 5;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(maxRows), 0));
    OpenIntegers(9);
    SQLINTEGER values[3] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    std::uint64_t fetched = 0;
    // Rowsets of 1, 3 and 3 return 1, 3 and 1 rows. The limit counts rows already delivered, so it
    // holds even if the size changes between fetches; a count of rowsets would go wrong here.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1, nullptr, &fetched));
    ASSERT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
    EXPECT_EQ(3u, fetched);
    ASSERT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
    EXPECT_EQ(1u, fetched) << "five rows in all";
    EXPECT_EQ(SQL_NO_DATA, Fetch(3, nullptr, &fetched));
}

TEST_F(FetchTest, OnlyFetchNextIsAccepted)
{
    OpenIntegers(2);
    // The cursor is called directly, as Fetch can only ask for SQL_FETCH_NEXT, so the clearing
    // that Fetch does is done by hand.
    Diag().Clear();
    try
    {
        Cur().FetchRowset(SQL_FETCH_PRIOR, 0, 1, Ard(), nullptr, nullptr);
        FAIL() << "SQL_FETCH_PRIOR was accepted";
    }
    catch (Orlek::Support::ErrorException& e)
    {
        // The cursor throws this error instead of posting it; it is posted here so that its
        // SQLSTATE and text can be checked as a record.
        Diag().PostError(e);
    }
    ExpectStmtRecord(1, "HY106", "FetchTypeNotSupported");
    EXPECT_EQ(0u, m_result->GetMoves());
}

TEST_F(FetchTest, AnIllegalBindingFailsBeforeAnyRowMoves)
{
    OpenIntegers(2);
    SQL_DATE_STRUCT date;
    Bind(1, SQL_C_TYPE_DATE, &date, sizeof(date), nullptr);
    Diag().Clear();
    try
    {
        Fetch(1);
        FAIL() << "INTEGER into a date was accepted";
    }
    catch (Orlek::Support::ErrorException& e)
    {
        // The exception names the column, which no row could do: bindings are checked before the
        // first row is moved to, hence 0 moves below.
        EXPECT_EQ(1, e.GetColumnNumber());
        Diag().PostError(e);
    }
    ExpectStmtRecord(1, "07006", "DataConvNotSupported");
    EXPECT_EQ(0u, m_result->GetMoves());
}

TEST_F(FetchTest, AConversionErrorMarksItsRowOnly)
{
    // "x" is no number, so only row 2 fails, with 22018; row 3 is still converted into values[2].
    Open({{"v", SQL_VARCHAR, 10, 0}}, {{"1"}, {"x"}, {"3"}});
    SQLINTEGER values[3] = {};
    std::int64_t indicators[3] = {};
    Bind(1, SQL_C_SLONG, values, 4, indicators);
    std::uint16_t statuses[3] = {};
    std::uint64_t fetched = 0;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[2]);
    EXPECT_EQ(3, values[2]);
    ASSERT_EQ(1, RecordCount());
    EXPECT_EQ("22018", StateOf(1));
    EXPECT_EQ(2, RowOf(1));
}

// The counterpart of AConversionErrorMarksItsRowOnly: with no good row left the result is
// SQL_ERROR, and each row still has its own status and record.
TEST_F(FetchTest, AnErrorInEveryRowIsAnError)
{
    Open({{"v", SQL_VARCHAR, 10, 0}}, {{"x"}, {"y"}});
    SQLINTEGER values[2] = {};
    std::uint16_t statuses[2] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    EXPECT_EQ(SQL_ERROR, Fetch(2, statuses));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[0]);
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_EQ(2, RecordCount());
}

TEST_F(FetchTest, AFailingRetrievalIsARowErrorToo)
{
    OpenIntegers(3);
    // FailCell counts from 0, so this is the second row's only column; the diagnostics call it row
    // 2.
    m_result->FailCell(1, 0);
    SQLINTEGER values[3] = {};
    std::uint16_t statuses[3] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[2]);
    ExpectStmtRecord(1, "HY000", "GenErr");
    EXPECT_EQ(2, RowOf(1));
}

// The second cell is null and there is no buffer to put SQL_NULL_DATA in, so its row fails. The
// first row, 7, needs no indicator and succeeds, which makes the whole fetch a success with info.
TEST_F(FetchTest, NullWithoutAnIndicatorIs22002ForItsRow)
{
    Open({{"n", SQL_INTEGER, 10, 0}}, {{Cell::Of(std::int32_t(7))}, {Cell()}});
    SQLINTEGER values[2] = {};
    std::uint16_t statuses[2] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(2, statuses));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    ExpectStmtRecord(1, "22002", "NullIndPtrNotSupplied");
    EXPECT_EQ(2, RowOf(1));
}

TEST_F(FetchTest, TruncatedCellsArePostedOncePerCell)
{
    Rows rows(150, std::vector<Cell>{Cell("abc")});
    Open({{"v", SQL_VARCHAR, 10, 0}}, rows);
    // Two bytes for each row: one character and the terminator. Row 150 therefore starts at 2 *
    // 149 = 298 and holds 'a' and a zero, while its length entry reports the 3 of "abc".
    std::vector<char> values(150 * 2);
    std::vector<std::int64_t> lengths(150);
    std::vector<std::uint16_t> statuses(150);
    Bind(1, SQL_C_CHAR, values.data(), 2, lengths.data());
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(150, statuses.data()));
    // Many equal warnings are not merged or capped: 150 cut cells make 150 records.
    ASSERT_EQ(150, RecordCount());
    for (SQLSMALLINT r = 1; r <= 150; ++r)
    {
        ASSERT_EQ("01004", StateOf(r)) << r;
    }
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, statuses[149]);
    EXPECT_EQ('a', values[2 * 149]) << "each row's part is its first character";
    EXPECT_EQ('\0', values[2 * 149 + 1]);
    EXPECT_EQ(3, lengths[0]) << "a bound column reports the whole length";
}

TEST_F(FetchTest, RowWiseBindingStepsEveryPointerByTheRowSize)
{
    OpenIntegers(3);
    // On the usual 64-bit layout the value is at 0, the indicator at 8 after 4 bytes of padding,
    // and m_pad at 16 to 28, rounded up to 32. The static_assert holds the size, so a change of
    // layout shows up at compile time.
    struct Row
    {
        SQLINTEGER m_value;
        std::int64_t m_indicator;
        char m_pad[12];
    } rows[3];
    static_assert(sizeof(Row) == 32, "row layout");
    std::memset(rows, 0, sizeof(rows));
    SQLULEN bindType = sizeof(Row);
    // Record 0 is the descriptor's header. A bind type other than 0 is the size of a row, and row
    // i is then read at i * 32 from each bound address; with column-wise binding row 2 would land
    // 4 bytes on, in the padding.
    Ard().SetField(0, SQL_DESC_BIND_TYPE, &bindType, 0);
    Bind(1, SQL_C_SLONG, &rows[0].m_value, 4, &rows[0].m_indicator);
    ASSERT_EQ(SQL_SUCCESS, Fetch(3));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i + 1, rows[i].m_value);
        EXPECT_EQ(4, rows[i].m_indicator);
    }
}

TEST_F(FetchTest, AResultThatRefusesBulkIsAskedAtEachMultiRowRowsetOnly)
{
    OpenIntegers(20);
    SQLINTEGER values[5] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    // A single row gains nothing from bulk, so the result is not asked.
    EXPECT_EQ(0u, m_result->GetBulkQuestions());
    ASSERT_EQ(SQL_SUCCESS, Fetch(5));
    ASSERT_EQ(SQL_SUCCESS, Fetch(5));
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    // A refusal is not remembered: each of the two rowsets of 5 asked again, and the single rows
    // did not. The last row read is 1 + 5 + 5 + 1 = 12.
    EXPECT_EQ(2u, m_result->GetBulkQuestions());
    EXPECT_EQ(12, values[0]);
}

TEST_F(FetchTest, TheRowsetSizeReachesTheResultOnlyWhenItChanges)
{
    OpenIntegers(20);
    SQLINTEGER values[3] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    Fetch(1);
    Fetch(1);
    Fetch(3);
    Fetch(3);
    // Four fetches, but only two calls to the result: one for the first size and one for the
    // change to 3.
    EXPECT_EQ((std::vector<std::uint64_t>{1, 3}), m_result->GetRowsetSizes());
}

TEST_F(FetchTest, RebindingToAnotherTypeRebuildsTheConverter)
{
    OpenIntegers(3);
    SQLINTEGER value = 0;
    Bind(1, SQL_C_SLONG, &value, 4, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(1, value);
    char text[8] = {};
    std::int64_t length = 0;
    // The same column is now read as text, so a converter kept from the integer binding would
    // write four binary bytes here instead of "2".
    Bind(1, SQL_C_CHAR, text, sizeof(text), &length);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_STREQ("2", text);
    EXPECT_EQ(1, length);
}

// Rows fetched one at a time skip the look at the bindings while the ARD stays as it was: every
// change between two such fetches must still reach the next row.
TEST_F(FetchTest, BindingsChangedBetweenSingleRowFetchesReachTheNextRow)
{
    OpenIntegers(7);
    SQLINTEGER read = 0;
    std::int64_t length = 0;
    // Nothing is bound yet: the row is only moved to, and GetData reads it afterwards.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &read, 0, &length));
    EXPECT_EQ(1, read);
    SQLINTEGER bound = 0;
    Bind(1, SQL_C_SLONG, &bound, 4, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(2, bound);
    SQLINTEGER moved = 0;
    // Only the address changes; type and length stay as they were. Row 3 must go to the new
    // variable and leave the old one at 2.
    Ard().SetDescField(1, SQL_DESC_DATA_PTR, &moved, 0);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(3, moved);
    EXPECT_EQ(2, bound);
    // A count of 0 unbinds every column. Row 4 must therefore leave moved at 3, and GetData can
    // read the column again.
    Ard().SetDescField(0, SQL_DESC_COUNT, reinterpret_cast<void*>(static_cast<std::intptr_t>(0)), 0);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(3, moved);
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &read, 0, &length));
    EXPECT_EQ(4, read);
    // A rowset of two takes rows 5 and 6 in between, so the single fetch after it must pick up at
    // row 7.
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    ASSERT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &read, 0, &length));
    EXPECT_EQ(7, read);
}

TEST_F(FetchTest, ACursorPositionIsNeededForTheCurrentRow)
{
    OpenIntegers(1);
    // Before the first fetch the cursor stands on no row, and asking for one is an error and not
    // 0. Rows count from 1.
    EXPECT_THROW(Cur().GetCurrentRow(), Orlek::Support::ErrorException);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(1u, Cur().GetCurrentRow());
}

TEST_F(FetchTest, DestroyingTheCursorClosesTheResult)
{
    OpenIntegers(1);
    // Only the cursor is destroyed. The fixture still owns the result, so it can be asked
    // afterwards whether it was closed.
    m_cursor.reset();
    EXPECT_TRUE(m_result->IsClosed());
}

}  // namespace
