/*
 * Works on text byte by byte with ASCII rules of its own, so the process locale has no say in
 * case, white space or number formats. The const char* forms take null as empty text. Number
 * parsing comes in two layers: the TryParse functions trim, convert and insist that the whole
 * trimmed text was used, and the ConvertTo functions build on them and turn each failure into 0.
 */
#include "AwsCore/Utils/StringUtils.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace Aws
{
namespace Utils
{
namespace
{
bool IsUnreserved(unsigned char in_char)
{
    return (in_char >= 'A' && in_char <= 'Z') || (in_char >= 'a' && in_char <= 'z') ||
           (in_char >= '0' && in_char <= '9') || in_char == '-' || in_char == '_' || in_char == '.' ||
           in_char == '~';
}

bool IsSpace(char in_char)
{
    return in_char == ' ' || in_char == '\t' || in_char == '\n' || in_char == '\r' || in_char == '\f' ||
           in_char == '\v';
}

int HexValue(char in_char)
{
    if (in_char >= '0' && in_char <= '9')
    {
        return in_char - '0';
    }
    if (in_char >= 'a' && in_char <= 'f')
    {
        return in_char - 'a' + 10;
    }
    if (in_char >= 'A' && in_char <= 'F')
    {
        return in_char - 'A' + 10;
    }
    return -1;
}

char AsciiLower(char in_char)
{
    // Bytes outside A to Z pass unchanged, so the multi-byte characters of UTF-8 text survive the
    // case change.
    return (in_char >= 'A' && in_char <= 'Z') ? static_cast<char>(in_char - 'A' + 'a') : in_char;
}

char AsciiUpper(char in_char)
{
    return (in_char >= 'a' && in_char <= 'z') ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}
}  // namespace

std::string StringUtils::URLEncode(const std::string& in_text)
{
    static const char* const s_hex = "0123456789ABCDEF";
    std::string out;
    for (const char byte : in_text)
    {
        // Where char is signed, a byte from 0x80 up would be negative and the shift below would
        // give a negative index. As unsigned, 0xE9 splits into 14 and 9 and becomes "%E9".
        const unsigned char c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c))
        {
            out.push_back(static_cast<char>(c));
        }
        else
        {
            out.push_back('%');
            out.push_back(s_hex[c >> 4]);
            out.push_back(s_hex[c & 0x0F]);
        }
    }
    return out;
}

std::string StringUtils::URLEncode(const char* in_text)
{
    return in_text ? URLEncode(std::string(in_text)) : std::string();
}

std::string StringUtils::URLDecode(const std::string& in_text)
{
    std::string out;
    const std::size_t length = in_text.size();
    for (std::size_t i = 0; i < length; ++i)
    {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it is.
        if (in_text[i] == '%' && i + 2 < length)
        {
            const int high = HexValue(in_text[i + 1]);
            const int low = HexValue(in_text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                // For "%2F" this is 2 * 16 + 15 = 47, the slash. The loop's own ++i then steps
                // past the last of the three characters.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        // Reached by ordinary characters and by a '%' without two hex digits; a '+' stays a plus
        // and does not become a space.
        out.push_back(in_text[i]);
    }
    return out;
}

std::string StringUtils::URLDecode(const char* in_text)
{
    return in_text ? URLDecode(std::string(in_text)) : std::string();
}

std::vector<std::string> StringUtils::Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : in_text)
    {
        if (c == in_separator)
        {
            if (!current.empty())
            {
                parts.push_back(current);
            }
            current.clear();
        }
        else
        {
            current.push_back(c);
        }
    }
    // The last piece has no separator behind it to push it: "a,,b" yields "a" in the loop and "b"
    // here.
    if (!current.empty())
    {
        parts.push_back(current);
    }
    return parts;
}

std::string StringUtils::LTrim(const char* in_text)
{
    if (!in_text)
    {
        return std::string();
    }
    const char* p = in_text;
    while (*p && IsSpace(*p))
    {
        ++p;
    }
    return std::string(p);
}

std::string StringUtils::RTrim(const char* in_text)
{
    if (!in_text)
    {
        return std::string();
    }
    std::string text(in_text);
    while (!text.empty() && IsSpace(text.back()))
    {
        text.pop_back();
    }
    return text;
}

std::string StringUtils::Trim(const char* in_text)
{
    return LTrim(RTrim(in_text).c_str());
}

std::string StringUtils::ToLower(const char* in_text)
{
    return ToLower(std::string(in_text ? in_text : ""));
}

std::string StringUtils::ToLower(const std::string& in_text)
{
    std::string text(in_text);
    for (char& c : text)
    {
        c = AsciiLower(c);
    }
    return text;
}

std::string StringUtils::ToUpper(const char* in_text)
{
    std::string text(in_text ? in_text : "");
    for (char& c : text)
    {
        c = AsciiUpper(c);
    }
    return text;
}

bool StringUtils::CaselessCompare(const char* in_left, const char* in_right)
{
    // Null and empty text compare as equal, since ToLower() makes both an empty string.
    return ToLower(in_left) == ToLower(in_right);
}

void StringUtils::Replace(std::string& io_text, const char* in_search, const char* in_replace)
{
    // An empty search text would be found at every position, so the loop below would not end.
    if (!in_search || !*in_search)
    {
        return;
    }
    const std::string search(in_search);
    const std::string replacement(in_replace ? in_replace : "");
    std::size_t position = 0;
    while ((position = io_text.find(search, position)) != std::string::npos)
    {
        io_text.replace(position, search.size(), replacement);
        // Going on behind the inserted text keeps it from being searched again; replacing "a" with
        // "aa" would otherwise never finish.
        position += replacement.size();
    }
}

bool StringUtils::TryParseInt64(const std::string& in_text, int64_t& out_value)
{
    const std::string text = Trim(in_text.c_str());
    if (text.empty())
    {
        return false;
    }
    const char* begin = text.data();
    // from_chars accepts a leading minus but no plus.
    if (*begin == '+')
    {
        ++begin;
    }
    const char* end = text.data() + text.size();
    auto result = std::from_chars(begin, end, out_value);
    // For "12a" the conversion stops at the 'a', so ptr is not end and the answer is false,
    // although out_value already holds 12. Callers use out_value only after true.
    return result.ec == std::errc() && result.ptr == end;
}

bool StringUtils::TryParseDouble(const std::string& in_text, double& out_value)
{
    const std::string text = Trim(in_text.c_str());
    if (text.empty())
    {
        return false;
    }
    std::istringstream stream(text);
    // The classic locale fixes the point as decimal separator, whatever the global locale says.
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    // Reading a number that fills the text runs into its end and sets eof; "1.5x" stops before the
    // 'x' and is refused. out_value is untouched on failure.
    if (stream.fail() || !stream.eof())
    {
        return false;
    }
    out_value = value;
    return true;
}

int64_t StringUtils::ConvertToInt64(const char* in_text)
{
    int64_t value = 0;
    return (in_text && TryParseInt64(in_text, value)) ? value : 0;
}

int32_t StringUtils::ConvertToInt32(const char* in_text)
{
    const int64_t value = ConvertToInt64(in_text);
    // A number beyond 32 bits counts as a failure: 3000000000 gives 0, not a wrapped negative
    // value.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    {
        return 0;
    }
    return static_cast<int32_t>(value);
}

double StringUtils::ConvertToDouble(const char* in_text)
{
    double value = 0;
    return (in_text && TryParseDouble(in_text, value)) ? value : 0.0;
}
}  // namespace Utils
}  // namespace Aws
