/*
 * Converts between the internal wide strings and the character buffers of ODBC calls. Writing and
 * measuring in the driver manager's encoding use an ICU converter that the object owns; as it
 * keeps state between calls, both take m_lock and first carry out a reset that an earlier call
 * left pending. Reading goes through the platform's converter and does not take that lock. Wide
 * lengths count bytes or code units, as the caller's flag says, and ORLEK_NTS stands for text that
 * ends at its terminator.
 */
#include "Support/ODBCStringConverter.h"

#include "ConverterSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/Trace.h"
#include "Support/WideStringConverter.h"
#include "Support/orlek_wstring.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
[[noreturn]] void ThrowConversionError(const char* in_key)
{
    ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, orlek_wstring(in_key), -1, -1));
}

// Reading goes through the process converter, which the platform owns.
IWStringConverter* ProcessConverter()
{
    ORLEK_ASSERT(nullptr != Platform::s_platform);
    return Platform::s_platform->GetWStringConverter();
}

bool IsZeroUnit(const unsigned char* in_unit, std::uint8_t in_size)
{
    for (std::uint8_t i = 0; i < in_size; ++i)
    {
        if (0 != in_unit[i])
        {
            return false;
        }
    }
    return true;
}
}  // namespace

// Reads the application's encoding at each call, so a change of s_appCharEncoding takes effect at
// once.
void IODBCStringConverter::ConvertSQLCHARCharsToWString(const void* in_buffer, std::int64_t in_length,
                                                        bool in_flag, orlek_wstring& out_string)
{
    ConvertSQLCHARCharsToWString(in_buffer, orlek_wstring::s_appCharEncoding, in_length, in_flag, out_string);
}

// The encoding is read once, here; the sizes and the ICU converter derive from it and must keep
// matching it. For UTF-16 the unit is 2 bytes, a code point takes up to 2 units, and so up to 4
// bytes.
ODBCStringConverter::ODBCStringConverter()
    : m_encoding(orlek_wstring::s_driverManagerEncoding),
      m_codeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(m_encoding)),
      m_codeUnitsPerCodePoint(EncodingInfo::GetMaxCodeUnitsInCodePoint(m_encoding)),
      m_bytesPerCodePoint(static_cast<std::uint8_t>(m_codeUnitSize * m_codeUnitsPerCodePoint)),
      m_converter(nullptr),
      m_resetPending(false)
{
    // The unit size is a divisor in the length calculations below.
    ORLEK_ASSERT(0 != m_codeUnitSize);
    m_converter = OpenICUConverter(m_encoding);
}

ODBCStringConverter::~ODBCStringConverter()
{
    if (nullptr != m_converter)
    {
        ucnv_close(m_converter);
    }
}

// The caller must hold m_lock. Errors and truncation can leave part of a character or unwritten
// bytes inside the ICU converter; without the reset they would leak into the next string.
void ODBCStringConverter::ResetIfPending()
{
    if (m_resetPending)
    {
        ucnv_reset(m_converter);
        m_resetPending = false;
    }
}

// Writes as much of the string as fits, always followed by a terminator once there is room for one
// unit, and returns the length without that terminator. A fast pass converts in bulk while staying
// clear of the buffer's end; if it runs out of room, a second pass goes on unit by unit to find
// the exact place to cut.
std::int64_t ODBCStringConverter::ConvertWStringToSQLWCHARString(const orlek_wstring& in_string,
                                                                 void* io_buffer, std::int64_t in_length,
                                                                 bool in_isLengthInBytes, bool& out_truncated)
{
    const std::int64_t u = m_codeUnitSize;
    const std::int64_t m = m_bytesPerCodePoint;

    std::int64_t capacity = 0;
    if (ORLEK_NTS == in_length)
    {
        capacity = EncodingInfo::GetNullTerminatedStringLength(io_buffer, m_encoding);
    }
    else if (0 > in_length)
    {
        ThrowConversionError(MSG_KEY("ICUConvErrNotRecog"));
    }
    else if (0 == in_length)
    {
        // With no room at all the buffer stays untouched, without even a terminator, and the text
        // counts as truncated.
        out_truncated = true;
        return 0;
    }
    else
    {
        capacity = in_isLengthInBytes ? in_length : in_length * u;
    }

    // Worst case for the text and its terminator. In UTF-16, 3 units give (3 + 1) * 4 = 16, so a
    // capacity of 20 bytes is cut to 16.
    const std::int64_t needed = (static_cast<std::int64_t>(in_string.GetLength()) + 1) * m;
    if (capacity >= needed)
    {
        capacity = needed;
    }
    if (capacity < u)
    {
        out_truncated = true;
        return 0;
    }
    char* const start = static_cast<char*>(io_buffer);
    // A null string becomes a lone terminator and is not a truncation. The ICU converter is not
    // used, so no lock is needed yet.
    if (in_string.IsNull())
    {
        std::memset(start, 0, static_cast<std::size_t>(u));
        out_truncated = false;
        return 0;
    }

    CriticalSectionLock lock(m_lock);
    ResetIfPending();

    const UChar* source = reinterpret_cast<const UChar*>(in_string.GetConstBuffer());
    const UChar* const sourceLimit = source + in_string.GetLength();
    char* target = start;
    bool finished = false;

    // Holds back one whole code point and the terminator. With a capacity of 16 bytes in UTF-16
    // the pass may write 16 - 4 - 2 = 10, and "abc" takes 6 of them.
    if (capacity > m + u)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter, &target, start + (capacity - m - u), &source, sourceLimit, nullptr,
                         false, &status);
        if (U_SUCCESS(status))
        {
            out_truncated = false;
            finished = true;
        }
        else if (U_BUFFER_OVERFLOW_ERROR != status)
        {
            m_resetPending = true;
            ThrowConversionError(MSG_KEY("ICUConvErrNotRecog"));
        }
    }

    if (!finished)
    {
        // Close to the end of the buffer: one unit at a time, so that a code
        // point that does not fit whole is left out whole; in UTF-16 its
        // first unit stays, so that the text fills the buffer.
        char* const limit = start + (capacity - u);
        UErrorCode status = U_ZERO_ERROR;
        // An empty source makes ICU write out the bytes it kept back when the first pass
        // overflowed. The new limit lies one full code point further on, which leaves room for
        // them.
        const UChar* const noInput = source;
        ucnv_fromUnicode(m_converter, &target, limit, &source, noInput, nullptr, false, &status);
        if (U_FAILURE(status))
        {
            m_resetPending = true;
            ThrowConversionError(MSG_KEY("ICUConvErr"));
        }
        out_truncated = false;
        for (;;)
        {
            // Tested before the room is, so that text which ends exactly at the limit does not
            // count as truncated.
            if (source >= sourceLimit)
            {
                out_truncated = false;
                break;
            }
            if (target >= limit)
            {
                out_truncated = true;
                break;
            }
            char* const before = target;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter, &target, limit, &source, source + 1, nullptr, false, &status);
            if (U_BUFFER_OVERFLOW_ERROR == status)
            {
                // For 2-byte units the whole units already written stay: with 3 of a pair's 4
                // bytes written, 3 / 2 * 2 keeps 2. For other sizes the code point goes entirely.
                // The bytes after the cut are zeroed.
                char* const kept = (2 == u) ? before + (target - before) / u * u : before;
                std::memset(kept, 0, static_cast<std::size_t>(limit - kept));
                target = kept;
                out_truncated = true;
                break;
            }
            if (U_FAILURE(status))
            {
                m_resetPending = true;
                ThrowConversionError(MSG_KEY("ICUConvErrNotRecog"));
            }
        }
    }

    // Both passes stop at least one unit before the capacity ends, so the terminator fits.
    std::memset(target, 0, static_cast<std::size_t>(u));
    if (out_truncated)
    {
        m_resetPending = true;
    }
    const std::int64_t written = target - start;
    return in_isLengthInBytes ? written : written / u;
}

std::int64_t ODBCStringConverter::GetLengthAsSQLWCHARString(const orlek_wstring& in_string,
                                                            bool in_isLengthInBytes)
{
    if (in_string.IsNull())
    {
        return 0;
    }
    CriticalSectionLock lock(m_lock);
    ResetIfPending();
    UErrorCode status = U_ZERO_ERROR;
    // Without a buffer ICU only counts: an overflow status is the expected outcome and the result
    // is the full byte count. Empty text fits exactly and gives the not-terminated warning
    // instead.
    const std::int32_t bytes =
        ucnv_fromUChars(m_converter, nullptr, 0, reinterpret_cast<const UChar*>(in_string.GetConstBuffer()),
                        in_string.GetLength(), &status);
    if ((U_ZERO_ERROR != status) && (U_BUFFER_OVERFLOW_ERROR != status) &&
        (U_STRING_NOT_TERMINATED_WARNING != status))
    {
        m_resetPending = true;
        ThrowConversionError(MSG_KEY("ICUConvErrNotRecog"));
    }
    if (U_ZERO_ERROR != status)
    {
        m_resetPending = true;
    }
    if (0 != (bytes % m_codeUnitSize))
    {
        ThrowConversionError(MSG_KEY("StrByteAlignErr"));
    }
    return in_isLengthInBytes ? bytes : bytes / m_codeUnitSize;
}

// Reads at most the given length and stops earlier at a zero unit. A null buffer clears the
// string, whereas a zero length assigns empty text.
void ODBCStringConverter::ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int64_t in_length,
                                                        bool in_isLengthInBytes, orlek_wstring& out_string)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    IWStringConverter* converter = ProcessConverter();
    if (ORLEK_NTS == in_length)
    {
        converter->ConvertToWString(in_buffer, ORLEK_NTS, m_encoding, out_string);
        return;
    }
    if (0 == in_length)
    {
        out_string = orlek_wstring("");
        return;
    }
    const std::int64_t byteCount = in_isLengthInBytes ? in_length : in_length * m_codeUnitSize;
    // Checked before the sign: with 2-byte units, -5 bytes throws while -4 gives empty text.
    if (0 != (byteCount % m_codeUnitSize))
    {
        ThrowConversionError(MSG_KEY("StrByteAlignErr"));
    }
    if (0 > byteCount)
    {
        out_string = orlek_wstring("");
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(in_buffer);
    std::int64_t length = 0;
    // Ten 2-byte units holding "abc" and then a zero unit give a length of 6 bytes, so nothing
    // after the terminator is converted.
    while ((length < byteCount) && !IsZeroUnit(bytes + length, m_codeUnitSize))
    {
        length += m_codeUnitSize;
    }
    converter->ConvertToWString(in_buffer, length, m_encoding, out_string);
}

// An explicit length is passed on unchanged, zero bytes included; only ORLEK_NTS stops at the
// first zero byte.
void ODBCStringConverter::ConvertSQLCHARCharsToWString(const void* in_buffer, EncodingType in_encoding,
                                                       std::int64_t in_length, bool /* in_flag */,
                                                       orlek_wstring& out_string)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    if (0 == in_length)
    {
        out_string = orlek_wstring("");
        return;
    }
    std::int64_t length = in_length;
    if (ORLEK_NTS == in_length)
    {
        length = static_cast<std::int64_t>(std::strlen(static_cast<const char*>(in_buffer)));
    }
    else if (0 > in_length)
    {
        // An application's length must not end the process: like a negative
        // SQLWCHAR byte count it reads as no text.
        out_string = orlek_wstring("");
        return;
    }
    ProcessConverter()->ConvertToWString(in_buffer, length, in_encoding, out_string);
}

// An upper bound that needs no look at the characters: every source byte counts as a code point of
// the largest size. For UTF-16, 5 bytes and a NUL give 6 * 4 = 24 bytes or 6 * 2 = 12 units.
std::int64_t ODBCStringConverter::GetSQLCHARToSQLWCHARMaxBufferLength(const void* in_buffer,
                                                                      std::int64_t in_length,
                                                                      bool in_isLengthInBytes, bool in_addNul)
{
    if (nullptr == in_buffer)
    {
        ThrowConversionError(MSG_KEY("InvalidNullParam"));
    }
    std::int64_t length = in_length;
    if (ORLEK_NTS == in_length)
    {
        length = static_cast<std::int64_t>(std::strlen(static_cast<const char*>(in_buffer)));
    }
    if (in_addNul)
    {
        ++length;
    }
    return length * (in_isLengthInBytes ? m_bytesPerCodePoint : m_codeUnitsPerCodePoint);
}
}  // namespace Support
}  // namespace Orlek
