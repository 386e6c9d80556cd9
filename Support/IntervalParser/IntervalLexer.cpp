/*
 * Splits interval literal text into tokens, one per call of Next, moving m_position through a
 * private copy of the input. Each call skips blanks, then tries keywords, a quoted string, a run
 * of digits and finally a single character. SetInput must come before scanning, and at the end of
 * the text Next keeps returning ITOK_END.
 */
#include "Support/IntervalParser/IntervalLexer.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

struct Keyword
{
    const char* text;
    size_t length;
    int32_t token;
};

const Keyword KEYWORDS[] = {
    {"INTERVAL", 8, ITOK_INTERVAL}, {"YEAR", 4, ITOK_YEAR}, {"MONTH", 5, ITOK_MONTH},
    {"DAY", 3, ITOK_DAY},           {"HOUR", 4, ITOK_HOUR}, {"MINUTE", 6, ITOK_MINUTE},
    {"SECOND", 6, ITOK_SECOND},     {"TO", 2, ITOK_TO},
};

// Limited to ASCII letters so that keyword matching does not depend on the locale.
char ToUpperAscii(char in_char)
{
    return (in_char >= 'a' && in_char <= 'z') ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

bool IsDigit(char in_char)
{
    return in_char >= '0' && in_char <= '9';
}

}  // namespace

void IntervalLexer::SetInput(const char* in_text)
{
    m_input.assign(in_text ? in_text : "");
    m_position = 0;
}

void IntervalLexer::Clear()
{
    // Swapping with an empty string gives the buffer away to be freed, whereas clear() may keep
    // its capacity.
    std::string().swap(m_input);
    m_position = 0;
}

int32_t IntervalLexer::Next(std::string& out_text, int32_t& out_number)
{
    const size_t size = m_input.size();
    // A newline is not skipped here; it comes back as ITOK_EOL.
    while (m_position < size && (m_input[m_position] == ' ' || m_input[m_position] == '\t'))
    {
        ++m_position;
    }
    if (m_position >= size)
    {
        return ITOK_END;
    }

    const char* start = m_input.data() + m_position;
    const size_t remaining = size - m_position;

    // No keyword is a prefix of another, so the first one that matches is the longest.
    for (const Keyword& keyword : KEYWORDS)
    {
        if (remaining < keyword.length)
        {
            continue;
        }
        size_t i = 0;
        while (i < keyword.length && ToUpperAscii(start[i]) == keyword.text[i])
        {
            ++i;
        }
        // No word boundary is required after a keyword: "DAYTO" gives ITOK_DAY and then ITOK_TO.
        if (i == keyword.length)
        {
            m_position += keyword.length;
            return keyword.token;
        }
    }

    const char current = start[0];
    if (current == '\'')
    {
        // A quoted string in which a quote appears only doubled. The longest such
        // string wins, so every lone quote seen is a candidate end.
        size_t matchEnd = 0;
        size_t i = 1;
        while (i < remaining)
        {
            if (start[i] == '\'')
            {
                // Recorded even when the quote is doubled, as a fallback for text that never
                // closes. 'a''b' is one token, but 'a''b without its last quote yields 'a' first
                // and then a lone quote character.
                matchEnd = i + 1;
                if (i + 1 < remaining && start[i + 1] == '\'')
                {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        if (matchEnd != 0)
        {
            out_text.assign(start, matchEnd);
            m_position += matchEnd;
            return ITOK_INTERVALVALUE;
        }
        ++m_position;
        return '\'';
    }

    if (IsDigit(current))
    {
        size_t i = 0;
        int64_t value = 0;
        while (i < remaining && IsDigit(start[i]))
        {
            // Saturate instead of wrapping: an absurd precision must stay absurd.
            if (value <= std::numeric_limits<int32_t>::max())
            {
                value = value * 10 + (start[i] - '0');
            }
            ++i;
        }
        // For 99999999999 the value stops growing at 9999999999 and is reported as 2147483647. The
        // 64-bit accumulator has room for the one step past the limit.
        out_number = value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                 : static_cast<int32_t>(value);
        m_position += i;
        return ITOK_PRECISION;
    }

    ++m_position;
    if (current == '\n')
    {
        return ITOK_EOL;
    }
    // The unsigned cast keeps bytes above 127 positive, so single characters stay below 258, where
    // the named tokens start.
    return static_cast<unsigned char>(current);
}

}  // namespace Support
}  // namespace Orlek
