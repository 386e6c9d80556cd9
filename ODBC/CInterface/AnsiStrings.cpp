// Wide scratch text around the wide handle methods, for the ANSI exports and the ANSI tasks.
#include "ODBC/CInterface/AnsiStrings.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace ODBC
{

using Support::EncodingInfo;
using Support::orlek_wstring;

namespace
{

// Every narrow byte may become one code point in its longest wide form.
std::int64_t WideUnitsPerNarrowByte(LengthUnit in_unit)
{
    const Support::EncodingType encoding = orlek_wstring::s_driverManagerEncoding;
    return (LengthUnit::BYTES == in_unit) ? EncodingInfo::GetMaxBytesInCodePoint(encoding)
                                          : EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding);
}

// Works in 64 bits, so that a character count near the SQLINTEGER limit does not overflow when it
// is multiplied by the code unit size.
std::int64_t ToBytes(std::int64_t in_length, LengthUnit in_unit)
{
    return (LengthUnit::BYTES == in_unit) ? in_length : in_length * WideCodeUnitSize();
}

// Room for whole 4-byte units, so that any SQLWCHAR width lines up.
Support::AutoArrayPtr<unsigned char> MakeScratch(std::int64_t in_bytes)
{
    // Rounds down to a multiple of 4 and adds 4: 10 and 8 bytes both become 12, and 0 or a
    // negative size becomes 4. At least one byte is left beyond the request, and the array is
    // never empty.
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(in_bytes, 0) / 4 * 4 + 4);
    Support::AutoArrayPtr<unsigned char> scratch(size);
    // A wide method that stores nothing then leaves an empty text, at whose terminator the later
    // SQL_NTS reads stop.
    std::memset(scratch.Get(), 0, size);
    return scratch;
}

// Caps only the upper end; the callers pass no negative value. The scratch can thus be larger than
// the length told to the method, never smaller.
SQLINTEGER ToSqlInteger(std::int64_t in_value)
{
    return static_cast<SQLINTEGER>(std::min<std::int64_t>(in_value, std::numeric_limits<SQLINTEGER>::max()));
}

}  // namespace

SQLINTEGER WideCodeUnitSize()
{
    return EncodingInfo::GetNumBytesInCodeUnit(orlek_wstring::s_driverManagerEncoding);
}

WideInput::WideInput(const SQLCHAR* in_text, SQLINTEGER in_length, LengthUnit in_unit) : m_length(in_length)
{
    // Tested before the length, so a null text with a bad negative length is not refused here:
    // m_length keeps the application's value.
    if (nullptr == in_text)
    {
        return;
    }
    if ((SQL_NTS != in_length) && (0 > in_length))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidStrOrBuffLen")));
    }
    const std::int64_t narrowLength =
        (SQL_NTS == in_length) ? static_cast<std::int64_t>(std::strlen(reinterpret_cast<const char*>(in_text)))
                               : in_length;
    // The added one is the terminator's share. With UTF-16, "abc" counted in characters gets (3 +
    // 1) * 2 = 8 units, which is 16 bytes and a scratch array of 20.
    const std::int64_t capacity = (narrowLength + 1) * WideUnitsPerNarrowByte(in_unit);
    m_buffer = MakeScratch(ToBytes(capacity, in_unit));
    bool isTruncated = false;
    // Receives the application's own length, SQL_NTS included, while capacity and the bytes flag
    // both follow in_unit.
    m_length = CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
        in_text, in_length, Get(), ToSqlInteger(capacity), LengthUnit::BYTES == in_unit, isTruncated);
    // A shortened name or statement would mean something else, so a cut stops the call instead of
    // being passed on as a warning.
    if (isTruncated)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("InputStringToUnicodeConvErr")));
    }
}

NarrowOutput::NarrowOutput(SQLPOINTER io_applicationBuffer, SQLINTEGER in_bufferLength, LengthUnit in_unit,
                           LengthWidth in_width, WideCallKind in_kind)
    : m_applicationBuffer(static_cast<SQLCHAR*>(io_applicationBuffer)),
      m_bufferLength(in_bufferLength),
      m_unit(in_unit),
      m_width(in_width),
      m_scratchLength(in_bufferLength),
      m_kind(in_kind),
      m_isWhole(false),
      m_isTruncated(false)
{
    // A method that cannot be repeated gets its full scratch at once, even for a null or short
    // application buffer. With 2-byte units MakeRoomFor turns 32765 bytes into a room of 32766,
    // and 32766 characters into 32767, so the terminator still lies within a 16-bit length.
    if (WideCallKind::ONCE == in_kind)
    {
        // Every text a 16-bit length can tell, in the method's unit.
        MakeRoomFor((LengthUnit::BYTES == in_unit)
                        ? std::numeric_limits<SQLSMALLINT>::max() - WideCodeUnitSize()
                        : std::numeric_limits<SQLSMALLINT>::max() - 1);
        return;
    }
    // No scratch is made and m_scratchLength stays the application's BufferLength. If a length is
    // asked for, CallWide finds the text not whole and makes room for a second call.
    if (nullptr == m_applicationBuffer)
    {
        return;
    }
    // A BufferLength of 10 characters in UTF-16 tells the method 20 units, enough for 10 surrogate
    // pairs. A length of 0 or less tells it 0, yet the scratch pointer is not null.
    const std::int64_t capacity = std::max<std::int64_t>(in_bufferLength, 0) * WideUnitsPerNarrowByte(in_unit);
    m_scratch = MakeScratch(ToBytes(capacity, in_unit));
    m_scratchLength = ToSqlInteger(capacity);
}

bool NarrowOutput::IsWhole(std::int64_t in_wideLength) const
{
    if (m_scratch.IsNull() || (0 > in_wideLength))
    {
        return false;
    }
    // What the method was told it may write, terminator included.
    std::int64_t room = m_scratchLength;
    // The scratch may be larger than a method with 16-bit lengths can be told, so room beyond
    // 32767 does not count.
    if (LengthWidth::SMALL == m_width)
    {
        room = std::min<std::int64_t>(room, std::numeric_limits<SQLSMALLINT>::max());
    }
    const std::int64_t unit = (LengthUnit::BYTES == m_unit) ? WideCodeUnitSize() : 1;
    // Compares whole code units, with one for the terminator. In bytes with 2-byte units, a text
    // of 10 needs 10 / 2 + 1 = 6 units: a room of 12 holds it, a room of 11 does not.
    return in_wideLength / unit + 1 <= room / unit;
}

void NarrowOutput::MakeRoomFor(std::int64_t in_wideLength)
{
    const std::int64_t unit = (LengthUnit::BYTES == m_unit) ? WideCodeUnitSize() : 1;
    // In bytes with 2-byte units, a text of 10 gets (5 + 1) * 2 = 12; in characters it gets 11. A
    // negative length leaves room for the terminator alone.
    const std::int64_t room = (std::max<std::int64_t>(in_wideLength, 0) / unit + 1) * unit;
    m_scratch = MakeScratch(ToBytes(room, m_unit));
    m_scratchLength = ToSqlInteger(room);
}

template <typename LengthT>
SQLRETURN NarrowOutput::Finish(SQLRETURN in_result, LengthT* io_length, DiagManager* io_diagnostics,
                               Support::EncodingType in_encoding, bool in_isNeedDataNarrowed)
{
    // After an error or SQL_NO_DATA the scratch holds no text to hand out, so the application's
    // buffer and length slot are left as they are.
    const bool isNarrowed = (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result) ||
                            (in_isNeedDataNarrowed && (SQL_NEED_DATA == in_result));
    if (!isNarrowed)
    {
        return in_result;
    }
    // Only a length can be wanted here. It is replaced by the narrow count if the scratch holds
    // the whole text; otherwise the slot keeps its value, and no truncation is reported.
    if (nullptr == m_applicationBuffer)
    {
        if (m_isWhole && (nullptr != io_length))
        {
            *io_length = static_cast<LengthT>(CountNarrow(in_encoding));
        }
        return in_result;
    }
    const SQLINTEGER narrowLength = Narrow(in_encoding);
    // Without the whole text the slot is only ever raised: 5 becomes 7 when the scratch text
    // narrows to 7 bytes, while 9 stays 9, as the method may know of more text than the scratch
    // shows.
    if ((nullptr != io_length) && (m_isWhole || (*io_length < narrowLength)))
    {
        // Narrowing into an empty buffer counts nothing.
        const SQLINTEGER wholeLength = (0 <= narrowLength) ? narrowLength : CountNarrow(in_encoding);
        *io_length = static_cast<LengthT>(m_isWhole ? wholeLength : narrowLength);
    }
    // Without a diagnostics manager a cut still raises SQL_SUCCESS, but no record is posted; the
    // caller can ask IsTruncated.
    if (!m_isTruncated || (nullptr == io_diagnostics))
    {
        return (m_isTruncated && (SQL_SUCCESS == in_result)) ? SQL_SUCCESS_WITH_INFO : in_result;
    }
    return PostTruncation(in_result, *io_diagnostics);
}

// Finish is defined in this source file, so callers elsewhere link only against the length types
// instantiated here. Another LengthT needs its own line.
template SQLRETURN NarrowOutput::Finish<SQLSMALLINT>(SQLRETURN, SQLSMALLINT*, DiagManager*, Support::EncodingType,
                                                     bool);
template SQLRETURN NarrowOutput::Finish<SQLINTEGER>(SQLRETURN, SQLINTEGER*, DiagManager*, Support::EncodingType,
                                                    bool);

SQLINTEGER NarrowOutput::CountNarrow(Support::EncodingType in_encoding) const
{
    const SQLINTEGER limit = (LengthWidth::INTEGER == m_width) ? std::numeric_limits<SQLINTEGER>::max()
                                                               : std::numeric_limits<SQLSMALLINT>::max();
    SQLCHAR none = 0;
    SQLINTEGER narrowLength = 0;
    bool isTruncated = false;
    // The conversion stores the full narrow size before it cuts, so a one-byte buffer that
    // receives just the NUL is enough. The local flag keeps this expected cut out of
    // m_isTruncated.
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(GetScratch(), SQL_NTS, &none, 1, &narrowLength,
                                                              LengthUnit::BYTES == m_unit, in_encoding,
                                                              isTruncated);
    // Keeps the cast to a 16-bit slot in Finish from wrapping: 40000 bytes are told as 32767.
    return std::min(narrowLength, limit);
}

SQLINTEGER NarrowOutput::Narrow(Support::EncodingType in_encoding)
{
    if (0 >= m_bufferLength)
    {
        // The wide method wrote no terminated text into an empty scratch
        // buffer: there is nothing to read, and nothing fits.
        m_isTruncated = true;
        // Differs from the 0 of an empty text, so that Finish knows to count with CountNarrow when
        // the scratch holds the whole text.
        return -1;
    }
    // A 16-bit length cannot say more: a longer buffer is used up to that.
    const SQLINTEGER limit = (LengthWidth::INTEGER == m_width) ? std::numeric_limits<SQLINTEGER>::max()
                                                               : std::numeric_limits<SQLSMALLINT>::max();
    SQLINTEGER narrowLength = 0;
    // narrowLength receives the size before any cut, while at most the given buffer length less
    // one byte is written, followed by a NUL.
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(GetScratch(), SQL_NTS, m_applicationBuffer,
                                                              std::min(m_bufferLength, limit), &narrowLength,
                                                              LengthUnit::BYTES == m_unit, in_encoding,
                                                              m_isTruncated);
    return std::min(narrowLength, limit);
}

SQLRETURN RefuseBufferLength(DiagManager& io_diagnostics)
{
    Support::ErrorException error(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                  MSG_KEY("InvalidStrOrBuffLen"));
    io_diagnostics.PostError(error);
    return SQL_ERROR;
}

// Only large values are capped; SQL_NTS passes through unchanged.
SQLSMALLINT ToSmallLength(SQLINTEGER in_length)
{
    return static_cast<SQLSMALLINT>(std::min<SQLINTEGER>(in_length, std::numeric_limits<SQLSMALLINT>::max()));
}

SQLSMALLINT ToSmallTextLength(const WideInput& in_input)
{
    const SQLINTEGER length = in_input.GetLength();
    // A text of 32767 units keeps its length, one of 40000 is handed over as SQL_NTS. A null text
    // has no terminator to look for, so its length is merely capped.
    return ((nullptr != in_input.Get()) && (std::numeric_limits<SQLSMALLINT>::max() < length))
               ? static_cast<SQLSMALLINT>(SQL_NTS)
               : ToSmallLength(length);
}

SQLRETURN PostTruncation(SQLRETURN in_result, DiagManager& io_diagnostics)
{
    io_diagnostics.PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                               MSG_KEY("StrRightTruncWarn"), -1, -1);
    // SQL_NEED_DATA must still reach the application, so only a plain success is changed.
    return (SQL_SUCCESS == in_result) ? SQL_SUCCESS_WITH_INFO : in_result;
}

}  // namespace ODBC
}  // namespace Orlek
