// Small readers of parameter and column text shared by the text parsers.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>
#include <memory>

namespace Orlek
{
namespace Support
{

// A text without its leading and trailing blanks (the space character only).
struct TrimmedText
{
    const char* m_text;
    std::int64_t m_length;

    bool IsEmpty() const { return 0 == m_length; }
    bool StartsWith(const char* in_prefix) const;
    bool EndsWith(const char* in_suffix) const;
    // The text without in_front characters before and in_back after.
    TrimmedText Inner(std::int64_t in_front, std::int64_t in_back) const;
};

TrimmedText TrimBlanks(const char* in_text, std::int64_t in_length);

enum SpecialNumber
{
    NOT_SPECIAL,
    POSITIVE_INFINITY,
    NEGATIVE_INFINITY,
    NOT_A_NUMBER
};

// Any prefix of "INFINITY" of three letters or more, of "-INFINITY" of four
// or more, and "NaN", without regard to letter case.
SpecialNumber FindSpecialNumber(const TrimmedText& in_text);

// A sign alone reads as zero in the exact-number reader; it is no number.
bool IsSignAlone(const TrimmedText& in_text);

// Wide text reduced to one byte per code unit.
class NarrowedText
{
public:
    NarrowedText(const void* in_text, std::int64_t in_length, EncodingType in_encoding);

    // False when a code unit does not fit in one byte.
    bool IsValid() const { return m_isValid; }
    const char* GetText() const { return m_buffer.get(); }
    std::int64_t GetLength() const { return m_length; }

private:
    std::unique_ptr<char[]> m_buffer;
    std::int64_t m_length;
    bool m_isValid;
};

}  // namespace Support
}  // namespace Orlek
