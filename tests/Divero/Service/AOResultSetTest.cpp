// The paged result set over the local Divero service: typed cells, pages, header rows, short rows and faults.
#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "DSI/IColumn.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/DataEngine/AOResultSet.h"
#include "Support/SqlTypeMetadata.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeWarningListener.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orlek::Divero;
using DiveroTest::CellText;
using DiveroTest::ReadRows;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
// Open runs a query through the client and then builds the result set that fetches its pages.
// Client and context stay in the fixture, so a test can go on to cancel the query, open it a
// second time or count its page requests.
class AOResultSetService : public DiveroTest::AOServiceHarness
{
protected:
    AOResultSetService() : m_statement(nullptr) { m_statement.RegisterWarningListener(&m_warnings); }

    // Runs the query and opens its paged result set.
    std::unique_ptr<AOResultSet> Open(const std::string& in_sql, bool in_hasHeaderRow = true)
    {
        m_client = MakeClient();
        m_context.m_query = in_sql;
        // Has to come before the result set is built: it fills the context with the query's id,
        // which the page requests need.
        m_client->ExecuteQuery(m_context, "AwsDataCatalog");
        // The constructor already reads the first page, so a fault in that page is thrown from
        // Open and not from the first Move.
        return std::unique_ptr<AOResultSet>(
            new AOResultSet(m_statement, *m_client, m_context, m_settings, &m_log, false, in_hasHeaderRow));
    }

    // Both strings go into the JSON unescaped, so the SQL must hold no double quotes or
    // backslashes.
    std::string ScriptFor(const std::string& in_sql, const std::string& in_members)
    {
        return R"({"match": ")" + in_sql + R"(", )" + in_members + "}";
    }

    // Declared before the statement it is registered with, so it is destroyed after it.
    Orlek::DSI::Fake::FakeWarningListener m_warnings;
    Orlek::DSI::Fake::FakeStatement m_statement;
    std::unique_ptr<AOClient> m_client;
    AOExecutionContext m_context;
};
}  // namespace

TEST_F(AOResultSetService, ReadsTheSampleTableWithEveryColumnTyped)
{
    std::unique_ptr<AOResultSet> result = Open("SELECT * FROM sample ORDER BY id");
    Orlek::DSI::IColumns* columns = result->GetSelectColumns();
    ASSERT_EQ(17, columns->GetColumnCount());
    // In column order, so that the index also serves for the cells below: entry 10 is the decimal
    // and entry 11 the binary column.
    const SQLSMALLINT expectedTypes[] = {
        SQL_INTEGER, SQL_VARCHAR, SQL_BIGINT,    SQL_SMALLINT,       SQL_TINYINT, SQL_DOUBLE,
        SQL_REAL,    SQL_BIT,     SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_DECIMAL, SQL_VARBINARY,
        SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR,   SQL_CHAR,           SQL_VARCHAR};
    for (std::uint16_t c = 0; c < 17; ++c)
    {
        SCOPED_TRACE(c);
        Orlek::DSI::IColumn* column = columns->GetColumn(c);
        EXPECT_EQ(expectedTypes[c], column->GetMetadata()->GetSqlType());
        EXPECT_EQ(Orlek::DSI::DSI_NULLABLE, column->IsNullable());
    }
    EXPECT_EQ(40u, columns->GetColumn(1)->GetColumnSize());
    EXPECT_EQ(32767u, columns->GetColumn(11)->GetColumnSize());
    EXPECT_EQ(65535u, columns->GetColumn(12)->GetColumnSize());
    // Agrees with the two decimals of "12.50" in the first row.
    EXPECT_EQ(2, columns->GetColumn(10)->GetMetadata()->GetScale());

    const Rows rows = ReadRows(*result);
    ASSERT_EQ(3u, rows.size());
    // The third value is 2^53 + 1, which a double cannot hold: a conversion through double would
    // give 9007199254740992. The binary cell is rendered as hex, two digits to a byte.
    const std::vector<std::string> first = {"1",
                                            "alpha",
                                            "9007199254740993",
                                            "300",
                                            "7",
                                            "1.5",
                                            "0.25",
                                            "1",
                                            "2024-01-31",
                                            "2024-01-31 12:34:56.789000000",
                                            "12.50",
                                            "68656c6c6f",
                                            "[a, b]",
                                            "{k=v}",
                                            "{x=1, y=2}",
                                            "abc",
                                            "first row"};
    EXPECT_EQ(first, rows[0]);
    EXPECT_EQ("0", rows[1][7]);
    EXPECT_EQ("-300", rows[1][3]);
    // Only the id is set in this row, so it checks NULL for each of the other sixteen columns.
    std::vector<std::string> third(17, "NULL");
    third[0] = "3";
    EXPECT_EQ(third, rows[2]);
    // ReadRows has already met the end; another Move must report it again instead of starting over
    // or failing.
    EXPECT_FALSE(result->Move(Orlek::DSI::DSI_DIR_NEXT, 0));
}

TEST_F(AOResultSetService, UnicodeTypesMakeEveryColumnWideTextInUtf8)
{
    m_settings.m_useSqlUnicodeTypes = true;
    std::unique_ptr<AOResultSet> result = Open("SELECT id, code, day FROM sample WHERE id = 1");
    Orlek::DSI::IColumns* columns = result->GetSelectColumns();
    EXPECT_EQ(SQL_WVARCHAR, columns->GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_WCHAR, columns->GetColumn(1)->GetMetadata()->GetSqlType());
    // The SQL type is wide, but the cell data stays in UTF-8. A reader that took wide to mean
    // UTF-16 would misread each cell.
    EXPECT_EQ(Orlek::Support::ENC_UTF8, columns->GetColumn(0)->GetMetadata()->GetEncoding());
    // With these types the integer and the date arrive as plain text.
    const Rows expected = {{"1", "abc", "2024-01-31"}};
    EXPECT_EQ(expected, ReadRows(*result));
}

TEST_F(AOResultSetService, AnOdbc2ApplicationGetsTheOldDateCodes)
{
    m_settings.m_isOdbc2Application = true;
    std::unique_ptr<AOResultSet> result = Open("SELECT day, ts FROM sample WHERE id = 1");
    // Only the type codes differ from the typed test above; the date and timestamp values stay the
    // same.
    EXPECT_EQ(SQL_DATE, result->GetSelectColumns()->GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_TIMESTAMP, result->GetSelectColumns()->GetColumn(1)->GetMetadata()->GetSqlType());
    const Rows expected = {{"2024-01-31", "2024-01-31 12:34:56.789000000"}};
    EXPECT_EQ(expected, ReadRows(*result));
}

TEST_F(AOResultSetService, ReadsBinaryInParts)
{
    std::unique_ptr<AOResultSet> result = Open("SELECT bin FROM sample WHERE id = 1");
    ASSERT_TRUE(result->Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    Orlek::Support::AutoPtr<Orlek::Support::SqlData> value = DiveroTest::NewValue(*result, 0);
    // The value has five bytes. Offset 0 and offset 2 give two bytes each and return true because
    // more follows; offset 4 gives the last byte and returns false.
    EXPECT_TRUE(result->RetrieveData(0, value.Get(), 0, 2));
    EXPECT_EQ("6865", DiveroTest::RenderValue(*value));
    EXPECT_TRUE(result->RetrieveData(0, value.Get(), 2, 2));
    EXPECT_EQ("6c6c", DiveroTest::RenderValue(*value));
    EXPECT_FALSE(result->RetrieveData(0, value.Get(), 4, 2));
    EXPECT_EQ("6f", DiveroTest::RenderValue(*value));
}

TEST_F(AOResultSetService, ReadsThreeThousandRowsInOrderSkippingTheHeaderOnce)
{
    std::unique_ptr<AOResultSet> result = Open("SELECT n, label FROM numbers ORDER BY n");
    const Rows rows = ReadRows(*result);
    ASSERT_EQ(3000u, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Row 0 holds "1". Page 1 carries the header and 1 to 999, so skipping a first row on each
        // page would lose 1000, the first row of page 2. The loop stops at the first mismatch,
        // since one lost row shifts all that follow.
        if (std::to_string(i + 1) != rows[i][0])
        {
            ADD_FAILURE() << "row " << i << " holds " << rows[i][0];
            break;
        }
    }
    const auto requests = LoggedBodies("GetQueryResults");
    // The header counts as a row here: 3001 rows at 1000 to a page take four requests, the last
    // for a single row.
    ASSERT_EQ(4u, requests.size());
    for (const auto& request : requests)
    {
        EXPECT_EQ(1000, request.View().GetInteger("MaxResults"));
    }
}

TEST_F(AOResultSetService, BooleansAreTrueOnlyWhenWrittenInLowerCase)
{
    const std::string sql = OwnQuery("SELECT b");
    // Only the exact text "true" reads as 1. "True" and "1" give 0 without an error, just as
    // "false" does.
    LocalDivero::Script script(m_basePath.substr(1),
                               ScriptFor(sql, R"("columns": [{"name": "b", "type": "boolean"}],
                                                  "rows": [["true"], ["True"], ["1"], ["false"]])"));
    std::unique_ptr<AOResultSet> result = Open(sql);
    const Rows expected = {{"1"}, {"0"}, {"0"}, {"0"}};
    EXPECT_EQ(expected, ReadRows(*result));
}

TEST_F(AOResultSetService, AShortRowIsReadAsTabSeparatedFieldsWithAWarning)
{
    const std::string sql = OwnQuery("SELECT a, b, c");
    // Each row has one cell for three columns, and the \t is a JSON escape that the service turns
    // into a tab. The first row splits into two fields, and the missing third becomes NULL; the
    // second splits into four, and the last is dropped.
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql, R"("columns": [{"name": "a", "type": "varchar"}, {"name": "b", "type": "varchar"},
                                      {"name": "c", "type": "varchar"}],
                          "header_row": false, "rows": [["a\tb"], ["w\tx\ty\tz"]])"));
    // Needed for the warning to reach the listener; the test of suppressed warnings leaves the
    // setting alone.
    m_settings.m_suppressWarningDuringFetch = false;
    std::unique_ptr<AOResultSet> result = Open(sql, false);
    const Rows expected = {{"a", "b", "NULL"}, {"w", "x", "y"}};
    EXPECT_EQ(expected, ReadRows(*result));
    // Two rows are short, but the application is warned once.
    ASSERT_EQ(1u, m_warnings.m_warnings.size());
    EXPECT_EQ("AOUnexpectedNumResultColumns", m_warnings.m_warnings[0]);
}

TEST_F(AOResultSetService, AShortRowWithoutTheFallbackFailsTheOpen)
{
    const std::string sql = OwnQuery("SELECT a, b, c");
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql, R"("columns": [{"name": "a", "type": "varchar"}, {"name": "b", "type": "varchar"},
                                      {"name": "c", "type": "varchar"}],
                          "header_row": false, "rows": [["a\tb"]])"));
    m_settings.m_parseBadRowsAsTabDelimited = false;
    // The columns received, then the columns expected: the unsplit row counts as one.
    const std::vector<std::string> params = {"1", "3"};
    DiveroTest::ExpectError([&] { Open(sql, false); }, "HY000", "AOUnexpectedNumResultColumns", &params);
}

TEST_F(AOResultSetService, ASuppressedWarningGoesToTheLogOnly)
{
    const std::string sql = OwnQuery("SELECT a, b");
    // Here the row is too long: the third cell is dropped, and the first two are read as they are.
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql, R"("columns": [{"name": "a", "type": "varchar"}, {"name": "b", "type": "varchar"}],
                          "header_row": false, "rows": [["a", "b", "c"]])"));
    std::unique_ptr<AOResultSet> result = Open(sql, false);
    const Rows expected = {{"a", "b"}};
    EXPECT_EQ(expected, ReadRows(*result));
    EXPECT_TRUE(m_warnings.m_warnings.empty());
    EXPECT_TRUE(m_log.Contains(
        "Server returned 3 columns for the current result set block but 2 columns are expected."))
        << m_log.Dump();
}

TEST_F(AOResultSetService, ACutThirdPageFailsOnlyWhenItIsReached)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 10 ORDER BY n");
    LocalDivero::Script script(m_basePath.substr(1),
                               ScriptFor(sql, R"("page_size": 4, "malformed_pages": [3])"));
    // Opening must succeed, since the broken page is not needed yet.
    std::unique_ptr<AOResultSet> result = Open(sql);
    // Kept outside the lambda so that the rows read before the error can be checked afterwards.
    std::vector<std::string> seen;
    DiveroTest::ExpectError([&] { DiveroTest::ReadFirstColumn(*result, seen); }, "HY000",
                            "AODiveroClientError");
    // Page 1 holds the header and three rows, page 2 four rows.
    const std::vector<std::string> expected = {"1", "2", "3", "4", "5", "6", "7"};
    EXPECT_EQ(expected, seen);
}

// A page's values point into its text: neither the next page's request nor its failure may change it.
TEST_F(AOResultSetService, APagesValuesOutliveAFailedFetchOfTheNextPageIntoItsBuffer)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 12 ORDER BY n");
    // "skip": 2 lets the requests for pages 1 and 2 through, and the single fault hits the request
    // for page 3.
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql,
                  R"("page_size": 4, "faults": [{"operation": "GetQueryResults", "kind": "server_error", )"
                  R"("skip": 2, "count": 1}])"));
    // The steps of Open without a result set, because the test needs the buffer itself and the raw
    // cell pointers.
    m_client = MakeClient();
    m_context.m_query = sql;
    m_client->ExecuteQuery(m_context, "AwsDataCatalog");
    AOResultSetBuffer buffer(&m_log);
    std::vector<const AOCell*> cells;
    for (int page = 1; page <= 2; ++page)
    {
        m_client->FetchRows(m_context, buffer);
        // FetchRows does not throw when a page fails; it leaves the error in the buffer, so each
        // call has to be followed by this check.
        ASSERT_EQ(nullptr, buffer.GetFetchError().Get()) << "page " << page;
        // The buffer does not strip the header: page 1 counts four rows with it.
        ASSERT_EQ(4u, buffer.ReadRows()) << "page " << page;
    }
    for (std::size_t row = 0; row < 4; ++row)
    {
        std::size_t count = 0;
        // These pointers lead into page 2 and are kept, not copied, across the failing fetch
        // below. That is what the test is about.
        cells.push_back(buffer.GetRowValues(row, count));
        ASSERT_EQ(1u, count);
    }
    m_client->FetchRows(m_context, buffer);
    ASSERT_NE(nullptr, buffer.GetFetchError().Get());
    // Page 1 held the header and 1 to 3, page 2 holds 4 to 7.
    for (std::size_t row = 0; row < cells.size(); ++row)
    {
        // Text and length are used together, so the check does not rely on a terminating null. Row
        // 0 holds "4" and row 3 holds "7".
        EXPECT_EQ(std::to_string(row + 4), std::string(cells[row]->m_text, cells[row]->m_length));
    }
}

TEST_F(AOResultSetService, AFailedFirstPageFailsTheOpenAndIsAskedForAgain)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 3 ORDER BY n");
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql,
                  R"("faults": [{"operation": "GetQueryResults", "kind": "server_error", "count": 1}])"));
    // One server error is enough to fail the open, so this kind is not retried, unlike the
    // throttled requests in the next test.
    const std::string text = DiveroTest::ThrownText([&] { Open(sql); }, "HY000", "AODiveroClientError");
    EXPECT_EQ(0u, text.find("Divero Error No: 130, HTTP Response Code: 500, ")) << text;
    // Built on the same context, without executing again. The failed attempt must not have moved
    // the context forward, or the header and the first rows would be missing.
    AOResultSet again(m_statement, *m_client, m_context, m_settings, &m_log, false, true);
    const Rows expected = {{"1"}, {"2"}, {"3"}};
    EXPECT_EQ(expected, ReadRows(again));
}

TEST_F(AOResultSetService, TwoThrottledPageRequestsStillGiveEveryRow)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 3 ORDER BY n");
    LocalDivero::Script script(
        m_basePath.substr(1),
        ScriptFor(sql, R"("faults": [{"operation": "GetQueryResults", "kind": "throttle", "count": 2}])"));
    std::unique_ptr<AOResultSet> result = Open(sql);
    const Rows expected = {{"1"}, {"2"}, {"3"}};
    EXPECT_EQ(expected, ReadRows(*result));
    // Two throttled requests and the one that succeeded. The header and three rows fit in one
    // page, so no further request follows.
    EXPECT_EQ(3u, Logged("GetQueryResults").size());
}

TEST_F(AOResultSetService, ACancelBetweenFetchesFailsTheNextOne)
{
    std::unique_ptr<AOResultSet> result = Open("SELECT n FROM numbers WHERE n <= 3");
    ASSERT_TRUE(result->Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    // The cancel goes to the client with the shared context, not to the result set. The two rows
    // left are in the page already read, yet the next Move must fail rather than hand them out.
    m_client->CancelQuery(m_context);
    DiveroTest::ExpectError([&] { result->Move(Orlek::DSI::DSI_DIR_NEXT, 0); }, "HY008", "AOQueryCancel");
}
