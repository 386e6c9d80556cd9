// Reads JSON text into a RapidJSON document, each number from its own text.
#include "AwsCore/Utils/Json/JsonDocumentReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <limits>

namespace Aws
{
namespace Utils
{
namespace Json
{
namespace
{
// The reader's own conversion of numbers is not used: with full precision,
// RapidJSON 1.1.0 reads zeros with large exponents and long runs of zeros as
// garbage. The text of a number has the JSON grammar here, which from_chars
// reads as written, correctly rounded and whatever the process locale.

// The power of ten of the first significant digit of a number that has one,
// saturated far beyond the range of a double; the lowest power for a zero,
// whatever its exponent.
long long PowerOfFirstDigit(const char* in_begin, const char* in_end)
{
    const char* mantissaEnd = in_begin;
    while (mantissaEnd != in_end && *mantissaEnd != 'e' && *mantissaEnd != 'E')
    {
        ++mantissaEnd;
    }
    long long exponent = 0;
    if (mantissaEnd != in_end)
    {
        const char* exponentBegin = mantissaEnd + 1;
        const bool negative = (*exponentBegin == '-');
        if (*exponentBegin == '+' || negative)
        {
            ++exponentBegin;
        }
        const auto parsed = std::from_chars(exponentBegin, in_end, exponent);
        // Held at the largest int, so that adding the mantissa's digits cannot overflow.
        if ((parsed.ec != std::errc()) || (std::numeric_limits<int>::max() < exponent))
        {
            exponent = std::numeric_limits<int>::max();
        }
        exponent = negative ? -exponent : exponent;
    }
    const char* point = (*in_begin == '-') ? in_begin + 1 : in_begin;
    while (point != mantissaEnd && *point != '.')
    {
        ++point;
    }
    const char* first = (*in_begin == '-') ? in_begin + 1 : in_begin;
    while (first != mantissaEnd && (*first == '0' || *first == '.'))
    {
        ++first;
    }
    if (first == mantissaEnd)
    {
        return std::numeric_limits<long long>::min();
    }
    const long long power = (first < point) ? (point - first - 1) : -(first - point);
    return exponent + power;
}

// The double of a number's text; false when it is beyond the doubles. A
// number too small for them is a zero of its sign.
bool ReadDouble(const char* in_begin, const char* in_end, double& out_value)
{
    out_value = 0;
    const auto parsed = std::from_chars(in_begin, in_end, out_value);
    if (parsed.ec == std::errc::result_out_of_range)
    {
        if (PowerOfFirstDigit(in_begin, in_end) >= 0)
        {
            return false;
        }
        out_value = (*in_begin == '-') ? -0.0 : 0.0;
    }
    return true;
}

// Forwards every event to the document; numbers arrive as their text.
class NumberTextHandler
{
public:
    explicit NumberTextHandler(rapidjson::Document& io_document) : m_document(io_document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool in_value) { return m_document.Bool(in_value); }
    bool Int(int in_value) { return m_document.Int(in_value); }
    bool Uint(unsigned in_value) { return m_document.Uint(in_value); }
    bool Int64(int64_t in_value) { return m_document.Int64(in_value); }
    bool Uint64(uint64_t in_value) { return m_document.Uint64(in_value); }
    bool Double(double in_value) { return m_document.Double(in_value); }
    bool String(const char* in_text, rapidjson::SizeType in_length, bool in_copy)
    {
        return m_document.String(in_text, in_length, in_copy);
    }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char* in_text, rapidjson::SizeType in_length, bool in_copy)
    {
        return m_document.Key(in_text, in_length, in_copy);
    }
    bool EndObject(rapidjson::SizeType in_count) { return m_document.EndObject(in_count); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType in_count) { return m_document.EndArray(in_count); }

    bool RawNumber(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        const char* end = in_text + in_length;
        if (ReadInteger(in_text, end))
        {
            return true;
        }
        double value = 0;
        if (!ReadDouble(in_text, end, value))
        {
            m_tooBig = true;
            return false;
        }
        return m_document.Double(value);
    }

    bool WasNumberTooBig() const { return m_tooBig; }

private:
    // Integer text that fits 64 bits, except "-0", which is the double -0.
    bool ReadInteger(const char* in_begin, const char* in_end)
    {
        for (const char* at = in_begin; at != in_end; ++at)
        {
            if (*at == '.' || *at == 'e' || *at == 'E')
            {
                return false;
            }
        }
        int64_t signedValue = 0;
        if (std::from_chars(in_begin, in_end, signedValue).ec == std::errc())
        {
            if (signedValue == 0 && *in_begin == '-')
            {
                return false;
            }
            return m_document.Int64(signedValue);
        }
        uint64_t unsignedValue = 0;
        if (std::from_chars(in_begin, in_end, unsignedValue).ec == std::errc())
        {
            return m_document.Uint64(unsignedValue);
        }
        return false;
    }

    rapidjson::Document& m_document;
    bool m_tooBig = false;
};

bool IsNumberCharacter(char in_char)
{
    return (in_char >= '0' && in_char <= '9') || in_char == '-' || in_char == '+' || in_char == '.' ||
           in_char == 'e' || in_char == 'E';
}

// Whether the characters are a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(const char* in_begin, const char* in_end)
{
    const char* at = in_begin;
    auto digits = [&at, in_end]() {
        const char* first = at;
        while (at != in_end && *at >= '0' && *at <= '9')
        {
            ++at;
        }
        return at - first;
    };
    if (at != in_end && *at == '-')
    {
        ++at;
    }
    const bool leadingZero = at != in_end && *at == '0';
    const std::ptrdiff_t integerDigits = digits();
    if (integerDigits == 0 || (leadingZero && integerDigits > 1))
    {
        return false;
    }
    if (at != in_end && *at == '.')
    {
        ++at;
        if (digits() == 0)
        {
            return false;
        }
    }
    if (at != in_end && (*at == 'e' || *at == 'E'))
    {
        ++at;
        if (at != in_end && (*at == '+' || *at == '-'))
        {
            ++at;
        }
        if (digits() == 0)
        {
            return false;
        }
    }
    return at == in_end;
}

// The shortest text of the double of a JSON number that is neither a 64-bit
// integer nor beyond the doubles, written so that it still reads as a double.
bool ShortestDoubleText(const char* in_begin, const char* in_end, std::string& out_text)
{
    int64_t asInteger = 0;
    uint64_t asUnsigned = 0;
    double value = 0;
    if (!IsJsonNumber(in_begin, in_end) || std::from_chars(in_begin, in_end, asInteger).ptr == in_end ||
        std::from_chars(in_begin, in_end, asUnsigned).ptr == in_end || !ReadDouble(in_begin, in_end, value))
    {
        return false;
    }
    char buffer[32];
    out_text.assign(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
    if (out_text.find_first_of(".e") == std::string::npos)
    {
        out_text += "e0";
    }
    return true;
}

// One parse; the error text, or "" when the document was read.
std::string Parse(const std::string& in_text, rapidjson::Document& io_document, bool& out_refusedByReader)
{
    rapidjson::ParseResult result;
    bool tooBig = false;
    auto generate = [&](rapidjson::Document& io_target)
    {
        NumberTextHandler handler(io_target);
        rapidjson::MemoryStream memory(in_text.data(), in_text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(
            stream, handler);
        tooBig = handler.WasNumberTooBig();
        return !result.IsError();
    };
    io_document.Populate(generate);
    out_refusedByReader = result.Code() == rapidjson::kParseErrorNumberTooBig && !tooBig;
    if (!result.IsError())
    {
        return "";
    }
    const rapidjson::ParseErrorCode code = tooBig ? rapidjson::kParseErrorNumberTooBig : result.Code();
    return std::string("JSON parse error at offset ") + std::to_string(result.Offset()) + ": " +
           rapidjson::GetParseError_En(code);
}
}  // namespace

bool IsNumberInRange(const char* in_text, std::size_t in_length)
{
    double value = 0;
    return ReadDouble(in_text, in_text + in_length, value);
}

// RapidJSON refuses some numbers as too big before the handler sees them: a
// positive exponent beyond 308 whatever the mantissa ("0e400" is zero), an
// integer part of more than 308 digits whatever the exponent ("1", 400 zeros
// and "e-500" is 1e-100). Every number that fits a double and is not a 64-bit
// integer is written as the shortest text of that double; strings and
// everything else stay as they are.
std::string WithNumbersAsShortestDoubles(const std::string& in_text)
{
    std::string out;
    out.reserve(in_text.size());
    bool inString = false;
    std::string shortest;
    for (std::size_t i = 0; i < in_text.size();)
    {
        const char c = in_text[i];
        if (inString || c == '"')
        {
            const bool escaped = inString && c == '\\' && i + 1 < in_text.size();
            out.append(in_text, i, escaped ? 2 : 1);
            inString = escaped || !inString || c != '"';
            i += escaped ? 2 : 1;
            continue;
        }
        std::size_t end = i;
        while (end < in_text.size() && IsNumberCharacter(in_text[end]))
        {
            ++end;
        }
        if (end == i)
        {
            out.push_back(c);
            ++i;
            continue;
        }
        const char* begin = in_text.data() + i;
        const char* finish = in_text.data() + end;
        if (ShortestDoubleText(begin, finish, shortest))
        {
            out += shortest;
        }
        else
        {
            out.append(begin, finish);
        }
        i = end;
    }
    return out;
}

std::string ReadDocument(const std::string& in_text, rapidjson::Document& io_document)
{
    bool refusedByReader = false;
    const std::string error = Parse(in_text, io_document, refusedByReader);
    if (!refusedByReader)
    {
        return error;
    }
    // Only the slow path pays for the copy.
    const std::string rewritten = WithNumbersAsShortestDoubles(in_text);
    return (rewritten == in_text) ? error : Parse(rewritten, io_document, refusedByReader);
}
}  // namespace Json
}  // namespace Utils
}  // namespace Aws
