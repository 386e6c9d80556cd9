// A one-pass reader of SQL tokens as far as the data engine needs them: blanks, comments, literals,
// quoted names and single other characters.
#include "Divero/DataEngine/AOSqlText.h"

#include <unicode/uchar.h>

#include <type_traits>

namespace Orlek
{
namespace Divero
{
namespace AOSqlText
{
namespace
{
enum TokenKind
{
    TOKEN_BLANK,
    TOKEN_COMMENT,
    // Everything else: a literal, a quoted name, an unclosed comment, one other character.
    TOKEN_OTHER
};

bool IsAsciiBlank(char16_t in_unit)
{
    return (' ' == in_unit) || ('\t' == in_unit) || ('\n' == in_unit) || ('\r' == in_unit) ||
           ('\f' == in_unit) || ('\v' == in_unit);
}

// The text's end: the blanks that trimming removes.
bool IsBlank(char in_unit)
{
    return IsAsciiBlank(static_cast<unsigned char>(in_unit));
}

// The text's start: any white space, as trimming the text always removed (no white space lies outside
// the basic plane, so a unit stands for its character).
bool IsBlank(char16_t in_unit)
{
    return IsAsciiBlank(in_unit) || ((in_unit > 0x7F) && u_isWhitespace(in_unit));
}

// Units of a word; any unit outside ASCII counts, so that E after a letter of another script opens no
// E-string.
template <typename Unit>
bool IsWordUnit(Unit in_unit)
{
    return ((in_unit >= 'a') && (in_unit <= 'z')) || ((in_unit >= 'A') && (in_unit <= 'Z')) ||
           ((in_unit >= '0') && (in_unit <= '9')) || ('_' == in_unit) ||
           (static_cast<std::make_unsigned_t<Unit>>(in_unit) > 0x7F);
}

// Reads the token at m_at and moves past it. Every unit is looked at once.
template <typename Unit>
class Tokens
{
public:
    explicit Tokens(std::basic_string_view<Unit> in_text) : m_text(in_text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }
    std::size_t Position() const { return m_at; }
    Unit At(std::size_t in_at) const { return m_text[in_at]; }

    TokenKind Next()
    {
        const Unit unit = m_text[m_at];
        if (IsBlank(unit))
        {
            ++m_at;
            return TOKEN_BLANK;
        }
        if (('-' == unit) && IsAt(m_at + 1, '-'))
        {
            // To the line's end; the line break is a blank of its own.
            m_at += 2;
            while (!AtEnd() && ('\n' != m_text[m_at]) && ('\r' != m_text[m_at]))
            {
                ++m_at;
            }
            return TOKEN_COMMENT;
        }
        if (('/' == unit) && IsAt(m_at + 1, '*'))
        {
            return SkipBlockComment();
        }
        if (('\'' == unit) || ('"' == unit) || ('`' == unit))
        {
            SkipQuoted(unit, false);
            return TOKEN_OTHER;
        }
        if ((('E' == unit) || ('e' == unit)) && IsAt(m_at + 1, '\'') &&
            ((0 == m_at) || !IsWordUnit(m_text[m_at - 1])))
        {
            ++m_at;
            SkipQuoted('\'', true);
            return TOKEN_OTHER;
        }
        ++m_at;
        return TOKEN_OTHER;
    }

private:
    bool IsAt(std::size_t in_at, char in_unit) const
    {
        return (in_at < m_text.size()) && (static_cast<Unit>(in_unit) == m_text[in_at]);
    }

    TokenKind SkipBlockComment()
    {
        for (std::size_t at = m_at + 2; at + 1 < m_text.size(); ++at)
        {
            if (('*' == m_text[at]) && ('/' == m_text[at + 1]))
            {
                m_at = at + 2;
                return TOKEN_COMMENT;
            }
        }
        m_at = m_text.size();
        return TOKEN_OTHER;
    }

    // From the opening quote at m_at past the closing one; a doubled quote is two quoted pieces read one
    // after the other, which ends in the same place. Unclosed: to the end.
    void SkipQuoted(Unit in_quote, bool in_hasBackslashEscapes)
    {
        for (std::size_t at = m_at + 1; at < m_text.size(); ++at)
        {
            if (in_hasBackslashEscapes && ('\\' == m_text[at]))
            {
                ++at;
                continue;
            }
            if (in_quote == m_text[at])
            {
                m_at = at + 1;
                return;
            }
        }
        m_at = m_text.size();
    }

    std::basic_string_view<Unit> m_text;
    std::size_t m_at = 0;
};
}  // namespace

std::size_t FirstWordOffset(std::u16string_view in_text)
{
    Tokens<char16_t> tokens(in_text);
    while (!tokens.AtEnd())
    {
        const std::size_t start = tokens.Position();
        if (TOKEN_OTHER == tokens.Next())
        {
            return start;
        }
    }
    return in_text.size();
}

std::string WithoutClosingSemicolon(const std::string& in_text)
{
    Tokens<char> tokens(in_text);
    // The last token that is not a blank or a comment: where it starts and where it ends.
    std::size_t lastStart = 0;
    std::size_t lastEnd = 0;
    while (!tokens.AtEnd())
    {
        const std::size_t start = tokens.Position();
        if (TOKEN_OTHER == tokens.Next())
        {
            lastStart = start;
            lastEnd = tokens.Position();
        }
    }
    if ((lastEnd == lastStart + 1) && (';' == tokens.At(lastStart)))
    {
        return in_text.substr(0, lastStart);
    }
    std::size_t end = in_text.size();
    while ((0 < end) && IsBlank(in_text[end - 1]))
    {
        --end;
    }
    return in_text.substr(0, end);
}
}  // namespace AOSqlText
}  // namespace Divero
}  // namespace Orlek
