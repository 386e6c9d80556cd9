#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{

// Tokens of interval literals. Single characters are their own token value.
enum IntervalToken : int32_t
{
    ITOK_END = 0,
    ITOK_INTERVAL = 258,
    ITOK_YEAR,
    ITOK_MONTH,
    ITOK_DAY,
    ITOK_HOUR,
    ITOK_MINUTE,
    ITOK_SECOND,
    ITOK_TO,
    ITOK_INTERVALVALUE,
    ITOK_PRECISION,
    ITOK_EOL
};

// Re-entrant scanner over a private copy of one text. Keywords match in either
// case, the longest match wins, blanks and tabs separate tokens.
class IntervalLexer
{
public:
    // Takes a private copy of the text; nothing refers to the caller's memory afterwards.
    void SetInput(const char* in_text);

    // Drops the copy of the text.
    void Clear();

    // Returns the next token. For ITOK_INTERVALVALUE out_text holds the token with its
    // quotes; for ITOK_PRECISION out_number holds its value.
    int32_t Next(std::string& out_text, int32_t& out_number);

private:
    std::string m_input;
    size_t m_position = 0;
};

}  // namespace Support
}  // namespace Orlek
