/*
 * Converts whole strings between orlek_wstring, whose units are UTF-16, and bytes in a given
 * encoding. Both directions try three ways in order: a plain copy for UTF-16LE, a transcoder
 * function for sizes that suit it, and ICU, which also takes over whatever the transcoder did not
 * finish. ICU converters come from a locked pool for each encoding and are reset before they go
 * back if a conversion ended with a status other than U_ZERO_ERROR. The two ASCII methods need no
 * converter and only widen or narrow code units.
 */
#include "Support/WideStringConverter.h"

#include "ConverterSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"
#include "Support/Transcoders.h"
#include "Support/orlek_wstring.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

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

// Holds one converter taken from a pool and gives it back on every way out.
class AutoPoolConverter
{
public:
    // If TakeConverter throws, the destructor does not run, so only a converter really obtained
    // goes back.
    AutoPoolConverter(WideStringConverter& io_owner, EncodingType in_encoding)
        : m_owner(io_owner), m_encoding(in_encoding), m_converter(io_owner.TakeConverter(in_encoding))
    {
    }

    ~AutoPoolConverter() { m_owner.ReturnConverter(m_encoding, m_converter); }

    UConverter* Get() const { return m_converter; }

private:
    WideStringConverter& m_owner;
    EncodingType m_encoding;
    UConverter* m_converter;
};

// Index of the byte that carries an ASCII value within a code unit: the last one for the
// big-endian encodings, 1 for UTF-16BE and 3 for UTF-32BE, otherwise the first.
std::uint8_t LowByteIndex(EncodingType in_encoding, std::uint8_t in_unitSize)
{
    return ((ENC_UTF16_BE == in_encoding) || (ENC_UTF32_BE == in_encoding)) ? in_unitSize - 1 : 0;
}
}  // namespace

WideStringConverter::WideStringConverter() {}

// Closes only what is in the pools, so no conversion may still be running with a converter taken
// from them.
WideStringConverter::~WideStringConverter()
{
    for (ConverterPool& pool : m_pools)
    {
        for (UConverter* converter : pool.m_converters)
        {
            ucnv_close(converter);
        }
        pool.m_converters.clear();
    }
}

UConverter* WideStringConverter::TakeConverter(EncodingType in_encoding)
{
    ORLEK_ASSERT((0 <= in_encoding) && (in_encoding <= ENC_MAX));
    ConverterPool& pool = m_pools[in_encoding];
    {
        // The lock covers the pool alone; a new converter is opened outside it, so other threads
        // need not wait for ICU.
        CriticalSectionLock lock(pool.m_lock);
        if (!pool.m_converters.empty())
        {
            UConverter* converter = pool.m_converters.back();
            pool.m_converters.pop_back();
            return converter;
        }
    }
    return OpenICUConverter(in_encoding);
}

void WideStringConverter::ReturnConverter(EncodingType in_encoding, UConverter* in_converter)
{
    ConverterPool& pool = m_pools[in_encoding];
    CriticalSectionLock lock(pool.m_lock);
    // A pool has no set limit: it grows to the largest number of converters in use at one time for
    // its encoding.
    pool.m_converters.push_back(in_converter);
}

// in_length is in bytes, and ORLEK_NTS asks for a search for the terminator. The result is built
// apart and reaches out_string only at the end, so out_string keeps its old text when this throws.
void WideStringConverter::ConvertToWString(const void* in_buffer, std::int64_t in_length,
                                           EncodingType in_encoding, orlek_wstring& out_string)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    std::int64_t length = in_length;
    if (ORLEK_NTS == length)
    {
        length = GetNulTerminatedStringLength(in_buffer, in_encoding);
    }
    ORLEK_ASSERT(length >= 0);
    if (length > INT32_MAX / 4)
    {
        // Beyond what one string can hold, whatever the encoding.
        ThrowConversionError(MSG_KEY("ICUConvErr"));
    }
    if (0 == length)
    {
        orlek_wstring empty("");
        out_string.Swap(empty);
        return;
    }
    const std::int32_t byteCount = static_cast<std::int32_t>(length);

    if (ENC_UTF16_LE == in_encoding)
    {
        // A stray last byte is dropped: 7 bytes become 6, which is three whole units.
        const std::int32_t evenCount = byteCount & ~1;
        orlek_wstring result;
        char16_t* units = result.GetWritableBuffer(evenCount);
        std::memcpy(units, in_buffer, static_cast<std::size_t>(evenCount));
        result.ReleaseWritableBuffer(evenCount);
        out_string.Swap(result);
        return;
    }

    const std::uint32_t index = GetTranscoderIndex(in_encoding);
    // ENC_UTF16_LE is passed without GetTranscoderIndex, so its value has to double as its
    // transcoder index.
    const siconv_proc_t transcoder = siconv_proc(index, ENC_UTF16_LE);
    // The size bound is computed in 32 bits; longer texts take the ICU path.
    if ((nullptr != transcoder) && (byteCount <= INT32_MAX / 16))
    {
        const std::int32_t capacity = siconv_size(index, ENC_UTF16_LE, byteCount);
        orlek_wstring result;
        char16_t* units = result.GetWritableBuffer(capacity);
        BUF source;
        buf_init_borrowed(&source, const_cast<void*>(in_buffer), static_cast<std::size_t>(byteCount));
        source.end = static_cast<std::size_t>(byteCount);
        source.flags |= BUF_MAPPED;
        BUF target;
        buf_init_borrowed(&target, units, static_cast<std::size_t>(capacity));
        target.flags |= BUF_MAPPED;
        if (SICONV_OK == transcoder(&source, &target))
        {
            result.ReleaseWritableBuffer(static_cast<std::int32_t>(target.end));
            out_string.Swap(result);
            return;
        }
        // Any result but SICONV_OK, such as bad or incomplete input, discards this attempt; ICU
        // then starts over from the first byte of in_buffer.
        result.ReleaseWritableBuffer(0);
    }

    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    U_ICU_NAMESPACE::UnicodeString* text = new U_ICU_NAMESPACE::UnicodeString(
        static_cast<const char*>(in_buffer), byteCount, converter.Get(), status);
    // Warnings are not failures but differ from U_ZERO_ERROR too, so they also cause a reset. It
    // has to come before the throw, as unwinding puts the converter back into the pool.
    if (U_ZERO_ERROR != status)
    {
        ucnv_reset(converter.Get());
    }
    if (U_FAILURE(status))
    {
        delete text;
        ThrowConversionError(MSG_KEY("ICUConvErr"));
    }
    out_string.SetImpl(text);
}

std::int64_t WideStringConverter::GetUpperBoundLengthAsEncoding(const orlek_wstring& in_string,
                                                                EncodingType in_encoding)
{
    return GetUpperBoundLengthAsEncoding(in_string.GetConstBuffer(), in_string.GetLength(), in_encoding);
}

// Gives a byte count, without a terminator, to size a buffer by. Encodings with no transcoder have
// no entry in the table and are measured exactly, which costs a whole conversion.
std::int64_t WideStringConverter::GetUpperBoundLengthAsEncoding(const char16_t* in_units,
                                                                std::int32_t in_unitCount,
                                                                EncodingType in_encoding)
{
    if (nullptr == in_units)
    {
        return 0;
    }
    if (ENC_UTF16_LE == in_encoding)
    {
        return 2 * static_cast<std::int64_t>(in_unitCount);
    }
    const std::uint32_t index = GetTranscoderIndex(in_encoding);
    if (NO_TRANSCODER != index)
    {
        // Per UTF-16 unit: 3 bytes for UTF-8, 2 for UTF-16BE, 4 for UTF-32, 1
        // for the single-byte sets (computed in 64 bits against overflow).
        static const std::int64_t BYTES_PER_UNIT[] = {3, 2, 2, 4, 4, 1, 1};
        // A surrogate pair stays within the bound: its two units allow 6 bytes for UTF-8, and it
        // needs 4.
        return BYTES_PER_UNIT[index] * static_cast<std::int64_t>(in_unitCount);
    }
    return GetLengthAsEncoding(in_units, in_unitCount, in_encoding);
}

std::int64_t WideStringConverter::GetLengthAsEncoding(const orlek_wstring& in_string,
                                                      EncodingType in_encoding)
{
    return GetLengthAsEncoding(in_string.GetConstBuffer(), in_string.GetLength(), in_encoding);
}

std::int64_t WideStringConverter::GetLengthAsEncoding(const char16_t* in_units, std::int32_t in_unitCount,
                                                      EncodingType in_encoding)
{
    if (nullptr == in_units)
    {
        return 0;
    }
    if (ENC_UTF16_LE == in_encoding)
    {
        return 2 * static_cast<std::int64_t>(in_unitCount);
    }
    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    // With no target ICU only counts the bytes. It reports the missing room as
    // U_BUFFER_OVERFLOW_ERROR, so for non-empty text the reset below is the normal course.
    const std::int32_t length = ucnv_fromUChars(
        converter.Get(), nullptr, 0, reinterpret_cast<const UChar*>(in_units), in_unitCount, &status);
    if (U_ZERO_ERROR != status)
    {
        ucnv_reset(converter.Get());
    }
    return length;
}

std::int64_t WideStringConverter::ConvertFromWString(const orlek_wstring& in_string, void* io_buffer,
                                                     std::int64_t in_bufferLength, EncodingType in_encoding,
                                                     bool& out_truncated)
{
    return ConvertFromWString(in_string.GetConstBuffer(), in_string.GetLength(), io_buffer, in_bufferLength,
                              in_encoding, out_truncated);
}

std::int64_t WideStringConverter::ConvertFromWString(const char16_t* in_units, std::int32_t in_unitCount,
                                                     void* io_buffer, std::int64_t in_bufferLength,
                                                     EncodingType in_encoding, bool& out_truncated)
{
    if (nullptr == in_units)
    {
        out_truncated = false;
        return 0;
    }
    ORLEK_ASSERT(nullptr != io_buffer);
    ORLEK_ASSERT(0 <= in_bufferLength);

    const std::int64_t sourceBytes = 2 * static_cast<std::int64_t>(in_unitCount);
    if (ENC_UTF16_LE == in_encoding)
    {
        // Cuts at a whole unit: 5 bytes of buffer for 8 bytes of text copy 4 and count as
        // truncated. The result is the number copied.
        const std::int64_t copied = ((in_bufferLength < sourceBytes) ? in_bufferLength : sourceBytes) & ~1LL;
        std::memcpy(io_buffer, in_units, static_cast<std::size_t>(copied));
        out_truncated = copied < sourceBytes;
        return copied;
    }

    const std::uint32_t index = GetTranscoderIndex(in_encoding);
    const siconv_proc_t transcoder = siconv_proc(ENC_UTF16_LE, index);
    // The transcoder is used only when the buffer holds the size computed for this text, so
    // truncation is left to ICU. The test against INT32_MAX / 8 keeps the narrowing cast in range
    // and has to stand before it.
    if ((nullptr != transcoder) && (sourceBytes <= INT32_MAX / 8) &&
        (in_bufferLength >= siconv_size(ENC_UTF16_LE, index, static_cast<std::int32_t>(sourceBytes))))
    {
        BUF source;
        buf_init_borrowed(&source, const_cast<char16_t*>(in_units), static_cast<std::size_t>(sourceBytes));
        source.end = static_cast<std::size_t>(sourceBytes);
        source.flags |= BUF_MAPPED;
        BUF target;
        buf_init_borrowed(&target, io_buffer, static_cast<std::size_t>(in_bufferLength));
        target.flags |= BUF_MAPPED;
        if (SICONV_OK == transcoder(&source, &target))
        {
            out_truncated = false;
            return static_cast<std::int64_t>(target.end);
        }
    }

    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t capacity =
        (in_bufferLength > INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(in_bufferLength);
    const std::int32_t length =
        ucnv_fromUChars(converter.Get(), static_cast<char*>(io_buffer), capacity,
                        reinterpret_cast<const UChar*>(in_units), in_unitCount, &status);
    if (U_ZERO_ERROR != status)
    {
        ucnv_reset(converter.Get());
    }
    // Here length is the size the whole text needs, not what was written, unlike in the UTF-16LE
    // branch. A text that fills the buffer exactly leaves no room for ICU's terminator, which is
    // only a warning and not a truncation.
    if (U_BUFFER_OVERFLOW_ERROR == status)
    {
        out_truncated = true;
        return length;
    }
    if (U_FAILURE(status))
    {
        ThrowConversionError(MSG_KEY("ICUConvErrNotRecog"));
    }
    out_truncated = false;
    return length;
}

std::int64_t WideStringConverter::GetNulTerminatedStringLength(const void* in_buffer,
                                                               EncodingType in_encoding)
{
    return EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
}

bool WideStringConverter::ConvertFromASCIIString(const char* in_bytes, std::int64_t in_count, void* io_buffer,
                                                 std::int64_t in_bufferLength, EncodingType in_encoding,
                                                 bool in_appendNul)
{
    if (in_count < 0)
    {
        return true;
    }
    const std::uint8_t unitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::int64_t needed = (in_count + (in_appendNul ? 1 : 0)) * unitSize;
    unsigned char* out = static_cast<unsigned char*>(io_buffer);
    if (in_bufferLength < needed)
    {
        // On a short buffer no part of the text is written: the buffer is zeroed and the caller
        // gets false.
        std::memset(out, 0, static_cast<std::size_t>(in_bufferLength));
        return false;
    }
    // Zeroing first supplies the terminator and the upper bytes of each unit, so the loop sets one
    // byte for each character: the letter A becomes 00 41 in UTF-16BE.
    std::memset(out, 0, static_cast<std::size_t>(needed));
    const std::uint8_t low = LowByteIndex(in_encoding, unitSize);
    for (std::int64_t i = 0; i < in_count; ++i)
    {
        out[i * unitSize + low] = static_cast<unsigned char>(in_bytes[i]);
    }
    return true;
}

// Returns false in two cases: the text and its terminator do not fit, which leaves out_bytes
// untouched, or a unit has a non-zero byte besides the low one, in which case the low bytes are
// still written in full.
bool WideStringConverter::ConvertToASCIIString(const void* in_buffer, std::int64_t in_byteLength,
                                               EncodingType in_encoding, char* out_bytes,
                                               std::int64_t in_capacity)
{
    if (in_byteLength < 0)
    {
        return true;
    }
    const std::uint8_t unitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // Bytes past the last whole unit are ignored: 7 bytes of UTF-16 count as 3 units.
    const std::int64_t count = in_byteLength / unitSize;
    if (count >= in_capacity)
    {
        return false;
    }
    const unsigned char* in = static_cast<const unsigned char*>(in_buffer);
    const std::uint8_t low = LowByteIndex(in_encoding, unitSize);
    bool pure = true;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const unsigned char* unit = in + i * unitSize;
        out_bytes[i] = static_cast<char>(unit[low]);
        for (std::uint8_t b = 0; b < unitSize; ++b)
        {
            if ((b != low) && (0 != unit[b]))
            {
                pure = false;
            }
        }
    }
    out_bytes[count] = 0;
    return pure;
}
}  // namespace Support
}  // namespace Orlek
