// The column-at-a-time fetch: rowsets a bulk-capable result fills, their statuses, lengths and warnings.
#include "CursorTestSupport.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "fakes/DSI/FakeBulkResultSet.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>

namespace
{

using Orlek::DSI::Fake::FakeBulkColumn;
using Orlek::DSI::Fake::FakeBulkResultSet;
using OdbcTest::CursorTest;

// Runs the base fixture's cursor over a result that can fill whole columns at once. The base's
// Open and m_result stay unused; OpenBulk and m_bulk take their place.
class BulkFetchTest : public CursorTest
{
protected:
    void TearDown() override
    {
        // The cursor goes first because it holds a plain pointer to the result and closes it when
        // destroyed.
        m_cursor.reset();
        m_bulk.reset();
        CursorTest::TearDown();
    }

    // Puts a new cursor on a new result, dropping any earlier pair, so a test may call it more
    // than once; references from earlier calls then dangle. With in_acceptsBulkFetch false the
    // same data is read row by row, which lets one test compare both paths.
    FakeBulkResultSet& OpenBulk(const std::vector<OdbcTest::ColumnShape>& in_shapes,
                                const std::vector<FakeBulkColumn>& in_columns, bool in_acceptsBulkFetch = true)
    {
        m_cursor.reset();
        m_bulk.reset(new FakeBulkResultSet(in_columns, in_acceptsBulkFetch));
        // The columns are described before the cursor is built over the result.
        m_bulk->SetDescribedColumns(MakeColumns(in_shapes));
        m_cursor.reset(new Orlek::ODBC::ForwardOnlyCursor(Stmt(), m_bulk.get(), &Diag(), false, false));
        return *m_bulk;
    }

    static FakeBulkColumn Integers(std::int32_t in_count)
    {
        FakeBulkColumn column;
        for (std::int32_t i = 1; i <= in_count; ++i)
        {
            column.Add(i);
        }
        return column;
    }

    // Owned here, while the cursor only points to it. A derived class's members are destroyed
    // before those of its base, so without the resets in TearDown this result would go before
    // m_cursor.
    std::unique_ptr<FakeBulkResultSet> m_bulk;
};

TEST_F(BulkFetchTest, FourRowsOfTenThenNoData)
{
    FakeBulkResultSet& result = OpenBulk({{"n", SQL_INTEGER, 10, 0}}, {Integers(4)});
    result.SetBatches({4, 0});
    SQLINTEGER values[10] = {};
    std::int64_t indicators[10] = {};
    std::uint16_t statuses[10];
    // Every status becomes 0xFFFF, which is no row status. SQL_ROW_SUCCESS is 0, so in a zeroed
    // array an entry that was never written would look like a success.
    std::memset(statuses, 0xFF, sizeof(statuses));
    Bind(1, SQL_C_SLONG, values, 4, indicators);
    std::uint64_t fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, Fetch(10, statuses, &fetched));
    EXPECT_EQ(4u, fetched);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i + 1, values[i]);
        EXPECT_EQ(SQL_ROW_SUCCESS, statuses[i]);
    }
    for (int i = 4; i < 10; ++i)
    {
        EXPECT_EQ(SQL_ROW_NOROW, statuses[i]) << i;
    }
    EXPECT_EQ(SQL_NO_DATA, Fetch(10, statuses, &fetched));
    EXPECT_EQ(0u, fetched);
    // The second fetch did not even ask whether the result can do bulk: 4 rows out of 10 had
    // already shown that the data was at its end.
    EXPECT_EQ(1u, result.GetBulkQuestions().size());
}

TEST_F(BulkFetchTest, NullRowsInSharedAndSeparateLengthBuffers)
{
    FakeBulkColumn column;
    column.Add(std::int32_t(1)).AddNull().Add(std::int32_t(3));
    FakeBulkColumn second;
    second.Add(std::int32_t(4)).AddNull().Add(std::int32_t(6));
    OpenBulk({{"a", SQL_INTEGER, 10, 0}, {"b", SQL_INTEGER, 10, 0}}, {column, second});
    SQLINTEGER a[3] = {};
    SQLINTEGER b[3] = {};
    std::int64_t shared[3] = {};
    // The 7s show that the zeros checked below were written by the fetch and not left over from
    // the start.
    std::int64_t lengths[3] = {7, 7, 7};
    std::int64_t indicators[3] = {7, 7, 7};
    Bind(1, SQL_C_SLONG, a, 4, shared);
    // Bind passes one pointer for both length and indicator, so column 2 is bound directly to give
    // it two. In the shared buffer a value leaves its length, 4, and a null leaves SQL_NULL_DATA.
    // With separate buffers a null row has length 0 and indicator SQL_NULL_DATA, and a row with a
    // value has indicator 0.
    Ard().SqlBindCol(2, SQL_C_SLONG, 4, b, lengths, indicators);
    ASSERT_EQ(SQL_SUCCESS, Fetch(3));
    EXPECT_EQ(SQL_NULL_DATA, shared[1]);
    EXPECT_EQ(4, shared[0]);
    EXPECT_EQ(0, lengths[1]);
    EXPECT_EQ(SQL_NULL_DATA, indicators[1]);
    EXPECT_EQ(0, indicators[0]);
    EXPECT_EQ(6, b[2]);
}

TEST_F(BulkFetchTest, TruncatedRowsAreWarnedTogether)
{
    FakeBulkColumn column;
    const char* values[] = {"ab", "abcdefgh", "cd", "ef", "gh", "ij", "klmnopqr", "st"};
    for (const char* value : values)
    {
        column.AddBytes(value, std::strlen(value), static_cast<std::int64_t>(std::strlen(value)));
    }
    OpenBulk({{"v", SQL_VARCHAR, 10, 0}}, {column});
    // Each row has 4 bytes, room for three characters and the terminator, so "abcdefgh" becomes
    // "abc". Only the two values of eight characters are cut, in rows 2 and 7.
    char text[8][4] = {};
    std::int64_t lengths[8] = {};
    std::uint16_t statuses[8] = {};
    Bind(1, SQL_C_CHAR, text, 4, lengths);
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(8, statuses));
    ASSERT_EQ(2, RecordCount());
    EXPECT_EQ("01004", StateOf(1));
    // Row numbers in diagnostics count from 1, so row 2 here is statuses[1] and text[1].
    EXPECT_EQ(2, RowOf(1));
    EXPECT_EQ(7, RowOf(2));
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, statuses[6]);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[0]);
    EXPECT_STREQ("abc", text[1]);
    EXPECT_STREQ("st", text[7]);
}

TEST_F(BulkFetchTest, AnOutOfRangeRowIsARowErrorAndAllOfThemAnError)
{
    // 2 to the power 40 is 1099511627776, far above the 2147483647 a SQLINTEGER can hold, though
    // it is a valid BIGINT.
    const std::int64_t big = std::int64_t(1) << 40;
    FakeBulkColumn column;
    column.Add(std::int64_t(1)).Add(big).Add(std::int64_t(3));
    OpenBulk({{"n", SQL_BIGINT, 19, 0}}, {column});
    SQLINTEGER values[3] = {};
    std::uint16_t statuses[3] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    // One bad row among good ones gives SQL_SUCCESS_WITH_INFO, and the rows after it are still
    // converted. The second half of the test shows the other case: when no row of the rowset
    // succeeds, the fetch returns SQL_ERROR.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses));
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[2]);
    EXPECT_EQ(3, values[2]);
    ASSERT_EQ(1, RecordCount());
    EXPECT_EQ("22003", StateOf(1));
    EXPECT_EQ(2, RowOf(1));

    FakeBulkColumn failing;
    failing.Add(big).Add(big);
    OpenBulk({{"n", SQL_BIGINT, 19, 0}}, {failing});
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    EXPECT_EQ(SQL_ERROR, Fetch(2, statuses));
}

// A row the data source cannot retrieve fails alone, column by column as row
// by row: the rowset goes on, the row gets SQL_ROW_ERROR and its HY000 names
// the row and column; a rowset of nothing but such rows is an error.
TEST_F(BulkFetchTest, ARetrievalErrorFailsItsRowAsRowByRowDoes)
{
    for (bool isBulk : {true, false})
    {
        SCOPED_TRACE(isBulk ? "column by column" : "row by row");
        FakeBulkColumn column;
        // Four rows in all, read in rowsets of 3. In the first rowset only row 2 fails, and only
        // in this column; the second rowset is a single row that fails in both columns.
        column.Add(std::int32_t(1)).AddRetrievalError().Add(std::int32_t(3)).AddRetrievalError(2);
        FakeBulkColumn second;
        second.Add(std::int32_t(4)).Add(std::int32_t(5)).Add(std::int32_t(6)).AddRetrievalError(1);
        FakeBulkResultSet& result =
            OpenBulk({{"a", SQL_INTEGER, 10, 0}, {"b", SQL_INTEGER, 10, 0}}, {column, second}, isBulk);
        SQLINTEGER a[3] = {-1, -1, -1};
        SQLINTEGER b[3] = {-1, -1, -1};
        std::int64_t indicators[3] = {};
        std::uint16_t statuses[3] = {};
        std::uint64_t fetched = 0;
        Bind(1, SQL_C_SLONG, a, 4, indicators);
        Bind(2, SQL_C_SLONG, b, 4, nullptr);
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses, &fetched));
        EXPECT_EQ(3u, fetched);
        EXPECT_EQ((std::vector<std::uint16_t>{SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS}),
                  std::vector<std::uint16_t>(statuses, statuses + 3));
        EXPECT_EQ(1, a[0]);
        EXPECT_EQ(3, a[2]);
        // Row 2 is marked as failed because of column 1, but its value in column 2, 5, is still
        // delivered.
        EXPECT_EQ((std::vector<SQLINTEGER>{4, 5, 6}), std::vector<SQLINTEGER>(b, b + 3));
        ASSERT_EQ(1, RecordCount());
        EXPECT_EQ("HY000", StateOf(1));
        EXPECT_EQ(2, RowOf(1));
        // Proves which path ran, since everything else checked in this loop is the same for both.
        EXPECT_EQ(isBulk ? 1u : 0u, result.GetBulkRequests().size());

        EXPECT_EQ(SQL_ERROR, Fetch(3, statuses, &fetched));
        // A failed row still counts as fetched. Its diagnostics say row 1 and not row 4, as rows
        // are numbered within their rowset.
        EXPECT_EQ(1u, fetched);
        EXPECT_EQ(SQL_ROW_ERROR, statuses[0]);
        EXPECT_EQ(SQL_ROW_NOROW, statuses[1]);
        ASSERT_EQ(2, RecordCount()) << "one per failed cell";
        EXPECT_EQ(1, RowOf(1));
        EXPECT_EQ(1, RowOf(2));
        EXPECT_EQ(SQL_NO_DATA, Fetch(3, statuses, &fetched));
    }
}

// The row limit cuts the second rowset to 2 rows: its other entries are no rows, on both paths.
TEST_F(BulkFetchTest, RowsPastTheRowLimitAreNoRows)
{
    // Set before the cursor is opened. With 10 rows, a limit of 6 and rowsets of 4, the fetches
    // return 4 rows, then 2, then no data.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(6), 0));
    for (bool isBulk : {true, false})
    {
        SCOPED_TRACE(isBulk ? "column by column" : "row by row");
        FakeBulkResultSet& result = OpenBulk({{"n", SQL_INTEGER, 10, 0}}, {Integers(10)}, isBulk);
        SQLINTEGER values[4] = {};
        std::uint16_t statuses[4];
        std::uint64_t fetched = 0;
        Bind(1, SQL_C_SLONG, values, 4, nullptr);
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, statuses, &fetched));
        // Wipes the statuses of the first rowset, so those checked next can only come from the
        // second.
        std::memset(statuses, 0xFF, sizeof(statuses));
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, statuses, &fetched));
        EXPECT_EQ(2u, fetched);
        EXPECT_EQ((std::vector<std::uint16_t>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_NOROW, SQL_ROW_NOROW}),
                  std::vector<std::uint16_t>(statuses, statuses + 4));
        EXPECT_EQ(6, values[1]);
        EXPECT_EQ(SQL_NO_DATA, Fetch(4, statuses, &fetched));
        // The second request is for 2 rows and not 4: the limit is applied before the result is
        // asked, not by dropping rows afterwards.
        EXPECT_EQ(isBulk ? (std::vector<std::uint64_t>{4, 2}) : std::vector<std::uint64_t>(), result.GetBulkRequests());
    }
}

TEST_F(BulkFetchTest, ASingleRowRowsetGoesRowByRow)
{
    FakeBulkResultSet& result = OpenBulk({{"n", SQL_INTEGER, 10, 0}}, {Integers(5)});
    SQLINTEGER values[2] = {};
    Bind(1, SQL_C_SLONG, values, 4, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    // A rowset of one row takes row 3 without asking about bulk, and the next bulk rowset goes on
    // at row 4, so both paths share one position. Hence two questions and two requests for three
    // fetches.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(3, values[0]);
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    EXPECT_EQ(4, values[0]);
    EXPECT_EQ(5, values[1]);
    EXPECT_EQ(2u, result.GetBulkQuestions().size());
    EXPECT_EQ(2u, result.GetBulkRequests().size());
}

}  // namespace
