// A result through the exported interface: described, bound, fetched, read in parts, closed and run again.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Two rows of the test data source's described result: a long text and 1, "short" and 2.
class ResultInterfaceTest : public ConnectedStatementTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the statement handle the tests use comes from there.
        ConnectedStatementTest::SetUp();
        m_query = "COLUMNS title VARCHAR(200); n INTEGER ROWS " + LongText() + ",1|short,2";
    }

    // 48 characters, more than one 16-byte part can hold but well within VARCHAR(200). A part
    // carries 15 characters and a terminator, so the value arrives as 15, 15, 15 and 3.
    static std::string LongText() { return std::string(40, 'x') + "-the end"; }

    SQLCHAR* Query() { return Text(m_query.c_str()); }

    // The first column of the current row, read 16 bytes at a time.
    std::string ReadTitleInParts()
    {
        std::string text;
        char part[16] = {};
        SQLLEN indicator = 0;
        // Starts as "truncated" so that the loop is entered; from then on the driver's answer
        // decides whether another part follows.
        SQLRETURN result = SQL_SUCCESS_WITH_INFO;
        // The limit of 20 calls keeps a driver that reports truncation forever from hanging the
        // test; the long title needs four.
        for (int call = 0; (call < 20) && (SQL_SUCCESS_WITH_INFO == result); ++call)
        {
            // Repeated calls for the same column continue where the last one stopped, so nothing
            // else may read column 1 of this row in between.
            result = Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, part, sizeof(part), &indicator);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
            if (SQL_SUCCESS_WITH_INFO == result)
            {
                EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
                EXPECT_EQ(SQL_NO_TOTAL, indicator) << "the rest of a value read in parts is not counted";
            }
            // Appending relies on the terminator the driver puts in each part, the truncated ones
            // included.
            text += part;
        }
        // One call past the last part must find nothing left. This uses up the column, so the
        // title can be read this way only once per row.
        EXPECT_EQ(SQL_NO_DATA, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, part, sizeof(part), &indicator))
            << "the value was returned whole";
        return text;
    }

    // Fetches to the end, answering the bound second column of each row.
    std::vector<SQLINTEGER> FetchAll(SQLINTEGER& io_bound)
    {
        std::vector<SQLINTEGER> numbers;
        SQLRETURN result = SQL_SUCCESS;
        // Only a plain SQL_SUCCESS continues. If the limit of 10 rows ends the loop, result is
        // still SQL_SUCCESS and the check below fails instead of the test running on.
        for (int row = 0; (row < 10) && (SQL_SUCCESS == (result = Api().SQLFetch(m_stmt))); ++row)
        {
            // io_bound has to be the variable bound to column 2: each fetch overwrites it, so its
            // value is copied out before the next one.
            numbers.push_back(io_bound);
        }
        EXPECT_EQ(SQL_NO_DATA, result)
            << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        return numbers;
    }

    std::string m_query;
};

TEST_F(ResultInterfaceTest, AResultIsDescribedBoundFetchedAndReadInParts)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Query(), SQL_NTS));
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNumResultCols(m_stmt, &columns));
    EXPECT_EQ(2, columns);
    WideText name(31);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    // The buffer size and the returned name length count characters, not bytes, so 32 and 5 hold
    // for any width of SQLWCHAR.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeColW(m_stmt, 1, name.Data(), 32, &nameLength, &type, &size,
                                                 &digits, &nullable));
    EXPECT_EQ("title", name.Utf8()) << "in " << WideWidth() << "-byte SQLWCHAR";
    EXPECT_EQ(5, nameLength);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(200u, size);

    SQLINTEGER number = 0;
    SQLLEN numberIndicator = 0;
    // Only column 2 is bound; column 1 is left for SQLGetData. Reading a column that stands before
    // a bound one is something ODBC leaves optional for drivers, and this test depends on it.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_SLONG, &number, 0, &numberIndicator));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    EXPECT_EQ(1, number);
    EXPECT_EQ(LongText(), ReadTitleInParts());
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    EXPECT_EQ(2, number);
    EXPECT_EQ("short", ReadTitleInParts());
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));
}

TEST_F(ResultInterfaceTest, APreparedQueryRunsAgainAfterItsCursorCloses)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Query(), SQL_NTS));
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNumResultCols(m_stmt, &columns));
    EXPECT_EQ(2, columns) << "the data source describes the result at prepare time";
    SQLINTEGER number = 0;
    // Bound once, ahead of both runs: closing the cursor keeps the bindings, so the second run
    // must fill the same variable.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_SLONG, &number, 0, nullptr));
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt));
        EXPECT_EQ((std::vector<SQLINTEGER>{1, 2}), FetchAll(number));
        // Executing again while the cursor is open would be refused as an invalid cursor state,
        // even though every row has been fetched.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));
    }
}

// The cursor keeps the records of the bound columns from one fetch to the next while the bindings stay:
// every way of unbinding a column between two fetches must reach it, so that the next row leaves the old
// buffer alone (it wrote through the record SQLBindCol had just deleted), and so must binding it again.
TEST_F(ResultInterfaceTest, AColumnUnboundBetweenFetchesIsLeftAloneAndFilledWhenBoundAgain)
{
    using Unbind = SQLRETURN (*)(SQLHSTMT, SQLHDESC);
    using Rebind = SQLRETURN (*)(SQLHSTMT, SQLHDESC, SQLINTEGER*);
    struct Case
    {
        const char* m_name;
        Unbind m_unbind;
        Rebind m_rebind;
    };
    // Binds afresh, with type, buffer and length all given, so it depends on nothing left in the
    // descriptor record.
    const Rebind bindCol = [](SQLHSTMT in_stmt, SQLHDESC, SQLINTEGER* in_target)
    { return Api().SQLBindCol(in_stmt, 1, SQL_C_SLONG, in_target, sizeof(*in_target), nullptr); };
    // Sets the pointer alone, so the type must have survived in the record from the first binding.
    const Rebind setDataPointer = [](SQLHSTMT, SQLHDESC in_ard, SQLINTEGER* in_target)
    { return Api().SQLSetDescField(in_ard, 1, SQL_DESC_DATA_PTR, in_target, 0); };
    const Case cases[] = {
        {"SQLBindCol with a null buffer, then SQLBindCol",
         [](SQLHSTMT in_stmt, SQLHDESC) { return Api().SQLBindCol(in_stmt, 1, SQL_C_SLONG, nullptr, 0, nullptr); },
         bindCol},
        {"a new SQL_DESC_OCTET_LENGTH, then SQL_DESC_DATA_PTR alone",
         [](SQLHSTMT, SQLHDESC in_ard)
         {
             // Setting a field that is not one of the deferred pointers makes the descriptor drop
             // its data pointer, which unbinds the column. The integer 8 travels by value in the
             // pointer argument.
             return Api().SQLSetDescField(in_ard, 1, SQL_DESC_OCTET_LENGTH,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(8)), 0);
         },
         setDataPointer},
        {"a null SQL_DESC_DATA_PTR, then SQL_DESC_DATA_PTR",
         [](SQLHSTMT, SQLHDESC in_ard) { return Api().SQLSetDescField(in_ard, 1, SQL_DESC_DATA_PTR, nullptr, 0); },
         setDataPointer},
    };
    SQLHDESC ard = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Separate buffers tell a stray write from a proper one: row 1 puts 1 in first, row 2
        // touches neither, and row 3 puts 3 in second while first stays 1.
        SQLINTEGER first = 0;
        SQLINTEGER second = 0;
        ASSERT_EQ(SQL_SUCCESS, bindCol(m_stmt, ard, &first));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("COLUMNS n INTEGER ROWS 1|2|3"), SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
        EXPECT_EQ(1, first);
        ASSERT_EQ(SQL_SUCCESS, c.m_unbind(m_stmt, ard)) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        EXPECT_EQ(1, first) << "the unbound column was written";
        ASSERT_EQ(SQL_SUCCESS, c.m_rebind(m_stmt, ard, &second));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        EXPECT_EQ(3, second) << "the column bound again was not filled";
        EXPECT_EQ(1, first);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));
        // Both buffers end with this pass, so no binding to them may outlive it.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_UNBIND));
    }
}

// Leading row counts of zero stand before the first other result, each one a result of its own.
TEST_F(ResultInterfaceTest, MoreResultsWalksTheRowCountsToTheEnd)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("COUNTS 0,0,5,4"), SQL_NTS));
    for (const SQLLEN expected : {0, 0, 5, 4})
    {
        // A preset that is no expected count, so a call that leaves it unwritten is noticed.
        SQLLEN rows = -7;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLRowCount(m_stmt, &rows));
        EXPECT_EQ(expected, rows);
        const SQLRETURN next = Api().SQLMoreResults(m_stmt);
        // The value 4 marks the last result, so it may occur only once in the list, at its end.
        EXPECT_EQ((4 == expected) ? SQL_NO_DATA : SQL_SUCCESS, next);
    }
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(m_stmt, Text("COUNTS 0,0"), SQL_NTS)) << "only zero counts";
}

}  // namespace
