/*
 * Feeds SQL text to ODBCEscaper and checks the rewritten text. The escaper hands the escapes and
 * parameter markers it recognises to a replacer; the one used in most tests records the call and
 * answers with a readable rendering, so a single string comparison shows what was recognised, with
 * which arguments and in what nesting. Later tests cover the ways a scan can end early, by an
 * exception from the replacer, by a limit or by an interruption, and hold the processor time of
 * long texts to a bound.
 */
#include "Support/ErrorException.h"
#include "Support/ODBCEscaper.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// The length is passed explicitly and narrowed to 32 bits, so texts have to stay below 2 GiB; the
// largest here is about 8 MiB.
orlek_wstring Utf8(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

std::string ToUtf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Records every call and answers with a readable rendering of it:
// parameters become "@n", everything else "<KIND:arg|arg>".
class RecordingReplacer : public ODBCEscaper::IReplacer
{
public:
    // One call as the replacer saw it, with the arguments copied to UTF-8 so that they don't
    // depend on the escaper's own list.
    struct Call
    {
        ODBCEscaper::ESC_TYPE type;
        std::vector<std::string> args;
    };

    // Stores the call before answering, so m_calls keeps the order in which the escaper asked.
    orlek_wstring operator()(ODBCEscaper::ESC_TYPE in_type, std::vector<orlek_wstring>& io_args) override
    {
        Call call;
        call.type = in_type;
        for (const orlek_wstring& arg : io_args)
        {
            call.args.push_back(ToUtf8(arg));
        }
        m_calls.push_back(call);
        if (ODBCEscaper::PARAM == in_type)
        {
            return Utf8("@" + std::to_string(++m_params));
        }
        std::string answer = std::string("<") + ODBCEscaper::type_name[in_type] + ":";
        // The separator goes before every argument but the first, so an empty last argument stays
        // visible: {fn NOW()} passes "NOW" and "" and gives <FN:NOW|>, while {fn PI} passes a
        // single argument and gives <FN:PI>.
        for (std::size_t i = 0; i < call.args.size(); ++i)
        {
            answer += (0 == i ? "" : "|") + call.args[i];
        }
        return Utf8(answer + ">");
    }

    std::vector<Call> m_calls;
    // Runs on over all texts given to the same replacer: a second text continues the numbering of
    // the first.
    int m_params = 0;
};

struct RewriteCase
{
    const char* input;
    const char* output;
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase>
{
};

// Builds a new escaper for each text, while the caller's replacer keeps its calls and its count
// from one text to the next.
std::string Rewrite(const std::string& in_text, RecordingReplacer& io_replacer)
{
    ODBCEscaper escaper;
    return ToUtf8(escaper.Apply(io_replacer, Utf8(in_text)));
}
}  // namespace

TEST_P(RewriteTest, RewritesThroughTheReplacer)
{
    RecordingReplacer replacer;
    EXPECT_EQ(GetParam().output, Rewrite(GetParam().input, replacer));
}

// A blank is put in when an escape follows a word directly, as in SELECT{fn NOW()}, but not after
// a parenthesis; blanks after a date literal are dropped. CONVERT counts only as a whole word with
// the parenthesis right behind it. After an unknown clause such as {x}, or an unclosed bracket or
// comment, the rest of the text stays as it was, markers included. In E'a\' ? 'b' the escaped
// quote lets the string run on to the quote before b; E'a\' ? has no further quote, so the string
// ends at the second one and the marker counts.
INSTANTIATE_TEST_SUITE_P(
    Escapes, RewriteTest,
    ::testing::Values(
        RewriteCase{"SELECT 1 FROM t", "SELECT 1 FROM t"},
        RewriteCase{"SELECT * FROM t WHERE a = ?", "SELECT * FROM t WHERE a = @1"},
        RewriteCase{"SELECT '?{' , \"?{\", `?{`, [?{], E'\\'?{' -- ?{\n/* ? { */ ?",
                    "SELECT '?{' , \"?{\", `?{`, [?{], E'\\'?{' -- ?{\n/* ? { */ @1"},
        RewriteCase{"{fn NOW()}", "<FN:NOW|>"}, RewriteCase{"{fn PI}", "<FN:PI>"},
        RewriteCase{"{fn CONCAT(a, {fn UCASE(b)})}", "<FN:CONCAT|a|<FN:UCASE|b>>"},
        RewriteCase{"{fn LEFT(f(a, b), 2)}", "<FN:LEFT|f(a, b)|2>"},
        RewriteCase{"SELECT{fn NOW()}", "SELECT <FN:NOW|>"}, RewriteCase{"({fn NOW()})", "(<FN:NOW|>)"},
        RewriteCase{"{d '2020-01-01'}", "<DATE:'2020-01-01'>"},
        RewriteCase{"{D '2020-01-01'}", "<DATE:'2020-01-01'>"},
        RewriteCase{"{t '10:00:00'}", "<TIME:'10:00:00'>"},
        RewriteCase{"{ts '2020-01-01 10:00:00'}", "<TIMESTAMP:'2020-01-01 10:00:00'>"},
        RewriteCase{"{guid 'ab-cd'}", "<GUID:'ab-cd'>"}, RewriteCase{"{escape '\\'}", "<ESCAPE:'\\'>"},
        RewriteCase{"{interval -'1' day}", "<INTERVAL:-'1' day>"},
        RewriteCase{"WHERE d = {d '2020-01-01'}  AND x", "WHERE d = <DATE:'2020-01-01'>AND x"},
        RewriteCase{"{oj a LEFT OUTER JOIN b ON a.k = b.k}", "<OUTERJOIN:a LEFT OUTER JOIN b ON a.k = b.k>"},
        RewriteCase{"{call p(?, ?)}", "<CALL:p|@1|@2>"}, RewriteCase{"{?=call p}", "<RESULT:p>"},
        RewriteCase{"{call [s].[p]}", "<CALL:[s].[p]>"},
        RewriteCase{"{fn f(x) tail ? {}", "<FN:f|x> tail ? {"},
        RewriteCase{"x LIKE 'a!%' ESCAPE '!'", "x LIKE <LIKEESCAPE:'a!%'|'!'>"},
        RewriteCase{"x LIKE 'a!%' {escape '!'}", "x LIKE <LIKEESCAPE:'a!%'|'!'>"},
        RewriteCase{"x like 'a%'", "x LIKE 'a%'"},
        RewriteCase{"x LIKE ? ESCAPE ?", "x LIKE <LIKEESCAPE:@1|@2>"},
        RewriteCase{"x LIKE y AND z LIKE 'a!%' ESCAPE '!'", "x LIKE y AND z LIKE <LIKEESCAPE:'a!%'|'!'>"},
        RewriteCase{"CONVERT(a, SQL_INTEGER)", "<FUNC:CONVERT|a|SQL_INTEGER>"},
        RewriteCase{"convert(a,SQL_INTEGER)", "<FUNC:convert|a|SQL_INTEGER>"},
        RewriteCase{"CONVERT (a, SQL_INTEGER)", "CONVERT (a, SQL_INTEGER)"},
        RewriteCase{"XCONVERT(a)", "XCONVERT(a)"},
        RewriteCase{"CONVERT(CASE WHEN a LIKE 'x' THEN 1 END, SQL_INTEGER)",
                    "<FUNC:CONVERT|CASE WHEN a LIKE 'x' THEN 1 END|SQL_INTEGER>"},
        RewriteCase{"SELECT {x} ? {fn NOW()}", "SELECT {x} ? {fn NOW()}"},
        RewriteCase{"{fn f(a} CONVERT(b, SQL_CHAR)", "<FN:f|a> <FUNC:CONVERT|b|SQL_CHAR>"},
        RewriteCase{"{oj a JOIN b ON CONVERT(a.k, SQL_CHAR) = b.k}",
                    "<OUTERJOIN:a JOIN b ON <FUNC:CONVERT|a.k|SQL_CHAR> = b.k>"},
        RewriteCase{"SELECT {fn f(a, b", "SELECT {fn f(a, b"},
        RewriteCase{"E'a\\\\' ? 'b'", "E'a\\\\' @1 'b'"}, RewriteCase{"E'a\\' ? 'b'", "E'a\\' ? 'b'"},
        RewriteCase{"E'a\\' ?", "E'a\\' @1"}, RewriteCase{"x [a] ? [b ? {fn f()}", "x [a] @1 [b ? {fn f()}"},
        RewriteCase{"/**/ ? /*/ ? */ ? /* ? {fn f()}", "/**/ @1 /*/ ? */ @2 /* ? {fn f()}"},
        RewriteCase{"/* a **/ ? /* b *", "/* a **/ @1 /* b *"},
        RewriteCase{"SELECT CONVERT(a, {fn g(b", "SELECT CONVERT(a, {fn g(b"}));

TEST(ODBCEscaperTest, NestedFunctionsAreReplacedInnermostFirst)
{
    RecordingReplacer replacer;
    EXPECT_EQ("<FN:CONCAT|a|<FN:UCASE|b>>", Rewrite("{fn CONCAT(a, {fn UCASE(b)})}", replacer));
    // The inner call has to come first because its answer is an argument of the outer one: CONCAT
    // receives <FN:UCASE|b> and never sees the text {fn UCASE(b)}.
    ASSERT_EQ(2u, replacer.m_calls.size());
    EXPECT_EQ(ODBCEscaper::FN, replacer.m_calls[0].type);
    EXPECT_EQ((std::vector<std::string>{"UCASE", "b"}), replacer.m_calls[0].args);
    EXPECT_EQ(ODBCEscaper::FN, replacer.m_calls[1].type);
    EXPECT_EQ((std::vector<std::string>{"CONCAT", "a", "<FN:UCASE|b>"}), replacer.m_calls[1].args);
}

// The braced escape clause belongs to the LIKE before it and must not be reported a second time as
// an ESCAPE of its own.
TEST(ODBCEscaperTest, LikeEscapeGivesOneCall)
{
    RecordingReplacer replacer;
    Rewrite("x LIKE 'a!%' {escape '!'}", replacer);
    ASSERT_EQ(1u, replacer.m_calls.size());
    EXPECT_EQ(ODBCEscaper::LIKEESCAPE, replacer.m_calls[0].type);
    EXPECT_EQ((std::vector<std::string>{"'a!%'", "'!'"}), replacer.m_calls[0].args);
}

TEST(ODBCEscaperTest, ParameterGetsAnEmptyArgumentListOutsideEscapes)
{
    RecordingReplacer replacer;
    Rewrite("SELECT * FROM t WHERE a = ? AND b = '?'", replacer);
    // The question mark inside the quotes is plain text, so only the first one is reported.
    ASSERT_EQ(1u, replacer.m_calls.size());
    EXPECT_EQ(ODBCEscaper::PARAM, replacer.m_calls[0].type);
    EXPECT_TRUE(replacer.m_calls[0].args.empty());
}

// Null and empty stay distinct: a null text comes back null, an empty one comes back empty but not
// null.
TEST(ODBCEscaperTest, NullAndEmptyTextsAreReturnedWithoutCalls)
{
    RecordingReplacer replacer;
    ODBCEscaper escaper;
    EXPECT_TRUE(escaper.Apply(replacer, orlek_wstring()).IsNull());
    const orlek_wstring empty = escaper.Apply(replacer, Utf8(""));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(replacer.m_calls.empty());
}

// Nothing of the first text may linger in the escaper and show up in the second.
TEST(ODBCEscaperTest, OneEscaperServesManyTexts)
{
    RecordingReplacer replacer;
    ODBCEscaper escaper;
    EXPECT_EQ("<FN:NOW|>", ToUtf8(escaper.Apply(replacer, Utf8("{fn NOW()}"))));
    EXPECT_EQ("a @1", ToUtf8(escaper.Apply(replacer, Utf8("a ?"))));
}

// Apply has to let the replacer's exception out with its message key intact, and the escaper must
// work again afterwards, which the last lines check with a new text.
TEST(ODBCEscaperTest, ReplacerExceptionPassesUnchanged)
{
    class Refusing : public ODBCEscaper::IReplacer
    {
    public:
        orlek_wstring operator()(ODBCEscaper::ESC_TYPE, std::vector<orlek_wstring>&) override
        {
            throw ErrorException(DIAG_GENERAL_ERROR, 101, orlek_wstring("AOUnsupportedScalarFn"));
        }
    } refusing;
    ODBCEscaper escaper;
    try
    {
        escaper.Apply(refusing, Utf8("{fn NOPE()}"));
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("AOUnsupportedScalarFn", ToUtf8(e.GetMessageKeyOrText()));
    }
    RecordingReplacer replacer;
    EXPECT_EQ("<FN:YES|>", ToUtf8(escaper.Apply(replacer, Utf8("{fn YES()}"))));
}

TEST(ODBCEscaperTest, NestingBeyondTheLimitIsADiagnostic)
{
    const int limit = ODBCEscaper::MAX_NESTING_DEPTH;
    // Wraps x in the given number of function escapes: a depth of 2 gives {fn f({fn f(x)})}.
    auto nested = [](int in_depth)
    {
        std::string text;
        for (int i = 0; i < in_depth; ++i)
        {
            text += "{fn f(";
        }
        text += "x";
        for (int i = 0; i < in_depth; ++i)
        {
            text += ")}";
        }
        return text;
    };
    RecordingReplacer replacer;
    // A depth equal to the limit is still allowed, and each level costs exactly one replacer call.
    EXPECT_NO_THROW(Rewrite(nested(limit), replacer));
    EXPECT_EQ(static_cast<std::size_t>(limit), replacer.m_calls.size());

    try
    {
        Rewrite(nested(100000), replacer);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("EscapeNestingTooDeep", ToUtf8(e.GetMessageKeyOrText()));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
    }
}

TEST(ODBCEscaperTest, LongTextsAreRewrittenOrRejectedWithIcuError)
{
    RecordingReplacer replacer;
    const std::string closed = "SELECT ? /*" + std::string(4 * 1024 * 1024, 'x') + "*/ ?";
    // Each marker grows from one character to two, so the two markers add 2 to the length.
    EXPECT_EQ(closed.size() + 2, Rewrite(closed, replacer).size());

    // An unclosed comment holds the rest of the text, markers included.
    const std::string unclosed = "SELECT ? /*" + std::string(4 * 1024 * 1024, 'x') + "* ?";
    // The first marker is the third that this replacer sees and becomes @3, one character longer;
    // the second lies in the comment and stays.
    EXPECT_EQ(unclosed.size() + 1, Rewrite(unclosed, replacer).size());

    // Tokens too dense for the matcher's backtracking stack fail cleanly.
    std::string dense;
    for (int i = 0; i < 4 * 1024 * 1024; ++i)
    {
        dense += "''";
    }
    try
    {
        Rewrite(dense, replacer);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICUError", ToUtf8(e.GetMessageKeyOrText()));
        // Stops the test before the indexing below if the parameters are missing. The failed ICU
        // function comes first, then the name of its error.
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("uregex_find", ToUtf8(e.GetMessageParams()[0]));
        EXPECT_EQ("U_REGEX_STACK_OVERFLOW", ToUtf8(e.GetMessageParams()[1]));
    }
}

namespace
{
std::string Repeat(const std::string& in_unit, std::size_t in_count)
{
    std::string text;
    text.reserve(in_unit.size() * in_count);
    for (std::size_t i = 0; i < in_count; ++i)
    {
        text += in_unit;
    }
    return text;
}

// Only the difference between two readings on the same thread means anything. A reading of 1 s and
// 500,000,000 ns gives 1.5.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Rewrites the text and returns the processor time that took in seconds:
// the thread's own time, which other work on the machine does not inflate.
double TimedRewrite(const std::string& in_text, std::string& out_result)
{
    // The measured span takes in the conversions to and from UTF-8 and the recording of the calls,
    // not the scan alone.
    RecordingReplacer replacer;
    const double start = ThreadSeconds();
    out_result = Rewrite(in_text, replacer);
    return ThreadSeconds() - start;
}

const std::size_t MEGABYTE = 1024 * 1024;
}  // namespace

// If a backslash and its letter could be matched in two ways, the missing end quote would make the
// matcher try up to 2^28, about 268 million, combinations for the 28 pairs. The text is only 65
// characters long, so a tenth of a second is ample for a scan that doesn't backtrack.
TEST(ODBCEscaperTest, UnclosedEStringOfBackslashPairsIsScannedWithoutBacktracking)
{
    const std::string text = "SELECT E'" + Repeat("\\a", 28);
    std::string result;
    EXPECT_GT(0.1, TimedRewrite(text, result));
    EXPECT_EQ(text, result);
}

// Each text is a megabyte of one shape that once made a matcher backtrack or
// search the rest of the text again from every repetition. A linear scan takes a
// fraction of a second even in a debug build; a quadratic one takes minutes, so the
// bound leaves room for a loaded machine.
TEST(ODBCEscaperTest, AMegabyteOfHostileTextIsRewrittenInLinearTime)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Half a megabyte of two-character units makes one megabyte of text; a third of
    // three-character units and a ninth of nine-character ones come to nearly the same.
    const std::string eString = "SELECT E'" + Repeat("\\a", MEGABYTE / 2);
    const std::string brackets = Repeat("[?", MEGABYTE / 2);
    const std::string comments = Repeat("/*?", MEGABYTE / 3);
    const std::string likes = Repeat("a LIKE b ", MEGABYTE / 9);
    const std::string literal = "{d 'x'" + std::string(MEGABYTE, ' ');
    const std::string quotes = Repeat("'' ", MEGABYTE / 3);
    // The quoted question marks are text; only the four behind the strings are markers, numbered
    // from 1.
    const std::string markers = Repeat("'?'", MEGABYTE / 6) + Repeat("?,", 4);
    // All texts but the last hold nothing to replace and must come back unchanged.
    const Case cases[] = {
        {"unclosed E-string of backslash pairs", eString, eString},
        {"unclosed brackets", brackets, brackets},
        {"unclosed comments", comments, comments},
        {"LIKE without ESCAPE", likes, likes},
        {"date literal left open by blanks", literal, literal},
        {"dense empty strings", quotes, quotes},
        {"markers after dense strings", markers, Repeat("'?'", MEGABYTE / 6) + "@1,@2,@3,@4,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string result;
        EXPECT_GT(5.0, TimedRewrite(c.text, result));
        EXPECT_EQ(c.expected, result);
    }
}

TEST(ODBCEscaperTest, AMatchBeyondItsTimeBudgetIsADiagnostic)
{
    // Exponential on purpose: the scanner's own expressions are not.
    ODBCEscaper::RAIIRegularExpression expression("(?: a | a )* b");
    // Either branch can take each a, and no b follows, so without a limit the 64 letters could
    // cost up to 2^64 attempts before the search gave up.
    const orlek_wstring text = Utf8(std::string(64, 'a'));
    expression.SetText(text);
    try
    {
        expression.Find(0);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("EscapeScanTimeLimit", ToUtf8(e.GetMessageKeyOrText()));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
    }
}

// What a cancel or a deadline does to a scan: the interruption throws, and Apply throws that.
struct Interrupted
{
};

TEST(ODBCEscaperTest, AnInterruptionEndsTheScanBeforeItStarts)
{
    RecordingReplacer replacer;
    ODBCEscaper escaper;
    int calls = 0;
    escaper.SetInterruption(
        [&calls]()
        {
            ++calls;
            throw Interrupted();
        });
    // The text holds nothing to replace, yet the callback is asked once. Interrupted shares no
    // base with ErrorException, so this also shows that Apply passes on an exception type it
    // doesn't know.
    EXPECT_THROW(escaper.Apply(replacer, Utf8("SELECT 1")), Interrupted);
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(replacer.m_calls.empty());
}

TEST(ODBCEscaperTest, AnInterruptionEndsTheScanFromInsideOneLongMatch)
{
    // One search runs over the whole megabyte to the marker at its end.
    const std::string plain = Repeat("ab ", MEGABYTE / 3);
    const orlek_wstring text = Utf8(plain + "?");
    RecordingReplacer replacer;
    ODBCEscaper escaper;
    int calls = 0;
    escaper.SetInterruption(
        [&calls]()
        {
            // Throwing only on the second call lets the scan begin, so the exception has to come
            // from a later point than in the test above.
            if (2 == ++calls)
            {
                throw Interrupted();
            }
        });
    EXPECT_THROW(escaper.Apply(replacer, text), Interrupted);
    EXPECT_EQ(2, calls) << "the first call is the scan's start, the second one from inside the match";
    // The scan ended before the marker at the end of the text, so the replacer was never asked and
    // its count is still 0.
    EXPECT_TRUE(replacer.m_calls.empty());

    // Without a throw, the same escaper scans on, asking all along.
    calls = 10;
    // Replaces the throwing callback. Counting from 10, a result above 12 means at least three
    // calls in this one scan, and the marker becomes @1 because the interrupted scan used up no
    // number.
    escaper.SetInterruption([&calls]() { ++calls; });
    EXPECT_EQ(plain + "@1", ToUtf8(escaper.Apply(replacer, text)));
    EXPECT_LT(12, calls);
}

// Two hyphens inside quotes open no comment. If one pair did, the question mark at the end would
// be comment text and would not become @1.
TEST(ODBCEscaperTest, TenThousandCommentMarkersInLiteralsAreScannedInLinearTime)
{
    std::string text = "SELECT {fn UCASE(x)} WHERE 'a' NOT IN ('--'";
    for (int i = 1; i < 10000; ++i)
    {
        text += ",'--'";
    }
    text += ") AND y = ?";
    std::string result;
    const double seconds = TimedRewrite(text, result);
    std::printf("scanned %zu characters in %.3f s of processor time\n", text.size(), seconds);
    EXPECT_GT(5.0, seconds);
    // The expected start is 42 characters long, 12 of them the rendered function, and the expected
    // end is 12, so both ends are compared exactly without building the whole text again.
    EXPECT_EQ("SELECT <FN:UCASE|x> WHERE 'a' NOT IN ('--'", result.substr(0, 42));
    EXPECT_EQ(") AND y = @1", result.substr(result.size() - 12));
}
