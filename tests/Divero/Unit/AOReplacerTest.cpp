// ODBC escapes rewritten into Divero SQL through the escape scanner, and the escapes that are refused.
#include "Divero/AOErrorMatchers.h"
#include "Divero/AOReplacer.h"
#include "Support/ODBCEscaper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orlek::Divero::AOReplacer;
using Orlek::Support::ODBCEscaper;
using Orlek::Support::orlek_wstring;

namespace
{
// Checks how ODBC escapes come out as Divero SQL. A statement is run through an escaper with a
// replacer plugged in, and the result is compared as UTF-8 text. Tables of statements feed two
// loops, one expecting an exact rewrite and the other an error with its state, key and parameter.
// The escaper and replacer are built anew for every statement, so nothing carries over between
// cases. The last tests probe the limits on repeat counts, on the length of a rewritten clause and
// on the total text that a statement's clauses build.
std::string Rewrite(const std::string& in_sql)
{
    ODBCEscaper escaper;
    AOReplacer replacer(255);
    const orlek_wstring text(in_sql.data(), static_cast<std::int32_t>(in_sql.size()),
                             Orlek::Support::ENC_UTF8);
    return DiveroTest::Utf8Of(escaper.Apply(replacer, text));
}

// The expected text is the whole rewritten statement, compared character by character, so spaces
// dropped after commas count too.
struct RewriteCase
{
    const char* sql;
    const char* expected;
};

// A mismatch does not stop the loop; the trace names the statement that failed.
void CheckRewrites(const RewriteCase* in_cases, std::size_t in_count)
{
    for (std::size_t i = 0; i < in_count; ++i)
    {
        SCOPED_TRACE(in_cases[i].sql);
        EXPECT_EQ(in_cases[i].expected, Rewrite(in_cases[i].sql));
    }
}

// An error is matched by its SQLSTATE, its message key and, where there is one, the single
// parameter put into the message.
struct RefusalCase
{
    const char* sql;
    const char* state;
    const char* key;
    const char* param;  // null: no parameter
};

void CheckRefusals(const RefusalCase* in_cases, std::size_t in_count)
{
    for (std::size_t i = 0; i < in_count; ++i)
    {
        const RefusalCase& c = in_cases[i];
        SCOPED_TRACE(c.sql);
        // A null param becomes an empty list, and the list is handed over either way, unlike in
        // the calls further down that leave the argument out.
        const std::vector<std::string> params =
            (nullptr == c.param) ? std::vector<std::string>() : std::vector<std::string>{c.param};
        DiveroTest::ExpectError([&] { Rewrite(c.sql); }, c.state, c.key, &params);
    }
}
}  // namespace

TEST(AOReplacerTest, RewritesStringFunctions)
{
    // INSERT is built from three pieces: for s = 'abcdef' the head is 'a' (2-1 characters), then
    // 'xy', then the tail from position 2+3, giving 'axyef'. LOCATE swaps its arguments because
    // STRPOS takes the searched string first. RIGHT puts its count in parentheses so that an
    // expression is negated as a whole. A repeat count of 1 needs no CONCAT, and zero or less
    // gives an empty literal.
    const RewriteCase cases[] = {
        {"SELECT {fn UCASE(name)} FROM t", "SELECT UPPER(name) FROM t"},
        {"SELECT {fn ucase( name)} FROM t", "SELECT UPPER(name) FROM t"},
        {"SELECT {fn LCASE(name)}", "SELECT LOWER(name)"},
        {"SELECT {fn LEFT(name, 3)}", "SELECT SUBSTR(name,1,3)"},
        {"SELECT {fn RIGHT(name, 3)}", "SELECT SUBSTR(name,-(3))"},
        {"SELECT {fn LOCATE('b', s)}", "SELECT STRPOS(s,'b')"},
        {"SELECT {fn INSERT(s, 2, 3, 'xy')}", "SELECT CONCAT(SUBSTR(s,1,2-1),'xy',SUBSTR(s,2+3))"},
        {"SELECT {fn SUBSTRING(s, 2, 3)}", "SELECT SUBSTR(s,2,3)"},
        {"SELECT {fn CHAR(65)}", "SELECT CHR(65)"},
        {"SELECT {fn CHAR_LENGTH(s)}, {fn CHARACTER_LENGTH(s)}", "SELECT LENGTH(s), LENGTH(s)"},
        {"SELECT {fn REPEAT('ab', 3)}", "SELECT CONCAT('ab','ab','ab')"},
        {"SELECT {fn REPEAT('ab', 1)}", "SELECT 'ab'"},
        {"SELECT {fn REPEAT('ab', 0)}", "SELECT ''"},
        {"SELECT {fn REPEAT('ab', -2)}", "SELECT ''"},
        {"SELECT {fn SPACE(2)}", "SELECT CONCAT(' ',' ')"},
        {"SELECT {fn SPACE(1)}", "SELECT ' '"},
        {"SELECT {fn CONCAT(a, b)}", "SELECT CONCAT(a,b)"},
    };
    CheckRewrites(cases, sizeof(cases) / sizeof(cases[0]));
}

// STRPOS counts from the start of the cut string, so the start is added back less one: in 'abcb'
// from 3, 'b' is at 2 in 'cb', and 2+3-1 is 4. The CASE keeps a miss at 0, which the sum would
// otherwise turn into start-1.
TEST(AOReplacerTest, LocateWithAStartAnswersThePositionInTheWholeString)
{
    EXPECT_EQ("SELECT CASE STRPOS(SUBSTR(s,2),'b') WHEN 0 THEN 0 ELSE STRPOS(SUBSTR(s,2),'b')+(2)-1 END",
              Rewrite("SELECT {fn LOCATE('b', s, 2)}"));
}

// The second statement tells the two apart: -1.99 truncates to -1 but rounds to -2.
TEST(AOReplacerTest, TruncateTruncatesInsteadOfRounding)
{
    EXPECT_EQ("SELECT TRUNCATE(x,2)", Rewrite("SELECT {fn TRUNCATE(x, 2)}"));
    EXPECT_EQ("SELECT TRUNCATE(-1.99,0)", Rewrite("SELECT {fn truncate(-1.99,0)}"));
}

TEST(AOReplacerTest, RewritesNumericAndDateFunctions)
{
    // DAYOFWEEK turns a week that ends with Sunday as 7 into ODBC's week that starts with Sunday
    // as 1, so 7 becomes 1 and 1 becomes 2. EXTRACT of SECOND adds the fraction, 250000 /
    // 1000000.0 being 0.25; other fields pass unchanged. Interval units are taken with or without
    // their SQL_TSI_ prefix, in either case.
    const RewriteCase cases[] = {
        {"SELECT {fn COT(x)}", "SELECT 1/TAN(x)"},
        {"SELECT {fn LOG(x)}", "SELECT LN(x)"},
        {"SELECT {fn RAND}", "SELECT RANDOM()"},
        {"SELECT {fn RAND()}", "SELECT RANDOM()"},
        {"SELECT {fn RAND(7)}", "SELECT RANDOM(7)"},
        {"SELECT {fn NOW()}", "SELECT NOW()"},
        {"SELECT {fn CURDATE()}", "SELECT CURRENT_DATE"},
        {"SELECT {fn CURRENT_DATE()}", "SELECT CURRENT_DATE"},
        {"SELECT {fn CURTIME()}, {fn CURRENT_TIME()}", "SELECT CURRENT_TIME, CURRENT_TIME"},
        {"SELECT {fn CURRENT_TIMESTAMP()}", "SELECT CURRENT_TIMESTAMP"},
        {"SELECT {fn DAYNAME(d)}", "SELECT DATE_FORMAT(CAST(d AS DATE),'%a')"},
        {"SELECT {fn MONTHNAME(d)}", "SELECT DATE_FORMAT(CAST(d AS DATE),'%M')"},
        {"SELECT {fn DAYOFMONTH(d)}", "SELECT DAY_OF_MONTH(CAST(d AS DATE))"},
        {"SELECT {fn DAYOFYEAR(d)}", "SELECT DAY_OF_YEAR(CAST(d AS DATE))"},
        {"SELECT {fn DAYOFWEEK(d)}",
         "SELECT CASE DAY_OF_WEEK(CAST(d AS DATE)) WHEN 7 THEN 1 ELSE DAY_OF_WEEK(CAST(d AS DATE)) + 1 END"},
        {"SELECT {fn EXTRACT(SECOND FROM ts)}",
         "SELECT EXTRACT(SECOND FROM ts) + CAST(DATE_FORMAT(CAST(ts AS TIMESTAMP),'%f') AS DOUBLE) / "
         "1000000.0"},
        {"SELECT {fn EXTRACT(YEAR FROM ts)}", "SELECT EXTRACT(YEAR FROM ts)"},
        {"SELECT {fn TIMESTAMPDIFF(SQL_TSI_MONTH, a, b)}", "SELECT DATE_DIFF('month',a,b)"},
        {"SELECT {fn TIMESTAMPADD(sql_tsi_frac_second, 1, ts)}", "SELECT DATE_ADD('millisecond',1,ts)"},
        {"SELECT {fn TIMESTAMPADD(day, 1, ts)}", "SELECT DATE_ADD('day',1,ts)"},
    };
    CheckRewrites(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(AOReplacerTest, RewritesLiteralsAndParameters)
{
    // Parameter markers stay in place and in number, inside an escape as well as outside. A nested
    // escape is rewritten within its outer one. The date and time literals end in a space.
    const RewriteCase cases[] = {
        {"SELECT {d '2020-01-31'}", "SELECT DATE '2020-01-31' "},
        {"SELECT {t '10:11:12'}", "SELECT TIME '10:11:12' "},
        {"SELECT {ts '2020-01-31 10:11:12'}", "SELECT TIMESTAMP '2020-01-31 10:11:12' "},
        {"SELECT {interval '1' day}", "SELECT (INTERVAL'1' day)"},
        {"SELECT a FROM t WHERE b = ? AND {fn UCASE(?)} = c", "SELECT a FROM t WHERE b = ? AND UPPER(?) = c"},
        {"SELECT {fn UCASE({fn LCASE(x)})}", "SELECT UPPER(LOWER(x))"},
    };
    CheckRewrites(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(AOReplacerTest, RewritesConversionsIntoCasts)
{
    // The escape form names the type last, the bare CONVERT names it first. A type without a size
    // gets a default one: 65535 for varchar, 1 for char, 38,0 for decimal.
    const RewriteCase cases[] = {
        {"SELECT {fn CONVERT(x, SQL_INTEGER)}", "SELECT CAST(x AS integer)"},
        {"SELECT {fn CONVERT(x, SQL_VARCHAR)}", "SELECT CAST(x AS varchar(65535))"},
        {"SELECT {fn CONVERT(x, SQL_VARCHAR(20))}", "SELECT CAST(x AS varchar(20))"},
        {"SELECT {fn CONVERT(x, SQL_CHAR)}", "SELECT CAST(x AS char(1))"},
        {"SELECT {fn CONVERT(x, SQL_DECIMAL)}", "SELECT CAST(x AS decimal(38,0))"},
        {"SELECT {fn CONVERT(x, SQL_DECIMAL(10,2))}", "SELECT CAST(x AS decimal(10,2))"},
        {"SELECT {fn CONVERT(x, SQL_WVARCHAR(7))}", "SELECT CAST(x AS varchar(7))"},
        {"SELECT CONVERT(SQL_INTEGER, x)", "SELECT CAST(x AS integer)"},
    };
    CheckRewrites(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(AOReplacerTest, RefusesWhatDiveroCannotExpress)
{
    // The message quotes a function name as the statement spelled it, but its arguments without
    // the spaces, and an absent list as "()". The last case has the bare CONVERT's arguments in
    // the escape's order, so x is read as the type.
    const RefusalCase cases[] = {
        {"SELECT {fn SOUNDEX(s)}", "42000", "AOUnsupportedScalarFn", "SOUNDEX"},
        {"SELECT {fn soundex(s)}", "42000", "AOUnsupportedScalarFn", "soundex"},
        {"SELECT {fn Ascii(s)}", "42000", "AOUnsupportedScalarFn", "Ascii"},
        {"SELECT {fn OCTET_LENGTH(s)}", "42000", "AOUnsupportedScalarFn", "OCTET_LENGTH"},
        {"SELECT {fn WEEK_ISO(d)}", "42000", "AOUnsupportedScalarFn", "WEEK_ISO"},
        {"SELECT * FROM {oj a LEFT OUTER JOIN b ON a.x = b.x}", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"{call p(1)}", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"{?= call p(1)}", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"SELECT {guid '12345678-1234-1234-1234-123456789012'}", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"SELECT a FROM t WHERE a LIKE 'x\\%' {escape '\\'}", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"SELECT a FROM t WHERE a LIKE 'x\\%' ESCAPE '\\'", "22025", "AOUnsupportedOdbcEscape", nullptr},
        {"SELECT {fn SUBSTRING(s, 2)}", "07001", "AOInvalidEscapeParams", "SUBSTRING(s,2)"},
        {"SELECT {fn LEFT(x)}", "07001", "AOInvalidEscapeParams", "LEFT(x)"},
        {"SELECT {fn RAND(1, 2)}", "07001", "AOInvalidEscapeParams", "RAND(1,2)"},
        {"SELECT {fn CURDATE}", "07001", "AOInvalidEscapeParams", "CURDATE()"},
        {"SELECT CONVERT(x)", "07001", "AOInvalidEscapeParams", "CONVERT(x)"},
        {"SELECT {fn CONVERT(x, SQL_BLOB)}", "HY004", "AOInvalidSqlType", "SQL_BLOB"},
        {"SELECT CONVERT(x, SQL_INTEGER)", "HY004", "AOInvalidSqlType", "x"},
    };
    CheckRefusals(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(AOReplacerTest, RefusesRepeatCountsThatAreNotSmallLiterals)
{
    // Both counts convert to a number and are then refused for their size; 10001 is the first one
    // past the limit.
    const RefusalCase cases[] = {
        {"SELECT {fn REPEAT('ab', 10001)}", "07001", "AOInvalidEscapeParams", "REPEAT('ab',10001)"},
        {"SELECT {fn SPACE(2147483647)}", "07001", "AOInvalidEscapeParams", "SPACE(2147483647)"},
    };
    CheckRefusals(cases, sizeof(cases) / sizeof(cases[0]));
    // One item is there from the start and the loop adds the rest from 1, giving 10,000 items and
    // 9,999 commas, so the limit itself is still accepted.
    std::string longest = "SELECT CONCAT(' '";
    for (int i = 1; i < AOReplacer::MAX_REPEAT_COUNT; ++i)
    {
        longest += ",' '";
    }
    EXPECT_EQ(longest + ")", Rewrite("SELECT {fn SPACE(10000)}"));
    // A column or a parameter marker has no value at rewrite time, so reading the count fails
    // before its size is looked at.
    DiveroTest::ExpectError([] { Rewrite("SELECT {fn REPEAT('ab', n)}"); }, "", "StrToNumConvFailed");
    DiveroTest::ExpectError([] { Rewrite("SELECT {fn SPACE(?)}"); }, "", "StrToNumConvFailed");
    // This count does not even convert, hence another key than for 2147483647 above.
    DiveroTest::ExpectError([] { Rewrite("SELECT {fn SPACE(99999999999)}"); }, "",
                            "StrToNumConvFailedOverflow");
}

TEST(AOReplacerTest, RefusesAClauseThatRewritesIntoMoreThanTheServiceAccepts)
{
    // The cases keep a pointer into this string, so it has to outlive them.
    const std::string limit = std::to_string(AOReplacer::MAX_STATEMENT_LENGTH);
    // In the first case the innermost repetition comes to 40,007 characters and fits; the next
    // would pass 400 million, so it must be refused before it is built.
    const RefusalCase cases[] = {
        // Three nested repetitions of 10,000 would build about 10^12 characters.
        {"SELECT {fn REPEAT({fn REPEAT({fn REPEAT('x', 10000)}, 10000)}, 10000)} AS x", "HY000",
         "AOEscapeTextTooLong", limit.c_str()},
        // Ten thousand 26-character items and their commas: one clause alone is too long.
        {"SELECT {fn REPEAT('abcdefghijklmnopqrstuvwx', 10000)}", "HY000", "AOEscapeTextTooLong",
         limit.c_str()},
    };
    CheckRefusals(cases, sizeof(cases) / sizeof(cases[0]));
    // "CONCAT(", ten thousand 25-character items, their commas and ")" fit.
    EXPECT_EQ(7 + 10000 * 25 + 9999 + 1,
              static_cast<int>(Rewrite("{fn REPEAT('abcdefghijklmnopqrstuvw', 10000)}").size()));
}

TEST(AOReplacerTest, BoundsWhatTheClausesOfAStatementBuildInAllEvenWhenNestingDiscardsIt)
{
    // Each inner repetition builds "CONCAT(", ten thousand 23-character items, their commas and ")", which
    // the outer one, of 0, throws away for its "''".
    const std::string discarded = "{fn REPEAT({fn REPEAT('abcdefghijklmnopqrstu', 10000)}, 0)}";
    // That is 240,007 characters for the inner text and 2 for the outer "''", 240,009 in all.
    const std::int64_t perClause = (7 + 10000 * 23 + 9999 + 1) + 2;
    // The division rounds down, so this many clauses stay within the bound and one more goes over
    // it.
    const std::int64_t fitting = AOReplacer::MAX_BUILT_LENGTH / perClause;
    std::string sql = "SELECT 1";
    for (std::int64_t i = 0; i < fitting; ++i)
    {
        sql += "," + discarded;
    }
    // The result holds none of the discarded text and stays short, so the later refusal can come
    // only from counting what was built, not from the statement's length.
    EXPECT_EQ(std::string::npos, Rewrite(sql).find("CONCAT")) << "within the bound the statement rewrites";
    sql += "," + discarded;
    const std::vector<std::string> params{std::to_string(AOReplacer::MAX_BUILT_LENGTH)};
    DiveroTest::ExpectError([&] { Rewrite(sql); }, "HY000", "AOEscapeRewriteTooLarge", &params);
}
