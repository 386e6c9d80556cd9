#include "Support/NarrowStringUtilities.h"

#include <strings.h>
#include <cctype>
#include <cstring>

namespace Orlek
{
namespace Support
{
namespace
{
bool IsNarrowSpace(char in_c)
{
    return ' ' == in_c || '\v' == in_c || '\n' == in_c || '\t' == in_c || '\r' == in_c || '\f' == in_c;
}

const char USER_INFO_MASK[] = "***";

bool IsSchemeCharacter(char in_c)
{
    return (0 != std::isalnum(static_cast<unsigned char>(in_c))) || ('+' == in_c) || ('-' == in_c) || ('.' == in_c);
}

// Where the authority that starts at in_start ends: at its path, query or fragment, or at a blank.
size_t AuthorityEnd(const std::string& in_text, size_t in_start)
{
    size_t end = in_start;
    while ((end < in_text.size()) && (nullptr == std::strchr("/?#", in_text[end])) && !IsNarrowSpace(in_text[end]))
    {
        ++end;
    }
    return end;
}

// Replaces the user information of the authority at in_start, up to its last '@'; the position after the
// authority.
size_t MaskAuthority(std::string& io_text, size_t in_start, bool in_needsPassword)
{
    const size_t end = AuthorityEnd(io_text, in_start);
    const size_t at = io_text.rfind('@', (end > in_start) ? end - 1 : in_start);
    if ((std::string::npos == at) || (at < in_start) || (at >= end))
    {
        return end;
    }
    if (in_needsPassword && (std::string::npos == io_text.substr(in_start, at - in_start).find(':')))
    {
        return end;
    }
    io_text.replace(in_start, at - in_start, USER_INFO_MASK);
    return in_start + std::strlen(USER_INFO_MASK) + (end - at);
}
}  // namespace

bool DoesStringBeginWithCI(const std::string& in_string, const std::string& in_prefix)
{
    return in_string.size() >= in_prefix.size() &&
           0 == strncasecmp(in_string.c_str(), in_prefix.c_str(), in_prefix.size());
}

bool IsEqualCI(const std::string& in_left, const std::string& in_right)
{
    if (in_left.size() != in_right.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_left.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(in_left[i])) !=
            std::tolower(static_cast<unsigned char>(in_right[i])))
        {
            return false;
        }
    }
    return true;
}

std::string& LTrim(std::string& io_string)
{
    size_t start = 0;
    while (start < io_string.size() && IsNarrowSpace(io_string[start]))
    {
        ++start;
    }
    io_string.erase(0, start);
    return io_string;
}

std::string& RTrim(std::string& io_string)
{
    size_t end = io_string.size();
    while (0 < end && IsNarrowSpace(io_string[end - 1]))
    {
        --end;
    }
    io_string.erase(end);
    return io_string;
}

void RemoveAll(std::string& io_string, char in_char)
{
    std::string kept;
    kept.reserve(io_string.size());
    for (char c : io_string)
    {
        if (c != in_char)
        {
            kept.push_back(c);
        }
    }
    io_string.swap(kept);
}

void ReplaceAll(std::string& io_string, const char* in_from, size_t in_fromLength, const char* in_to,
                size_t in_toLength)
{
    if (0 == in_fromLength)
    {
        return;
    }
    const std::string from(in_from, in_fromLength);
    size_t at = io_string.find(from);
    while (std::string::npos != at)
    {
        io_string.replace(at, in_fromLength, in_to, in_toLength);
        at = io_string.find(from, at + in_toLength);
    }
}

void ReplaceAll(std::string& io_string, const char* in_from, char in_to)
{
    ReplaceAll(io_string, in_from, std::strlen(in_from), &in_to, 1);
}

void ReplaceAll(std::string& io_string, const char* in_from, const char* in_to)
{
    ReplaceAll(io_string, in_from, std::strlen(in_from), in_to, std::strlen(in_to));
}

void StrToUpper(std::string& io_string)
{
    for (char& c : io_string)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

std::string MaskUrlUserInfo(const std::string& in_text)
{
    std::string text(in_text);
    size_t separator = text.find("://");
    if (std::string::npos == separator)
    {
        // Without a scheme only a password marks user information: "user@host" may be a plain e-mail address.
        MaskAuthority(text, 0, true);
        return text;
    }
    while (std::string::npos != separator)
    {
        const bool hasScheme = (0 < separator) && IsSchemeCharacter(text[separator - 1]);
        const size_t next = hasScheme ? MaskAuthority(text, separator + 3, false) : separator + 3;
        separator = text.find("://", next);
    }
    return text;
}

}  // namespace Support
}  // namespace Orlek
