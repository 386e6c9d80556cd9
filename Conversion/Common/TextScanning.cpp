// Small readers of parameter and column text shared by the text parsers.
#include "Conversion/Common/TextScanning.h"

#include "Support/EncodingInfo.h"
#include "Support/IWStringConverter.h"
#include "Support/NonFiniteValueStrings.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Cuts parameter and column text down to a pointer and a length, and picks out the few texts that
// are not plain numbers. TrimBlanks yields a view into the caller's characters, so that text must
// outlive it, and the prefix, suffix and word tests work on the view by its length, without a
// terminator. Wide text first goes through NarrowedText, which owns its buffer, and its characters
// can then be trimmed the same way.
char ToUpper(char in_c)
{
    return (in_c >= 'a' && in_c <= 'z') ? static_cast<char>(in_c - 'a' + 'A') : in_c;
}

// Whether the text equals the first characters of in_word, letter case aside.
bool IsPrefixOfWord(const TrimmedText& in_text, const char* in_word)
{
    // The length test keeps the loop inside in_word. An empty text would match, so callers set a
    // least length.
    if (in_text.m_length > static_cast<std::int64_t>(std::strlen(in_word)))
    {
        return false;
    }
    for (std::int64_t i = 0; i < in_text.m_length; ++i)
    {
        if (ToUpper(in_text.m_text[i]) != ToUpper(in_word[i]))
        {
            return false;
        }
    }
    return true;
}

}  // namespace

bool TrimmedText::StartsWith(const char* in_prefix) const
{
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(in_prefix));
    return m_length >= length && 0 == std::memcmp(m_text, in_prefix, static_cast<std::size_t>(length));
}

bool TrimmedText::EndsWith(const char* in_suffix) const
{
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(in_suffix));
    return m_length >= length &&
           0 == std::memcmp(m_text + m_length - length, in_suffix, static_cast<std::size_t>(length));
}

TrimmedText TrimmedText::Inner(std::int64_t in_front, std::int64_t in_back) const
{
    // Clamps to zero when the two cuts overlap, as for 5 characters less 4 and 2.
    const std::int64_t length = m_length - in_front - in_back;
    return TrimmedText{m_text + in_front, length > 0 ? length : 0};
}

TrimmedText TrimBlanks(const char* in_text, std::int64_t in_length)
{
    std::int64_t first = 0;
    std::int64_t end = in_length > 0 ? in_length : 0;
    while (first < end && ' ' == in_text[first])
    {
        ++first;
    }
    while (end > first && ' ' == in_text[end - 1])
    {
        --end;
    }
    return TrimmedText{in_text + first, end - first};
}

SpecialNumber FindSpecialNumber(const TrimmedText& in_text)
{
    // The least length keeps a shorter text such as "in" from passing as infinity.
    if (in_text.m_length >= 3 && IsPrefixOfWord(in_text, POS_INF_STR))
    {
        return POSITIVE_INFINITY;
    }
    if (in_text.m_length >= 4 && IsPrefixOfWord(in_text, NEG_INF_STR))
    {
        return NEGATIVE_INFINITY;
    }
    if (3 == in_text.m_length && IsPrefixOfWord(in_text, NAN_STR))
    {
        return NOT_A_NUMBER;
    }
    return NOT_SPECIAL;
}

bool IsSignAlone(const TrimmedText& in_text)
{
    return 1 == in_text.m_length && ('+' == in_text.m_text[0] || '-' == in_text.m_text[0]);
}

NarrowedText::NarrowedText(const void* in_text, std::int64_t in_length, EncodingType in_encoding)
    : m_length(0), m_isValid(false)
{
    const std::int64_t length = in_length > 0 ? in_length : 0;
    // in_length is in bytes, so 10 bytes of two-byte units give 5 characters, and the buffer has
    // room for one more.
    m_length = length / EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    m_buffer.reset(new char[static_cast<std::size_t>(m_length) + 1]);
    ORLEK_ASSERT(Platform::s_platform);
    m_isValid = Platform::s_platform->GetWStringConverter()->ConvertToASCIIString(
        in_text, length, in_encoding, m_buffer.get(), m_length + 1);
}

}  // namespace Support
}  // namespace Orlek
