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

// ASCII only, whatever locale the application set.
bool IsAsciiLetter(char in_c)
{
    return (('a' <= in_c) && (in_c <= 'z')) || (('A' <= in_c) && (in_c <= 'Z'));
}

bool IsSchemeCharacter(char in_c)
{
    return IsAsciiLetter(in_c) || (('0' <= in_c) && (in_c <= '9')) || ('+' == in_c) || ('-' == in_c) ||
           ('.' == in_c);
}

// Where user information may start: after "scheme://" when the value opens with one, else at the value's
// start. Only a scheme at the very start counts, because a password may hold "://" itself.
size_t UserInfoStart(const std::string& in_text)
{
    if (in_text.empty() || !IsAsciiLetter(in_text[0]))
    {
        return 0;
    }
    size_t end = 1;
    while ((end < in_text.size()) && IsSchemeCharacter(in_text[end]))
    {
        ++end;
    }
    return (0 == in_text.compare(end, 3, "://")) ? end + 3 : 0;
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
    // The last '@', not the first or the end of the authority: a password may hold '@', '/', '?', '#' or
    // blanks, and a value may hold several addresses. A path or query with an '@' is masked too.
    const size_t lastAt = in_text.rfind('@');
    if (std::string::npos == lastAt)
    {
        return in_text;
    }
    // Without a scheme, whatever stands before the '@' may be a user name alone that is itself a secret (a
    // token as the proxy's user, "token@proxy:3128"); an e-mail address loses its local part with it.
    const size_t start = UserInfoStart(in_text);
    std::string text(in_text);
    text.replace(start, lastAt - start, USER_INFO_MASK);
    return text;
}

std::string MaskStrayKeyText(const std::string& in_key)
{
    const size_t lastSeparator = in_key.rfind(';');
    return (std::string::npos == lastSeparator) ? in_key
                                                : std::string(USER_INFO_MASK) + in_key.substr(lastSeparator);
}

}  // namespace Support
}  // namespace Orlek
