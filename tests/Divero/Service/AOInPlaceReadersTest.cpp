// The readers in place on the rows the local service writes: its pages are read without the model's
// reader, its plain rows and row lines by the plain scan, and only what it escapes by the event reader.
#include "AOServiceHarness.h"
#include "AwsCore/Http/ResponseBody.h"
#include "Divero/API/AOPageRows.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/Model/AOJsonInPlace.h"
#include "fuzz/StreamRow/StreamRowReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Orlek::Divero;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
// Every column type with a NULL of each (the sample table), and text the service has to escape
// beside text it writes as it is.
struct Query
{
    // Used only in the trace, so a failure tells which query it belongs to.
    const char* name;
    const char* sql;
    // Pasted into the script's JSON between the match and the page spelling, so it is either empty
    // or ends with a comma.
    const char* members;
    // True when the page must contain a backslash and the stream exactly three lines with one.
    bool hasEscapes;
};

// The plain-scan test takes entry 0, so the query without escapes has to stay first.
const Query QUERIES[] = {
    {"every column type", "SELECT * FROM sample ORDER BY id", "", false},
    {"escaped text", "SELECT 'escapes'",
     R"("columns": ["s:varchar", "t:varchar"], "rows": [)"
     R"(["quote \" and backslash \\", "plain"],)"
     R"(["tab\tfeed\nreturn\rcontrol\u0001\u001f", null],)"
     R"(["caf\u00e9 \u2603 \ud83d\ude00 \u007f /", ""],)"
     R"([null, "\\u0041 is not an escape here"]], )",
     true},
};

const char* const SPELLINGS[] = {"lower", "upper"};

// A null pointer is a NULL, while an empty string has a pointer and length 0, so the two stay
// distinct in comparisons.
std::string Shown(const AOCell& in_cell)
{
    return (nullptr == in_cell.m_text) ? "NULL" : std::string(in_cell.m_text, in_cell.m_length);
}

std::vector<std::string> Shown(const std::vector<AOCell>& in_cells)
{
    std::vector<std::string> shown;
    for (const AOCell& cell : in_cells)
    {
        shown.push_back(Shown(cell));
    }
    return shown;
}

// The rows the model's reader finds in a page, "NULL" for an unset value.
Rows ModelRows(const std::string& in_page)
{
    // The page is put into the buffer by hand, so the model reads the very bytes the in-place
    // reader got and nothing is fetched.
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_page;
    Rows rows;
    for (const auto& row : buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
    {
        rows.emplace_back();
        for (const auto& datum : row.GetData())
        {
            // An unset value would otherwise look the same as an empty string.
            rows.back().push_back(datum.VarCharValueHasBeenSet() ? datum.GetVarCharValue() : "NULL");
        }
    }
    return rows;
}

class AOInPlaceReadersService : public DiveroTest::AOServiceHarness
{
protected:
    // The client asks for pages and for the stream alike.
    AOInPlaceReadersService() { m_settings.m_useResultsetStreaming = true; }

    // Runs the query of this test with the script's spelling.
    void Run(const Query& in_query, const std::string& in_spelling, AOExecutionContext& out_context)
    {
        // The same text goes into the script's match and the context's query. It is pasted into
        // JSON as it is, so the SQL must hold no double quotes or backslashes.
        const std::string sql = OwnQuery(in_query.sql);
        // Kept in a member because the fetch comes after Run returns, and the script's spelling
        // must still apply then. Each run replaces the script of the one before.
        m_script.reset(new LocalDivero::Script(LocalDivero::UniqueName("readers"),
                                               R"({"match": ")" + sql + R"(", )" + in_query.members +
                                                   R"("page_spelling": ")" + in_spelling +
                                                   R"(", "stream_spelling": ")" + in_spelling + R"("})"));
        // Made on the first run and shared by the later runs of the test.
        if (!m_client)
        {
            m_client = MakeClient();
        }
        out_context.m_query = sql;
        m_client->ExecuteQuery(out_context, "AwsDataCatalog");
    }

    // A fetch error does not stop the test here; the body is still returned, and the caller prints
    // it when its own check fails.
    std::string FirstPage(const Query& in_query, const std::string& in_spelling)
    {
        AOExecutionContext context;
        Run(in_query, in_spelling, context);
        AOResultSetBuffer buffer(nullptr);
        m_client->FetchRows(context, buffer);
        EXPECT_TRUE(buffer.GetFetchError().IsNull());
        return buffer.GetRawResponseBody();
    }

    // The lines of the first stream response.
    std::vector<std::string> FirstStreamLines(const Query& in_query, const std::string& in_spelling)
    {
        AOExecutionContext context;
        Run(in_query, in_spelling, context);
        Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome outcome;
        m_client->FetchStreamResults(context, outcome);
        const std::string body = Aws::Http::TakeResponseBody(outcome.GetResult().GetPayload());
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < body.size();)
        {
            // The last line may lack its line feed, and a closing one adds no empty line: "a\nb"
            // and "a\nb\n" both give two lines.
            const std::size_t feed = body.find('\n', at);
            const std::size_t end = (std::string::npos == feed) ? body.size() : feed;
            lines.push_back(body.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    std::unique_ptr<LocalDivero::Script> m_script;
    std::unique_ptr<AOClient> m_client;
};
}  // namespace

TEST_F(AOInPlaceReadersService, ThePagesTheServiceWritesAreReadInPlaceAsTheModelReadsThem)
{
    for (const char* spelling : SPELLINGS)
    {
        for (const Query& query : QUERIES)
        {
            SCOPED_TRACE(std::string(query.name) + ", " + spelling);
            const std::string page = FirstPage(query, spelling);
            AOPageText text;
            // The cells of all rows lie in one flat vector. The row starts hold one entry more
            // than there are rows: two rows of two columns give 0, 2, 4, and row 1 is the cells
            // from 2 up to 4.
            std::vector<AOCell> values;
            std::vector<std::size_t> rowStarts;
            ASSERT_TRUE(ReadPageRows(page, text, values, rowStarts)) << page;
            Rows rows;
            for (std::size_t row = 0; row + 1 < rowStarts.size(); ++row)
            {
                rows.emplace_back(Shown(std::vector<AOCell>(values.begin() + rowStarts[row],
                                                            values.begin() + rowStarts[row + 1])));
            }
            EXPECT_EQ(ModelRows(page), rows);
            // Shows that the page really took the intended path: without a backslash in it, the
            // escaped query would prove nothing about escapes.
            EXPECT_EQ(query.hasEscapes, std::string::npos != page.find('\\')) << page;
        }
    }
}

TEST_F(AOInPlaceReadersService, ThePlainRowsOfAPageAreReadByThePlainScan)
{
    for (const char* spelling : SPELLINGS)
    {
        SCOPED_TRACE(spelling);
        const Query& query = QUERIES[0];
        const std::string page = FirstPage(query, spelling);
        const char* const member = std::strstr(page.c_str(), "\"Rows\":[");
        ASSERT_NE(nullptr, member) << page;
        // Skips the 8 characters of "Rows":[ to stand on the first row.
        const char* at = member + 8;
        const char* const end = page.data() + page.size();
        Rows rows;
        // Each turn starts at a row's opening and ends past the comma that follows it, so a
        // closing bracket here ends the array. A row the scan refuses gives null, which must stop
        // the test before the pointer is read again.
        while (']' != *at)
        {
            std::vector<AOCell> values;
            at = ReadPlainRow(at, end, values);
            ASSERT_NE(nullptr, at) << "row " << rows.size() << " of " << page;
            rows.push_back(Shown(values));
            at += (',' == *at) ? 1 : 0;
        }
        // The header row and the three rows of the table.
        ASSERT_EQ(4u, rows.size());
        EXPECT_EQ(ModelRows(page), rows);
    }
}

TEST_F(AOInPlaceReadersService, TheStreamLinesTheServiceWritesAreScannedPlainUnlessEscaped)
{
    for (const char* spelling : SPELLINGS)
    {
        for (const Query& query : QUERIES)
        {
            SCOPED_TRACE(std::string(query.name) + ", " + spelling);
            // An empty body gives no lines, which the count below rejects.
            const std::vector<std::string> lines = FirstStreamLines(query, spelling);
            // The metadata line, the header line, the rows.
            ASSERT_LE(5u, lines.size());
            std::size_t escaped = 0;
            // Starts at 1 because the metadata line is not a row.
            for (std::size_t i = 1; i < lines.size(); ++i)
            {
                const std::string& line = lines[i];
                SCOPED_TRACE(line);
                EXPECT_TRUE(IsStreamRowLine(line.data(), line.size()));
                const std::vector<std::string> expected = Orlek::Fuzz::DocumentRowValues(line);
                // Without this, two readers that both found nothing would count as agreeing.
                EXPECT_FALSE(expected.empty());
                std::vector<AOCell> values;
                const char* const read = ReadPlainRow(line.data(), line.data() + line.size(), values);
                if (std::string::npos == line.find('\\'))
                {
                    // The scan must consume the whole line, not just find a valid row at its
                    // start.
                    EXPECT_EQ(line.data() + line.size(), read);
                    EXPECT_EQ(expected, Shown(values));
                }
                else
                {
                    // Escapes are the event reader's, which must give what a document gives.
                    ++escaped;
                    // On an escape the scan gives up completely: it returns null and leaves no
                    // partial cells behind.
                    EXPECT_EQ(nullptr, read);
                    EXPECT_TRUE(values.empty());
                }
                EXPECT_EQ(expected, Orlek::Fuzz::StreamRowValues(line));
            }
            // Of the four scripted rows, those with quotes, control characters or backslashes are
            // escaped. The row with the accented letter and the symbols is written as it is, which
            // leaves three.
            EXPECT_EQ(query.hasEscapes ? 3u : 0u, escaped);
        }
    }
}
