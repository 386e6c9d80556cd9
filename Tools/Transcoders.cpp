/*
 * Converts text between seven encodings, numbered 0 to 6, from one BUF to another. siconv_proc
 * picks a function from a table and siconv_size estimates the target bytes; the caller must
 * provide the room, since nothing here enlarges the target. Transcode decodes one character to a
 * code point, encodes it and only then advances the source's start and the target's end, so a stop
 * leaves both at a character boundary. Big-endian targets are swapped after the conversion,
 * big-endian sources are swapped into scratch memory before it.
 */
#include "Support/Transcoders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
typedef unsigned char Byte;

// Stands in for a character that Latin-1 or Windows-1252 can't hold; such a loss is not reported
// as an error.
const Byte SUBSTITUTE_BYTE = 0x1A;

// Code points of the Windows-1252 bytes 0x80 to 0x9F; the five unassigned
// bytes are the C1 controls of the same value.
const std::uint16_t ms2u[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decoders read one character at p (avail bytes) into out_cp and out_size.
typedef std::int32_t (*Decoder)(const Byte* in_p, size_t in_avail, std::uint32_t& out_cp, size_t& out_size);
// Encoders write one character at out (room bytes) and set out_size.
typedef std::int32_t (*Encoder)(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size);

// The lead byte gives the length and the top bits, and each following byte adds six more. E2 82 AC
// starts with 2, becomes 0x82 and ends as 0x20AC. The caller must pass at least one byte.
std::int32_t DecodeUtf8(const Byte* in_p, size_t in_avail, std::uint32_t& out_cp, size_t& out_size)
{
    const Byte lead = in_p[0];
    if (lead < 0x80)
    {
        out_cp = lead;
        out_size = 1;
        return SICONV_OK;
    }
    size_t length;
    std::uint32_t cp;
    // Limits for the second byte, narrowed by some leads. After E0 it must be A0 or more and after
    // F0 90 or more, which shuts out overlong forms; after ED it may not pass 9F, which shuts out
    // surrogates.
    Byte low = 0x80;
    Byte high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        cp = lead & 0x0F;
        if (0xE0 == lead)
        {
            low = 0xA0;
        }
        else if (0xED == lead)
        {
            high = 0x9F;
        }
    }
    else if (lead >= 0xF0 && lead <= 0xF7)
    {
        length = 4;
        cp = lead & 0x07;
        if (0xF0 == lead)
        {
            low = 0x90;
        }
    }
    else
    {
        return SICONV_INVALID;
    }
    // Tested before the following bytes are read, so a character split between two buffers asks
    // for more input.
    if (in_avail < length)
    {
        return SICONV_INCOMPLETE;
    }
    for (size_t i = 1; i < length; ++i)
    {
        const Byte next = in_p[i];
        if (next < low || next > high)
        {
            return SICONV_INVALID;
        }
        // The narrowed limits hold for the second byte alone; later bytes get the full range back.
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (next & 0x3F);
    }
    out_cp = cp;
    out_size = length;
    return SICONV_OK;
}

// Reads little-endian units. A high surrogate must be followed by a low one: D83D DE00 gives
// 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A low surrogate in first place is invalid.
std::int32_t DecodeUtf16(const Byte* in_p, size_t in_avail, std::uint32_t& out_cp, size_t& out_size)
{
    if (in_avail < 2)
    {
        return SICONV_INCOMPLETE;
    }
    const std::uint32_t unit = in_p[0] | (static_cast<std::uint32_t>(in_p[1]) << 8);
    if (unit >= 0xDC00 && unit <= 0xDFFF)
    {
        return SICONV_INVALID;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        if (in_avail < 4)
        {
            return SICONV_INCOMPLETE;
        }
        const std::uint32_t low = in_p[2] | (static_cast<std::uint32_t>(in_p[3]) << 8);
        if (low < 0xDC00 || low > 0xDFFF)
        {
            return SICONV_INVALID;
        }
        out_cp = 0x10000 + ((unit - 0xD800) * 0x400) + (low - 0xDC00);
        out_size = 4;
        return SICONV_OK;
    }
    out_cp = unit;
    out_size = 2;
    return SICONV_OK;
}

std::int32_t DecodeUtf32(const Byte* in_p, size_t in_avail, std::uint32_t& out_cp, size_t& out_size)
{
    if (in_avail < 4)
    {
        return SICONV_INCOMPLETE;
    }
    const std::uint32_t value = in_p[0] | (static_cast<std::uint32_t>(in_p[1]) << 8) |
                                (static_cast<std::uint32_t>(in_p[2]) << 16) |
                                (static_cast<std::uint32_t>(in_p[3]) << 24);
    // The limit is the largest value that four UTF-8 bytes can carry. Surrogate values pass here,
    // and EncodeUtf8 replaces them.
    if (value > 0x1FFFFF)
    {
        return SICONV_INVALID;
    }
    out_cp = value;
    out_size = 4;
    return SICONV_OK;
}

std::int32_t DecodeLatin1(const Byte* in_p, size_t, std::uint32_t& out_cp, size_t& out_size)
{
    out_cp = in_p[0];
    out_size = 1;
    return SICONV_OK;
}

std::int32_t DecodeCp1252(const Byte* in_p, size_t, std::uint32_t& out_cp, size_t& out_size)
{
    const Byte byte = in_p[0];
    // Only 0x80 to 0x9F need the table, so byte 0x80 gives 0x20AC; other bytes equal their code
    // points.
    out_cp = (byte >= 0x80 && byte <= 0x9F) ? ms2u[byte - 0x80] : byte;
    out_size = 1;
    return SICONV_OK;
}

// Writes nothing when the whole character doesn't fit. 0x20AC takes three bytes, E2 82 AC.
std::int32_t EncodeUtf8(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size)
{
    if (in_cp >= 0xD800 && in_cp <= 0xDFFF)
    {
        // Surrogates have no valid UTF-8 form, so the replacement character U+FFFD is written
        // instead.
        in_cp = 0xFFFD;
    }
    size_t length = in_cp < 0x80 ? 1 : in_cp < 0x800 ? 2 : in_cp <= 0xFFFF ? 3 : 4;
    if (in_room < length)
    {
        return SICONV_NO_ROOM;
    }
    switch (length)
    {
        case 1:
            out_p[0] = static_cast<Byte>(in_cp);
            break;
        case 2:
            out_p[0] = static_cast<Byte>(0xC0 | (in_cp >> 6));
            out_p[1] = static_cast<Byte>(0x80 | (in_cp & 0x3F));
            break;
        case 3:
            out_p[0] = static_cast<Byte>(0xE0 | (in_cp >> 12));
            out_p[1] = static_cast<Byte>(0x80 | ((in_cp >> 6) & 0x3F));
            out_p[2] = static_cast<Byte>(0x80 | (in_cp & 0x3F));
            break;
        default:
            out_p[0] = static_cast<Byte>(0xF0 | (in_cp >> 18));
            out_p[1] = static_cast<Byte>(0x80 | ((in_cp >> 12) & 0x3F));
            out_p[2] = static_cast<Byte>(0x80 | ((in_cp >> 6) & 0x3F));
            out_p[3] = static_cast<Byte>(0x80 | (in_cp & 0x3F));
            break;
    }
    out_size = length;
    return SICONV_OK;
}

std::int32_t EncodeUtf16(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size)
{
    // Surrogate pairs reach no further than 0x10FFFF, so larger values from a decoder stop the
    // conversion here.
    if (in_cp > 0x10FFFF)
    {
        return SICONV_INVALID;
    }
    if (in_cp <= 0xFFFF)
    {
        if (in_room < 2)
        {
            return SICONV_NO_ROOM;
        }
        out_p[0] = static_cast<Byte>(in_cp & 0xFF);
        out_p[1] = static_cast<Byte>(in_cp >> 8);
        out_size = 2;
        return SICONV_OK;
    }
    if (in_room < 4)
    {
        return SICONV_NO_ROOM;
    }
    // 0x1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
    // DE00, each stored low byte first.
    const std::uint32_t value = in_cp - 0x10000;
    const std::uint32_t high = 0xD800 + (value >> 10);
    const std::uint32_t low = 0xDC00 + (value & 0x3FF);
    out_p[0] = static_cast<Byte>(high & 0xFF);
    out_p[1] = static_cast<Byte>(high >> 8);
    out_p[2] = static_cast<Byte>(low & 0xFF);
    out_p[3] = static_cast<Byte>(low >> 8);
    out_size = 4;
    return SICONV_OK;
}

// Stores the code point low byte first, without a range check; ToBigEndian reverses it where
// needed.
std::int32_t EncodeUtf32(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size)
{
    if (in_room < 4)
    {
        return SICONV_NO_ROOM;
    }
    out_p[0] = static_cast<Byte>(in_cp & 0xFF);
    out_p[1] = static_cast<Byte>((in_cp >> 8) & 0xFF);
    out_p[2] = static_cast<Byte>((in_cp >> 16) & 0xFF);
    out_p[3] = static_cast<Byte>((in_cp >> 24) & 0xFF);
    out_size = 4;
    return SICONV_OK;
}

std::int32_t EncodeLatin1(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size)
{
    if (in_room < 1)
    {
        return SICONV_NO_ROOM;
    }
    out_p[0] = in_cp <= 0xFF ? static_cast<Byte>(in_cp) : SUBSTITUTE_BYTE;
    out_size = 1;
    return SICONV_OK;
}

// Finds the byte for a code point by searching ms2u backwards: 0x20AC sits at index 0 and gives
// 0x80. Code point 0x81 maps to itself, while 0x80 becomes the substitute, because byte 0x80 means
// 0x20AC.
Byte Cp1252Byte(std::uint32_t in_cp)
{
    if (in_cp < 0x80 || (in_cp >= 0xA0 && in_cp <= 0xFF))
    {
        return static_cast<Byte>(in_cp);
    }
    if (in_cp >= 0x80 && in_cp <= 0x9F)
    {
        // Only the five unassigned bytes decode to C1 controls.
        return ms2u[in_cp - 0x80] == in_cp ? static_cast<Byte>(in_cp) : SUBSTITUTE_BYTE;
    }
    for (int i = 0; i < 32; ++i)
    {
        if (ms2u[i] == in_cp)
        {
            return static_cast<Byte>(0x80 + i);
        }
    }
    return SUBSTITUTE_BYTE;
}

std::int32_t EncodeCp1252(std::uint32_t in_cp, Byte* out_p, size_t in_room, size_t& out_size)
{
    if (in_room < 1)
    {
        return SICONV_NO_ROOM;
    }
    out_p[0] = Cp1252Byte(in_cp);
    out_size = 1;
    return SICONV_OK;
}

// Runs until the source is used up or a step fails, and returns that step's code. After
// SICONV_NO_ROOM or SICONV_INCOMPLETE the caller can go on from the same buffers with more room or
// more input.
template <Decoder DECODE, Encoder ENCODE>
std::int32_t Transcode(BUF* io_source, BUF* io_target)
{
    const Byte* data = reinterpret_cast<const Byte*>(io_source->data);
    while (io_source->start < io_source->end)
    {
        std::uint32_t cp = 0;
        size_t consumed = 0;
        std::int32_t result =
            DECODE(data + io_source->start, io_source->end - io_source->start, cp, consumed);
        if (SICONV_OK != result)
        {
            return result;
        }
        size_t written = 0;
        result = ENCODE(cp, reinterpret_cast<Byte*>(io_target->data) + io_target->end,
                        io_target->capacity - io_target->end, written);
        if (SICONV_OK != result)
        {
            return result;
        }
        // Moved only after both steps succeeded, so a character that didn't fit is still in the
        // source.
        io_source->start += consumed;
        io_target->end += written;
    }
    return SICONV_OK;
}

// Reverses the bytes of each whole unit from in_from to the target's end, leaving earlier content
// alone.
void SwapUnits(BUF* io_target, size_t in_from, size_t in_unit)
{
    Byte* data = reinterpret_cast<Byte*>(io_target->data);
    for (size_t at = in_from; at + in_unit <= io_target->end; at += in_unit)
    {
        for (size_t i = 0; i < in_unit / 2; ++i)
        {
            const Byte keep = data[at + i];
            data[at + i] = data[at + in_unit - 1 - i];
            data[at + in_unit - 1 - i] = keep;
        }
    }
}

// Runs a little-endian transcoder and reverses the units it appended.
template <siconv_proc_t PROC, size_t UNIT>
std::int32_t ToBigEndian(BUF* io_source, BUF* io_target)
{
    // Noted before the conversion, because the target may already hold swapped text that must not
    // be swapped again. Units appended before an error are reversed as well.
    const size_t from = io_target->end;
    const std::int32_t result = PROC(io_source, io_target);
    SwapUnits(io_target, from, UNIT);
    return result;
}

// Copies as many whole units as source and target both allow; 5 source bytes with 2-byte units
// give 4. It leaves the source's start where it was, so the caller must work out what was
// consumed.
std::int32_t BswapTo(BUF* io_source, BUF* io_target, size_t in_unit)
{
    const Byte* source = reinterpret_cast<const Byte*>(io_source->data) + io_source->start;
    Byte* target = reinterpret_cast<Byte*>(io_target->data);
    const size_t units = std::min((io_source->end - io_source->start) / in_unit,
                                  (io_target->capacity - io_target->end) / in_unit);
    for (size_t u = 0; u < units; ++u)
    {
        for (size_t i = 0; i < in_unit; ++i)
        {
            target[io_target->end + i] = source[u * in_unit + in_unit - 1 - i];
        }
        io_target->end += in_unit;
    }
    return SICONV_OK;
}

// Per-thread scratch area for byte-swapped big-endian sources, so that no
// large block lands on a possibly small thread stack.
struct SwapArea
{
    char* m_data = nullptr;
    // Keeps a nested from_BE on this thread from overwriting the swapped bytes still in use; the
    // nested call takes a heap block.
    bool m_busy = false;

    ~SwapArea() { std::free(m_data); }
};

thread_local SwapArea t_swapArea;

template <siconv_proc_t PROC, size_t UNIT>
std::int32_t FromBigEndian(BUF* io_source, BUF* io_target)
{
    return from_BE(io_source, io_target, 2 == UNIT ? utf16_bswapto : utf32_bswapto, PROC);
}
}  // namespace

std::int32_t utf16_bswapto(BUF* io_source, BUF* io_target)
{
    return BswapTo(io_source, io_target, 2);
}
std::int32_t utf32_bswapto(BUF* io_source, BUF* io_target)
{
    return BswapTo(io_source, io_target, 4);
}

// Swaps the source into a temporary buffer, runs the little-endian converter on that copy and
// carries its progress back to the source. Throws bad_alloc when no temporary memory can be had.
std::int32_t from_BE(BUF* io_source, BUF* io_target, std::int32_t (*in_swap)(BUF*, BUF*),
                     siconv_proc_t in_proc)
{
    const size_t remaining = io_source->end - io_source->start;
    BUF temporary;
    SwapArea& area = t_swapArea;
    bool usesArea = false;
    // The scratch area has a fixed size, so longer sources go to the heap. The same happens when
    // the area couldn't be allocated.
    if (remaining <= buf_local_max && !area.m_busy)
    {
        if (nullptr == area.m_data)
        {
            area.m_data = static_cast<char*>(std::malloc(buf_local_max));
        }
        if (nullptr != area.m_data)
        {
            buf_init_borrowed(&temporary, area.m_data, buf_local_max);
            area.m_busy = true;
            usesArea = true;
        }
    }
    if (!usesArea)
    {
        // malloc may return null for a size of 0, which would look like a failure, so at least one
        // byte is asked for.
        void* block = std::malloc(0 < remaining ? remaining : 1);
        if (nullptr == block)
        {
            throw std::bad_alloc();
        }
        buf_init_borrowed(&temporary, block, remaining);
        temporary.flags = 0;
    }
    in_swap(io_source, &temporary);
    const size_t swapped = temporary.end;
    std::int32_t result = in_proc(&temporary, io_target);
    // Swapping keeps offsets, so bytes consumed from the copy count one for one in the source,
    // also when the converter stopped early.
    io_source->start += temporary.start;
    // With 5 bytes of UTF-16, 4 are swapped and converted and 1 stays behind. The swap doesn't
    // report it, so it is reported here, but only if the converter succeeded and used the whole
    // copy.
    if (SICONV_OK == result && temporary.start == swapped && io_source->start < io_source->end)
    {
        // A part of a unit is left after the whole units.
        result = SICONV_INCOMPLETE;
    }
    if (usesArea)
    {
        area.m_busy = false;
    }
    else
    {
        std::free(temporary.data);
    }
    return result;
}

std::int32_t utf8_utf16(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf8, EncodeUtf16>(s, t);
}
std::int32_t utf8_utf16be(BUF* s, BUF* t)
{
    return ToBigEndian<utf8_utf16, 2>(s, t);
}
std::int32_t utf8_utf32(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf8, EncodeUtf32>(s, t);
}
std::int32_t utf8_utf32be(BUF* s, BUF* t)
{
    return ToBigEndian<utf8_utf32, 4>(s, t);
}
// Code points above 0xFF turn into 0x1A, so the conversion goes on but can't be reversed.
std::int32_t utf8_latin1(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf8, EncodeLatin1>(s, t);
}
std::int32_t utf8_cp1252(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf8, EncodeCp1252>(s, t);
}
std::int32_t utf16_utf8(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf16, EncodeUtf8>(s, t);
}
std::int32_t utf16_latin1(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf16, EncodeLatin1>(s, t);
}
std::int32_t utf16_cp1252(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf16, EncodeCp1252>(s, t);
}
std::int32_t utf16be_utf8(BUF* s, BUF* t)
{
    return FromBigEndian<utf16_utf8, 2>(s, t);
}
std::int32_t utf16be_latin1(BUF* s, BUF* t)
{
    return FromBigEndian<utf16_latin1, 2>(s, t);
}
std::int32_t utf16be_cp1252(BUF* s, BUF* t)
{
    return FromBigEndian<utf16_cp1252, 2>(s, t);
}
std::int32_t utf32_utf8(BUF* s, BUF* t)
{
    return Transcode<DecodeUtf32, EncodeUtf8>(s, t);
}
std::int32_t utf32be_utf8(BUF* s, BUF* t)
{
    return FromBigEndian<utf32_utf8, 4>(s, t);
}
std::int32_t latin1_utf8(BUF* s, BUF* t)
{
    return Transcode<DecodeLatin1, EncodeUtf8>(s, t);
}
std::int32_t latin1_utf16(BUF* s, BUF* t)
{
    return Transcode<DecodeLatin1, EncodeUtf16>(s, t);
}
std::int32_t latin1_utf16be(BUF* s, BUF* t)
{
    return ToBigEndian<latin1_utf16, 2>(s, t);
}
std::int32_t latin1_utf32(BUF* s, BUF* t)
{
    return Transcode<DecodeLatin1, EncodeUtf32>(s, t);
}
std::int32_t latin1_utf32be(BUF* s, BUF* t)
{
    return ToBigEndian<latin1_utf32, 4>(s, t);
}
// Not a plain copy: of the bytes 0x80 to 0x9F only the five unassigned in Windows-1252 survive,
// the others become 0x1A.
std::int32_t latin1_cp1252(BUF* s, BUF* t)
{
    return Transcode<DecodeLatin1, EncodeCp1252>(s, t);
}
std::int32_t cp1252_utf8(BUF* s, BUF* t)
{
    return Transcode<DecodeCp1252, EncodeUtf8>(s, t);
}
std::int32_t cp1252_utf16(BUF* s, BUF* t)
{
    return Transcode<DecodeCp1252, EncodeUtf16>(s, t);
}
std::int32_t cp1252_utf16be(BUF* s, BUF* t)
{
    return ToBigEndian<cp1252_utf16, 2>(s, t);
}
// Printable characters from 0x80 to 0x9F lie above 0xFF in Unicode, so byte 0x80, for example,
// comes out as 0x1A.
std::int32_t cp1252_latin1(BUF* s, BUF* t)
{
    return Transcode<DecodeCp1252, EncodeLatin1>(s, t);
}

namespace
{
// Rows are sources and columns are targets, both in the order UTF-8, UTF-16, UTF-16BE, UTF-32,
// UTF-32BE, Latin-1, Windows-1252. Null marks a pair without a converter, the diagonal included.
// size_map uses the same order, so a new encoding must change both tables and the limit of 6
// below.
const siconv_proc_t proc_map[7][7] = {
    {nullptr, utf8_utf16, utf8_utf16be, utf8_utf32, utf8_utf32be, utf8_latin1, utf8_cp1252},
    {utf16_utf8, nullptr, nullptr, nullptr, nullptr, utf16_latin1, utf16_cp1252},
    {utf16be_utf8, nullptr, nullptr, nullptr, nullptr, utf16be_latin1, utf16be_cp1252},
    {utf32_utf8, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {utf32be_utf8, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {latin1_utf8, latin1_utf16, latin1_utf16be, latin1_utf32, latin1_utf32be, nullptr, latin1_cp1252},
    {cp1252_utf8, cp1252_utf16, cp1252_utf16be, nullptr, nullptr, cp1252_latin1, nullptr}};

// Target bytes per source byte, in quarters.
const Byte size_map[7][7] = {{4, 8, 8, 16, 16, 4, 4}, {6, 4, 4, 8, 8, 2, 2}, {6, 4, 4, 8, 8, 2, 2},
                             {4, 4, 4, 4, 4, 1, 1},   {4, 4, 4, 4, 4, 1, 1}, {12, 8, 8, 16, 16, 4, 4},
                             {12, 8, 8, 16, 16, 4, 4}};
}  // namespace

// Returns null for an unknown number as well as for an unsupported pair, so callers must test the
// result before calling it.
siconv_proc_t siconv_proc(std::uint32_t in_source, std::uint32_t in_target)
{
    if (in_source > 6 || in_target > 6)
    {
        return nullptr;
    }
    return proc_map[in_source][in_target];
}

// Estimates target bytes from source bytes: 10 bytes of UTF-16 to UTF-8 give 10 * 6 / 4 = 15,
// enough for five units of three bytes each. A size also comes back for pairs without a converter;
// only unknown numbers give -1.
std::int32_t siconv_size(std::uint32_t in_source, std::uint32_t in_target, std::int32_t in_count)
{
    if (in_source > 6 || in_target > 6)
    {
        return -1;
    }
    return in_count * static_cast<std::int32_t>(size_map[in_source][in_target]) / 4;
}
