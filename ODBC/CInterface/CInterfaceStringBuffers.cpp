// Text between the application's narrow or wide buffers and the driver's SQLWCHAR text.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Orlek
{
namespace ODBC
{

using Support::orlek_wstring;

namespace
{

Support::IODBCStringConverter& Converter()
{
    return *Support::Platform::s_platform->GetODBCStringConverter();
}

// Given as 64 bits, so that products with 32-bit application lengths are computed without
// overflow.
std::int64_t CodeUnitSize()
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(orlek_wstring::s_driverManagerEncoding);
}

// The first unit of a UTF-16 pair: U+1F600 is stored as D83D DE00, and D83D is the high one.
bool IsHighSurrogate(std::uint32_t in_unit)
{
    return (0xD800 <= in_unit) && (in_unit <= 0xDBFF);
}

// An application's length: SQL_NTS or 0 and more.
void CheckApplicationLength(SQLINTEGER in_length)
{
    if ((SQL_NTS != in_length) && (0 > in_length))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidStrOrBuffLen")));
    }
}

// The code-unit offsets at which a character of the text starts, and its end.
std::vector<std::int32_t> CharacterBoundaries(const orlek_wstring& in_text)
{
    // For "a", U+1F600 and "b", which take 4 units, the result is 0, 1, 3, 4. An empty text gives
    // just 0, and a low surrogate without a high one before it counts as a character of its own.
    const char16_t* units = in_text.GetConstBuffer();
    const std::int32_t length = in_text.GetLength();
    std::vector<std::int32_t> boundaries;
    boundaries.reserve(static_cast<std::size_t>(length) + 1);
    for (std::int32_t i = 0; i < length; ++i)
    {
        const bool isSecondOfPair =
            (0 < i) && IsHighSurrogate(units[i - 1]) && (0xDC00 <= units[i]) && (units[i] <= 0xDFFF);
        if (!isSecondOfPair)
        {
            boundaries.push_back(i);
        }
    }
    boundaries.push_back(length);
    return boundaries;
}

// The narrow form of the longest run of whole leading characters that takes
// at most in_limit bytes. A narrow encoding whose characters are one byte
// each is cut anywhere; otherwise the prefixes are converted themselves, so
// that a multi-byte character is never split and a stateful encoding keeps
// its own closing bytes.
std::string FittingNarrowPrefix(const orlek_wstring& in_text, const std::string& in_narrow,
                                std::size_t in_limit)
{
    // Must be the encoding in which in_narrow was made, as the one-byte case cuts that string
    // directly.
    const Support::EncodingType encoding = orlek_wstring::s_appCharEncoding;
    if (1 == Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding))
    {
        return in_narrow.substr(0, in_limit);
    }
    const std::vector<std::int32_t> boundaries = CharacterBoundaries(in_text);
    // Binary search over the number of whole characters: boundaries[low]
    // fits, boundaries[high] does not (the whole text does not fit).
    std::size_t low = 0;
    // The caller comes here only when the whole text is too long, which makes the last boundary a
    // valid upper end. In UTF-8 with a limit of 2, "aéb" tries "a" (1 byte, fits), then "aé" (3
    // bytes, too long), and ends with "a".
    std::size_t high = boundaries.size() - 1;
    std::string fitting;
    while (1 < high - low)
    {
        const std::size_t middle = low + (high - low) / 2;
        std::string candidate = in_text.Substr(0, boundaries[middle]).GetAsAnsiString(encoding);
        if (candidate.size() <= in_limit)
        {
            low = middle;
            // Keeps the prefix that belongs to low. If not even one character fits, the result
            // stays empty.
            fitting.swap(candidate);
        }
        else
        {
            high = middle;
        }
    }
    return fitting;
}

// Bytes of SQLWCHAR text that can be copied into in_room bytes: whole code
// units, a UTF-16 surrogate pair split where it must be, so that a truncated
// text fills the buffer less its terminator.
std::int64_t WholeCodeUnitBytes(std::int64_t in_room)
{
    // With 2-byte units a room of 7 bytes gives 6.
    const std::int64_t unitSize = CodeUnitSize();
    return (in_room / unitSize) * unitSize;
}

}  // namespace

SQLINTEGER CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
    const SQLCHAR* in_text, SQLINTEGER in_length, SQLWCHAR* out_buffer, SQLINTEGER in_bufferLength,
    bool in_isLengthInBytes, bool& out_isTruncated)
{
    // Leaves out_isTruncated as it was, so the caller must set it beforehand.
    if (nullptr == in_text)
    {
        return 0;
    }
    CheckApplicationLength(in_length);
    const orlek_wstring text(reinterpret_cast<const char*>(in_text), in_length);
    // Any text without a target counts as cut, an empty one too, and the 0 returned does not tell
    // the length needed.
    if (nullptr == out_buffer)
    {
        out_isTruncated = true;
        return 0;
    }
    return static_cast<SQLINTEGER>(Converter().ConvertWStringToSQLWCHARString(
        text, out_buffer, in_bufferLength, in_isLengthInBytes, out_isTruncated));
}

void CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
    const SQLWCHAR* in_text, SQLSMALLINT in_length, SQLCHAR* out_buffer, SQLSMALLINT in_bufferLength,
    SQLSMALLINT* out_length, bool in_isLengthInBytes, Support::EncodingType in_encoding, bool& out_isTruncated)
{
    // A local takes the 32-bit length, which is then brought to 16 bits. With a null buffer the
    // call below returns before it stores a length, so the caller's slot is not written either.
    SQLINTEGER length = 0;
    ConvertSQLWCHARBufferToSQLCHARBuffer(in_text, static_cast<SQLINTEGER>(in_length), out_buffer,
                                         static_cast<SQLINTEGER>(in_bufferLength), &length, in_isLengthInBytes,
                                         in_encoding, out_isTruncated);
    if ((nullptr != out_buffer) && (nullptr != out_length))
    {
        *out_length = OrlekWStringHelper::NarrowLength(length);
    }
}

void CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
    const SQLWCHAR* in_text, SQLINTEGER in_length, SQLCHAR* out_buffer, SQLINTEGER in_bufferLength,
    SQLINTEGER* out_length, bool in_isLengthInBytes, Support::EncodingType /* in_encoding */,
    bool& out_isTruncated)
{
    // Neither the length nor the truncation flag is set here. A caller that wants only the length
    // must pass a real buffer, as NarrowOutput::CountNarrow does with a single byte.
    if (nullptr == out_buffer)
    {
        return;
    }
    orlek_wstring text;
    Converter().ConvertSQLWCHARCharsToWString(in_text, in_length, in_isLengthInBytes, text);
    const std::string narrow = text.GetAsAnsiString(orlek_wstring::s_appCharEncoding);
    // Stored before any cut: a text of 10 narrow bytes with a buffer of 5 reports 10, though 4
    // bytes and a NUL are written.
    if (nullptr != out_length)
    {
        *out_length = static_cast<SQLINTEGER>(
            std::min<std::size_t>(narrow.size(), std::numeric_limits<SQLINTEGER>::max()));
    }
    // A negative length becomes 0 here, as it would otherwise turn into a huge unsigned size.
    const std::size_t capacity = (0 < in_bufferLength) ? static_cast<std::size_t>(in_bufferLength) : 0;
    // The terminator counts: 4 narrow bytes fit a buffer of 5 and are cut in a buffer of 4.
    out_isTruncated = narrow.size() + 1 > capacity;
    // The flag is already true by now. Going on would make capacity - 1 wrap around and write a
    // NUL into a buffer without room.
    if (0 == capacity)
    {
        return;
    }
    const std::string written = out_isTruncated ? FittingNarrowPrefix(text, narrow, capacity - 1) : narrow;
    std::memcpy(out_buffer, written.data(), written.size());
    out_buffer[written.size()] = 0;
}

// Copies the text without a terminator and returns its length in code units, so readers of
// io_buffer must go by a length.
SQLINTEGER CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(
    const SQLWCHAR* in_text, SQLINTEGER in_length, Support::AutoArrayPtr<unsigned char>& io_buffer)
{
    CheckApplicationLength(in_length);
    // A null text is accepted only with length 0. SQL_NTS with a null text is refused, as there is
    // nothing to search for a terminator.
    if ((nullptr == in_text) && (0 != in_length))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidArgumentValue")));
    }
    const std::int64_t unitSize = CodeUnitSize();
    const std::int64_t byteCount = (SQL_NTS == in_length)
                                       ? Support::EncodingInfo::GetNullTerminatedStringLength(
                                             in_text, orlek_wstring::s_driverManagerEncoding)
                                       : static_cast<std::int64_t>(in_length) * unitSize;
    ORLEK_ASSERT(0 == (byteCount % unitSize));
    const std::uint64_t size = static_cast<std::uint64_t>(byteCount);
    // An array of exactly the right size is used again; any other size, even a larger one, is
    // replaced, so GetLength always equals the text's byte count.
    if (io_buffer.IsNull() || (size != io_buffer.GetLength()))
    {
        // Allocated before the old array goes, which a failed allocation keeps.
        io_buffer.Attach(new unsigned char[size], size);
    }
    // With length 0 the text may be null, which memcpy must not be given even for zero bytes.
    if (0 < byteCount)
    {
        std::memcpy(io_buffer.Get(), in_text, static_cast<std::size_t>(byteCount));
    }
    return static_cast<SQLINTEGER>(byteCount / unitSize);
}

void CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(
    const Support::AutoArrayPtr<unsigned char>& in_source, SQLINTEGER in_sourceLength, SQLWCHAR* out_buffer,
    SQLINTEGER in_bufferLength, bool in_isLengthInBytes, bool& out_isTruncated, bool in_addTerminator)
{
    const std::int64_t unitSize = CodeUnitSize();
    const std::int64_t terminatorBytes = in_addTerminator ? unitSize : 0;
    // Brings both lengths to bytes, so that everything below uses one unit whichever the caller
    // counts in.
    const std::int64_t scale = in_isLengthInBytes ? 1 : unitSize;
    const std::int64_t textBytes = std::max<std::int64_t>(0, in_sourceLength) * scale;
    const std::int64_t availableBytes =
        (nullptr == out_buffer) ? 0 : std::max<std::int64_t>(0, in_bufferLength) * scale;
    // With 2-byte units, 5 characters need 10 + 2 bytes, so a buffer of 5 characters is a cut: 8
    // bytes of text and the terminator go in. A null buffer counts as a cut unless neither text
    // nor terminator is due.
    out_isTruncated = availableBytes < textBytes + terminatorBytes;
    if (nullptr == out_buffer)
    {
        return;
    }
    const std::int64_t room = out_isTruncated ? (availableBytes - terminatorBytes) : textBytes;
    if (0 > room)
    {
        // Not even the terminator fits.
        return;
    }
    const unsigned char* source = in_source.Get();
    const std::int64_t sourceBytes = static_cast<std::int64_t>(in_source.GetLength());
    // The claimed source length may exceed what the array holds, so the copy is bounded by both.
    // An odd room is rounded down: a 7-byte buffer leaves 5 for text, of which 4 are used.
    const std::int64_t copied = WholeCodeUnitBytes(std::min(room, sourceBytes));
    unsigned char* target = reinterpret_cast<unsigned char*>(out_buffer);
    if (0 < copied)
    {
        std::memcpy(target, source, static_cast<std::size_t>(copied));
    }
    // Follows the copied text directly and not the end of the room, so no gap is left between
    // them. Without in_addTerminator it writes zero bytes.
    std::memset(target + copied, 0, static_cast<std::size_t>(terminatorBytes));
}

}  // namespace ODBC
}  // namespace Orlek
