// Lines of the result stream: row values in both spellings, NULLs, metadata, tokens, and the bounded line
// queue.
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "Divero/DataEngine/AODataEngine.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "Divero/Model/AOStreamRowBuffer.h"
#include "Divero/Model/AOStreamRowQueue.h"
#include "Support/AutoPtr.h"
#include "fuzz/StreamRow/StreamRowReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Divero;

namespace
{
// Checks how lines of a result stream are told apart and read into cells, and how buffers of such
// lines pass from a producing to a consuming thread. The reading tests compare cells with listed
// values and with those found by a full JSON document reader, so that a faster reading cannot
// drift from it. The buffer tests step through a block with NextLine and read a row in place with
// GetResultRow. The queue tests follow a buffer through Put, Take and GiveBack to ReuseBlock, with
// its ownership changing hands on the way. The final tests cover the wrapping and classifying of
// statement text.
bool IsStreamRowLine(const std::string& in_line)
{
    // The qualification is needed: inside this namespace the plain name finds the one-argument
    // helper and hides the two-argument function.
    return Orlek::Divero::IsStreamRowLine(in_line.data(), in_line.size());
}

// A cell without a value comes back as the text "NULL", while an empty string stays empty, so the
// two can be told apart in an expected list.
std::vector<std::string> Values(const std::string& in_line)
{
    return Orlek::Fuzz::StreamRowValues(in_line);
}

// Row lines that differ from the plain form in one way each: spellings, order, duplicates, nesting, errors.
const std::vector<std::string>& AwkwardRowLines()
{
    // Built once and then shared, so callers may hold the reference. None of the lines contains a
    // raw line feed, which lets a test join them into one block. The last entry gives its length
    // of 33 because the zero byte inside it would otherwise end the string.
    static const std::vector<std::string> s_lines = {
        R"({"data":[{"varCharValue":"1"},{},{"varCharValue":"a\tb"}]})",
        R"({"Data":[{"VarCharValue":"U"}],"data":[{"varCharValue":"l"}]})",
        R"({"data":5,"Data":[{"VarCharValue":"U"}]})",
        R"({"Data":[{"VarCharValue":"U"}],"data":{}})",
        R"({"Data":"x","data":[{"varCharValue":"l"}]})",
        R"({"Data":[{"VarCharValue":"U"}],"Data":[{"VarCharValue":"V"}]})",
        R"({"data":[{"varCharValue":"1"}],"data":[{"varCharValue":"2"}]})",
        R"({"data":[{"varCharValue":"a","varCharValue":"b"}]})",
        R"({"data":[{"varCharValue":5,"varCharValue":"b"}]})",
        R"({"data":[{"other":"o","varCharValue":"v"},{"VarCharValue":"w"}]})",
        R"({"data":[{"varCharValue":{"varCharValue":"x"}},{"x":{"varCharValue":"y"}},"s",[{"varCharValue":"z"}],null]})",
        R"({"data":[{"varCharValue":[1,{"a":[]}]},{"varCharValue":"after"}]})",
        R"({"data":[{"varCharValue":null},{"varCharValue":true},{"varCharValue":-1.5e3}]})",
        R"({"data":[{"varCharValue":"a\u0041\n"},{"varCharValue":""}]})",
        R"({"other":{"data":[{"varCharValue":"1"}]},"list":[{"data":[]}]})",
        R"([{"data":[{"varCharValue":"1"}]}])",
        R"("data")",
        R"({"data":[{"varCharValue":"1"}]} trailing text)",
        R"({"data":[{"varCharValue":"1"}])",
        R"({"data":[{"varCharValue":"1"},]})",
        R"({"data":[{"varCharValue":"\ud800"}]})",
        R"({"data":[]})",
        R"({"columnInfo":[]})",
        "next-token-abc",
        "",
        // The service's own form, read by a plain scan, and lines that differ from it by a little.
        R"({"data":[{"varCharValue":"1"},{},{"varCharValue":""},{"varCharValue":"caf\u00e9 \u00ff"}]})",
        R"({"Data":[{"VarCharValue":"1"},{}]})",
        R"({"data":[]})",
        R"({"data":[{}]})",
        R"({"data":[{"VarCharValue":"1"}]})",
        R"({"Data":[{"varCharValue":"1"}]})",
        R"({"data":[{"varCharValue":"a\"b"}]})",
        R"({"data":[{"varCharValue":"a\\"}]})",
        "{\"data\":[{\"varCharValue\":\"a\tb\"}]}",
        "{\"data\":[{\"varCharValue\":\"a\x7f\xc3\xa9\"}]}",
        R"({"data":[{"varCharValue":"1"}]}x)",
        R"({"data":[{"varCharValue":"1"}]} )",
        R"({"data":[{"varCharValue":"1"} ]})",
        R"({"data":[{"varCharValue":"1"},]})",
        R"({"data":[{"varCharValue":"1"}})",
        R"({"data":[{"varCharValue":"1"})",
        R"({"data":[{"varCharValue":"1)",
        R"({"data":[{"varCharValue":"1","x":2}]})",
        R"({"data":[{"varCharValue":"1"}],"data":[]})",
        R"({"data":[{"varCharValue":"1"}],"Data":[]})",
        "\xef\xbb\xbf{\"data\":[{\"varCharValue\":\"1\"}]}",
        std::string("{\"data\":[{\"varCharValue\":\"a\0b\"}]}", 33),
    };
    return s_lines;
}

// The buffer is on the heap and belongs to the caller until a queue accepts it. A refused Put
// leaves it with the caller.
AOStreamRowBuffer* BufferOf(const std::string& in_text)
{
    AOStreamRowBuffer* buffer = new AOStreamRowBuffer();
    buffer->GetText() = in_text;
    return buffer;
}

// The lines of a buffer as NextLine steps through them.
std::vector<std::string> LinesOf(AOStreamRowBuffer& io_buffer)
{
    // Stands for a line by its first cell, with "-" for a line that yields no cells or whose first
    // cell is NULL.
    std::vector<std::string> lines;
    while (io_buffer.NextLine())
    {
        std::vector<AOCell> cells;
        io_buffer.GetResultRow(cells);
        // The text is copied by its length, since a value read in place is not ended by a zero
        // byte.
        lines.push_back(cells.empty() || (nullptr == cells[0].m_text) ? "-"
                                                                     : std::string(cells[0].m_text, cells[0].m_length));
    }
    return lines;
}
}  // namespace

TEST(AOStreamLinesTest, ReadsRowValuesInBothSpellings)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> values;
    };
    // The spelling of the outer key settles that of the inner one: under "data" only
    // "varCharValue" counts, under "Data" only "VarCharValue". An item that is no object, or whose
    // value is no string, still takes its place as a NULL cell, so the cells after it keep their
    // columns. A line without either outer key gives no cells at all.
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
    // A reader that called itself for every open bracket would need 400,000 frames here.
    const std::size_t depth = 400000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    // The key alone makes this a row line, whatever its value holds.
    EXPECT_TRUE(IsStreamRowLine(R"({"data":)" + nested + "}"));
    // The whole nest is one item of the row and so gives one NULL cell.
    EXPECT_EQ(std::vector<std::string>({"NULL"}), Values(R"({"data":[)" + nested + "]}"));
    EXPECT_FALSE(IsStreamRowLine(R"({"x":)" + nested + "}"));
}

TEST(AOStreamLinesTest, FindsTheValuesADocumentLookupFinds)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> values;
    };
    // The lower-case key wins wherever it stands, even when its value is 5 and gives no cells. Of
    // a key given twice the first counts, and a first value that is no string is not made up for
    // by the second. Text after a complete document is ignored, but a document left open gives
    // nothing.
    const Case cases[] = {
        {R"({"Data":[{"VarCharValue":"U"}],"data":[{"varCharValue":"l"}]})", {"l"}},
        {R"({"data":5,"Data":[{"VarCharValue":"U"}]})", {}},
        {R"({"data":[{"varCharValue":"1"}],"data":[{"varCharValue":"2"}]})", {"1"}},
        {R"({"data":[{"varCharValue":5,"varCharValue":"b"}]})", {"NULL"}},
        {R"({"data":[{"varCharValue":[1,{"a":[]}]},{"varCharValue":"after"}]})", {"NULL", "after"}},
        {R"({"data":[{"varCharValue":"a\u0041\n"}]})", {"aA\n"}},
        {R"({"data":[{"varCharValue":"1"}]} trailing text)", {"1"}},
        {R"({"data":[{"varCharValue":"1"}])", {}},
        {R"([{"data":[{"varCharValue":"1"}]}])", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.values, Values(c.line));
    }
    // No values are listed for these lines; the document reader is the reference, and the two
    // readings have to agree on broken lines as well.
    for (const std::string& line : AwkwardRowLines())
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(Orlek::Fuzz::DocumentRowValues(line), Values(line));
    }
}

TEST(AOStreamLinesTest, FindsTheValuesADocumentLookupFindsWhereverALongValueHoldsAnOddByte)
{
    // The plain scan looks at a value sixteen bytes at a time while sixteen are left in the line:
    // each odd byte is tried at every place of a block, and the last value ends in bytes read one
    // by one.
    for (const std::string& odd : {std::string("\\\""), std::string("\\n"), std::string("\\u0041"), std::string("\t"),
                                   std::string(1, '\x1f'), std::string(1, '\0'), std::string(" "), std::string("\x7f"),
                                   std::string("\xc3\xa9"), std::string("\xff"), std::string("\"},{\"varCharValue\":\"")})
    {
        // Forty places are two and a half blocks of sixteen, so the odd byte meets every position
        // in a block at least twice.
        for (std::size_t before = 0; before < 40; ++before)
        {
            // The three endings vary how much of the value follows the odd byte: nothing, less
            // than a block, and more than a block.
            for (const std::string& after : {std::string(), std::string("tail"), std::string(20, 'z')})
            {
                // From the start of the last value 21 characters are left, 17 digits and the 4
                // that close the line, so one block is followed by 5 single bytes.
                const std::string line = R"({"data":[{"varCharValue":")" + std::string(before, 'x') + odd + after +
                                         R"("},{"varCharValue":"12345678901234567"}]})";
                SCOPED_TRACE(line);
                EXPECT_EQ(Orlek::Fuzz::DocumentRowValues(line), Values(line));
            }
        }
    }
}

TEST(AOStreamLinesTest, ReadingTheLinesOfABlockLeavesItsBytesAsTheyWere)
{
    // The block is the reading thread's: the lines are found and their values read in place, each
    // carried by its length, without a byte written, whether the plain scan or the event reader
    // reads a line.
    std::string text;
    for (const std::string& line : AwkwardRowLines())
    {
        // The line feed ends a broken line too, so it cannot swallow the one after it.
        text += line + "\n";
    }
    // This line has no line feed after it and is ended by the end of the text.
    text += R"({"data":[{"varCharValue":"12"},{},{"varCharValue":"x"}]})";
    AOStreamRowBuffer buffer;
    buffer.GetText() = text;
    std::size_t read = 0;
    std::vector<std::string> values;
    while (buffer.NextLine())
    {
        std::vector<AOCell> cells;
        buffer.GetResultRow(cells);
        // Cleared for every line, so that after the loop the values are those of the last line.
        values.clear();
        for (const AOCell& cell : cells)
        {
            // A cell is either NULL or points into the buffer's own text; a pointer to a copy made
            // elsewhere would fail here.
            ASSERT_TRUE((nullptr == cell.m_text) || buffer.Holds(cell.m_text, cell.m_length));
            values.push_back((nullptr == cell.m_text) ? "NULL" : std::string(cell.m_text, cell.m_length));
        }
        ++read;
    }
    // Broken and empty lines count as lines too; the one added is the closing row.
    EXPECT_EQ(AwkwardRowLines().size() + 1, read);
    EXPECT_EQ(std::vector<std::string>({"12", "NULL", "x"}), values);
    // The buffer was given a copy, so the original still shows what the bytes were before the
    // reading.
    EXPECT_TRUE(text == buffer.GetText());
}

TEST(AOStreamLinesTest, EachLineOfABlockIsTheLineAloneWhetherItsRowIsReadOnceTwiceOrNot)
{
    // A row line's end is where the reading of its row stops when a line feed follows: what follows
    // a row in the same line, or a line not read at all (as a response's header line is not), must
    // leave the next line where its line feed puts it.
    const std::vector<std::string> lines = {
        R"({"data":[{"varCharValue":"1"},{}]})",
        R"({"data":[{"varCharValue":"2"}]} trailing text)",
        R"({"data":[{"varCharValue":"3"}]} )",
        "{\"data\":[{\"varCharValue\":\"4\"}]}\r",
        R"({"data":[{"varCharValue":"a\n5"}]})",
        R"({"Data":[{"VarCharValue":"6"}]}{"data":[{"varCharValue":"x"}]})",
        "next-token-abc",
        "",
        R"({"data":[{"varCharValue":"7"})",
        R"({"data":[{"varCharValue":"8"}]})",
    };
    // How often the row of the picked line is read before the reader moves on.
    enum Reading
    {
        ONCE,
        TWICE,
        NOT_READ
    };
    // Three ways of reading times ten lines make thirty passes, and each starts from a fresh
    // buffer because NextLine moves its position forward.
    for (const Reading skipped : {ONCE, TWICE, NOT_READ})
    {
        for (std::size_t pick = 0; pick < lines.size(); ++pick)
        {
            std::string text;
            for (const std::string& line : lines)
            {
                text += line + "\n";
            }
            AOStreamRowBuffer buffer;
            buffer.GetText() = text;
            for (std::size_t i = 0; i < lines.size(); ++i)
            {
                SCOPED_TRACE(testing::Message() << "line " << i << ", line " << pick << " read " << skipped);
                ASSERT_TRUE(buffer.NextLine());
                // Just the picked line is treated differently, so a wrong position shows up in the
                // lines after it.
                const Reading reading = (i == pick) ? skipped : ONCE;
                // Gives no, two or one readings. A second reading has to give the same row as the
                // first, so GetResultRow must not use the line up.
                for (int time = 0; time < ((NOT_READ == reading) ? 0 : (TWICE == reading) ? 2 : 1); ++time)
                {
                    std::vector<AOCell> cells;
                    buffer.GetResultRow(cells);
                    std::vector<std::string> values;
                    for (const AOCell& cell : cells)
                    {
                        values.push_back((nullptr == cell.m_text) ? "NULL" : std::string(cell.m_text, cell.m_length));
                    }
                    // The reference is the same line read on its own, outside the block.
                    EXPECT_EQ(Values(lines[i]), values);
                }
            }
            // The line feed after the last line ends that line and does not open another, empty
            // one.
            EXPECT_FALSE(buffer.NextLine());
        }
    }
}

TEST(AOStreamLinesTest, TellsRowLinesFromTokens)
{
    EXPECT_TRUE(IsStreamRowLine(R"({"data":[{"varCharValue":"1"}]})"));
    EXPECT_TRUE(IsStreamRowLine(R"({"Data":[]})"));
    EXPECT_FALSE(IsStreamRowLine("AQAAAbcdef=="));
    // The line that describes the columns is JSON as well, but it is not a row.
    EXPECT_FALSE(IsStreamRowLine(R"({"columnInfo":[]})"));
    EXPECT_FALSE(IsStreamRowLine(""));
}

TEST(AOStreamLinesTest, ReadsNumbersByTheRuleOfTheDocumentReader)
{
    // Whatever RapidJSON's own conversion would do: a number is taken when it fits a double or is too
    // small for one, and refused, with the line, beyond the doubles.
    const std::string manyDigits = "1" + std::string(400, '0') + "e-500";
    struct Case
    {
        std::string line;
        bool isRow;
        std::vector<std::string> values;
    };
    // A zero with a huge exponent is still zero, and 1e-99999 is too small but accepted.
    // 1.7976931348623157e308 is the largest double and passes, while 2e308 costs the line its
    // whole row, although the cells stand before the number.
    const Case cases[] = {
        {R"({"data":-0e875})", true, {}},
        {R"({"Data":0E+400,"x":1})", true, {}},
        {R"({"data":[{"varCharValue":"a"},-0e875,{"varCharValue":1e-99999},{"varCharValue":"b"}]})", true,
         {"a", "NULL", "NULL", "b"}},
        {R"({"data":[{"varCharValue":"a"}],"x":)" + manyDigits + "}", true, {"a"}},
        {R"({"data":[{"varCharValue":"a"}],"x":1.7976931348623157e308})", true, {"a"}},
        {R"({"data":[{"varCharValue":"a"}],"x":2e308})", false, {}},
        {R"({"data":[{"varCharValue":"a"}],"x":-1e400})", false, {}},
        {R"({"data":[{"varCharValue":"a"}],"x":)" + std::string(400, '9') + "}", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const Aws::Utils::Json::JsonValue document(c.line);
        // The document reader is held to the same table, so the expected values state the rule of
        // both and not of the stream reader alone.
        EXPECT_EQ(c.isRow, document.WasParseSuccessful() &&
                               (document.View().KeyExists("data") || document.View().KeyExists("Data")));
        EXPECT_EQ(c.isRow, IsStreamRowLine(c.line));
        EXPECT_EQ(c.values, Values(c.line));
        EXPECT_EQ(c.values, Orlek::Fuzz::DocumentRowValues(c.line));
    }
}

TEST(AOStreamLinesTest, ReadsTheMetadataLine)
{
    AOStreamRowBuffer buffer;
    ASSERT_TRUE(buffer.SetMetadataFromLine(
        R"({"columnInfo":[{"name":"n","type":"bigint"},{"name":"s","type":"varchar"}]})"));
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(2u, buffer.GetMetadata().GetColumnInfo().size());
    EXPECT_EQ("bigint", buffer.GetMetadata().GetColumnInfo()[0].GetType());
    EXPECT_FALSE(buffer.IsEndMarker());
    AOStreamRowBuffer broken;
    EXPECT_FALSE(broken.SetMetadataFromLine("{\"columnInfo\":["));
    // A metadata line that cannot be read turns its buffer into an end marker, besides the false
    // that is returned.
    EXPECT_TRUE(broken.IsEndMarker());
}

TEST(AOStreamLinesTest, ReadsTheLinesOfABufferInTurnEachEndedWhereItsLineEnds)
{
    // Each line is read as if it stood alone: a value or a broken line never runs into the next.
    const std::string row = R"({"data":[{"varCharValue":"a"}]})";
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t skip;
        std::vector<std::string> lines;
    };
    // In the unended cases the next line's quotes and brackets could complete the broken one if
    // reading went past the line feed; "-" and then "a" show that it stops there. The offset of 8
    // is the length of "skipped" with its line feed. The space before the last brace takes a line
    // out of the plain form, and it must still read the same.
    const Case cases[] = {
        {"lines ended by line feeds", row + "\n" + R"({"data":[{"varCharValue":"b"}]})" + "\n", 0, {"a", "b"}},
        {"the last line without one", row + "\n" + R"({"data":[{"varCharValue":"b"}]})", 0, {"a", "b"}},
        {"read from an offset", "skipped\n" + row + "\n", 8, {"a"}},
        {"an unended string", R"({"data":[{"varCharValue":"x)" "\n" + row + "\n", 0, {"-", "a"}},
        {"an unended array", R"({"data":[{"varCharValue":"x"})" "\n" + row + "\n", 0, {"-", "a"}},
        {"an escape at the end", R"({"data":[{"varCharValue":"x\)" "\n" + row + "\n", 0, {"-", "a"}},
        {"a line read by events", R"({"data":[{"varCharValue":"c"}] })" "\n" + row, 0, {"c", "a"}},
        {"an empty line", "\n" + row + "\n", 0, {"-", "a"}},
        {"no line", "", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AOStreamRowBuffer buffer;
        buffer.GetText() = c.text;
        buffer.SkipTo(c.skip);
        EXPECT_EQ(c.lines, LinesOf(buffer));
    }
}

TEST(AOStreamLinesTest, EndMarkersPassAFullQueue)
{
    // A single queued line fills this queue.
    AOStreamRowQueue queue(1);
    ASSERT_TRUE(queue.Put(BufferOf("x"), 1));
    // There is no second thread to make room, so a marker that waited its turn would hang the
    // test.
    queue.PutEndMarker();
    Orlek::Support::AutoPtr<AOStreamRowBuffer> first(queue.Take());
    EXPECT_EQ("x", first->GetText());
    // The marker keeps its place behind the lines put before it.
    Orlek::Support::AutoPtr<AOStreamRowBuffer> second(queue.Take());
    EXPECT_TRUE(second->IsEndMarker());
}

TEST(AOStreamLinesTest, AClosedQueueRefusesAWaitingBuffer)
{
    AOStreamRowQueue queue(1);
    ASSERT_TRUE(queue.Put(BufferOf("1"), 1));
    queue.Close();
    // Held by a smart pointer and lent with Get, because the refused buffer stays with the caller
    // and has to be freed here.
    Orlek::Support::AutoPtr<AOStreamRowBuffer> second(BufferOf("2"));
    EXPECT_FALSE(queue.Put(second.Get(), 1));
}

TEST(AOStreamLinesTest, GivenBackBlocksAreReusedUntilTheEndMarker)
{
    AOStreamRowQueue queue(1000);
    const std::string lines(4000, 'x');
    ASSERT_TRUE(queue.Put(BufferOf(lines), 1));
    AOStreamRowBuffer* taken = queue.Take();
    // The address identifies the block: 4,000 characters are beyond what a string keeps inside
    // itself, so handing the block on leaves its bytes where they are.
    const char* const block = taken->GetText().data();
    // The queue takes the buffer over, so it must not be used from here on.
    queue.GiveBack(taken);
    std::string reused;
    queue.ReuseBlock(reused);
    EXPECT_EQ(block, reused.data());
    // The old text is still in the block; whoever fills it next has to clear it first.
    EXPECT_EQ(lines, reused);
    std::string none;
    // The one block given back has been handed out already, so this call leaves the string empty,
    // and it does so without waiting.
    queue.ReuseBlock(none);
    EXPECT_TRUE(none.empty());

    // Nothing is filled after the end marker: a block given back then is not kept.
    ASSERT_TRUE(queue.Put(BufferOf(lines), 1));
    queue.PutEndMarker();
    queue.GiveBack(queue.Take());
    Orlek::Support::AutoPtr<AOStreamRowBuffer> end(queue.Take());
    EXPECT_TRUE(end->IsEndMarker());
    std::string after;
    queue.ReuseBlock(after);
    EXPECT_TRUE(after.empty());
}

TEST(AOStreamLinesTest, ANewBlockWaitsWhileTwoAreHeldAcrossThreads)
{
    // Two blocks held: the next response waits for one to come back (or for the close) instead
    // of taking a third.
    for (const bool isClosed : {false, true})
    {
        SCOPED_TRACE(isClosed ? "closed" : "given back");
        AOStreamRowQueue queue(1000);
        ASSERT_TRUE(queue.Put(BufferOf("first\n"), 1));
        ASSERT_TRUE(queue.Put(BufferOf("second\n"), 1));
        // Taking a buffer does not end its being held. This one and the queued second are the two
        // blocks.
        AOStreamRowBuffer* first = queue.Take();
        std::atomic<bool> isDone(false);
        std::string block;
        std::thread producer(
            [&]
            {
                queue.ReuseBlock(block);
                isDone = true;
            });
        // Gives the producer time to reach its wait. If the thread starts late the flag is still
        // false, so a slow machine cannot fail the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(isDone);
        if (isClosed)
        {
            queue.Close();
            // After the close the buffer is not given back, so it is freed here.
            Orlek::Support::AutoPtr<AOStreamRowBuffer> dropped(first);
        }
        else
        {
            queue.GiveBack(first);
        }
        // The string is not atomic; the join makes it readable in this thread.
        producer.join();
        // A close releases the producer with an empty string, a returned block with its old text
        // still inside.
        EXPECT_EQ(isClosed ? "" : "first\n", block);
    }
}

TEST(AOStreamLinesTest, BuffersCrossThreadsInOrderWithinTheBounds)
{
    // Both bounds are set for every case, the capacity in lines and the limit in bytes, so that
    // either can be the one that holds the producer back.
    struct Case
    {
        const char* name;
        int capacity;
        std::size_t byteLimit;
        int buffers;
        std::size_t linesPerBuffer;
        std::size_t length;
    };
    // The byte bound holds where the line bound alone would let wide lines pile up; a buffer with
    // more lines or bytes than the whole bound still passes, alone.
    const Case cases[] = {
        {"one line a buffer, one queued", 1, AOStreamRowQueue::DEFAULT_BYTE_LIMIT, 50, 1, 4},
        {"three lines queued", 3, AOStreamRowQueue::DEFAULT_BYTE_LIMIT, 700, 1, 4},
        {"many lines a buffer", 300, AOStreamRowQueue::DEFAULT_BYTE_LIMIT, 200, 100, 4},
        {"wide lines", 1000, 64 * 1024, 60, 10, 2000},
        {"buffers beyond the line bound", 5, AOStreamRowQueue::DEFAULT_BYTE_LIMIT, 40, 8, 4},
        {"buffers beyond the byte bound", 100, 16 * 1024, 20, 2, 40 * 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AOStreamRowQueue queue(c.capacity, c.byteLimit);
        const std::string text(c.length, 'x');
        std::atomic<std::int64_t> putLines(0);
        std::atomic<std::size_t> putBytes(0);
        std::size_t largestBytes = 0;
        std::thread producer(
            [&]
            {
                for (int i = 0; i < c.buffers; ++i)
                {
                    Orlek::Support::AutoPtr<AOStreamRowBuffer> buffer(new AOStreamRowBuffer());
                    queue.ReuseBlock(buffer->GetText());
                    // A reused block still holds earlier lines; clearing drops them but keeps the
                    // memory.
                    buffer->GetText().clear();
                    for (std::size_t line = 0; line < c.linesPerBuffer; ++line)
                    {
                        buffer->GetText() += std::to_string(i) + text + "\n";
                    }
                    buffer->SkipTo(0);
                    // Measured before Put, because afterwards the consumer may already own the
                    // buffer. Capacity is used rather than size, as that is the memory held.
                    const std::size_t bytes = sizeof(AOStreamRowBuffer) + buffer->GetText().capacity();
                    if (!queue.Put(buffer.Get(), c.linesPerBuffer))
                    {
                        ADD_FAILURE() << "buffer " << i << " refused";
                        break;
                    }
                    // Let go only once the queue has accepted the buffer; a refused one is freed
                    // by the smart pointer.
                    buffer.Detach();
                    // Counted after Put returns, so the consumer can already hold a buffer that is
                    // not counted yet. The count may lag behind the queue but never runs ahead of
                    // it.
                    putLines += static_cast<std::int64_t>(c.linesPerBuffer);
                    putBytes += bytes;
                }
                queue.PutEndMarker();
            });
        std::int64_t mostLinesAhead = 0;
        std::size_t mostBytesAhead = 0;
        std::size_t givenBackBytes = 0;
        for (int i = 0; i < c.buffers; ++i)
        {
            // A pause at every seventh buffer, the first included, lets the producer run ahead
            // until a bound stops it.
            if (0 == i % 7)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            Orlek::Support::AutoPtr<AOStreamRowBuffer> buffer(queue.Take());
            const std::size_t bytes = sizeof(AOStreamRowBuffer) + buffer->GetText().capacity();
            largestBytes = std::max(largestBytes, bytes);
            // Lines put and not yet given back, the buffer just taken among them: the application
            // has yet to read them.
            mostLinesAhead = std::max(mostLinesAhead,
                                      putLines.load() - static_cast<std::int64_t>(i * c.linesPerBuffer));
            mostBytesAhead = std::max(mostBytesAhead, putBytes.load() - std::min(putBytes.load(), givenBackBytes));
            // The exact size shows that nothing of a reused block's former text is left.
            ASSERT_EQ(c.linesPerBuffer * (std::to_string(i).size() + c.length + 1), buffer->GetText().size());
            // The line begins with the number of its buffer, which proves the order.
            ASSERT_EQ(std::to_string(i) + text + "\n", buffer->GetText().substr(0, std::to_string(i).size() + c.length + 1));
            givenBackBytes += bytes;
            // Room is made here and not at Take, which is why the sums above include the buffer in
            // hand.
            queue.GiveBack(buffer.Detach());
        }
        Orlek::Support::AutoPtr<AOStreamRowBuffer> end(queue.Take());
        EXPECT_TRUE(end->IsEndMarker());
        producer.join();
        // The bound is the capacity or one buffer's lines, whichever is more: with a capacity of 5
        // and 8 lines a buffer it is 8.
        EXPECT_LE(mostLinesAhead, std::max<std::int64_t>(c.capacity, static_cast<std::int64_t>(c.linesPerBuffer)));
        // The same rule in bytes, with the largest buffer seen as the exception that may pass
        // alone.
        EXPECT_LE(mostBytesAhead, std::max(c.byteLimit, largestBytes));
    }
}

TEST(AOStreamLinesTest, ClosingReleasesAProducerWaitingForRoomAcrossThreads)
{
    AOStreamRowQueue queue(1);
    ASSERT_TRUE(queue.Put(BufferOf("1"), 1));
    std::atomic<bool> isRefused(false);
    std::thread producer(
        [&]
        {
            Orlek::Support::AutoPtr<AOStreamRowBuffer> second(BufferOf("2"));
            // The queue is full, so Put waits here until the close and then returns false; the
            // smart pointer frees the buffer.
            isRefused = !queue.Put(second.Get(), 1);
        });
    // Lets the producer get into its wait. Should the close come first, Put is refused all the
    // same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Close();
    producer.join();
    EXPECT_TRUE(isRefused);
    // Closing does not drop what was queued before; it can still be taken.
    Orlek::Support::AutoPtr<AOStreamRowBuffer> first(queue.Take());
    EXPECT_EQ("1", first->GetText());
}

TEST(AOQueryExecutorTextTest, TheLimitZeroFormDropsAClosingSemicolonAndEndsComments)
{
    // The statement becomes a subquery that returns no rows. The line feed before the closing
    // parenthesis matters for the third statement, whose line comment would otherwise swallow it.
    EXPECT_EQ("SELECT * FROM (SELECT 1\n) T LIMIT 0", AOQueryExecutor::MakeMetadataQuery("SELECT 1"));
    // The semicolon goes with the blanks after it, while the blank before it stays.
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
    // The keyword is matched as a prefix and in either case, so SELECTED and SHOWCASE count as
    // well. Nothing but blanks and comments is skipped before it: a parenthesis or an escape's
    // brace leads to ROW_COUNT, as does a comment that is never closed, since it takes in the
    // SELECT after it.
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
