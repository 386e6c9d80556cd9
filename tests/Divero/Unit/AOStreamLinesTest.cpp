// Lines of the result stream: row values in both spellings, NULLs, metadata, tokens, and the bounded line
// queue.
#include "Divero/DataEngine/AODataEngine.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "Divero/Model/AOStreamRowBuffer.h"
#include "Divero/Model/AOStreamRowQueue.h"
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek::Divero;

namespace
{
std::vector<std::string> Values(const std::string& in_line)
{
    AOStreamRowBuffer buffer;
    buffer.GetLine() = in_line;
    std::vector<AOCell> cells;
    buffer.GetResultRow(cells);
    std::vector<std::string> values;
    for (const AOCell& cell : cells)
    {
        values.push_back((nullptr == cell.m_text) ? "NULL" : std::string(cell.m_text, cell.m_length));
    }
    return values;
}
}  // namespace

TEST(AOStreamLinesTest, ReadsRowValuesInBothSpellings)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {R"({"data":[{"varCharValue":"1"},{},{"varCharValue":"a\tb"}]})", {"1", "NULL", "a\tb"}},
        {R"({"Data":[{"VarCharValue":"x"},{"VarCharValue":""}]})", {"x", ""}},
        {R"({"data":[{"varCharValue":7},{"VarCharValue":"wrong spelling"}]})", {"NULL", "NULL"}},
        {R"({"data":[]})", {}},
        {R"({"data":[null,1,"x",[],{"varCharValue":"kept"}]})", {"NULL", "NULL", "NULL", "NULL", "kept"}},
        {R"({"Data":[true,{"VarCharValue":null}]})", {"NULL", "NULL"}},
        // Byte-order-mark bytes before a row, as every answer's reader skips them.
        {"\xEF\xBB\xBF{\"data\":[{\"varCharValue\":\"b\"}]}", {"b"}},
        {"\xBB{\"data\":[{\"varCharValue\":\"c\"}]}", {"c"}},
        {R"({"columnInfo":[]})", {}},
        {"next-token-abc", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.values, Values(c.line));
    }
}

TEST(AOStreamLinesTest, ALineNestedDeeplyIsReadWithoutExhaustingTheStack)
{
    const std::size_t depth = 400000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_TRUE(IsStreamRowLine(R"({"data":)" + nested + "}"));
    EXPECT_EQ(std::vector<std::string>({"NULL"}), Values(R"({"data":[)" + nested + "]}"));
    EXPECT_FALSE(IsStreamRowLine(R"({"x":)" + nested + "}"));
}

TEST(AOStreamLinesTest, TellsRowLinesFromTokens)
{
    EXPECT_TRUE(IsStreamRowLine(R"({"data":[{"varCharValue":"1"}]})"));
    EXPECT_TRUE(IsStreamRowLine(R"({"Data":[]})"));
    EXPECT_FALSE(IsStreamRowLine("AQAAAbcdef=="));
    EXPECT_FALSE(IsStreamRowLine(R"({"columnInfo":[]})"));
    EXPECT_FALSE(IsStreamRowLine(""));
}

TEST(AOStreamLinesTest, ReadsTheMetadataLine)
{
    AOStreamRowBuffer buffer;
    ASSERT_TRUE(buffer.SetMetadataFromLine(
        R"({"columnInfo":[{"name":"n","type":"bigint"},{"name":"s","type":"varchar"}]})"));
    ASSERT_EQ(2u, buffer.GetMetadata().GetColumnInfo().size());
    EXPECT_EQ("bigint", buffer.GetMetadata().GetColumnInfo()[0].GetType());
    EXPECT_FALSE(buffer.IsEndMarker());
    AOStreamRowBuffer broken;
    EXPECT_FALSE(broken.SetMetadataFromLine("{\"columnInfo\":["));
    EXPECT_TRUE(broken.IsEndMarker());
}

TEST(AOStreamLinesTest, EndMarkersPassAFullQueue)
{
    AOStreamRowQueue queue(1);
    AOStreamRowBuffer* line = new AOStreamRowBuffer();
    line->GetLine() = "x";
    ASSERT_TRUE(queue.Put(line));
    queue.PutEndMarker();
    Orlek::Support::AutoPtr<AOStreamRowBuffer> first(queue.Take());
    EXPECT_EQ("x", first->GetLine());
    Orlek::Support::AutoPtr<AOStreamRowBuffer> second(queue.Take());
    EXPECT_TRUE(second->IsEndMarker());
}

TEST(AOStreamLinesTest, AClosedQueueRefusesAWaitingLine)
{
    AOStreamRowQueue queue(1);
    AOStreamRowBuffer* first = new AOStreamRowBuffer();
    first->GetLine() = "1";
    ASSERT_TRUE(queue.Put(first));
    queue.Close();
    Orlek::Support::AutoPtr<AOStreamRowBuffer> second(new AOStreamRowBuffer());
    EXPECT_FALSE(queue.Put(second.Get()));
}

TEST(AOQueryExecutorTextTest, TheLimitZeroFormDropsAClosingSemicolonAndEndsComments)
{
    EXPECT_EQ("SELECT * FROM (SELECT 1\n) T LIMIT 0", AOQueryExecutor::MakeMetadataQuery("SELECT 1"));
    EXPECT_EQ("SELECT * FROM (SELECT 1 \n) T LIMIT 0", AOQueryExecutor::MakeMetadataQuery("SELECT 1 ; \n"));
    EXPECT_EQ("SELECT * FROM (SELECT 1 -- note\n) T LIMIT 0",
              AOQueryExecutor::MakeMetadataQuery("SELECT 1 -- note"));
    EXPECT_EQ("SELECT * FROM (SELECT ';'\n) T LIMIT 0", AOQueryExecutor::MakeMetadataQuery("SELECT ';'"));
}

TEST(AODataEngineClassifyTest, ClassifiesByTheFirstKeywordAfterLeadingComments)
{
    using Orlek::Divero::AODataEngine;
    struct Case
    {
        const char* sql;
        AODataEngine::StatementKind kind;
    };
    const Case cases[] = {
        {"SELECT 1", AODataEngine::SELECT_LIKE},
        {"  select 1", AODataEngine::SELECT_LIKE},
        {"-- note\nSELECT 1", AODataEngine::SELECT_LIKE},
        {"WITH t AS (SELECT 1) SELECT * FROM t", AODataEngine::SELECT_LIKE},
        {"VALUES 1", AODataEngine::SELECT_LIKE},
        {"USING x", AODataEngine::SELECT_LIKE},
        {"SELECTED", AODataEngine::SELECT_LIKE},
        {"/* tables */ SHOW TABLES", AODataEngine::SHOW_OR_DESCRIBE},
        {"describe sample", AODataEngine::SHOW_OR_DESCRIBE},
        {"SHOWCASE", AODataEngine::SHOW_OR_DESCRIBE},
        {"-- only a comment", AODataEngine::ROW_COUNT},
        {"/* open SELECT 1", AODataEngine::ROW_COUNT},
        {"(SELECT 1)", AODataEngine::ROW_COUNT},
        {"EXPLAIN SELECT 1", AODataEngine::ROW_COUNT},
        {"{fn NOW()}", AODataEngine::ROW_COUNT},
        {"CREATE TABLE t (a int)", AODataEngine::ROW_COUNT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(c.kind, AODataEngine::Classify(Orlek::Support::orlek_wstring(c.sql)));
    }
}
