// Rows of the local Divero service through a driver manager: rowsets into bound columns, data in parts,
// catalog rows.
#include "integration/Service/ServiceTestSupport.h"

#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Runs queries and catalog calls and checks what arrives in the application's buffers.
// ExpectNumbersInRowsets fetches 24 numbered rows by tens and leaves it to a callback to read a
// row, so that column-wise and row-wise bindings share one check. ReadInParts calls SQLGetData on
// the first column until the value ends and joins the parts. Both work on the state of m_stmt:
// columns are bound before the first, and a row is fetched before the second. The other tests
// cover catalog rows, the row limit, narrow and wide forms, and diagnostics.
const SQLULEN ROWSET = 10;
// 24 rows: two full rowsets of 10 and a short one of 4.
const char* const FIRST_NUMBERS = "SELECT n, label FROM numbers WHERE n <= 24 ORDER BY n";
// Has to add up to the 24 rows of FIRST_NUMBERS; a change of the query's limit needs a change
// here.
const SQLULEN ROWSETS[] = {10, 10, 4};
// One long text: the first 300 labels joined by commas (JoinedLabels(300)).
const char* const LABELS_QUERY =
    "SELECT group_concat(label, ',') FROM (SELECT label FROM numbers WHERE n <= 300 ORDER BY n)";

// The text of "numbers" up to in_last, as group_concat joins it.
std::string JoinedLabels(int in_last)
{
    std::string text;
    for (int n = 1; n <= in_last; ++n)
    {
        // The comma goes before each label but the first: JoinedLabels(3) is "row 1,row 2,row 3".
        text += ((1 == n) ? "row " : ",row ") + std::to_string(n);
    }
    return text;
}

class FetchServiceTest : public ServiceTest
{
protected:
    using Row = std::pair<SQLBIGINT, std::string>;

    // Fetches FIRST_NUMBERS in rowsets of 10; in_row reads row i of the bound buffers.
    void ExpectNumbersInRowsets(const std::function<Row(SQLULEN)>& in_row)
    {
        SQLUSMALLINT statuses[ROWSET];
        // 99 is a mark that no fetch here would leave, so a count the driver did not write is
        // noticed.
        SQLULEN fetched = 99;
        SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, ROWSET);
        SetPointerAttr(SQL_ATTR_ROW_STATUS_PTR, statuses);
        SetPointerAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(FIRST_NUMBERS)) << Record().m_message;
        SQLBIGINT next = 1;
        for (SQLULEN expected : ROWSETS)
        {
            // The marks are put back before each fetch; otherwise statuses left by the rowset
            // before could pass for new ones.
            std::fill(statuses, statuses + ROWSET, static_cast<SQLUSMALLINT>(99));
            ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
            ASSERT_EQ(expected, fetched);
            // Goes over all ten slots, not only the filled ones: in the last rowset, slots 4 to 9
            // must say SQL_ROW_NOROW.
            for (SQLULEN i = 0; i < ROWSET; ++i)
            {
                if (i >= expected)
                {
                    EXPECT_EQ(SQL_ROW_NOROW, statuses[i]) << "row " << i;
                    continue;
                }
                EXPECT_EQ(SQL_ROW_SUCCESS, statuses[i]) << "row " << i;
                // The buffers are read at once, since the next fetch writes over them.
                const Row row = in_row(i);
                EXPECT_EQ(next, row.first);
                EXPECT_EQ("row " + std::to_string(next), row.second);
                ++next;
            }
        }
        EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
        // The fetch past the end has to set the count to 0 and not leave the 4 of the last rowset.
        EXPECT_EQ(0u, fetched);
    }

    // Reads column 1 in parts of in_bufferLength bytes until SQL_NO_DATA: each cut part
    // with 01004 and SQL_NO_TOTAL, the last with the length left. Returns the bytes read.
    std::string ReadInParts(SQLSMALLINT in_cType, SQLLEN in_bufferLength, std::size_t in_total,
                            std::size_t in_terminator)
    {
        // in_total and in_terminator are bytes. The terminator is part of the buffer but not of
        // the value: 1 for SQL_C_CHAR, one code unit for SQL_C_WCHAR and 0 for SQL_C_BINARY.
        std::string read;
        std::vector<char> part(static_cast<std::size_t>(in_bufferLength));
        // A bound against a value that does not end. The 300 labels, 2291 bytes in buffers of 100,
        // take 24 parts and one more call for SQL_NO_DATA.
        for (int call = 0; call < 1000; ++call)
        {
            // Neither a length nor SQL_NULL_DATA or SQL_NO_TOTAL, so a length the driver did not
            // write fails the checks below.
            SQLLEN length = -7;
            const SQLRETURN result =
                Api().SQLGetData(m_stmt, 1, in_cType, part.data(), in_bufferLength, &length);
            if (SQL_NO_DATA == result)
            {
                EXPECT_EQ(in_total, read.size()) << "SQL_NO_DATA after the last part only";
                return read;
            }
            // Taken before this part is added, so it counts this part too; that is the length the
            // last part must report.
            const std::size_t left = in_total - read.size();
            if (SQL_SUCCESS_WITH_INFO == result)
            {
                EXPECT_EQ("01004", Record().m_state);
                // The data source streams the value: what is left is known only at the last part.
                EXPECT_EQ(SQL_NO_TOTAL, length) << "part " << call << " with " << left << " left";
                // A cut part fills the buffer up to its terminator: 99 bytes of 100 as text, 2 of
                // 2 as binary.
                read.append(part.data(), static_cast<std::size_t>(in_bufferLength) - in_terminator);
                continue;
            }
            EXPECT_EQ(SQL_SUCCESS, result) << Record().m_message;
            EXPECT_EQ(static_cast<SQLLEN>(left), length);
            read.append(part.data(), left);
            // After the last part the loop goes round once more, because the value's end is
            // confirmed only by SQL_NO_DATA; an error leaves here.
            if (SQL_SUCCESS != result)
            {
                return read;
            }
        }
        ADD_FAILURE() << "no end of the value";
        return read;
    }
};

TEST_F(FetchServiceTest, RowsetsOfTenFillColumnWiseBindings)
{
    SQLBIGINT numbers[ROWSET];
    SQLLEN numberLengths[ROWSET];
    SQLCHAR labels[ROWSET][16];
    SQLLEN labelLengths[ROWSET];
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SBIGINT, numbers, 0, numberLengths));
    // The element size is also the step between rows: row i of the label column is written 16 * i
    // bytes after the first.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_CHAR, labels, sizeof(labels[0]), labelLengths));
    ExpectNumbersInRowsets(
        [&](SQLULEN i)
        {
            // The reported length leaves out the terminator, as strlen does.
            EXPECT_EQ(static_cast<SQLLEN>(std::strlen(reinterpret_cast<char*>(labels[i]))), labelLengths[i]);
            return Row(numbers[i], reinterpret_cast<char*>(labels[i]));
        });
}

TEST_F(FetchServiceTest, RowsetsOfTenFillRowWiseBindings)
{
    struct BoundRow
    {
        SQLBIGINT m_number;
        SQLLEN m_numberLength;
        SQLCHAR m_label[16];
        SQLLEN m_labelLength;
    };
    BoundRow rows[ROWSET];
    // A non-zero bind type selects row-wise binding and is the step between rows. The whole
    // structure is measured, padding included, so that row i lands in rows[i].
    SetAttr(SQL_ATTR_ROW_BIND_TYPE, sizeof(BoundRow));
    // Only the first row's addresses are bound; the driver finds the others by adding i *
    // sizeof(BoundRow) to both the data and the length address.
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLBindCol(m_stmt, 1, SQL_C_SBIGINT, &rows[0].m_number, 0, &rows[0].m_numberLength));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_CHAR, rows[0].m_label, sizeof(rows[0].m_label),
                                            &rows[0].m_labelLength));
    ExpectNumbersInRowsets(
        [&](SQLULEN i)
        {
            // A fixed-size type reports its own size as the length, though the buffer length given
            // in the binding was 0.
            EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLBIGINT)), rows[i].m_numberLength);
            return Row(rows[i].m_number, reinterpret_cast<char*>(rows[i].m_label));
        });
}

TEST_F(FetchServiceTest, ALongTextIsReadInPartsUntilNoData)
{
    const std::string expected = JoinedLabels(300);
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(LABELS_QUERY)) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    // Each full part brings 99 characters: 23 of them make 2277, and the last part reports the 14
    // that are left.
    EXPECT_EQ(expected, ReadInParts(SQL_C_CHAR, 100, expected.size(), 1));
}

TEST_F(FetchServiceTest, AWideLongTextIsReadInPartsOfTheManagersCodeUnits)
{
    const std::string text = JoinedLabels(300);
    std::string expected;
    for (char c : text)
    {
        expected += c;
        // Widens ASCII to little-endian code units: "r" is followed by one zero byte in UTF-16 and
        // by three in UTF-32.
        expected.append(WideWidth() - 1, '\0');
    }
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(LABELS_QUERY)) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    const SQLLEN units = 100;
    // SQLGetData takes its buffer length in bytes for wide text too: 100 units are 200 bytes in
    // UTF-16 and 400 in UTF-32.
    EXPECT_EQ(expected, ReadInParts(SQL_C_WCHAR, units * WideWidth(), expected.size(), WideWidth()));
}

TEST_F(FetchServiceTest, BinaryIsReadInPartsUntilNoData)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT bin FROM sample WHERE id = 1")) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    // Arrives as "he", "ll" and "o", the last with a length of 1.
    EXPECT_EQ("hello", ReadInParts(SQL_C_BINARY, 2, 5, 0));
}

TEST_F(FetchServiceTest, TextReadAsBinaryInPartsArrivesWhole)
{
    // The service's text "alpha" comes from the data source whole, longer than every buffer here.
    for (SQLLEN bufferLength : {1, 2, 4})
    {
        SCOPED_TRACE(bufferLength);
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT name FROM sample WHERE id = 1")) << Record().m_message;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
        EXPECT_EQ("alpha", ReadInParts(SQL_C_BINARY, bufferLength, 5, 0));
        // The next round executes on the same statement, which needs the cursor closed.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));
    }
}

TEST_F(FetchServiceTest, WideTextInPartsOfOneCodeUnitCrossesACharacterOutsideTheBmp)
{
    // "a", U+1F600 and "b": the middle one is a surrogate pair in UTF-16, one unit in UTF-32.
    const std::string utf16("a\0\x3D\xD8\x00\xDE" "b\0", 8);
    // The lengths are given because the texts hold zero bytes. The literal is split before "b", a
    // hex digit that would otherwise be read into the \x escape.
    const std::string utf32("a\0\0\0\x00\xF6\x01\x00" "b\0\0\0", 12);
    const std::string expected = (2 == WideWidth()) ? utf16 : utf32;
    // 128512 is 0x1F600 in decimal.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT 'a' || char(128512) || 'b'")) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    // One code unit and the terminator a part.
    const SQLLEN bufferLength = static_cast<SQLLEN>(2 * WideWidth());
    // In UTF-16 the text takes four parts, and the surrogates D83D and DE00 arrive in two of them;
    // joined, they must give the pair unchanged. In UTF-32 there are three parts.
    EXPECT_EQ(expected, ReadInParts(SQL_C_WCHAR, bufferLength, expected.size(), WideWidth()));
}

TEST_F(FetchServiceTest, TablesListsTheSchemasTables)
{
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLTables(m_stmt, nullptr, 0, Text("default"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0))
        << Record().m_message;
    std::set<std::string> tables;
    SQLRETURN result = SQL_SUCCESS;
    // The last code is kept to tell the end of the rows from a failed fetch.
    while (SQL_SUCCESS == (result = Api().SQLFetch(m_stmt)))
    {
        SQLCHAR schema[64] = {0};
        SQLCHAR table[64] = {0};
        SQLLEN length = 0;
        // In the result of SQLTables, column 2 is the schema and column 3 the table name.
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 2, SQL_C_CHAR, schema, sizeof(schema), &length));
        EXPECT_STREQ("default", reinterpret_cast<char*>(schema));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 3, SQL_C_CHAR, table, sizeof(table), &length));
        tables.insert(reinterpret_cast<char*>(table));
    }
    EXPECT_EQ(SQL_NO_DATA, result);
    // Other tests on the shared service create tables of their own in this schema.
    for (const char* table : {"events", "numbers", "sample"})
    {
        EXPECT_EQ(1U, tables.count(table)) << table;
    }
}

TEST_F(FetchServiceTest, ColumnsListsATablesColumnsInOrderWithTheirTypes)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLColumns(m_stmt, nullptr, 0, Text("default"), SQL_NTS, Text("orders"),
                                            SQL_NTS, Text("%"), SQL_NTS))
        << Record().m_message;
    ASSERT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt)) << "orders is in the schema sales";
    // An empty result has an open cursor too, and it has to go before the next catalog call.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));

    ASSERT_EQ(SQL_SUCCESS, Api().SQLColumns(m_stmt, nullptr, 0, Text("sales"), SQL_NTS, Text("orders"),
                                            SQL_NTS, Text("%"), SQL_NTS))
        << Record().m_message;
    SQLCHAR name[64];
    SQLLEN nameLength = 0;
    SQLSMALLINT type = 0;
    SQLLEN typeLength = 0;
    // Column 4 of SQLColumns is the column's name and column 5 its SQL data type. Binding after
    // the call is in time, as nothing has been fetched yet.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 4, SQL_C_CHAR, name, sizeof(name), &nameLength));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 5, SQL_C_SSHORT, &type, 0, &typeLength));
    std::vector<std::pair<std::string, SQLSMALLINT>> columns;
    while (SQL_SUCCESS == Api().SQLFetch(m_stmt))
    {
        // The name is copied into a string, because the next fetch writes over the buffer.
        columns.emplace_back(reinterpret_cast<char*>(name), type);
    }
    const std::vector<std::pair<std::string, SQLSMALLINT>> expected = {{"order_id", SQL_BIGINT},
                                                                       {"customer", SQL_VARCHAR},
                                                                       {"amount", SQL_DECIMAL},
                                                                       {"ordered_at", SQL_TYPE_TIMESTAMP}};
    EXPECT_EQ(expected, columns);
}

TEST_F(FetchServiceTest, MaxRowsHoldsAcrossRowsetsOfTwo)
{
    SQLULEN fetched = 0;
    SQLBIGINT numbers[2];
    // The query has 24 rows; a limit of 5 in rowsets of 2 gives 2, 2 and 1, so the limit cuts the
    // third rowset short.
    SetAttr(SQL_ATTR_MAX_ROWS, 5);
    SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, 2);
    SetPointerAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SBIGINT, numbers, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(FIRST_NUMBERS)) << Record().m_message;
    SQLBIGINT next = 1;
    for (SQLULEN expected : {2u, 2u, 1u})
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
        ASSERT_EQ(expected, fetched);
        for (SQLULEN i = 0; i < expected; ++i)
        {
            EXPECT_EQ(next++, numbers[i]);
        }
    }
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
}

TEST_F(FetchServiceTest, AnsiAndWideFormsGiveTheSameNonAsciiNameAndValue)
{
    // UTF-8 bytes of a five-character value and a six-character name, 7 bytes each. The final "e"
    // is written \x65 because, as a plain letter, it would be read as a further hex digit of \x9F.
    const std::string sql = "SELECT 'Gr\xC3\xBC\xC3\x9F\x65' AS \"Stra\xC3\x9F\x65\"";
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
    SQLCHAR name[32] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeCol(m_stmt, 1, name, sizeof(name), &nameLength, &type, &size,
                                                &digits, &nullable));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    SQLCHAR value[32] = {0};
    SQLLEN valueLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, value, sizeof(value), &valueLength));
    // iODBC narrows the driver's wide name itself and keeps as many bytes as the name has
    // characters ("Stra\xC3\x9F"); the driver's ANSI export is reached through unixODBC only.
    const bool isNameNarrowedByTheDriver = IsAnsiReachingTheDriver();
    if (isNameNarrowedByTheDriver)
    {
        EXPECT_STREQ("Stra\xC3\x9F\x65", reinterpret_cast<char*>(name));
    }
    EXPECT_STREQ("Gr\xC3\xBC\xC3\x9F\x65", reinterpret_cast<char*>(value));
    // The wide form runs on the same statement, so the cursor of the narrow one is closed first.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));

    WideText wideSql(sql);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirectW(m_stmt, wideSql.Data(), SQL_NTS)) << Record().m_message;
    WideText wideName(31);
    // The name buffer's length is in characters here, while SQLGetData below takes its length in
    // bytes.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeColW(m_stmt, 1, wideName.Data(), 32, &nameLength, &type, &size,
                                                 &digits, &nullable));
    EXPECT_EQ(6, nameLength) << "characters, not bytes";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    WideText wideValue(31);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_WCHAR, wideValue.Data(),
                                            static_cast<SQLLEN>(32 * WideWidth()), &valueLength));
    // Five characters in bytes, without the terminator: 10 in UTF-16, 20 in UTF-32.
    EXPECT_EQ(static_cast<SQLLEN>(5 * WideWidth()), valueLength);
    EXPECT_EQ("Stra\xC3\x9F\x65", wideName.Utf8());
    if (isNameNarrowedByTheDriver)
    {
        EXPECT_EQ(reinterpret_cast<char*>(name), wideName.Utf8());
    }
    EXPECT_EQ(reinterpret_cast<char*>(value), wideValue.Utf8());
}

// Both managers refuse a null buffer themselves (HY009); an empty one reaches the driver.
TEST_F(FetchServiceTest, AnEmptyBufferReadThenAFullOneDeliversTheWholeValue)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT name FROM sample WHERE id = 1")) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    SQLCHAR probe[1] = {'x'};
    SQLLEN length = 0;
    // With a length of 0 there is no room even for the terminator, so the call reports a cut value
    // and must leave the buffer alone.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, probe, 0, &length));
    EXPECT_EQ("01004", Record().m_state);
    EXPECT_EQ(SQL_NO_TOTAL, length);
    EXPECT_EQ('x', probe[0]) << "nothing written";
    SQLCHAR value[16] = {0};
    // The empty read must not move the position in the value: this one starts at the first
    // character and gets all five.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, value, sizeof(value), &length));
    EXPECT_STREQ("alpha", reinterpret_cast<char*>(value));
    EXPECT_EQ(5, length);
}

TEST_F(FetchServiceTest, ACatalogResultHasNoFurtherResults)
{
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLTables(m_stmt, nullptr, 0, Text("sales"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0))
        << Record().m_message;
    // Catalog calls give a single result set, so asking for the next one is the end and not an
    // error.
    EXPECT_EQ(SQL_NO_DATA, Api().SQLMoreResults(m_stmt));
}

TEST_F(FetchServiceTest, AFailingQueryGivesItsDiagnostic)
{
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT * FROM no_such_table"));
    const DiagRecord record = Record();
    EXPECT_EQ(SQL_SUCCESS, record.m_result);
    // An SQLSTATE has five characters; which one the failure gets is left open here.
    EXPECT_EQ(5u, record.m_state.size());
    EXPECT_NE(std::string::npos, record.m_message.find("no_such_table")) << record.m_message;
    // The statement runs the next query.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("SELECT 1"));
    // A fetched row shows that the failed query left no state behind that blocks the statement.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
}

}  // namespace
