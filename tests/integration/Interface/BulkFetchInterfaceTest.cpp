// Bound rowsets that the test data source hands over column by column, through the exported interface.
#include "fakes/DSI/FakeBulkQuery.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeBulkQuery;

namespace
{

// One bound column: its C type and element size, and the arrays of the rowset.
struct BoundColumn
{
    SQLSMALLINT m_cType;
    // Serves both as the buffer length given to SQLBindCol and as the step from one row's element
    // to the next, so the driver and the readers below agree on where row n starts.
    SQLLEN m_size;
    // Raw bytes of the rowset, m_size for each row. The driver keeps the address after SQLBindCol,
    // so this vector must not be resized while the column is bound.
    std::vector<unsigned char> m_data;
    // Bound as length and indicator in one: a row holds its byte length or SQL_NULL_DATA.
    std::vector<SQLLEN> m_lengths;

    // Copies the bytes out, because the byte array promises no alignment for T. T may be smaller
    // than the element, which then gives its first bytes, but must not be larger, or the last row
    // would read past the array.
    template <typename T>
    T Element(std::size_t in_row) const
    {
        T value;
        std::memcpy(&value, &m_data[in_row * static_cast<std::size_t>(m_size)], sizeof(T));
        return value;
    }
    // Reads up to the terminating zero, so it suits only a row into which character data was
    // written; a NULL row has no text to read here.
    std::string Text(std::size_t in_row) const
    {
        return reinterpret_cast<const char*>(&m_data[in_row * static_cast<std::size_t>(m_size)]);
    }
};

// What a rowset fetch left: its return code, statuses, rows fetched,
// SQLSTATEs with their row numbers, and every bound array.
struct Rowset
{
    SQLRETURN m_result = 99;
    std::vector<SQLUSMALLINT> m_statuses;
    // The driver writes here through the address set in Open. A copied Rowset is a snapshot: later
    // fetches still write to the fixture's own m_rowset.
    SQLULEN m_fetched = 99;
    // Runs parallel to m_rowNumbers: entry i of both comes from diagnostic record i + 1.
    std::vector<std::string> m_states;
    std::vector<SQLLEN> m_rowNumbers;
    std::vector<BoundColumn> m_columns;
};

// A statement on a connected connection of the test data source, whose
// query text "BULK ..." gives a column-at-a-time result (FakeBulkQuery.h).
class BulkFetchInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

    // Runs before the fixture's members are destroyed, so the statement is freed while its
    // connection still exists and before the arrays it is bound to go away.
    void TearDown() override { Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

    // Runs the query on a fresh cursor with each column bound column-wise
    // as given (C type, element size), with rowsets of in_rowsetSize.
    void Open(const std::vector<FakeBulkQuery::Column>& in_columns, const std::string& in_options,
              const std::vector<std::pair<SQLSMALLINT, SQLLEN>>& in_bindings, SQLULEN in_rowsetSize)
    {
        // Closes a cursor left by an earlier Open in the same test, since the statement cannot
        // execute again while one is open. Without an open cursor the call does nothing.
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
        // Drops the old column bindings before the next line destroys the arrays they point to.
        Api().SQLFreeStmt(m_stmt, SQL_UNBIND);
        m_rowset = Rowset();
        // 99 is no row status of ODBC, so an entry the driver did not write stands out.
        m_rowset.m_statuses.assign(in_rowsetSize, 99);
        for (const std::pair<SQLSMALLINT, SQLLEN>& binding : in_bindings)
        {
            // The presets 0xEE and 77 are the same for each Open, so two runs of one query can be
            // compared byte by byte, untouched bytes included. A 16-byte element in a rowset of 3
            // gives 48 bytes of data and 3 lengths.
            m_rowset.m_columns.push_back(
                BoundColumn{binding.first, binding.second,
                            std::vector<unsigned char>(in_rowsetSize * binding.second, 0xEE),
                            std::vector<SQLLEN>(in_rowsetSize, 77)});
        }
        // The attribute takes an integer by value, so the number itself travels in the pointer
        // argument; the two attributes after it take real addresses.
        ASSERT_EQ(SQL_SUCCESS,
                  SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_rowsetSize)));
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_STATUS_PTR, m_rowset.m_statuses.data()));
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &m_rowset.m_fetched));
        const std::string query = FakeBulkQuery::QueryFor(in_columns, in_options);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        // Binds only once all columns are in m_rowset, when their arrays have their final
        // addresses. Vector index c is ODBC column c + 1, as column 0 is the bookmark column. An
        // empty in_bindings binds nothing and leaves that to the test.
        for (std::size_t c = 0; c < m_rowset.m_columns.size(); ++c)
        {
            BoundColumn& column = m_rowset.m_columns[c];
            ASSERT_EQ(SQL_SUCCESS,
                      Api().SQLBindCol(m_stmt, static_cast<SQLUSMALLINT>(c + 1), column.m_cType,
                                       column.m_data.data(), column.m_size, column.m_lengths.data()));
        }
    }

    // The next rowset, with the diagnostics it posted; SQLFetchScroll, or
    // SQLFetch, which fetches a rowset of the same size.
    const Rowset& Fetch(bool in_isScroll = true)
    {
        // Clears the statuses of the previous rowset, so that a stale success cannot pass for a
        // new one. The data and lengths are not reset: rows that a short rowset does not reach
        // keep their earlier values.
        std::fill(m_rowset.m_statuses.begin(), m_rowset.m_statuses.end(), 99);
        m_rowset.m_result =
            in_isScroll ? Api().SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0) : Api().SQLFetch(m_stmt);
        m_rowset.m_states.clear();
        m_rowset.m_rowNumbers.clear();
        // The diagnostics are read at once, because the next ordinary call on the statement would
        // discard them.
        const SQLINTEGER records = DiagRecordCount(SQL_HANDLE_STMT, m_stmt);
        for (SQLSMALLINT r = 1; r <= records; ++r)
        {
            m_rowset.m_states.push_back(ReadDiagRec(SQL_HANDLE_STMT, m_stmt, r).m_state);
            // Differs from the special values SQL_NO_ROW_NUMBER (-1) and SQL_ROW_NUMBER_UNKNOWN
            // (-2), so a field that was not written can be told from either.
            SQLLEN row = -99;
            Api().SQLGetDiagField(SQL_HANDLE_STMT, m_stmt, r, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            m_rowset.m_rowNumbers.push_back(row);
        }
        // A reference to the fixture's rowset, overwritten by the next Fetch or Open; a caller
        // that needs the result longer must copy it.
        return m_rowset;
    }

    // The first rowset of the query, column by column (a row-by-row move
    // fails there) and row by row, in each segment kind; the two must agree.
    Rowset FetchBothWays(const std::vector<FakeBulkQuery::Column>& in_columns,
                         const std::vector<std::pair<SQLSMALLINT, SQLLEN>>& in_bindings,
                         SQLULEN in_rowsetSize)
    {
        Open(in_columns, "REFUSE", in_bindings, in_rowsetSize);
        // Must be a copy: the Open calls in the loop replace m_rowset, and this row-by-row result
        // is the yardstick for each of them.
        const Rowset rowByRow = Fetch();
        Rowset columnWise;
        for (const char* options : {"BULKONLY", "BULKONLY DATALENGTH", "BULKONLY BATCHES=1,1"})
        {
            SCOPED_TRACE(options);
            Open(in_columns, options, in_bindings, in_rowsetSize);
            columnWise = Fetch();
            ExpectSame(rowByRow, columnWise);
        }
        // The rowset of the last option string in the list; the earlier ones were compared with
        // the yardstick but are not kept.
        return columnWise;
    }

    static void ExpectSame(const Rowset& in_expected, const Rowset& in_actual)
    {
        EXPECT_EQ(in_expected.m_result, in_actual.m_result);
        EXPECT_EQ(in_expected.m_statuses, in_actual.m_statuses);
        EXPECT_EQ(in_expected.m_fetched, in_actual.m_fetched);
        EXPECT_EQ(in_expected.m_states, in_actual.m_states);
        EXPECT_EQ(in_expected.m_rowNumbers, in_actual.m_rowNumbers);
        // Stops here on a different column count, since the loop below indexes both vectors with
        // the same c.
        ASSERT_EQ(in_expected.m_columns.size(), in_actual.m_columns.size());
        for (std::size_t c = 0; c < in_actual.m_columns.size(); ++c)
        {
            SCOPED_TRACE("column " + std::to_string(c + 1));
            // Rows in error hold what the application cannot rely on.
            for (std::size_t r = 0; r < in_actual.m_statuses.size(); ++r)
            {
                // The statuses were compared above, so skipping by the actual ones is enough. Only
                // a row in error is skipped; NULL rows and rows past the end are compared too.
                if (SQL_ROW_ERROR == in_actual.m_statuses[r])
                {
                    continue;
                }
                EXPECT_EQ(in_expected.m_columns[c].m_lengths[r], in_actual.m_columns[c].m_lengths[r])
                    << "row " << r + 1;
                const std::size_t size = static_cast<std::size_t>(in_actual.m_columns[c].m_size);
                // Compares the whole element, not just the value's length: for "ab" in a 16-byte
                // element the bytes after the terminator must match as well, so a path that writes
                // more than the other shows up.
                EXPECT_EQ(0, std::memcmp(&in_expected.m_columns[c].m_data[r * size],
                                         &in_actual.m_columns[c].m_data[r * size], size))
                    << "row " << r + 1;
            }
        }
    }

    SQLRETURN SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value)
    {
        return Api().SQLSetStmtAttr(m_stmt, in_attribute, in_value, 0);
    }

    // ODBC takes statement text as a non-const pointer. The result points into in_text and is
    // valid only as long as that string lives unchanged.
    static SQLCHAR* Text(const std::string& in_text)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
    }

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    // The driver holds addresses inside this object between calls. It is replaced only in Open,
    // after the columns are unbound, and the attributes are then set anew.
    Rowset m_rowset;
};

// Row r holds r + 1, which lets the tests compute the expected value from the index.
const std::vector<FakeBulkQuery::Column> FOUR_INTEGERS = {{"INTEGER", {"1", "2", "3", "4"}}};

TEST_F(BulkFetchInterfaceTest, FourRowsOfATenRowRowsetThenNoData)
{
    for (bool isScroll : {true, false})
    {
        SCOPED_TRACE(isScroll ? "SQLFetchScroll" : "SQLFetch");
        // Ten rows are asked for and four exist. The short rowset is still a success, with 4 rows
        // fetched and entries 4 to 9 marked SQL_ROW_NOROW; SQL_NO_DATA comes only with the fetch
        // after it.
        Open(FOUR_INTEGERS, "BULKONLY BATCHES=4,0", {{SQL_C_SLONG, 4}}, 10);
        const Rowset& rowset = Fetch(isScroll);
        ASSERT_EQ(SQL_SUCCESS, rowset.m_result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        EXPECT_EQ(4u, rowset.m_fetched);
        for (std::size_t r = 0; r < 10; ++r)
        {
            EXPECT_EQ((r < 4) ? SQL_ROW_SUCCESS : SQL_ROW_NOROW, rowset.m_statuses[r]) << r;
        }
        for (std::size_t r = 0; r < 4; ++r)
        {
            EXPECT_EQ(static_cast<SQLINTEGER>(r + 1), rowset.m_columns[0].Element<SQLINTEGER>(r));
            EXPECT_EQ(4, rowset.m_columns[0].m_lengths[r]);
        }
        EXPECT_EQ(SQL_NO_DATA, Fetch(isScroll).m_result);
    }
}

// A single-row rowset goes row by row: the bulk-only result fails it.
TEST_F(BulkFetchInterfaceTest, ASingleRowRowsetIsNeverOfferedColumnByColumn)
{
    Open(FOUR_INTEGERS, "BULKONLY", {{SQL_C_SLONG, 4}}, 1);
    EXPECT_EQ(SQL_ERROR, Fetch().m_result);
    // The same query and binding with rows allowed one at a time: its success shows that the error
    // above comes from the path taken, not from the data.
    Open(FOUR_INTEGERS, "REFUSE", {{SQL_C_SLONG, 4}}, 1);
    EXPECT_EQ(SQL_SUCCESS, Fetch().m_result);
    EXPECT_EQ(1, m_rowset.m_columns[0].Element<SQLINTEGER>(0));
}

// Every family of source, NULLs among them, converted column by column as row by row.
TEST_F(BulkFetchInterfaceTest, EveryFamilyOfCellFillsTheArraysAsRowByRow)
{
    const std::string guid = "12345678-9ABC-DEF0-0123-456789ABCDEF";
    // Paired by position with bindings below and with the c[n] checks further down, so a column
    // inserted in the middle shifts both. Each column has three values, which fill the rowset of 3
    // exactly.
    const std::vector<FakeBulkQuery::Column> columns = {
        {"BIT", {"1", "0", "NULL"}},
        {"INTEGER", {"1", "-2", "NULL"}},
        {"BIGINT", {"1099511627776", "NULL", "-3"}},
        {"SMALLINT", {"7", "NULL", "-7"}},
        {"DOUBLE", {"1.5", "NULL", "-2.25"}},
        {"NUMERIC(10,2)", {"123.45", "-0.5", "NULL"}},
        {"VARCHAR(10)", {"ab", "NULL", "h\xC3\xA9llo"}},
        {"WVARCHAR(10)", {"xy", "\xC3\xBC", "NULL"}},
        {"VARBINARY(4)", {"01ab", "NULL", "ff"}},
        {"DATE", {"2024-02-29", "NULL", "1999-12-31"}},
        {"TIME", {"10:20:30", "NULL", "23:59:59"}},
        {"TIMESTAMP", {"2024-02-29 13:14:15.5", "NULL", "2000-01-01 00:00:00"}},
        {"GUID", {guid, "NULL", "00000000-0000-0000-0000-000000000001"}},
        {"GUID", {guid, "NULL", guid}},
        {"INTERVAL_DAY", {"12", "-3", "NULL"}},
        {"INTERVAL_DAY_TO_SECOND", {"1 02:03:04.5", "NULL", "-0 00:00:01"}},
        {"VARCHAR(10)", {"42", "NULL", " -7 "}},
        {"WVARCHAR(10)", {"gr\xC3\xBC\xC3\x9F", "NULL", "ok"}},
        {"CHAR(4)", {"5", "NULL", "-12"}},
        {"NUMERIC(12,3)", {"-98765.432", "NULL", "0.001"}},
        {"TIMESTAMP", {"2024-02-29 13:14:15.123456", "NULL", "1970-01-01 00:00:00"}},
    };
    // Buffer lengths are in bytes, and the width of SQLWCHAR depends on the platform: room for
    // eight wide characters, terminator included.
    const SQLLEN wide = static_cast<SQLLEN>(8 * WideWidth());
    const std::vector<std::pair<SQLSMALLINT, SQLLEN>> bindings = {
        {SQL_C_BIT, 1},
        {SQL_C_SLONG, 4},
        {SQL_C_SBIGINT, 8},
        {SQL_C_CHAR, 8},
        {SQL_C_DOUBLE, 8},
        {SQL_C_CHAR, 16},
        {SQL_C_CHAR, 16},
        {SQL_C_WCHAR, wide},
        {SQL_C_BINARY, 8},
        {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)},
        {SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)},
        {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)},
        {SQL_C_GUID, sizeof(SQLGUID)},
        {SQL_C_CHAR, 40},
        {SQL_C_INTERVAL_DAY, sizeof(SQL_INTERVAL_STRUCT)},
        {SQL_C_CHAR, 32},
        {SQL_C_SLONG, 4},
        {SQL_C_CHAR, 16},
        {SQL_C_INTERVAL_DAY, sizeof(SQL_INTERVAL_STRUCT)},
        {SQL_C_DOUBLE, 8},
        {SQL_C_CHAR, 32},
    };
    // Agreement of the two paths is checked inside this call. The values below are checked as
    // well, because two paths could agree on a wrong result.
    const Rowset rowset = FetchBothWays(columns, bindings, 3);
    ASSERT_EQ(SQL_SUCCESS, rowset.m_result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ(3u, rowset.m_fetched);
    EXPECT_EQ((std::vector<SQLUSMALLINT>(3, SQL_ROW_SUCCESS)), rowset.m_statuses);
    const std::vector<BoundColumn>& c = rowset.m_columns;
    EXPECT_EQ(1, c[0].Element<unsigned char>(0));
    EXPECT_EQ(SQL_NULL_DATA, c[0].m_lengths[2]);
    EXPECT_EQ(-2, c[1].Element<SQLINTEGER>(1));
    // This is 2 to the power 40, whose low 32 bits are zero: a copy of only four bytes could not
    // give the right number.
    EXPECT_EQ(1099511627776LL, c[2].Element<SQLBIGINT>(0));
    EXPECT_EQ(SQL_NULL_DATA, c[2].m_lengths[1]);
    EXPECT_EQ("-7", c[3].Text(2));
    EXPECT_EQ(-2.25, c[4].Element<double>(2));
    EXPECT_EQ("123.45", c[5].Text(0));
    EXPECT_EQ("ab", c[6].Text(0));
    EXPECT_EQ(2, c[6].m_lengths[0]);
    // The length counts bytes, not characters, and leaves out the terminator: two characters times
    // the width of one.
    EXPECT_EQ(static_cast<SQLLEN>(2 * WideWidth()), c[7].m_lengths[0]);
    EXPECT_EQ('x', c[7].Element<unsigned char>(0));
    EXPECT_EQ(0x01, c[8].Element<unsigned char>(0));
    EXPECT_EQ(2, c[8].m_lengths[0]);
    EXPECT_EQ(29, c[9].Element<SQL_DATE_STRUCT>(0).day);
    EXPECT_EQ(1999, c[9].Element<SQL_DATE_STRUCT>(2).year);
    EXPECT_EQ(59, c[10].Element<SQL_TIME_STRUCT>(2).second);
    // The fraction field counts billionths of a second, so .5 becomes 500000000.
    EXPECT_EQ(500000000u, c[11].Element<SQL_TIMESTAMP_STRUCT>(0).fraction);
    EXPECT_EQ(0x12345678u, c[12].Element<SQLGUID>(0).Data1);
    EXPECT_EQ(1, c[12].Element<SQLGUID>(2).Data4[7]);
    // The text form has 36 characters, which fit the 40-byte element with their terminator.
    EXPECT_EQ(guid, c[13].Text(2));
    EXPECT_EQ(12u, c[14].Element<SQL_INTERVAL_STRUCT>(0).intval.day_second.day);
    // An interval keeps its magnitude unsigned and its sign apart, so "-3" is seen here by
    // interval_sign.
    EXPECT_EQ(SQL_TRUE, c[14].Element<SQL_INTERVAL_STRUCT>(1).interval_sign);
    EXPECT_EQ(SQL_NULL_DATA, c[15].m_lengths[1]);
    // The source text is " -7 ": blanks around a number do not stop its conversion.
    EXPECT_EQ(-7, c[16].Element<SQLINTEGER>(2));
    EXPECT_EQ("gr\xC3\xBC\xC3\x9F", c[17].Text(0));
    EXPECT_EQ(SQL_TRUE, c[18].Element<SQL_INTERVAL_STRUCT>(2).interval_sign);
    EXPECT_EQ(-98765.432, c[19].Element<double>(0));
    EXPECT_EQ("2024-02-29 13:14:15.123456", c[20].Text(0));
}

// Row-wise binding: the elements and lengths of a row sit in one structure.
TEST_F(BulkFetchInterfaceTest, RowWiseBindingStridesByTheStructure)
{
    struct Row
    {
        SQLINTEGER m_number;
        SQLLEN m_numberLength;
        // Exactly enough for the longest value, "three", and its terminator.
        char m_text[6];
        SQLLEN m_textLength;
    };
    Row rows[4];
    std::memset(rows, 0xEE, sizeof(rows));
    std::vector<SQLUSMALLINT> statuses(4, 99);
    SQLULEN fetched = 0;
    // One stride for values and lengths alike: row n of either lies n * sizeof(Row) bytes after
    // its address in rows[0]. The size includes the compiler's padding, so it must come from
    // sizeof and not from a sum of the members.
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row))));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_STATUS_PTR, statuses.data()));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &fetched));
    const std::string query = FakeBulkQuery::QueryFor(
        {{"INTEGER", {"10", "NULL", "30"}}, {"VARCHAR(8)", {"one", "two", "three"}}}, "BULKONLY");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS));
    // Only the addresses in the first row are bound; the driver derives those of rows 1 to 3 from
    // the bind type.
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLBindCol(m_stmt, 1, SQL_C_SLONG, &rows[0].m_number, 4, &rows[0].m_numberLength));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_CHAR, rows[0].m_text, 6, &rows[0].m_textLength));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(10, rows[0].m_number);
    EXPECT_EQ(SQL_NULL_DATA, rows[1].m_numberLength);
    EXPECT_EQ(30, rows[2].m_number);
    EXPECT_STREQ("two", rows[1].m_text);
    EXPECT_STREQ("three", rows[2].m_text);
    EXPECT_EQ(5, rows[2].m_textLength);
    // The rowset has room for four rows and the result has three, so the last entry is marked as
    // no row.
    EXPECT_EQ(SQL_ROW_NOROW, statuses[3]);
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0));
}

// Each rowset lands where the bind offset of its fetch puts the arrays.
TEST_F(BulkFetchInterfaceTest, RowsetsFollowTheBindOffset)
{
    for (const char* options : {"BULKONLY", "REFUSE"})
    {
        SCOPED_TRACE(options);
        std::vector<std::string> values;
        for (int i = 1; i <= 10; ++i)
        {
            values.push_back(std::to_string(i));
        }
        // Room for 16 integers before the shifted position and 16 from it on. The presets -1 and
        // -9 are never fetched here, so they show which elements stayed untouched.
        std::vector<SQLINTEGER> data(32, -1);
        std::vector<SQLLEN> lengths(16, -9);
        SQLLEN offset = 0;
        // No bindings are passed, because this test binds arrays of its own that are larger than
        // one rowset.
        Open({{"INTEGER", values}}, options, {}, 4);
        // The driver keeps the address and reads the offset anew at each fetch, so assigning to
        // the variable moves the arrays without binding again.
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SLONG, data.data(), 4, lengths.data()));
        ASSERT_EQ(SQL_SUCCESS, Fetch().m_result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        // 64 bytes on: element 16 of the data, length 8.
        offset = 64;
        // Rows 5 to 8 land in data[16] to data[19] and lengths[8] to lengths[11]. The same byte
        // offset is added to both addresses, whatever their element sizes.
        ASSERT_EQ(SQL_SUCCESS, Fetch().m_result);
        offset = 0;
        ASSERT_EQ(SQL_SUCCESS, Fetch().m_result);
        EXPECT_EQ(2u, m_rowset.m_fetched);
        EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_NOROW, SQL_ROW_NOROW}),
                  m_rowset.m_statuses);
        // The third fetch had only rows 9 and 10 to put at the start; 3 and 4 are left from the
        // first rowset.
        EXPECT_EQ((std::vector<SQLINTEGER>{9, 10, 3, 4}), std::vector<SQLINTEGER>(data.begin(), data.begin() + 4));
        EXPECT_EQ((std::vector<SQLINTEGER>{5, 6, 7, 8, -1}),
                  std::vector<SQLINTEGER>(data.begin() + 16, data.begin() + 21));
        EXPECT_EQ(-1, data[4]);
        // Entries 2 and 3 still hold the 4 of the first fetch, and the -9 runs show that neither
        // position was written past its four rows.
        EXPECT_EQ((std::vector<SQLLEN>{4, 4, 4, 4, -9, -9, -9, -9, 4, 4, 4, 4, -9}),
                  std::vector<SQLLEN>(lengths.begin(), lengths.begin() + 13));
        EXPECT_EQ(SQL_NO_DATA, Fetch().m_result);
    }
}

// SQL_ATTR_MAX_ROWS ends the result within a rowset: the rows past it are no rows.
TEST_F(BulkFetchInterfaceTest, TheRowLimitEndsTheResultWithinARowset)
{
    for (const char* options : {"BULKONLY", "REFUSE"})
    {
        SCOPED_TRACE(options);
        // Set before Open executes the query, so that the limit applies to its result. With 6 rows
        // and rowsets of 4, the fetches give 4 rows, then 2, then SQL_NO_DATA, although the source
        // has 10.
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(6)));
        Open({{"INTEGER", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}}, options, {{SQL_C_SLONG, 4}}, 4);
        ASSERT_EQ(SQL_SUCCESS, Fetch().m_result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        ASSERT_EQ(SQL_SUCCESS, Fetch().m_result);
        EXPECT_EQ(2u, m_rowset.m_fetched);
        EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_NOROW, SQL_ROW_NOROW}),
                  m_rowset.m_statuses);
        EXPECT_EQ(6, m_rowset.m_columns[0].Element<SQLINTEGER>(1));
        EXPECT_EQ(SQL_NO_DATA, Fetch().m_result);
    }
}

// A length buffer apart from the indicator buffer gets 0 for a NULL row.
TEST_F(BulkFetchInterfaceTest, SeparateLengthAndIndicatorBuffers)
{
    Open({{"INTEGER", {"1", "NULL", "3"}}}, "BULKONLY", {{SQL_C_SLONG, 4}}, 3);
    SQLHDESC ard = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
    std::vector<SQLLEN> indicators(3, 77);
    // SQLBindCol in Open pointed length and indicator at the same buffer. This moves the indicator
    // alone and leaves the column bound, with m_lengths now receiving only lengths.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetDescField(ard, 1, SQL_DESC_INDICATOR_PTR, indicators.data(), 0));
    ASSERT_EQ(SQL_SUCCESS, Fetch().m_result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ((std::vector<SQLLEN>{4, 0, 4}), m_rowset.m_columns[0].m_lengths);
    // With a buffer of its own, the indicator of a row that is not NULL is 0 and not the length.
    // None of the preset 77s may remain.
    EXPECT_EQ((std::vector<SQLLEN>{0, SQL_NULL_DATA, 0}), indicators);
    EXPECT_EQ(3, m_rowset.m_columns[0].Element<SQLINTEGER>(2));
}

// Rows 2 and 7 cut: two 01004 records, both rows SQL_ROW_SUCCESS_WITH_INFO.
TEST_F(BulkFetchInterfaceTest, TruncatedRowsAreWarnedWithTheirRowNumbers)
{
    const std::vector<FakeBulkQuery::Column> columns = {
        {"VARCHAR(10)", {"ab", "abcdefgh", "cd", "ef", "gh", "ij", "klmnopqr", "st"}}};
    // Four bytes hold three characters and the terminator: "abcdefgh" is cut to "abc", while
    // values of two characters fit whole.
    const Rowset rowset = FetchBothWays(columns, {{SQL_C_CHAR, 4}}, 8);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, rowset.m_result);
    EXPECT_EQ((std::vector<std::string>{"01004", "01004"}), rowset.m_states);
    EXPECT_EQ((std::vector<SQLLEN>{2, 7}), rowset.m_rowNumbers);
    for (std::size_t r = 0; r < 8; ++r)
    {
        // Indexes 1 and 6 are rows 2 and 7, as diagnostics count the rows of a rowset from 1.
        EXPECT_EQ(((1 == r) || (6 == r)) ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS, rowset.m_statuses[r])
            << r;
    }
    EXPECT_EQ("abc", rowset.m_columns[0].Text(1));
    // The full length before the cut, which tells the application how much it missed.
    EXPECT_EQ(8, rowset.m_columns[0].m_lengths[1]);
    EXPECT_EQ("st", rowset.m_columns[0].Text(7));
}

// A row the data source cannot retrieve, and a row out of the C type's
// range, fail alone; a rowset of nothing but failed rows is an error.
TEST_F(BulkFetchInterfaceTest, ARowInErrorFailsAloneAndAllRowsFailTheFetch)
{
    // The two failures sit in different columns: row 2 fails in the first, and row 4 in the
    // second, where 1099511627776 is beyond the 32-bit SQL_C_SLONG. One bad cell puts its whole
    // row in error.
    const std::vector<FakeBulkQuery::Column> columns = {
        {"INTEGER", {"1", FakeBulkQuery::ERROR_VALUE, "3", "4"}},
        {"BIGINT", {"5", "6", "7", "1099511627776"}}};
    const Rowset rowset = FetchBothWays(columns, {{SQL_C_SLONG, 4}, {SQL_C_SLONG, 4}}, 4);
    // Two good rows are enough to keep the fetch from being an error; the failures show in the
    // statuses and diagnostics.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, rowset.m_result);
    EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS, SQL_ROW_ERROR}),
              rowset.m_statuses);
    EXPECT_EQ((std::vector<std::string>{"HY000", "22003"}), rowset.m_states);
    EXPECT_EQ((std::vector<SQLLEN>{2, 4}), rowset.m_rowNumbers);
    // Row 3 follows a failed row and must still land in its own element in both columns, not move
    // up.
    EXPECT_EQ(3, rowset.m_columns[0].Element<SQLINTEGER>(2));
    EXPECT_EQ(7, rowset.m_columns[1].Element<SQLINTEGER>(2));

    const std::vector<FakeBulkQuery::Column> failing = {{"INTEGER", {"ERROR", "ERROR"}}};
    const Rowset failed = FetchBothWays(failing, {{SQL_C_SLONG, 4}}, 2);
    EXPECT_EQ(SQL_ERROR, failed.m_result);
    EXPECT_EQ((std::vector<SQLUSMALLINT>(2, SQL_ROW_ERROR)), failed.m_statuses);
    // Each failed row has its own record, even when the whole fetch returns SQL_ERROR.
    EXPECT_EQ((std::vector<SQLLEN>{1, 2}), failed.m_rowNumbers);
}

}  // namespace
