// Texts the escape scanner passes by without running its expressions, and that passing them by changes nothing.
#include "Support/ODBCEscaper.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Answers a marker with "@n" and any other escape with "<KIND:arg|arg>",
// and keeps every call it answered.
class ListingReplacer : public ODBCEscaper::IReplacer
{
public:
    orlek_wstring operator()(ODBCEscaper::ESC_TYPE in_type, std::vector<orlek_wstring>& io_args) override
    {
        std::string answer = ODBCEscaper::PARAM == in_type ? "@" + std::to_string(++m_markers)
                                                           : std::string("<") + ODBCEscaper::type_name[in_type] + ":";
        for (std::size_t i = 0; ODBCEscaper::PARAM != in_type && i < io_args.size(); ++i)
        {
            answer += (0 == i ? "" : "|") + io_args[i].GetAsAnsiString(ENC_UTF8);
        }
        answer += ODBCEscaper::PARAM == in_type ? "" : ">";
        m_calls += answer + ";";
        return orlek_wstring(answer.data(), static_cast<std::int32_t>(answer.size()), ENC_UTF8);
    }

    std::string m_calls;
    int m_markers = 0;
};

struct Rewritten
{
    std::string text;
    std::string calls;
    bool scanned;
};

Rewritten Rewrite(const std::string& in_text)
{
    ODBCEscaper escaper;
    ListingReplacer replacer;
    const std::uint64_t before = ODBCEscaper::GetScannedTextCount();
    const orlek_wstring text(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
    const std::string result = escaper.Apply(replacer, text).GetAsAnsiString(ENC_UTF8);
    return {result, replacer.m_calls, before != ODBCEscaper::GetScannedTextCount()};
}

// The same with the trace at level 3, which has every text scanned so that
// its trace lines stay whole: the scanner's own answer for any text.
Rewritten RewriteScanned(const std::string& in_text)
{
    const int savedMode = orlek_trace_mode;
    orlek_trace_mode = 3;
    ::testing::internal::CaptureStderr();
    const Rewritten result = Rewrite(in_text);
    ::testing::internal::GetCapturedStderr();
    orlek_trace_mode = savedMode;
    return result;
}

struct PlainCase
{
    const char* name;
    std::string text;
    const char* expected;
    bool scanned;
};

// Pieces of ASCII SQL from which the differential test draws: what the
// scanner stops at, skips over or reads as quotes and comments, and the
// keywords whole and cut in two.
const char* const PIECES[] = {"SELECT ", "a", "x1", " ", "\n", "'", "\"", "`", "[", "]", "E'", "\\", "--", "/*",
                              "*/",      "*", "(",  ")", ",",  "$", "}",  "?", "{", "{fn ", "{d '2020-01-02'}",
                              "LIKE",    "like", "Li", "kE", " ESCAPE '!'", "CONVERT(", "convert", "CoNv", "eRt(",
                              "likely",  "xlike", "_", "=", "."};
}  // namespace

TEST(EscapePlainTextTest, PlainTextsAreReturnedWithoutRunningTheExpressions)
{
    const std::string longPlain(40000, 'x');
    // clang-format off
    const PlainCase cases[] = {
        {"plain query",                 "SELECT * FROM bench_narrow WHERE id <= 10", "SELECT * FROM bench_narrow WHERE id <= 10", false},
        {"quotes, brackets, comments",  "SELECT 'a', \"b\", `c`, [d] -- e\n/* f */ FROM t", "SELECT 'a', \"b\", `c`, [d] -- e\n/* f */ FROM t", false},
        {"what the scan steps over",    "SELECT $1, f(a), g() } FROM t", "SELECT $1, f(a), g() } FROM t", false},
        {"convert and its blank",       "SELECT CONVERT (a, SQL_INTEGER)", "SELECT CONVERT (a, SQL_INTEGER)", false},
        {"empty",                       "", "", false},
        {"marker",                      "SELECT ? FROM t", "SELECT @1 FROM t", true},
        {"marker in a string",          "SELECT '?' FROM t", "SELECT '?' FROM t", true},
        {"clause",                      "SELECT {fn NOW()}", "SELECT <FN:NOW|>", true},
        {"like, lower case",            "x like 'a%'", "x LIKE 'a%'", true},
        {"like with escape",            "x LiKe 'a!%' ESCAPE '!'", "x LiKe <LIKEESCAPE:'a!%'|'!'>", true},
        {"like with a kelvin sign",     "x LI\u212AE 'a%'", "x LIKE 'a%'", true},
        {"like in a word",              "x likely 'a'", "x likely 'a'", true},
        {"convert",                     "cOnVeRt(a, SQL_INTEGER)", "<FUNC:cOnVeRt|a|SQL_INTEGER>", true},
        {"not ASCII",                   "SELECT '\u00E9' FROM t", "SELECT '\u00E9' FROM t", true},
        {"long",                        longPlain, longPlain.c_str(), true},
    };
    // clang-format on
    for (const PlainCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Rewritten result = Rewrite(c.text);
        EXPECT_EQ(c.expected, result.text);
        EXPECT_EQ(c.scanned, result.scanned);
        const Rewritten scanned = RewriteScanned(c.text);
        EXPECT_EQ(!c.text.empty(), scanned.scanned);
        EXPECT_EQ(c.expected, scanned.text);
        EXPECT_EQ(scanned.calls, result.calls);
    }
}

// Whatever the text, passing it by gives what scanning it gives: the same
// text and the same calls of the replacer.
TEST(EscapePlainTextTest, APlainTextPassedByIsWhatTheScannerMakesOfIt)
{
    std::mt19937 random(60);
    int passedBy = 0;
    for (int i = 0; i < 4000; ++i)
    {
        std::string text;
        for (unsigned piece = 1 + random() % 12; 0 < piece; --piece)
        {
            text += PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
        }
        SCOPED_TRACE(text);
        const Rewritten result = Rewrite(text);
        const Rewritten scanned = RewriteScanned(text);
        ASSERT_EQ(scanned.text, result.text);
        ASSERT_EQ(scanned.calls, result.calls);
        passedBy += result.scanned ? 0 : 1;
    }
    // Enough of the texts are plain for the comparison to say something.
    EXPECT_LT(400, passedBy);
}
