// Stream lines read in place with RapidJSON: the values of a row point into the line itself.
#include "Divero/Model/AOStreamRowBuffer.h"

#include "AwsCore/Utils/Json/JsonDocumentReader.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "Divero/Model/AOJsonInPlace.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>

namespace Orlek
{
namespace Divero
{
namespace
{
// Iterative: the nesting of a line from the service must not cost a stack frame a level. Numbers
// come as their text, to be read by the rule of the document reader every other answer goes through.
const unsigned LINE_PARSE_FLAGS = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag |
                                  rapidjson::kParseNumbersAsStringsFlag;

// Which of the two spellings of the row array a member of the top object is.
enum class Spelling
{
    NONE,
    LOWER,  // "data" with "varCharValue"
    UPPER   // "Data" with "VarCharValue"
};

// What the first member of a spelling held.
enum class Member
{
    ABSENT,
    NOT_ARRAY,
    ARRAY
};

const char LOWER_VALUE_NAME[] = "varCharValue";
const char UPPER_VALUE_NAME[] = "VarCharValue";
const rapidjson::SizeType VALUE_NAME_LENGTH = sizeof(LOWER_VALUE_NAME) - 1;

// Collects the values of a row line while RapidJSON reads it, without building a document, and
// finds what a lookup in a document would find: the first "data" member of the top object, or
// when there is none the first "Data" member, must be an array; of each of its elements, the
// first "varCharValue" (with "Data": "VarCharValue") member, when it is a string, is the value,
// anything else is NULL.
class RowLineHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowLineHandler>
{
public:
    explicit RowLineHandler(std::vector<AOCell>& out_values) : m_values(out_values) {}

    // After a parse without error: whether the values are the row's.
    bool HasRow() const
    {
        return m_isTopObject &&
               ((Member::ARRAY == m_lower) || ((Member::ABSENT == m_lower) && (Member::ARRAY == m_upper)));
    }

    // Every value that is not a string nor a container.
    bool Default()
    {
        Value(AOCell{nullptr, 0});
        return true;
    }

    bool RawNumber(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        return Aws::Utils::Json::IsNumberInRange(in_text, in_length) && Default();
    }

    bool String(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        Value(AOCell{in_text, in_length});
        return true;
    }

    bool Key(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        if (1 == m_depth)
        {
            m_member = TopMemberNamed(in_text, in_length);
        }
        else if ((3 == m_depth) && m_isInElement)
        {
            m_isValueNext = !m_isElementValueFound && IsName(in_text, in_length, m_valueName, VALUE_NAME_LENGTH);
        }
        return true;
    }

    bool StartObject()
    {
        if (0 == m_depth)
        {
            m_isTopObject = true;
        }
        else if ((2 == m_depth) && (Spelling::NONE != m_collecting))
        {
            m_isInElement = true;
            m_isElementValueFound = false;
            m_isValueNext = false;
            m_elementValue = AOCell{nullptr, 0};
        }
        else
        {
            Value(AOCell{nullptr, 0});
        }
        ++m_depth;
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        if ((2 == m_depth) && m_isInElement)
        {
            m_isInElement = false;
            m_values.push_back(m_elementValue);
        }
        return true;
    }

    bool StartArray()
    {
        if ((1 == m_depth) && (Spelling::NONE != m_member))
        {
            StartRowArray();
        }
        else if (0 != m_depth)
        {
            Value(AOCell{nullptr, 0});
        }
        ++m_depth;
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        if (1 == m_depth)
        {
            m_collecting = Spelling::NONE;
        }
        return true;
    }

private:
    Spelling TopMemberNamed(const char* in_text, rapidjson::SizeType in_length) const
    {
        if ((Member::ABSENT == m_lower) && IsName(in_text, in_length, "data", 4))
        {
            return Spelling::LOWER;
        }
        if ((Member::ABSENT == m_upper) && IsName(in_text, in_length, "Data", 4))
        {
            return Spelling::UPPER;
        }
        return Spelling::NONE;
    }

    void StartRowArray()
    {
        const bool isLower = (Spelling::LOWER == m_member);
        (isLower ? m_lower : m_upper) = Member::ARRAY;
        // "data" wins over "Data" wherever it stands; "Data" counts only while there is no "data".
        if (isLower || (Member::ABSENT == m_lower))
        {
            m_values.clear();
            m_collecting = m_member;
            m_valueName = isLower ? LOWER_VALUE_NAME : UPPER_VALUE_NAME;
        }
        m_member = Spelling::NONE;
    }

    // A value, or the start of a container, at the current depth.
    void Value(const AOCell& in_value)
    {
        if (1 == m_depth)
        {
            if (Spelling::LOWER == m_member)
            {
                m_lower = Member::NOT_ARRAY;
            }
            else if (Spelling::UPPER == m_member)
            {
                m_upper = Member::NOT_ARRAY;
            }
            m_member = Spelling::NONE;
        }
        else if ((2 == m_depth) && (Spelling::NONE != m_collecting))
        {
            m_values.push_back(AOCell{nullptr, 0});
        }
        else if ((3 == m_depth) && m_isInElement && m_isValueNext)
        {
            m_elementValue = in_value;
            m_isElementValueFound = true;
            m_isValueNext = false;
        }
    }

    std::vector<AOCell>& m_values;
    int m_depth = 0;
    bool m_isTopObject = false;
    Spelling m_member = Spelling::NONE;
    Member m_lower = Member::ABSENT;
    Member m_upper = Member::ABSENT;
    Spelling m_collecting = Spelling::NONE;
    const char* m_valueName = "";
    bool m_isInElement = false;
    bool m_isElementValueFound = false;
    bool m_isValueNext = false;
    AOCell m_elementValue{nullptr, 0};
};
// Finds whether the top of a line is an object with a "data" or "Data" member, as a lookup in a
// document would.
class RowMemberHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowMemberHandler>
{
public:
    bool HasRowMember() const { return m_hasRowMember; }

    bool RawNumber(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        return Aws::Utils::Json::IsNumberInRange(in_text, in_length);
    }

    bool Key(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        m_hasRowMember = m_hasRowMember ||
                         ((1 == m_depth) && m_isTopObject &&
                          (IsName(in_text, in_length, "data", 4) || IsName(in_text, in_length, "Data", 4)));
        return true;
    }

    bool StartObject()
    {
        m_isTopObject = m_isTopObject || (0 == m_depth);
        ++m_depth;
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }

    bool StartArray()
    {
        ++m_depth;
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }

private:
    int m_depth = 0;
    bool m_isTopObject = false;
    bool m_hasRowMember = false;
};

// Reads a line that is not to be changed, skipping the bytes of a byte order mark.
rapidjson::ParseResult ReadLine(const char* in_line, std::size_t in_length, RowMemberHandler& io_handler)
{
    rapidjson::MemoryStream memory(in_line, in_length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    rapidjson::Reader reader;
    return reader.Parse<LINE_PARSE_FLAGS>(stream, io_handler);
}

// Reads a row line in place, its strings decoded into its own bytes: whether it is a row, with its
// values in io_values.
bool ReadRowInPlace(std::string& io_line, std::vector<AOCell>& io_values,
                    rapidjson::ParseErrorCode& out_error)
{
    rapidjson::InsituStringStream line(&io_line[0] + JsonStart(io_line.data(), io_line.size()));
    RowLineHandler handler(io_values);
    rapidjson::Reader reader;
    out_error = reader.Parse<rapidjson::kParseInsituFlag | LINE_PARSE_FLAGS>(line, handler).Code();
    return (rapidjson::kParseErrorNone == out_error) && handler.HasRow();
}
}  // namespace

AOStreamRowBuffer::AOStreamRowBuffer()
    : m_lineStart(0), m_lineEnd(0), m_next(0), m_isLineEndFound(true), m_hasMetadata(false)
{
}

AOStreamRowBuffer::~AOStreamRowBuffer() {}

bool AOStreamRowBuffer::SetMetadataFromLine(const std::string& in_line)
{
    const Aws::Utils::Json::JsonValue json(in_line);
    if (!json.WasParseSuccessful())
    {
        return false;
    }
    m_metadata = Aws::Divero::Model::ResultSetMetadata(json.View());
    m_hasMetadata = true;
    return true;
}

bool AOStreamRowBuffer::NextLine()
{
    if (!m_isLineEndFound)
    {
        FindLineEnd();
    }
    if (m_next >= m_text.size())
    {
        return false;
    }
    // Only the start is set: a row line's end is where GetResultRow's reading of it stops, so its
    // bytes are scanned once and not also for the line feed. Nothing is written into the block:
    // it is the reading thread's, and a write here would wait on the other core.
    m_lineStart = m_next;
    m_isLineEndFound = false;
    return true;
}

void AOStreamRowBuffer::FindLineEnd()
{
    const char* const start = m_text.data() + m_lineStart;
    const std::size_t rest = m_text.size() - m_lineStart;
    const char* const feed = static_cast<const char*>(std::memchr(start, '\n', rest));
    m_lineEnd = m_lineStart + ((nullptr == feed) ? rest : static_cast<std::size_t>(feed - start));
    m_next = m_lineEnd + 1;
    m_isLineEndFound = true;
}

void AOStreamRowBuffer::GetResultRow(std::vector<AOCell>& out_values)
{
    out_values.clear();
    // The form the service writes every row line in, without anything after it, is scanned as plain
    // text: it gives the values the event reader gives, without an event for every token.
    const char* const lineStart = m_text.data() + m_lineStart;
    if (!m_isLineEndFound)
    {
        // Read up to the end of the text: the plain form holds no line feed, so a row followed by a
        // line feed (or by the end) is the whole line. Bounds that end sooner make the plain scan
        // fail sooner, never succeed, so a line it refuses here it refuses between its own bounds.
        const char* const textEnd = m_text.data() + m_text.size();
        const char* const rowEnd = ReadPlainRow(lineStart, textEnd, out_values);
        if ((nullptr != rowEnd) && ((textEnd == rowEnd) || ('\n' == *rowEnd)))
        {
            m_lineEnd = static_cast<std::size_t>(rowEnd - m_text.data());
            m_next = m_lineEnd + 1;
            m_isLineEndFound = true;
            return;
        }
        out_values.clear();
        FindLineEnd();
    }
    else
    {
        const char* const lineEnd = m_text.data() + m_lineEnd;
        if (lineEnd == ReadPlainRow(lineStart, lineEnd, out_values))
        {
            return;
        }
        out_values.clear();
    }
    const char* const lineEnd = m_text.data() + m_lineEnd;
    // Read in place in a copy of the line, which ends there as a line of its own: strings are decoded
    // into the copy's bytes, and no tree is built. A number the reader refuses before the handler sees
    // it is read as the document reader reads it, from the line with that number rewritten.
    m_eventText.assign(lineStart, lineEnd);
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    bool isRow = ReadRowInPlace(m_eventText, out_values, error);
    if (rapidjson::kParseErrorNumberTooBig == error)
    {
        out_values.clear();
        m_eventText = Aws::Utils::Json::WithNumbersAsShortestDoubles(std::string(lineStart, lineEnd));
        isRow = ReadRowInPlace(m_eventText, out_values, error);
    }
    if (!isRow)
    {
        out_values.clear();
    }
}

bool AOStreamRowBuffer::Holds(const char* in_bytes, std::size_t in_length) const
{
    for (const std::string* text : {&m_text, &m_eventText})
    {
        const char* const begin = text->data();
        if ((in_bytes >= begin) && (in_length <= text->size()) &&
            (in_bytes - begin <= static_cast<std::ptrdiff_t>(text->size() - in_length)))
        {
            return true;
        }
    }
    return false;
}

bool IsStreamRowLine(const char* in_line, std::size_t in_length)
{
    RowMemberHandler handler;
    rapidjson::ParseResult result = ReadLine(in_line, in_length, handler);
    if (rapidjson::kParseErrorNumberTooBig == result.Code())
    {
        // Only a rare line pays for the copy.
        const std::string rewritten =
            Aws::Utils::Json::WithNumbersAsShortestDoubles(std::string(in_line, in_length));
        handler = RowMemberHandler();
        result = ReadLine(rewritten.data(), rewritten.size(), handler);
    }
    return !result.IsError() && handler.HasRowMember();
}

}  // namespace Divero
}  // namespace Orlek
