// The escape scanner's keywords in every case, and what its expressions cost to build.
#include "SanitizerBuild.h"
#include "Support/ODBCEscaper.h"
#include "Support/ODBCEscaperPatterns.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <unicode/uregex.h>

#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Answers every escape with its kind and arguments, "<KIND:arg|arg>", and a
// parameter marker with "@".
class RenderingReplacer : public ODBCEscaper::IReplacer
{
public:
    orlek_wstring operator()(ODBCEscaper::ESC_TYPE in_type, std::vector<orlek_wstring>& io_args) override
    {
        if (ODBCEscaper::PARAM == in_type)
        {
            return orlek_wstring("@");
        }
        std::string answer = std::string("<") + ODBCEscaper::type_name[in_type] + ":";
        for (std::size_t i = 0; i < io_args.size(); ++i)
        {
            answer += (0 == i ? "" : "|") + io_args[i].GetAsAnsiString(ENC_UTF8);
        }
        answer += ">";
        return orlek_wstring(answer.data(), static_cast<std::int32_t>(answer.size()), ENC_UTF8);
    }
};

std::string Rewrite(const std::string& in_text)
{
    ODBCEscaper escaper;
    RenderingReplacer replacer;
    const orlek_wstring text(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
    return escaper.Apply(replacer, text).GetAsAnsiString(ENC_UTF8);
}

struct KeywordCase
{
    const char* name;
    const char* text;
    const char* expected;
};

// What each keyword matches: upper, lower and mixed case; the letters that
// case folding makes equal to an ASCII one (KELVIN SIGN to k, LONG S to s);
// and the dotted and dotless i, which fold to no plain i and so match nothing.
// clang-format off
const KeywordCase KEYWORD_CASES[] = {
    {"date upper",             "{D '2020-01-02'}",              "<DATE:'2020-01-02'>"},
    {"date lower",             "{d '2020-01-02'}",              "<DATE:'2020-01-02'>"},
    {"time upper",             "{T '10:00:00'}",                "<TIME:'10:00:00'>"},
    {"timestamp upper",        "{TS '2020-01-02 10:00:00'}",    "<TIMESTAMP:'2020-01-02 10:00:00'>"},
    {"timestamp mixed",        "{tS '2020-01-02 10:00:00'}",    "<TIMESTAMP:'2020-01-02 10:00:00'>"},
    {"timestamp long s",       "{t\u017F '2020-01-02 10:00:00'}", "<TIME:'2020-01-02 10:00:00'>"},
    {"escape upper",           "{ESCAPE '!'}",                  "<ESCAPE:'!'>"},
    {"escape mixed",           "{eScApE '!'}",                  "<ESCAPE:'!'>"},
    {"escape long s",          "{e\u017Fcape '!'}",             "<ESCAPE:'!'>"},
    {"guid upper",             "{GUID 'ab-cd'}",                "<GUID:'ab-cd'>"},
    {"guid mixed",             "{Guid 'ab-cd'}",                "<GUID:'ab-cd'>"},
    {"guid dotted I",          "{GU\u0130D 'ab-cd'}",           "{GU\u0130D 'ab-cd'}"},
    {"guid dotless i",         "{gu\u0131d 'ab-cd'}",           "{gu\u0131d 'ab-cd'}"},
    {"interval upper",         "{INTERVAL '1' DAY}",            "<INTERVAL:'1' DAY>"},
    {"interval mixed",         "{InTeRvAl '1' day}",            "<INTERVAL:'1' day>"},
    {"interval dotted I",      "{\u0130NTERVAL '1' DAY}",       "{\u0130NTERVAL '1' DAY}"},
    {"interval dotless i",     "{\u0131nterval '1' day}",       "{\u0131nterval '1' day}"},
    {"outer join upper",       "{OJ a LEFT JOIN b ON a.k = b.k}", "<OUTERJOIN:a LEFT JOIN b ON a.k = b.k>"},
    {"outer join mixed",       "{oJ a JOIN b ON c}",            "<OUTERJOIN:a JOIN b ON c>"},
    {"call upper",             "{CALL p(?)}",                   "<CALL:p|@>"},
    {"call mixed",             "{cAlL p}",                      "<CALL:p>"},
    {"result call upper",      "{?=CALL p}",                    "<RESULT:p>"},
    {"result call mixed",      "{? = Call p(1)}",               "<RESULT:p|1>"},
    {"function upper",         "{FN NOW()}",                    "<FN:NOW|>"},
    {"function mixed",         "{Fn NOW()}",                    "<FN:NOW|>"},
    {"convert upper",          "CONVERT(a, SQL_INTEGER)",       "<FUNC:CONVERT|a|SQL_INTEGER>"},
    {"convert lower",          "convert(a, SQL_INTEGER)",       "<FUNC:convert|a|SQL_INTEGER>"},
    {"convert mixed",          "CoNvErT(a, SQL_INTEGER)",       "<FUNC:CoNvErT|a|SQL_INTEGER>"},
    {"like escape upper",      "x LIKE 'a!%' ESCAPE '!'",       "x LIKE <LIKEESCAPE:'a!%'|'!'>"},
    {"like escape lower",      "x like 'a!%' escape '!'",       "x like <LIKEESCAPE:'a!%'|'!'>"},
    {"like escape mixed",      "x LiKe 'a!%' {EsCaPe '!'}",     "x LiKe <LIKEESCAPE:'a!%'|'!'>"},
    {"like kelvin sign",       "x li\u212Ae 'a!%' escape '!'",  "x li\u212Ae <LIKEESCAPE:'a!%'|'!'>"},
    {"like kelvin, no escape", "x LI\u212AE 'a%' AND ?",        "x LIKE 'a%' AND @"},
    {"escape long s",          "x LIKE 'a!%' E\u017FCAPE '!'",  "x LIKE <LIKEESCAPE:'a!%'|'!'>"},
    {"like dotted I",          "x L\u0130KE 'a!%' ESCAPE '!'",  "x L\u0130KE 'a!%' ESCAPE '!'"},
    {"like dotless i",         "x l\u0131ke 'a!%' escape '!'",  "x l\u0131ke 'a!%' escape '!'"},
    {"E-string upper",         "E'a\\'?' ?",                    "E'a\\'?' @"},
    {"E-string lower",         "e'a\\'?' ?",                    "e'a\\'?' @"},
    {"not E-string",           "F'a\\' ? ' ?",                  "F'a\\' @ ' @"},
    {"likely is no LIKE",      "x likely 'a' escape '!' ?",     "x likely 'a' escape '!' @"},
    {"convert blank paren",    "Convert (a)",                   "Convert (a)"},
    {"convert in a word",      "xconvert(a)",                   "xconvert(a)"},
    {"unknown clause",         "{calls p}",                     "{calls p}"},
    {"keyword in a string",    "'{fn f()} LIKE ? CONVERT(' ?",  "'{fn f()} LIKE ? CONVERT(' @"},
};
// clang-format on

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One expression built with the given options, owned.
class Expression
{
public:
    Expression(const char* in_pattern, std::uint32_t in_flags)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_regex = uregex_openC(in_pattern, in_flags, nullptr, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }
    ~Expression() { uregex_close(m_regex); }
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // Whether it matched at or (searching) after in_start, and every group's bounds.
    std::vector<std::int32_t> Match(const std::u16string& in_text, std::int32_t in_start, bool in_search)
    {
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(m_regex, reinterpret_cast<const UChar*>(in_text.data()),
                       static_cast<std::int32_t>(in_text.size()), &status);
        const bool found =
            in_search ? uregex_find(m_regex, in_start, &status) : uregex_lookingAt(m_regex, in_start, &status);
        std::vector<std::int32_t> result{found ? 1 : 0};
        for (std::int32_t group = 0; found && group <= uregex_groupCount(m_regex, &status); ++group)
        {
            result.push_back(uregex_start(m_regex, group, &status));
            result.push_back(uregex_end(m_regex, group, &status));
        }
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return result;
    }

private:
    URegularExpression* m_regex = nullptr;
};

// Pieces of SQL text from which the differential test draws: the keywords in
// several cases and with the letters that fold to theirs, the characters the
// scanner stops at or skips between, marks and the Greek letters that fold
// together with one.
const char16_t* const PIECES[] = {
    u"LIKE", u"like", u"lIkE", u"li\u212Ae", u"L\u0130KE", u"l\u0131ke", u"CONVERT(", u"convert(", u"CoNvErT",
    u"ESCAPE", u"e\u017Fcape", u"E'", u"e'", u"'", u"\"", u"`", u"[", u"]", u"{", u"}", u"(", u")", u"?", u",",
    u"$", u"-", u"--", u"/*", u"*/", u"*", u"\n", u" ", u"\\", u"d", u"T", u"ts", u"t\u017F", u"guid",
    u"\u0130nterval", u"INTERVAL", u"oj", u"OJ", u"call", u"Call", u"fn", u"FN", u"?=call", u"x", u"_1",
    u"2024-01-02", u":", u".", u"=", u"\u0399", u"\u03B9", u"\u1FBE", u"\u0345", u"\u0301", u"\u00DF", u"\u212A",
    u"\u017F", u"\u0130", u"\u0131", u"\u00E9", u"\U0001D400", u"\u01C9", u"\uFB01"};
}  // namespace

TEST(EscapeKeywordCaseTest, KeywordsMatchInEveryCaseAndOnlyThroughCaseFolding)
{
    for (const KeywordCase& c : KEYWORD_CASES)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Rewrite(c.text));
    }
}

// Each expression with its keywords caseless finds what it finds with the
// whole expression caseless, groups included, at every start of every text.
TEST(EscapeKeywordCaseTest, CaselessKeywordsMatchAsAWhollyCaselessExpression)
{
    struct Pair
    {
        const char* name;
        const char* pattern;
        bool search;
    };
    const Pair pairs[] = {{"scan", EscaperPatterns::SCAN, true},
                          {"clause", EscaperPatterns::TYPE, false},
                          {"like", EscaperPatterns::LIKE_ESCAPE, false}};
    std::mt19937 random(59);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 6000; ++i)
    {
        std::u16string text;
        for (unsigned piece = 1 + random() % 10; 0 < piece; --piece)
        {
            text += PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
        }
        texts.push_back(text);
    }
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        Expression scoped(pair.pattern, EscaperPatterns::FLAGS);
        Expression whole(pair.pattern, EscaperPatterns::FLAGS_ALL_CASELESS);
        int differences = 0;
        for (const std::u16string& text : texts)
        {
            for (std::int32_t start = 0; start <= static_cast<std::int32_t>(text.size()) && differences < 5; ++start)
            {
                if (scoped.Match(text, start, pair.search) != whole.Match(text, start, pair.search))
                {
                    ++differences;
                    ADD_FAILURE() << "differs at " << start << " of "
                                  << orlek_wstring(text.data(), static_cast<std::int32_t>(2 * text.size()),
                                                   ENC_UTF16_LE)
                                         .GetAsAnsiString(ENC_UTF8);
                }
            }
        }
    }
}

// Closing the character classes over case once took about ten milliseconds
// (more under the sanitizers); the bound leaves room for a loaded machine, and
// for the sanitizers' instrumentation. ICU's own tables are built by the first
// expression of the process, before the clock starts.
#ifdef DIVERO_TEST_SANITIZED
const double EXPRESSIONS_BOUND_SECONDS = 0.008;
#else
const double EXPRESSIONS_BOUND_SECONDS = 0.003;
#endif

TEST(EscapeKeywordCaseTest, TheThreeExpressionsAreBuiltInUnderAMillisecondOrSo)
{
    ODBCEscaper::RAIIRegularExpression warm("a");
    double least = 1.0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double start = ThreadSeconds();
        {
            ODBCEscaper::RAIIRegularExpression scan(EscaperPatterns::SCAN);
            ODBCEscaper::RAIIRegularExpression type(EscaperPatterns::TYPE);
            ODBCEscaper::RAIIRegularExpression like(EscaperPatterns::LIKE_ESCAPE);
        }
        least = std::min(least, ThreadSeconds() - start);
    }
    EXPECT_GT(EXPRESSIONS_BOUND_SECONDS, least);
}
