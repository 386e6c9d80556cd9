// The response body stream against a string stream: the same writes, seeks and reads give the same text and positions.
#include "AwsCore/Http/HttpResponse.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/ResponseBody.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Aws::Http::ResponseBodyStream;

namespace
{
// One use of a body stream; what it reads or where it stands is written into the record.
using Step = std::function<void(std::iostream&, std::ostringstream&)>;

// Runs the steps in order on one stream and puts the good, eof and fail flags as digits after
// each, so two records match only if the flags match too. A getline with nothing left to read
// gives "line: [011] ".
std::string Record(std::iostream& io_body, const std::vector<Step>& in_steps)
{
    std::ostringstream record;
    for (const Step& step : in_steps)
    {
        step(io_body, record);
        record << " [" << io_body.good() << io_body.eof() << io_body.fail() << "] ";
        // The flags are cleared once they are recorded. A fail flag left standing would make the
        // later reads and seeks of the case fail too and hide what they do.
        io_body.clear();
    }
    return record.str();
}

Step Write(const std::string& in_text)
{
    // The text is captured by copy because a step outlives the call that made it and runs on three
    // streams.
    return [in_text](std::iostream& io_body, std::ostringstream&) { io_body.write(in_text.data(), in_text.size()); };
}

Step Line()
{
    return [](std::iostream& io_body, std::ostringstream& io_record)
    {
        std::string line;
        std::getline(io_body, line);
        io_record << "line:" << line;
    };
}

Step Peek()
{
    // peek returns an int, so the record holds a character code, such as 98 for 'b', or the value
    // of EOF at the end.
    return [](std::iostream& io_body, std::ostringstream& io_record) { io_record << "peek:" << io_body.peek(); };
}

Step Positions()
{
    return [](std::iostream& io_body, std::ostringstream& io_record)
    { io_record << "g:" << io_body.tellg() << " p:" << io_body.tellp(); };
}

Step SeekRead(std::streamoff in_offset, std::ios_base::seekdir in_way)
{
    // Moves the read position alone; the write position has its own step. A refused seek leaves no
    // text in the record, only its fail digit.
    return [=](std::iostream& io_body, std::ostringstream&) { io_body.seekg(in_offset, in_way); };
}

Step SeekWrite(std::streamoff in_offset, std::ios_base::seekdir in_way)
{
    return [=](std::iostream& io_body, std::ostringstream&) { io_body.seekp(in_offset, in_way); };
}

Step Whole()
{
    return [](std::iostream& io_body, std::ostringstream& io_record)
    { io_record << "whole:" << Aws::Http::ReadWholeStream(io_body); };
}

Step Rest()
{
    return [](std::iostream& io_body, std::ostringstream& io_record)
    {
        std::ostringstream rest;
        // Takes the text straight from the buffer, from the read position on. The flags of io_body
        // are not touched by this, so the step records "[100]" even after reading to the end; an
        // empty rest sets the fail flag of the local stream alone.
        rest << io_body.rdbuf();
        io_record << "rest:" << rest.str();
    };
}

Step Reserve(std::size_t in_bytes)
{
    return [in_bytes](std::iostream& io_body, std::ostringstream&)
    {
        // A string stream has no Reserve, so there the step only leaves its flag digits, which
        // keeps the records of both kinds of stream comparable.
        auto* body = dynamic_cast<ResponseBodyStream*>(&io_body);
        if (nullptr != body)
        {
            body->Reserve(in_bytes);
        }
    };
}
}  // namespace

// The record of the string stream is the expected value, so a case lists steps and no results; a
// new case needs only a name and its steps.
TEST(ResponseBodyTest, ReadsWritesAndSeeksLikeAStringStream)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::string longText(5000, 'x');
    // In "overwritten and extended" the write from index 2 turns "abcdef" into "abXYZWV", with the
    // write position at 7. In "read seeks" the peeks give 51, 53 and 57 for '3', '5' and '9'; the
    // seeks to 11 and -1 fall outside the ten characters and fail, so the position stays at 9 and
    // the rest is "9". In "written while read" the peek meets the end, yet text written afterwards
    // can be read.
    const Case cases[] = {
        {"empty", {Positions(), Peek(), Line(), SeekWrite(0, std::ios_base::end), Positions(), Whole()}},
        {"lines then the end", {Write("a\nbb\n"), Line(), Line(), Line(), Positions(), Peek()}},
        {"reserved first", {Reserve(100), Write("r1\nr2\n"), Line(), Positions(), Reserve(4), Line(), Whole()}},
        {"written while read", {Write("a\n"), Line(), Peek(), Write("b\nc"), Line(), Line(), Positions()}},
        {"length by the end", {Write("abc"), SeekWrite(0, std::ios_base::end), Positions(), Rest()}},
        {"overwritten and extended", {Write("abcdef"), SeekWrite(2, std::ios_base::beg), Write("XYZWV"), Whole(),
                                      Positions()}},
        {"read seeks", {Write("0123456789"), SeekRead(3, std::ios_base::beg), Peek(), SeekRead(2, std::ios_base::cur),
                        Peek(), SeekRead(-1, std::ios_base::end), Peek(), SeekRead(11, std::ios_base::beg),
                        Positions(), SeekRead(-1, std::ios_base::beg), Positions(), Rest()}},
        {"whole keeps the read place", {Write("one\ntwo\n"), Line(), Whole(), Line(), Positions()}},
        {"grows past a reserve", {Reserve(10), Write(longText), Write("\nend"), Line(), Line(), Positions()}},
        {"insertions", {[](std::iostream& io_body, std::ostringstream&) { io_body << "n=" << 42 << '\n'; }, Line(),
                        Positions()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::stringstream expected;
        const std::string record = Record(expected, c.steps);
        ResponseBodyStream body;
        EXPECT_EQ(record, Record(body, c.steps));
        // Written into the block of an earlier, longer body: nothing of that body shows.
        ResponseBodyStream reused(std::string(6000, 'z') + "\nold\n");
        EXPECT_EQ(record, Record(reused, c.steps));
    }
}

TEST(ResponseBodyTest, ABodyIsTakenWholeAndAResponseBodyWithItsBlock)
{
    struct Case
    {
        const char* name;
        std::string earlier;  // the text of the block the body is written into
        std::string text;
        bool isSameBlock;  // whether the body fits the block's room
    };
    const Case cases[] = {
        {"shorter than the earlier body", std::string(5000, 'x'), "a\nb\n", true},
        {"as long", std::string(5000, 'x'), std::string(5000, 'y'), true},
        {"longer", std::string(5000, 'x'), std::string(20000, 'y'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string block = c.earlier;
        // Moving a string this long hands over its heap buffer, so the address still identifies
        // the block after the move. The pointer is only compared, not read through.
        const char* const storage = block.data();
        ResponseBodyStream body(std::move(block));
        body.Reserve(c.text.size());
        body.write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
        std::string line;
        // Puts the read position past the first line before the take: for "a\nb\n" the line is
        // "a", yet the taken text must still have all four characters. The other texts have no
        // newline, so there the read runs to the end.
        std::getline(body, line);
        const std::string taken = Aws::Http::TakeResponseBody(body);
        EXPECT_EQ(c.text, taken);
        EXPECT_EQ(c.isSameBlock, storage == taken.data());
        EXPECT_EQ("", Aws::Http::ReadWholeStream(body));
    }
    // A block taken for an announced length keeps a later body a few bytes longer (a longer token).
    ResponseBodyStream first;
    first.Reserve(5000);
    first << std::string(5000, 'x');
    std::string firstBlock = Aws::Http::TakeResponseBody(first);
    const char* const reserved = firstBlock.data();
    ResponseBodyStream second(std::move(firstBlock));
    // 5004 is more than the first body announced, so the address stays the same only if the first
    // block has room for at least four characters beyond the 5000 asked for.
    second.Reserve(5004);
    second << std::string(5004, 'y');
    EXPECT_EQ(reserved, Aws::Http::TakeResponseBody(second).data());
    // Another stream is read whole, wherever its read position stands.
    std::stringstream other("one\ntwo\n");
    std::string line;
    std::getline(other, line);
    EXPECT_EQ("one\ntwo\n", Aws::Http::TakeResponseBody(other));
}

TEST(ResponseBodyTest, AResponseWritesItsBodyWhereTheFactorySays)
{
    std::stringstream* made = nullptr;
    Aws::Http::HttpResponse response(
        [&made]()
        {
            // The pointer is kept to compare addresses, and the test deletes nothing through it. A
            // second call of the factory would put a new, empty stream into made, and the text
            // check below would fail.
            made = new std::stringstream;
            return made;
        });
    response.GetResponseBody() << "{}";
    EXPECT_EQ(made, &response.GetResponseBody());
    EXPECT_EQ("{}", made->str());
    // A factory that makes nothing, or none, leaves the response its own body.
    for (const Aws::IOStreamFactory& factory :
         {Aws::IOStreamFactory([]() -> Aws::IOStream* { return nullptr; }), Aws::IOStreamFactory()})
    {
        Aws::Http::HttpResponse own(factory);
        EXPECT_NE(nullptr, dynamic_cast<ResponseBodyStream*>(&own.GetResponseBody()));
    }
}

TEST(ResponseBodyTest, AResponseStartsWithABodyThatTakesRoomAhead)
{
    Aws::Http::HttpResponse response;
    // Room for 1048576 characters is asked for and seven are written. The read gives just those
    // seven, so reserved room does not count as text.
    response.ReserveBody(1 << 20);
    response.GetResponseBody() << "{\"a\":1}";
    EXPECT_EQ("{\"a\":1}", response.ReadBody());
    // The unique_ptr owns the stream from here on. The response can still be asked for its body,
    // which then reads as empty.
    std::unique_ptr<std::iostream> taken = response.SwapResponseStreamOwnership();
    EXPECT_NE(nullptr, dynamic_cast<ResponseBodyStream*>(taken.get()));
    EXPECT_EQ("", response.ReadBody());
}
