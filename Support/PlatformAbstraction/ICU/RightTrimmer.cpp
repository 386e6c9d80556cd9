/*
 * Finds the length of encoded text without its trailing blanks and tabs. CreateRightTrimmer picks
 * the way by encoding: where blank and tab are fixed code units, the text is scanned backwards in
 * place and the view points into the caller's text. For other encodings it is converted to a wide
 * string, trimmed there and converted back into a buffer of the trimmer, to which the view then
 * points.
 */
#include "Support/RightTrimmer.h"

#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include <cstring>

namespace Orlek
{
namespace Support
{
namespace
{
// The single-byte encodings (and UTF-8) whose blank and tab are 0x20 and 0x09.
bool IsInplaceSingleByte(EncodingType in_encoding)
{
    switch (static_cast<int>(in_encoding))
    {
        case 0:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 20:
        case 29:
        case 30:
        case 31:
        case 33:
        case 34:
        case 35:
        case 36:
        case 40:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 60:
        case 61:
        case 68:
        case 69:
        case 70:
        case 82:
        case 83:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
            return true;
        default:
            return false;
    }
}
}  // namespace

// Copies nothing, so the view is valid only as long as the caller's text. In UTF-16, "a" and two
// blanks are 6 bytes or 3 units; two are dropped and the length becomes 2.
template <typename Unit, Unit t_blank, Unit t_tab>
RightTrimmer::TrimmedView InplaceRightTrimmer<Unit, t_blank, t_tab>::RightTrim(const std::uint8_t* in_text,
                                                                               std::uint32_t in_length)
{
    TrimmedView view = {in_text, 0};
    if ((nullptr == in_text) || (in_length < sizeof(Unit)))
    {
        view.m_data = (nullptr == in_text) ? nullptr : in_text;
        return view;
    }
    // Rounds down: 7 bytes in 2-byte units are 3 units, and the odd byte is left out of the view.
    std::uint32_t units = in_length / static_cast<std::uint32_t>(sizeof(Unit));
    while (0 < units)
    {
        Unit unit;
        // Copied rather than read through a cast pointer, because the text need not be aligned for
        // Unit.
        std::memcpy(&unit, in_text + (units - 1) * sizeof(Unit), sizeof(Unit));
        if ((t_blank != unit) && (t_tab != unit))
        {
            break;
        }
        --units;
    }
    view.m_length = units * static_cast<std::uint32_t>(sizeof(Unit));
    return view;
}

template class InplaceRightTrimmer<std::uint8_t, 32, 9>;
template class InplaceRightTrimmer<std::uint16_t, 32, 9>;
// The big-endian blank and tab as a little-endian host loads them: 8192 is 0x2000 and 2304 is
// 0x0900, the swapped forms of 0x0020 and 0x0009. The 32-bit pair below follows the same pattern.
template class InplaceRightTrimmer<std::uint16_t, 8192, 2304>;
template class InplaceRightTrimmer<std::uint32_t, 32, 9>;
template class InplaceRightTrimmer<std::uint32_t, 536870912, 150994944>;

AutoPtr<RightTrimmer> RightTrimmer::CreateRightTrimmer(EncodingType in_encoding)
{
    switch (in_encoding)
    {
        case ENC_UTF16_LE:
            return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<std::uint16_t, 32, 9>());
        case ENC_UTF16_BE:
            return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<std::uint16_t, 8192, 2304>());
        case ENC_UTF32_LE:
            return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<std::uint32_t, 32, 9>());
        case ENC_UTF32_BE:
            return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<std::uint32_t, 536870912, 150994944>());
        default:
            break;
    }
    if (IsInplaceSingleByte(in_encoding))
    {
        return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<std::uint8_t, 32, 9>());
    }
    // The fallback for every encoding not listed above; it costs two conversions for each text.
    return AutoPtr<RightTrimmer>(new CopyingRightTrimmer(in_encoding));
}

// The platform must exist before this trimmer does. Its converter is borrowed, so the destructor
// frees only the buffer.
CopyingRightTrimmer::CopyingRightTrimmer(EncodingType in_encoding)
    : m_converter(nullptr), m_capacity(0), m_buffer(nullptr), m_encoding(in_encoding)
{
    ORLEK_ASSERT(nullptr != Platform::s_platform);
    m_converter = Platform::s_platform->GetWStringConverter();
}

CopyingRightTrimmer::~CopyingRightTrimmer()
{
    delete[] m_buffer;
}

// Grows only, and does not carry the old contents over. Allocating before the delete keeps the old
// buffer intact if new throws. Growth invalidates views returned earlier.
void CopyingRightTrimmer::Reserve(std::uint64_t in_capacity)
{
    if (m_capacity < in_capacity)
    {
        std::uint8_t* buffer = new std::uint8_t[in_capacity];
        delete[] m_buffer;
        m_buffer = buffer;
        m_capacity = in_capacity;
    }
}

// The view points into m_buffer, so the next call or the destructor ends its validity. Since
// m_scratch and m_buffer are reused, one trimmer must not serve two threads at once.
RightTrimmer::TrimmedView CopyingRightTrimmer::RightTrim(const std::uint8_t* in_text, std::uint32_t in_length)
{
    TrimmedView view = {in_text, 0};
    if ((nullptr == in_text) || (0 == in_length))
    {
        return view;
    }
    m_converter->ConvertToWString(in_text, in_length, m_encoding, m_scratch);
    m_scratch.RTrim();
    // The original length is the first guess, as trimming normally leaves no more bytes than came
    // in.
    Reserve(in_length);
    bool truncated = false;
    std::int64_t written = m_converter->ConvertFromWString(
        m_scratch, m_buffer, static_cast<std::int64_t>(in_length), m_encoding, truncated);
    if (truncated)
    {
        // A substitution took more bytes than the original text: convert
        // again into a buffer of the exact size rather than cut the text.
        const std::int64_t needed = m_converter->GetLengthAsEncoding(m_scratch, m_encoding);
        Reserve(static_cast<std::uint64_t>(needed));
        written = m_converter->ConvertFromWString(m_scratch, m_buffer, needed, m_encoding, truncated);
    }
    view.m_data = m_buffer;
    view.m_length = static_cast<std::uint32_t>(written);
    return view;
}
}  // namespace Support
}  // namespace Orlek
