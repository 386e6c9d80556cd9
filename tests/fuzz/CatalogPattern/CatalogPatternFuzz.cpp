// Fuzzes the search patterns of the catalog functions: the LIKE matcher of
// the binary collation agrees with a plain dynamic-programming reading of the
// pattern ("%", "_", the escape, trailing spaces of the value ignored; texts
// without tabs, which the collator's padded comparison treats as blanks), in
// one- and two-byte code units; a pattern's counted length is the length of
// the shortest name it matches; a name escaped into a pattern matches itself.
//
// Input: one byte of mode (bit 0: UTF-16, bits 1-2: no escape, "\", the next
// unit, "%"), then the pattern, a line feed, and the value.
#include "DSI/Client/DSIBinaryLikeMatcher.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "Support/ErrorException.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Orlek::Fuzz::Shown;
using Orlek::Support::orlek_wstring;

namespace
{
// Cuts the input into an escape, a pattern and a value, all held as code units, and puts them
// through three checks. CheckMatch compares the driver's matcher with Parse and ReferenceMatch, an
// independent reading of the same pattern. CheckCountedLength compares GetActualLength with the
// number of units the parsed tokens need at least, and CheckEscapedName takes the value as a name,
// escapes it and expects only literals back. Parse is the common ground of all three, so a change
// to its rules shifts what each of them expects.
typedef std::vector<std::uint32_t> Units;

enum TokenKind
{
    // A literal takes exactly its own unit, TOKEN_ONE takes one unit whatever it is, and TOKEN_ANY
    // takes a run of units that may be empty.
    TOKEN_LITERAL,
    TOKEN_ONE,
    TOKEN_ANY
};

struct Token
{
    TokenKind m_kind;
    std::uint32_t m_unit;
};

const std::uint32_t PERCENT = '%';
const std::uint32_t UNDERSCORE = '_';
const std::uint32_t SPACE = ' ';
const std::uint32_t TAB = '\t';

struct Encoding
{
    Orlek::Support::EncodingType m_type;
    std::size_t m_unitSize;
};

// Reads units with the low byte first: the bytes 61 00 make 0x0061 at unit size 2. An incomplete
// unit at the end is dropped, so 5 bytes make 2 units.
Units ToUnits(const std::string& in_bytes, std::size_t in_unitSize)
{
    Units units;
    for (std::size_t i = 0; i + in_unitSize <= in_bytes.size(); i += in_unitSize)
    {
        std::uint32_t unit = 0;
        for (std::size_t b = 0; b < in_unitSize; ++b)
        {
            // The cast to unsigned char comes first because a plain char may be signed, and 0xE9
            // would then set all the higher bits of the unit.
            unit |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_bytes[i + b])) << (8 * b);
        }
        units.push_back(unit);
    }
    return units;
}

// The inverse of ToUnits for whole units of the same size; bits above the unit size are cut off.
std::string ToBytes(const Units& in_units, std::size_t in_unitSize)
{
    std::string bytes;
    for (const std::uint32_t unit : in_units)
    {
        for (std::size_t b = 0; b < in_unitSize; ++b)
        {
            bytes.push_back(static_cast<char>((unit >> (8 * b)) & 0xFF));
        }
    }
    return bytes;
}

// False when the escape is followed by anything but itself, "%" or "_".
bool Parse(const Units& in_pattern, const Units& in_escape, std::vector<Token>& out_tokens)
{
    for (std::size_t i = 0; i < in_pattern.size(); ++i)
    {
        const std::uint32_t unit = in_pattern[i];
        // The escape is tested before the wildcards, so an escaped wildcard becomes a literal:
        // with "\" as the escape, "a\%_" gives the literals "a" and "%" and then TOKEN_ONE.
        if (!in_escape.empty() && in_escape[0] == unit)
        {
            // An escape as the last unit has nothing to escape, which makes the pattern invalid.
            // Tokens read up to then stay in out_tokens, so they count only when the result is
            // true.
            if (i + 1 == in_pattern.size())
            {
                return false;
            }
            const std::uint32_t next = in_pattern[++i];
            if (next != in_escape[0] && PERCENT != next && UNDERSCORE != next)
            {
                return false;
            }
            out_tokens.push_back(Token{TOKEN_LITERAL, next});
        }
        else if (PERCENT == unit || UNDERSCORE == unit)
        {
            out_tokens.push_back(Token{(PERCENT == unit) ? TOKEN_ANY : TOKEN_ONE, unit});
        }
        else
        {
            out_tokens.push_back(Token{TOKEN_LITERAL, unit});
        }
    }
    return true;
}

// Whether the tokens match some prefix of the value followed by spaces only.
bool ReferenceMatch(const std::vector<Token>& in_tokens, const Units& in_value)
{
    const std::size_t n = in_value.size();
    // matches[j]: the tokens so far match the value's first j units.
    std::vector<bool> matches(n + 1, false);
    // Before the first token, only the empty prefix is matched.
    matches[0] = true;
    for (const Token& token : in_tokens)
    {
        std::vector<bool> next(n + 1, false);
        for (std::size_t j = 0; j <= n; ++j)
        {
            if (TOKEN_ANY == token.m_kind)
            {
                // TOKEN_ANY either takes nothing, keeping matches[j], or takes one more unit after
                // next[j - 1]. This needs j to rise, as next[j - 1] must already be settled: from
                // matches[0] alone, "%" on "abc" sets all four entries.
                next[j] = matches[j] || (j > 0 && next[j - 1]);
            }
            else if (j > 0 && matches[j - 1])
            {
                next[j] = (TOKEN_ONE == token.m_kind) || (token.m_unit == in_value[j - 1]);
            }
        }
        matches.swap(next);
    }
    // Walks back from the whole value over its trailing spaces. Pattern "a" on "a" with two spaces
    // fails at k = 3 and 2, passes a space each time, and succeeds at k = 1; on "ab" it stops at
    // once, since "b" is not a space.
    for (std::size_t k = n + 1; k-- > 0;)
    {
        if (matches[k])
        {
            return true;
        }
        if (k > 0 && SPACE != in_value[k - 1])
        {
            return false;
        }
    }
    return false;
}

// The matcher's answer; false in out_isRefused when it refuses the pattern.
bool MatcherMatch(const Units& in_pattern, const Units& in_escape, const Units& in_value,
                  const Encoding& in_encoding, bool& out_isRefused)
{
    const std::string pattern = ToBytes(in_pattern, in_encoding.m_unitSize);
    const std::string escape = ToBytes(in_escape, in_encoding.m_unitSize);
    const std::string value = ToBytes(in_value, in_encoding.m_unitSize);
    out_isRefused = false;
    try
    {
        // Building the matcher and matching are both inside the try, so an ErrorException from
        // either counts as a refusal. The flag is what tells that false from a plain mismatch.
        const Orlek::DSI::DSIBinaryLikeMatcher matcher(
            pattern.data(), static_cast<std::uint32_t>(pattern.size()), escape.data(),
            static_cast<std::uint32_t>(escape.size()), in_encoding.m_type);
        return matcher.Match(value.data(), static_cast<std::uint32_t>(value.size()));
    }
    catch (const Orlek::Support::ErrorException&)
    {
        out_isRefused = true;
        return false;
    }
}

std::string Describe(const Units& in_units, const Encoding& in_encoding)
{
    return Shown(ToBytes(in_units, in_encoding.m_unitSize));
}

void CheckMatch(const Units& in_pattern, const Units& in_escape, const Units& in_value,
                const Encoding& in_encoding)
{
    bool isRefused = false;
    const bool isMatch = MatcherMatch(in_pattern, in_escape, in_value, in_encoding, isRefused);
    std::vector<Token> tokens;
    // A wildcard cannot serve as the escape. Parse is then not called at all, since it would take
    // each such wildcard for an escape.
    const bool isEscapeValid = in_escape.empty() || (PERCENT != in_escape[0] && UNDERSCORE != in_escape[0]);
    const bool isValid = isEscapeValid && Parse(in_pattern, in_escape, tokens);
    FUZZ_CHECK(isRefused == !isValid, "pattern \"%s\" refused: %d", Describe(in_pattern, in_encoding).c_str(),
               isRefused ? 1 : 0);
    if (!isValid)
    {
        return;
    }
    // A literal at the matching position is compared as the collator compares, ignoring trailing
    // blanks and tabs of both sides, so that "a " matches "a\t": without tabs that is the plain
    // comparison.
    const auto isTab = [](std::uint32_t in_unit) { return TAB == in_unit; };
    // The refusal has been checked by now, so inputs with tabs still test that part.
    if (std::any_of(in_pattern.begin(), in_pattern.end(), isTab) ||
        std::any_of(in_value.begin(), in_value.end(), isTab))
    {
        return;
    }
    const bool expected = ReferenceMatch(tokens, in_value);
    FUZZ_CHECK(isMatch == expected, "pattern \"%s\" escape \"%s\" on \"%s\": %d",
               Describe(in_pattern, in_encoding).c_str(), Describe(in_escape, in_encoding).c_str(),
               Describe(in_value, in_encoding).c_str(), isMatch ? 1 : 0);
}

orlek_wstring Wide(const Units& in_units)
{
    const std::string bytes = ToBytes(in_units, 2);
    return orlek_wstring(bytes.data(), static_cast<std::int32_t>(bytes.size()), Orlek::Support::ENC_UTF16_LE);
}

Units FromWide(const orlek_wstring& in_text)
{
    Units units;
    // An empty text never has its buffer fetched; the loop below does not run then, so the null is
    // not read.
    const char16_t* buffer = (0 == in_text.GetLength()) ? nullptr : in_text.GetConstBuffer();
    for (std::int32_t i = 0; i < in_text.GetLength(); ++i)
    {
        units.push_back(buffer[i]);
    }
    return units;
}

// Two-byte units only: the ODBC layer's texts are UTF-16.
void CheckCountedLength(const Units& in_pattern, const Units& in_escape)
{
    std::vector<Token> tokens;
    if (1 != in_escape.size() || PERCENT == in_escape[0] || UNDERSCORE == in_escape[0] ||
        !Parse(in_pattern, in_escape, tokens))
    {
        return;
    }
    std::int32_t shortest = 0;
    for (const Token& token : tokens)
    {
        // Every token but "%" needs exactly one unit: with "\" as the escape, "a%\_b" counts 3,
        // for "a", "_" and "b".
        shortest += (TOKEN_ANY == token.m_kind) ? 0 : 1;
    }
    const std::int32_t counted = Orlek::ODBC::GetActualLength(Wide(in_pattern), Wide(in_escape));
    FUZZ_CHECK(shortest == counted, "pattern of %zu units counted %d, shortest match %d", in_pattern.size(),
               counted, shortest);
}

// Needs a one-unit escape that is no wildcard, and two-byte units, because Wide and FromWide
// handle UTF-16 only.
void CheckEscapedName(const Units& in_name, const Units& in_escape, const Encoding& in_encoding)
{
    if (1 != in_escape.size() || PERCENT == in_escape[0] || UNDERSCORE == in_escape[0] ||
        2 != in_encoding.m_unitSize)
    {
        return;
    }
    const Units pattern = FromWide(Orlek::ODBC::EscapeSearchPattern(Wide(in_name), Wide(in_escape)));
    std::vector<Token> tokens;
    // Parse also fills the tokens compared below, so the check's condition has to be evaluated.
    FUZZ_CHECK(Parse(pattern, in_escape, tokens), "name \"%s\" escaped into an invalid pattern",
               Describe(in_name, in_encoding).c_str());
    // Equal sizes are required first, which keeps in_name[i] in range. The name "a_b" escaped to
    // "a\_b" must come back as three literals, with no wildcard left.
    bool isExact = tokens.size() == in_name.size();
    for (std::size_t i = 0; isExact && i < tokens.size(); ++i)
    {
        isExact = (TOKEN_LITERAL == tokens[i].m_kind) && (in_name[i] == tokens[i].m_unit);
    }
    FUZZ_CHECK(isExact, "name \"%s\" escaped into \"%s\"", Describe(in_name, in_encoding).c_str(),
               Describe(pattern, in_encoding).c_str());
    bool isRefused = false;
    // MatcherMatch returns false for a refusal too, so isRefused needs no check of its own.
    FUZZ_CHECK(MatcherMatch(pattern, in_escape, in_name, in_encoding, isRefused),
               "name \"%s\" does not match its escaped pattern", Describe(in_name, in_encoding).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    if (0 == in_size)
    {
        return 0;
    }
    const std::uint8_t mode = in_data[0];
    const Encoding encoding =
        (mode & 1) ? Encoding{Orlek::Support::ENC_UTF16_LE, 2} : Encoding{Orlek::Support::ENC_UTF8, 1};
    std::string rest = Orlek::Fuzz::Text(in_data + 1, in_size - 1);
    Units escape;
    // Mode 5, binary 101, means UTF-16 with the escape taken from the input; bits above the lowest
    // three are ignored.
    switch ((mode >> 1) & 3)
    {
        case 1:
            escape.push_back('\\');
            break;
        case 2:
        {
            const Units first = ToUnits(rest, encoding.m_unitSize);
            if (first.empty())
            {
                return 0;
            }
            escape.push_back(first[0]);
            // The escape unit is removed before the split, so it may itself contain a line feed
            // byte without ending the pattern.
            rest.erase(0, encoding.m_unitSize);
            break;
        }
        // An escape that must be refused: CheckMatch tests for that, and the other two checks
        // return early.
        case 3:
            escape.push_back(PERCENT);
            break;
        default:
            break;
    }
    // The separator is one byte in both encodings: in UTF-16, 61 00 0A 62 00 is the pattern "a"
    // and the value "b". Without a line feed everything is pattern and the value is empty.
    const std::size_t split = rest.find('\n');
    const std::string patternBytes = (std::string::npos == split) ? rest : rest.substr(0, split);
    const std::string valueBytes = (std::string::npos == split) ? std::string() : rest.substr(split + 1);
    const Units pattern = ToUnits(patternBytes, encoding.m_unitSize);
    const Units value = ToUnits(valueBytes, encoding.m_unitSize);
    CheckMatch(pattern, escape, value, encoding);
    if (2 == encoding.m_unitSize)
    {
        CheckCountedLength(pattern, escape);
    }
    CheckEscapedName(value, escape, encoding);
    return 0;
}
