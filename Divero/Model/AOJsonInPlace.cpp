// Pieces shared by the readers of the service's JSON in place: result stream row lines and result pages.
#include "Divero/Model/AOJsonInPlace.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orlek
{
namespace Divero
{
namespace
{
// Whether the text at io_at begins with the literal; when it does, io_at moves past it.
bool Take(const char*& io_at, const char* in_end, const char* in_literal, std::size_t in_length)
{
    if ((static_cast<std::size_t>(in_end - io_at) < in_length) ||
        (0 != std::memcmp(io_at, in_literal, in_length)))
    {
        return false;
    }
    io_at += in_length;
    return true;
}

// The bytes that end the plain scan of a value: its closing quote, an escape, a control character.
struct ValueStops
{
    bool m_isStop[256];

    constexpr ValueStops() : m_isStop()
    {
        for (int c = 0; c < 0x20; ++c)
        {
            m_isStop[c] = true;
        }
        m_isStop[static_cast<unsigned char>('"')] = true;
        m_isStop[static_cast<unsigned char>('\\')] = true;
    }
};

constexpr ValueStops VALUE_STOPS;

// The first byte of a value that ends its plain scan (its closing quote, an escape, a control
// character), or in_end: sixteen bytes a step where SSE2 is there, then one test a byte near the end.
const char* FindValueStop(const char* in_at, const char* in_end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; in_end - in_at >= 16; in_at += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_at));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        const int mask = _mm_movemask_epi8(special);
        if (0 != mask)
        {
            return in_at + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    while ((in_at < in_end) && !VALUE_STOPS.m_isStop[static_cast<unsigned char>(*in_at)])
    {
        ++in_at;
    }
    return in_at;
}

const char LOWER_VALUE_START[] = "{\"varCharValue\":\"";
const char UPPER_VALUE_START[] = "{\"VarCharValue\":\"";
const std::size_t VALUE_START_LENGTH = sizeof(LOWER_VALUE_START) - 1;

// The cells of a plain row after its opening, each value's opening in_valueStart: where the row
// ends, or nullptr.
const char* ReadPlainCells(const char* in_at, const char* in_end, const char* in_valueStart,
                           std::vector<AOCell>& io_values)
{
    const char* at = in_at;
    if (Take(at, in_end, "]}", 2))
    {
        return at;
    }
    for (;;)
    {
        if (Take(at, in_end, in_valueStart, VALUE_START_LENGTH))
        {
            const char* value = at;
            at = FindValueStop(at, in_end);
            // An escape or a control character: the event reader decides what it means.
            if ((at >= in_end) || ('"' != *at))
            {
                return nullptr;
            }
            io_values.push_back(AOCell{value, static_cast<std::uint64_t>(at - value)});
            ++at;
            // What mostly follows a value: the end of its cell and the comma before the next one.
            if ((in_end - at >= 2) && ('}' == at[0]) && (',' == at[1]))
            {
                at += 2;
                continue;
            }
            if (!Take(at, in_end, "}", 1))
            {
                return nullptr;
            }
        }
        else if (Take(at, in_end, "{}", 2))
        {
            io_values.push_back(AOCell{nullptr, 0});
        }
        else
        {
            return nullptr;
        }
        if (Take(at, in_end, ",", 1))
        {
            continue;
        }
        if (Take(at, in_end, "]}", 2))
        {
            return at;
        }
        return nullptr;
    }
}
}  // namespace

std::size_t JsonStart(const char* in_text, std::size_t in_length)
{
    std::size_t start = 0;
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
    {
        if ((start < in_length) && (mark == static_cast<unsigned char>(in_text[start])))
        {
            ++start;
        }
    }
    return start;
}

bool IsName(const char* in_text, std::size_t in_length, const char* in_name, std::size_t in_nameLength)
{
    return (in_length == in_nameLength) && (0 == std::memcmp(in_text, in_name, in_nameLength));
}

const char* ReadPlainRow(const char* in_text, const char* in_end, std::vector<AOCell>& io_values)
{
    const std::size_t first = io_values.size();
    const char* at = in_text;
    const char* valueStart = nullptr;
    if (Take(at, in_end, "{\"data\":[", 9))
    {
        valueStart = LOWER_VALUE_START;
    }
    else if (Take(at, in_end, "{\"Data\":[", 9))
    {
        valueStart = UPPER_VALUE_START;
    }
    const char* const rowEnd = (nullptr == valueStart) ? nullptr : ReadPlainCells(at, in_end, valueStart, io_values);
    if (nullptr == rowEnd)
    {
        io_values.resize(first);
    }
    return rowEnd;
}
}  // namespace Divero
}  // namespace Orlek
