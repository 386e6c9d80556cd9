// Reads JSON text into a RapidJSON document, each number from its own text.
#include "AwsCore/Utils/Json/JsonDocumentReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cstdint>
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
        if (parsed.ec != std::errc())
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
        const auto parsed = std::from_chars(in_text, end, value);
        if (parsed.ec == std::errc::result_out_of_range)
        {
            if (PowerOfFirstDigit(in_text, end) >= 0)
            {
                m_tooBig = true;
                return false;
            }
            value = (*in_text == '-') ? -0.0 : 0.0;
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

// RapidJSON refuses a positive exponent beyond 308 before the handler sees the
// number, also after a mantissa of zeros ("0e400", which is zero). The text with
// the exponents of such zeros written as "e0"; strings are copied as they are.
std::string WithZeroExponentsOfZeros(const std::string& in_text)
{
    std::string out;
    out.reserve(in_text.size());
    bool inString = false;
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
        if (c != '-' && (c < '0' || c > '9'))
        {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t end = (c == '-') ? i + 1 : i;
        bool isZero = true;
        while (end < in_text.size() && ((in_text[end] >= '0' && in_text[end] <= '9') || in_text[end] == '.'))
        {
            isZero = isZero && (in_text[end] == '0' || in_text[end] == '.');
            ++end;
        }
        out.append(in_text, i, end - i);
        i = end;
        if (isZero && i < in_text.size() && (in_text[i] == 'e' || in_text[i] == 'E'))
        {
            std::size_t digits = i + 1;
            if (digits < in_text.size() && (in_text[digits] == '+' || in_text[digits] == '-'))
            {
                ++digits;
            }
            std::size_t digitsEnd = digits;
            while (digitsEnd < in_text.size() && in_text[digitsEnd] >= '0' && in_text[digitsEnd] <= '9')
            {
                ++digitsEnd;
            }
            if (digitsEnd > digits)
            {
                out += "e0";
                i = digitsEnd;
            }
        }
    }
    return out;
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

std::string ReadDocument(const std::string& in_text, rapidjson::Document& io_document)
{
    bool refusedByReader = false;
    const std::string error = Parse(in_text, io_document, refusedByReader);
    if (!refusedByReader)
    {
        return error;
    }
    // Only the slow path pays for the copy.
    const std::string cleared = WithZeroExponentsOfZeros(in_text);
    return (cleared == in_text) ? error : Parse(cleared, io_document, refusedByReader);
}
}  // namespace Json
}  // namespace Utils
}  // namespace Aws
