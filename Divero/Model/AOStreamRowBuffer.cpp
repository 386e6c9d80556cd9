// Stream lines read in place with RapidJSON: the values of a row point into the line itself.
#include "Divero/Model/AOStreamRowBuffer.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orlek
{
namespace Divero
{
namespace
{
// Iterative: the nesting of a line from the service must not cost a stack frame a level.
const unsigned LINE_PARSE_FLAGS = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

// Where the JSON of a line begins: after the bytes of a UTF-8 byte order mark,
// each skipped on its own as the JSON reader of every other answer skips them.
std::size_t JsonStart(const std::string& in_line)
{
    std::size_t start = 0;
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
    {
        if ((start < in_line.size()) && (mark == static_cast<unsigned char>(in_line[start])))
        {
            ++start;
        }
    }
    return start;
}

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

bool IsName(const char* in_text, rapidjson::SizeType in_length, const char* in_name, rapidjson::SizeType in_nameLength)
{
    return (in_length == in_nameLength) && (0 == std::memcmp(in_text, in_name, in_nameLength));
}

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
// Whether the text at io_at begins with the literal; when it does, io_at moves past it.
bool Take(const char*& io_at, const char* in_end, const char* in_literal, std::size_t in_length)
{
    if ((static_cast<std::size_t>(in_end - io_at) < in_length) || (0 != std::memcmp(io_at, in_literal, in_length)))
    {
        return false;
    }
    io_at += in_length;
    return true;
}

// Past the bytes of a value that need no look of their own, sixteen at a time: it stops at the
// first quote, backslash or control character, or near the end of the text, where the caller
// goes on byte by byte (as it does on a machine without SSE2).
const char* SkipPlainBytes(const char* in_at, const char* in_end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; in_end - in_at >= 16; in_at += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_at));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        const int mask = _mm_movemask_epi8(special);
        if (0 != mask)
        {
            return in_at + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#else
    (void)in_end;
#endif
    return in_at;
}

// The form the service writes every row line in: {"data":[{"varCharValue":"..."},{},...]}, or the
// same with "Data" and "VarCharValue", without blanks, escapes or anything after it. Scanned as
// plain text it gives the values the event reader gives, without an event for every token; any
// other line (false, no values) is left to the event reader, untouched.
bool ReadPlainRowLine(const char* in_text, const char* in_end, std::vector<AOCell>& out_values)
{
    const char* at = in_text;
    const char* valueStart = nullptr;
    if (Take(at, in_end, "{\"data\":[", 9))
    {
        valueStart = "{\"varCharValue\":\"";
    }
    else if (Take(at, in_end, "{\"Data\":[", 9))
    {
        valueStart = "{\"VarCharValue\":\"";
    }
    else
    {
        return false;
    }
    const std::size_t valueStartLength = 17;
    if (Take(at, in_end, "]}", 2))
    {
        return at == in_end;
    }
    for (;;)
    {
        if (Take(at, in_end, valueStart, valueStartLength))
        {
            const char* value = at;
            for (at = SkipPlainBytes(at, in_end); (at < in_end) && ('"' != *at); ++at)
            {
                // An escape or a control character: the event reader decides what it means.
                if (('\\' == *at) || (0x20 > static_cast<unsigned char>(*at)))
                {
                    out_values.clear();
                    return false;
                }
            }
            if (at == in_end)
            {
                out_values.clear();
                return false;
            }
            out_values.push_back(AOCell{value, static_cast<std::uint64_t>(at - value)});
            if (!Take(at, in_end, "\"}", 2))
            {
                out_values.clear();
                return false;
            }
        }
        else if (Take(at, in_end, "{}", 2))
        {
            out_values.push_back(AOCell{nullptr, 0});
        }
        else
        {
            out_values.clear();
            return false;
        }
        if (Take(at, in_end, ",", 1))
        {
            continue;
        }
        if (Take(at, in_end, "]}", 2) && (at == in_end))
        {
            return true;
        }
        out_values.clear();
        return false;
    }
}
}  // namespace

AOStreamRowBuffer::AOStreamRowBuffer() : m_hasMetadata(false) {}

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

void AOStreamRowBuffer::GetResultRow(std::vector<AOCell>& out_values)
{
    out_values.clear();
    if (ReadPlainRowLine(m_line.data(), m_line.data() + m_line.size(), out_values))
    {
        // As the reader in place leaves them: each value ends where its closing quote was.
        for (const AOCell& value : out_values)
        {
            if (nullptr != value.m_text)
            {
                m_line[static_cast<std::size_t>(value.m_text - m_line.data() + value.m_length)] = '\0';
            }
        }
        return;
    }
    // Read in place: strings are decoded into the line's own bytes, and no tree is built.
    rapidjson::InsituStringStream line(&m_line[JsonStart(m_line)]);
    RowLineHandler handler(out_values);
    rapidjson::Reader reader;
    const bool isRead = !reader.Parse<rapidjson::kParseInsituFlag | LINE_PARSE_FLAGS>(line, handler).IsError();
    if (!isRead || !handler.HasRow())
    {
        out_values.clear();
    }
}

bool IsStreamRowLine(const std::string& in_line)
{
    rapidjson::Document document;
    if (document.Parse<LINE_PARSE_FLAGS>(in_line.c_str(), in_line.size()).HasParseError())
    {
        return false;
    }
    return document.IsObject() && (document.HasMember("data") || document.HasMember("Data"));
}
}  // namespace Divero
}  // namespace Orlek
