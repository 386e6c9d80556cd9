// The poll schedule, the composed error text with its SQLSTATE, and the raw page buffer.
#include "Divero/AOErrorMatchers.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/API/AOPollSchedule.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek::Divero;

namespace
{
// Collects the waits a poll loop would make, one for each round.
std::vector<std::uint32_t> Intervals(std::uint32_t in_min, std::uint32_t in_max, std::uint32_t in_multiplier,
                                     int in_count)
{
    AOPollSchedule schedule(in_min, in_max, in_multiplier);
    std::vector<std::uint32_t> intervals;
    for (int i = 0; i < in_count; ++i)
    {
        // Read before growing, so the first entry is the minimum itself.
        intervals.push_back(schedule.GetIntervalMs());
        schedule.Grow();
    }
    return intervals;
}

// Returns the text that CreateErrorMessage writes into its last argument, so that a test can
// compare it in one expression.
std::string ErrorText(std::int32_t in_type, std::int32_t in_code, const std::string& in_name,
                      const std::string& in_message)
{
    std::string text;
    CreateErrorMessage(in_type, in_code, in_name, in_message, text);
    return text;
}
}  // namespace

TEST(AOPollScheduleTest, DefaultsSettleAt2560Milliseconds)
{
    const std::vector<std::uint32_t> expected = {5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560, 2560, 2560};
    // Nine doublings lead from 5 to 5 * 512 = 2560, and there growth stops, although the maximum
    // passed in, 1800000, is far from reached.
    EXPECT_EQ(expected, Intervals(5, 1800000, 2, 12));
}

TEST(AOPollScheduleTest, ASmallMaximumIsReached)
{
    const std::vector<std::uint32_t> expected = {1000, 3000, 9000, 27000, 60000, 60000};
    // 27000 * 3 would be 81000, which is above the maximum, so the interval becomes exactly 60000
    // and stays there.
    EXPECT_EQ(expected, Intervals(1000, 60000, 3, 6));
}

TEST(AOClientErrorsTest, ComposesOnlyThePartsThatAreThere)
{
    EXPECT_EQ(
        "Divero Error No: 130, HTTP Response Code: 500, Exception Name: InternalServerException, "
        "Error Message: boom",
        ErrorText(130, 500, "InternalServerException", "boom"));
    // An error type of 0, a response code of -1 and an empty name each drop their part, along with
    // its separator.
    EXPECT_EQ("Error Message: boom", ErrorText(0, -1, "", "boom"));
    EXPECT_EQ("Error Message: boom", ErrorText(AO_NO_ERROR_TYPE, 0, "", "boom"));
    // The message part is the exception: its label stays even when the message is empty.
    EXPECT_EQ("Exception Name: X, Error Message: ", ErrorText(-1, -1, "X", ""));
}

TEST(AOClientErrorsTest, ChoosesTheStateBySyntaxAuthenticationAndConnection)
{
    struct Case
    {
        std::int32_t type;
        const char* message;
        // Whether the connection was already established. Authentication and connection states are
        // given only before that.
        bool connected;
        const char* state;
    };
    // Syntax errors are recognised by their text in either letter case and give 42000 whether
    // connected or not. Type 17 gives 28000 before the connection stands and HY000 after it. The
    // endpoint text gives 08001 only together with type 99 and only while not connected; the same
    // text without an error type stays HY000.
    const Case cases[] = {
        {AO_NO_ERROR_TYPE, "syntax_error: line 1:1", false, "42000"},
        {AO_NO_ERROR_TYPE, "SYNTAX_ERROR: line 1:1", true, "42000"},
        {17, "The security token included in the request is invalid.", false, "28000"},
        {17, "The security token included in the request is invalid.", true, "HY000"},
        {21, "bad signature", false, "28000"},
        {0, "incomplete", false, "28000"},
        {3, "InvalidClientTokenId", false, "HY000"},
        {15, "AccessDenied", false, "HY000"},
        {130, "boom", false, "HY000"},
        {99, "Unable to connect to endpoint 127.0.0.1:1: refused", false, "08001"},
        {99, "Unable to connect to endpoint 127.0.0.1:1: refused", true, "HY000"},
        {AO_NO_ERROR_TYPE, "Unable to connect to endpoint 127.0.0.1:1: refused", false, "HY000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.message) + (c.connected ? " connected" : ""));
        // No execution context is passed here, so the state depends on type, message and
        // connection alone.
        DiveroTest::ExpectError([&]
                                { ThrowDiveroClientError(c.type, 400, "", c.message, nullptr, c.connected); },
                                c.state, "AODiveroClientError");
    }
}

TEST(AOClientErrorsTest, NamesTheExecutionIdEvenWhenThereIsNoneYet)
{
    // A fresh context has an empty execution id, and the suffix is still written, with nothing
    // after its colon.
    AOExecutionContext context;
    std::vector<std::string> params = {"Error Message: SYNTAX_ERROR: x [Execution ID: ]"};
    DiveroTest::ExpectError(
        [&] { ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "", "SYNTAX_ERROR: x", &context, true); }, "42000",
        "AODiveroClientError", &params);
    // The same context is used again, so the text has to pick up the id it holds at the time of
    // the throw.
    context.m_queryExecutionId = "q-1";
    params = {"Divero Error No: 135, HTTP Response Code: 400, Error Message: slow [Execution ID: q-1]"};
    DiveroTest::ExpectError([&] { ThrowDiveroClientError(135, 400, "", "slow", &context, true); }, "HY000",
                            "AODiveroClientError", &params);
}

TEST(AOResultSetBufferTest, CutsTheTokenOutOfTheRawAnswer)
{
    struct Case
    {
        std::string body;
        const char* token;
    };
    // A long run of the letter that NextToken begins with, put ahead of the real member to give
    // the search many false starts.
    const std::string capitals(200, 'N');
    // The token is found by its exact characters, without parsing. A quoted NextToken inside a
    // value has escaped quotes and is passed over. A token with no closing quote runs to the end
    // of the body, as in cut-off, and blanks around the colon mean no match, which gives an empty
    // token.
    const Case cases[] = {
        {R"({"NextToken":"abc","ResultSet":{}})", "abc"},
        {R"("NextToken":"first)", "first"},
        {R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":")" + capitals + R"("}]}]},"NextToken":"after-capitals"})",
         "after-capitals"},
        {R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"N\"NextToken\":\"no")" + capitals +
             R"("}]}]},"NextToken":"past-a-quoted-member"})",
         "past-a-quoted-member"},
        {R"({"ResultSet":{},"NextToken":"last"})", "last"},
        {R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"\"NextToken\":\"no"}]}]},""NextToken":"yes"})",
         "yes"},
        {R"({"ResultSet":{},"NextToken":"cut-off)", "cut-off"},
        {R"({"ResultSet":{},"NextToken" : "spaced"})", ""},
        {R"({"ResultSet":{}})", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body.substr(0, 120));
        AOResultSetBuffer buffer(nullptr);
        buffer.GetRawResponseBody() = c.body;
        // Starts with a leftover value, so the cases that expect an empty token also prove that
        // the argument is cleared.
        std::string token = "stale";
        buffer.GetTokenFromUnparsedResp(token);
        EXPECT_EQ(c.token, token);
    }
}

TEST(AOResultSetBufferTest, ParsesOnceWhenTheRowsAreAskedFor)
{
    Orlek::Fake::RecordingLogger log(Orlek::Support::LOG_TRACE);
    AOResultSetBuffer buffer(&log);
    // The body is filled in through a reference, as a fetch would leave it; nothing is parsed at
    // this point.
    buffer.GetRawResponseBody() =
        R"({"UpdateCount":0,"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"n"}]},{"Data":[{"VarCharValue":"1"}]}],)"
        R"("ResultSetMetadata":{"ColumnInfo":[{"Name":"n","Type":"bigint"}]}}})";
    buffer.GetHttpResponseCode() = 200;
    EXPECT_FALSE(buffer.IsParsed());
    // The first call parses the body, and the second has to answer from what was parsed. The row
    // holding the column name counts too, which makes two.
    EXPECT_EQ(2u, buffer.GetNumRows());
    EXPECT_EQ(2u, buffer.GetNumRows());
    int parses = 0;
    for (const std::string& text : log.Texts(Orlek::Support::LOG_TRACE))
    {
        // Counts parses by the exact text of a trace line, so rewording that line in the buffer
        // would break this test.
        parses += (text == "Begin parsing JSON result.") ? 1 : 0;
    }
    EXPECT_EQ(1, parses);
    const auto& rows = buffer.GetOutcome(true).GetResult().GetResultSet().GetRows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("1", rows[1].GetData()[0].GetVarCharValue());
    EXPECT_TRUE(buffer.GetOutcome(false).IsSuccess());
}

TEST(AOResultSetBufferTest, AnEmptyBodyIsAnEmptyPage)
{
    AOResultSetBuffer buffer(nullptr);
    // An empty body is not a JSON error here: it yields no rows and still counts as parsed.
    EXPECT_EQ(0u, buffer.GetNumRows());
    EXPECT_TRUE(buffer.IsParsed());
}

TEST(AOResultSetBufferTest, ABodyThatIsNotJsonIsAnErrorNamingTheExecution)
{
    AOResultSetBuffer buffer(nullptr);
    // Set before the parse, because the error thrown there has to name this id.
    buffer.SetQueryExecutionId("q-7");
    buffer.GetRawResponseBody() = R"({"ResultSet":{"Rows":[{"Data":[{"VarCha)";
    try
    {
        buffer.GetNumRows();
        // Reached only if the cut body was accepted.
        ADD_FAILURE() << "a cut page parsed";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ("HY000", DiveroTest::StateOf(e));
        EXPECT_EQ("AODiveroClientError", DiveroTest::Utf8Of(e.GetMessageKeyOrText()));
        // Stops the test here if the count differs, since the next line indexes the first
        // parameter.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        const std::string text = DiveroTest::Utf8Of(e.GetMessageParams()[0]);
        EXPECT_NE(std::string::npos, text.find(" [Execution ID: q-7]")) << text;
    }
}

TEST(AOResultSetBufferTest, AStoredFetchErrorIsThrownOnce)
{
    AOResultSetBuffer buffer(nullptr);
    // With nothing stored, the check does nothing.
    EXPECT_NO_THROW(CheckAndThrowFetchError(buffer));
    // The buffer takes over the allocated exception and holds it until the check throws it.
    buffer.GetFetchError().Attach(new Orlek::Support::ErrorException(
        MakeAOError(Orlek::Support::DIAG_GENERAL_ERROR, "AODiveroClientError", {"Error Message: x"})));
    DiveroTest::ExpectError([&] { CheckAndThrowFetchError(buffer); }, "HY000", "AODiveroClientError");
    // Throwing also empties the holder, which is why the second check passes.
    EXPECT_EQ(nullptr, buffer.GetFetchError().Get());
    EXPECT_NO_THROW(CheckAndThrowFetchError(buffer));
}

namespace
{
// The rows as the outcome holds them: each value's text, "<NULL>" for an unset one.
std::vector<std::vector<std::string>> OutcomeRows(const std::string& in_body)
{
    // The reference reading: the rows come from the parsed outcome, and ReadRows below is compared
    // against them.
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_body;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
    {
        rows.emplace_back();
        for (const auto& datum : row.GetData())
        {
            // The marker keeps a NULL apart from an empty string, which would otherwise look the
            // same in the comparison.
            rows.back().push_back(datum.VarCharValueHasBeenSet() ? datum.GetVarCharValue() : "<NULL>");
        }
    }
    return rows;
}

// Reads the same page through the cells: ReadRows gives the number of rows, then GetRowValues
// gives each row's cells and their count.
std::vector<std::vector<std::string>> ReadRows(const std::string& in_body)
{
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_body;
    // The row count sizes the vector, so a row without cells still appears as an empty entry.
    std::vector<std::vector<std::string>> rows(buffer.ReadRows());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::size_t count = 0;
        const AOCell* values = buffer.GetRowValues(i, count);
        for (std::size_t j = 0; j < count; ++j)
        {
            // A null text pointer is a NULL value. The text is taken by its length and not up to a
            // terminator, so a wrong length would show in the comparison.
            rows[i].push_back((nullptr == values[j].m_text)
                                  ? std::string("<NULL>")
                                  : std::string(values[j].m_text, static_cast<std::size_t>(values[j].m_length)));
        }
    }
    return rows;
}
}  // namespace

TEST(AOResultSetBufferTest, RowsReadFromThePageAreTheOutcomesRows)
{
    // Spellings, missing, null and non-string values, duplicates and shapes that are not rows.
    const char* const bodies[] = {
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"a"},{},{"VarCharValue":null}]},{"Data":[]}]}})",
        R"({"ResultSet":{"Rows":[{"data":[{"varCharValue":"l"}],"Data":[{"VarCharValue":"U"}]}]}})",
        R"({"ResultSet":{"Rows":[{"data":null,"Data":[{"VarCharValue":"U"}]}]}})",
        R"({"ResultSet":{"Rows":[{"data":5,"Data":[{"VarCharValue":"U"}]}]}})",
        R"({"ResultSet":{"Rows":[{"Data":[{"varCharValue":null,"VarCharValue":"v"},{"VarCharValue":7}]}]}})",
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"1"},{"VarCharValue":true},{"VarCharValue":{}}]}]}})",
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"a","VarCharValue":"b"}]}]}})",
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"x"}]}],"Rows":[]}})",
        R"({"ResultSet":{"Rows":[7,"s",null,[],{"Data":[1,"d",null,[{"VarCharValue":"n"}]]}]}})",
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"a\u0000b\n\"c"}]}]}})",
        R"({"ResultSet":{"Rows":{}}})",
        R"({"ResultSet":[{"Rows":[{"Data":[{"VarCharValue":"x"}]}]}]})",
        R"({"ResultSet":null,"NextToken":"t"})",
        R"({"resultSet":{"Rows":[{"Data":[{"VarCharValue":"x"}]}]}})",
        R"({"ResultSet":{"rows":[{"Data":[{"VarCharValue":"x"}]}]}})",
        R"([{"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"x"}]}]}}])",
        R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"1"}]},{"Data":[{"VarCharValue":"2"}]}]}})",
        "",
    };
    // Copied into a vector so that a built body can join them. Its number is 1 with 400 zeros and
    // the exponent -500, which is 10 to the power -100: the digits alone exceed a double, but the
    // value fits.
    std::vector<std::string> cases(std::begin(bodies), std::end(bodies));
    // A number the JSON reader refuses at first and reads once it is rewritten.
    cases.push_back(R"({"UpdateCount":1)" + std::string(400, '0') +
                    R"(e-500,"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"big"}]}]}})");
    for (const std::string& body : cases)
    {
        SCOPED_TRACE(body.substr(0, 120));
        // No expected rows are written out; the two ways of reading only have to agree, even on
        // odd shapes.
        EXPECT_EQ(OutcomeRows(body), ReadRows(body));
    }
}

TEST(AOResultSetBufferTest, RowsOfAPageThatIsNotJsonFailAsTheOutcomeDoes)
{
    // The 600 brackets are balanced, so this body can fail only for its nesting depth, whereas the
    // other one is cut short.
    const std::string deep = "{\"ResultSet\":" + std::string(600, '[') + std::string(600, ']') + "}";
    for (const std::string& body : {std::string(R"({"ResultSet":{"Rows":[{"Data":[{"VarCha)"), deep})
    {
        std::string outcomeError;
        std::string rowsError;
        try
        {
            OutcomeRows(body);
        }
        catch (const Orlek::Support::ErrorException& e)
        {
            outcomeError = DiveroTest::Utf8Of(e.GetMessageParams().at(0));
        }
        try
        {
            ReadRows(body);
        }
        catch (const Orlek::Support::ErrorException& e)
        {
            rowsError = DiveroTest::Utf8Of(e.GetMessageParams().at(0));
        }
        // If neither reading threw, both texts would be empty and equal, so this check is needed
        // beside the comparison.
        EXPECT_FALSE(rowsError.empty());
        EXPECT_EQ(outcomeError, rowsError);
    }
}

namespace
{
// A page's rows, or the text of the error reading them threw.
struct PageReading
{
    std::vector<std::vector<std::string>> rows;
    // Empty when the reading succeeded.
    std::string error;

    // Two readings agree only if both the rows and the error text match.
    bool operator==(const PageReading& in_other) const
    {
        return (rows == in_other.rows) && (error == in_other.error);
    }
};

// Turns a reading that may throw into a value, so that successes and failures can be compared
// alike.
template <typename Read>
PageReading ReadingOf(Read in_read)
{
    PageReading reading;
    try
    {
        // Assigned only after in_read has returned, so a reading that throws leaves rows empty
        // even if it had got through some of them.
        reading.rows = in_read();
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        reading.error = DiveroTest::Utf8Of(e.GetMessageParams().at(0));
    }
    return reading;
}

// The rows of a page whose outcome was asked for first, as for the first page of a result; they
// outlive the outcome, which a failed fetch into the buffer replaces.
std::vector<std::vector<std::string>> ReadRowsAfterOutcome(const std::string& in_body)
{
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_body;
    // Parses the page into the outcome before the rows are asked for, the opposite order to
    // ReadRows above.
    buffer.GetOutcome(true);
    std::vector<std::vector<std::string>> rows(buffer.ReadRows());
    // Replaces the outcome between reading the rows and using them. Cells that pointed into the
    // old outcome would dangle from here on.
    buffer.GetOutcome(false) = AOQueryResultsOutcome();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::size_t count = 0;
        const AOCell* values = buffer.GetRowValues(i, count);
        for (std::size_t j = 0; j < count; ++j)
        {
            rows[i].push_back((nullptr == values[j].m_text) ? std::string("<NULL>")
                                                             : std::string(values[j].m_text, values[j].m_length));
        }
    }
    return rows;
}
}  // namespace

TEST(AOResultSetBufferTest, PagesReadInPlaceGiveTheOutcomesRowsAndErrors)
{
    using Rows = std::vector<std::vector<std::string>>;
    // A fragment without outer braces, so the cases can place it before or after other members.
    // Its two rows use the two spellings of the member names.
    const std::string plainRows = R"("Rows":[{"Data":[{"VarCharValue":"a"},{}]},{"data":[{"varCharValue":"b"}]}])";
    // Holds a nested array and a number, so the reader has to step over more than plain strings.
    const std::string metadata = R"("ResultSetMetadata":{"ColumnInfo":[{"Name":"c","Type":"varchar","Precision":8}]})";
    const std::string page = R"({"UpdateCount":0,"ResultSet":{)" + plainRows + "," + metadata + R"(},"NextToken":"t"})";
    struct Case
    {
        const char* name;
        std::string body;
        Rows rows;
        // A failing page is expected to give no rows at all, even if its rows were complete before
        // the bad part.
        bool fails;
    };
    // The first 60 bytes end inside the first VarCharValue name, and dropping the last 30 cuts
    // into the metadata after complete rows; both must fail. A raw tab inside a value fails, while
    // the escaped one is read. 123456789012345678901 is too long for 64 bits but still a double,
    // so it passes; 1e400 is beyond a double and fails. Of two result sets, the first one counts.
    const Case cases[] = {
        {"plain rows in both spellings", page, {{"a", "<NULL>"}, {"b"}}, false},
        {"a byte order mark before the page", "\xEF\xBB\xBF" + page, {{"a", "<NULL>"}, {"b"}}, false},
        {"escapes in strings",
         R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"a\"b\\c\/\u00e9\n"},{"VarCharValue":"\ud83d\ude00"}]}]}})",
         {{"a\"b\\c/\xC3\xA9\n", "\xF0\x9F\x98\x80"}}, false},
        {"an escape after plain rows",
         R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"p"}]},{"Data":[{"VarCharValue":"q\t"}]}]}})",
         {{"p"}, {"q\t"}}, false},
        {"empty Data and empty Rows",
         R"({"ResultSet":{"Rows":[{"Data":[]},{"data":[]}]}})", {{}, {}}, false},
        {"no rows at all", R"({"UpdateCount":0,"ResultSet":{"Rows":[],)" + metadata + "}}", {}, false},
        {"NULL cells as a missing or null VarCharValue",
         R"({"ResultSet":{"Rows":[{"Data":[{},{"VarCharValue":null},{"Other":"x"},{"varCharValue":null}]}]}})",
         {{"<NULL>", "<NULL>", "<NULL>", "<NULL>"}}, false},
        {"members in an unexpected order",
         R"({"NextToken":"t",)" + metadata + R"(,"ResultSet":{)" + metadata + "," + plainRows + R"(},"UpdateCount":3})",
         {{"a", "<NULL>"}, {"b"}}, false},
        {"blanks between the tokens",
         "{ \"ResultSet\" : { \"Rows\" : [ { \"Data\" : [ { \"VarCharValue\" : \"x\" } , { } ] } ] } }",
         {{"x", "<NULL>"}}, false},
        {"plain rows of a member that is not the result set",
         R"({"Other":{"Rows":[{"Data":[{"VarCharValue":"decoy"}]}]},"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"real"}]}]}})",
         {{"real"}}, false},
        {"a second result set after the plain rows",
         R"({"ResultSet":{"Rows":[{"Data":[{"VarCharValue":"first"}]}]},"ResultSet":{"Rows":[]}})", {{"first"}}, false},
        {"a number the model reads a slower way",
         R"({"UpdateCount":123456789012345678901,"ResultSet":{)" + plainRows + "}}", {{"a", "<NULL>"}, {"b"}}, false},
        {"a page cut inside its rows", page.substr(0, 60), {}, true},
        {"a page cut after its rows", page.substr(0, page.size() - 30), {}, true},
        {"a control character in a value",
         "{\"ResultSet\":{\"Rows\":[{\"Data\":[{\"VarCharValue\":\"a\tb\"}]}]}}", {}, true},
        {"a number beyond the doubles", R"({"UpdateCount":1e400,"ResultSet":{)" + plainRows + "}}", {}, true},
        {"a NUL byte and deep nesting after the page", page + std::string(1, '\0') + std::string(600, '['), {},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows are read with no outcome asked for beforehand; the other two readings are
        // measured against this one.
        const PageReading inPlace = ReadingOf([&] { return ReadRows(c.body); });
        EXPECT_EQ(c.rows, inPlace.rows);
        // Prints the error text if a page fails, or succeeds, against expectation.
        EXPECT_EQ(c.fails, !inPlace.error.empty()) << inPlace.error;
        EXPECT_TRUE(ReadingOf([&] { return OutcomeRows(c.body); }) == inPlace);
        // Having built the outcome first must change neither the rows nor the error text.
        EXPECT_TRUE(ReadingOf([&] { return ReadRowsAfterOutcome(c.body); }) == inPlace);
    }
}
