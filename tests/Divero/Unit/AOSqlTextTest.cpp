// The data engine's reading of a statement's text: the first word past comments of any length, the
// closing semicolon past trailing comments, and a cost in proportion to the text.
#include "Divero/DataEngine/AODataEngine.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "Divero/DataEngine/AOSqlText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using Orlek::Divero::AODataEngine;
using Orlek::Divero::AOQueryExecutor;

namespace
{
// A hang check with room for a loaded machine or a sanitizer build; the figure is printed.
constexpr std::chrono::seconds HANG_LIMIT(5);

// "SELECT 1 AS x WHERE 'a' NOT IN ('--','--',...)": ten thousand literals that hold a line comment's opener,
// 50 KB on one line, which a pattern blind to literals read from every opener to the line's end.
std::string TenThousandCommentMarkersInLiterals()
{
    std::string sql = "SELECT 1 AS x WHERE 'a' NOT IN ('--'";
    for (int i = 1; i < 10000; ++i)
    {
        sql += ",'--'";
    }
    return sql + ")";
}

AODataEngine::StatementKind Classify(const std::string& in_sql)
{
    return AODataEngine::Classify(Orlek::Support::orlek_wstring(
        in_sql.data(), static_cast<std::int32_t>(in_sql.size()), Orlek::Support::ENC_UTF8));
}

TEST(AOSqlTextTest, TheLimitZeroFormDropsTheClosingSemicolonWhateverFollowsIt)
{
    struct Case
    {
        const char* sql;
        const char* inner;
    };
    const Case cases[] = {
        {"SELECT 1 AS x; -- the end", "SELECT 1 AS x"},
        {"SELECT 1 AS x;\n-- one\n-- two\n", "SELECT 1 AS x"},
        {"SELECT 1 AS x ; /* the end */ \r\n ", "SELECT 1 AS x "},
        {"SELECT 1 AS x /* a */ ; /* b */ -- c", "SELECT 1 AS x /* a */ "},
        {"SELECT ';' -- ;", "SELECT ';' -- ;"},
        {"SELECT 1 -- not the end;\n", "SELECT 1 -- not the end;"},
        {"SELECT \"a;\" FROM t /* ; */", "SELECT \"a;\" FROM t /* ; */"},
        {"SELECT 1 /* open ;", "SELECT 1 /* open ;"},
        {"SELECT E'it\\'s;' ;", "SELECT E'it\\'s;' "},
        {"SELECT 'it''s;'", "SELECT 'it''s;'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(std::string("SELECT * FROM (") + c.inner + "\n) T LIMIT 0",
                  AOQueryExecutor::MakeMetadataQuery(c.sql));
    }
}

TEST(AOSqlTextTest, ASelectAfterALongCommentIsSelectLike)
{
    const std::string body(60000, 'c');
    struct Case
    {
        std::string sql;
        AODataEngine::StatementKind kind;
    };
    const Case cases[] = {
        {"-- " + body + "\nSELECT 1", AODataEngine::SELECT_LIKE},
        {"/* " + body + " */ SELECT 1", AODataEngine::SELECT_LIKE},
        {"/* a */\n-- b\n\t/* " + body + " */\n\nSHOW TABLES", AODataEngine::SHOW_OR_DESCRIBE},
        {"/* '-- */ SELECT 1", AODataEngine::SELECT_LIKE},
        {"'-- x\nSELECT 1'", AODataEngine::ROW_COUNT},
        {"-- " + body, AODataEngine::ROW_COUNT},
        {"\xE3\x80\x80/* ideographic space */\xE2\x80\xA8SELECT 1", AODataEngine::SELECT_LIKE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql.substr(0, 40));
        EXPECT_EQ(c.kind, Classify(c.sql));
    }
}

TEST(AOSqlTextTest, TenThousandCommentMarkersInLiteralsAreReadInOnePass)
{
    const std::string sql = TenThousandCommentMarkersInLiterals();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(AODataEngine::SELECT_LIKE, Classify(sql));
    EXPECT_EQ("SELECT * FROM (" + sql + "\n) T LIMIT 0", AOQueryExecutor::MakeMetadataQuery(sql + ";"));
    const auto took = std::chrono::steady_clock::now() - started;
    std::printf("classified and wrapped %zu characters in %lld us\n", sql.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    EXPECT_LT(took, HANG_LIMIT);
}
}  // namespace
