/*
 * Converts bytes of a given encoding to ICU UTF-16 text and back. Both directions settle empty
 * text first and then use the converter of Platform::s_platform once that object exists. Until
 * then UTF-8 and UTF-16LE take short direct routes, and what remains goes through a UConverter
 * opened for that one call. ToUnicode returns a heap object that its caller must delete,
 * FromUnicode returns the bytes by value, and a failed ICU open or conversion is thrown as an
 * ErrorException.
 */
#include "WStringConversion.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/IWStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <limits>
#include <memory>

namespace Orlek
{
namespace Support
{
namespace WStringConversion
{
namespace
{
struct ConverterCloser
{
    void operator()(UConverter* in_converter) const { ucnv_close(in_converter); }
};

typedef std::unique_ptr<UConverter, ConverterCloser> ConverterHolder;

// Looks up the ICU name of the encoding and opens a converter that the returned holder closes. The
// holder takes the pointer before the status is tested, so the throwing path closes it as well.
ConverterHolder OpenConverter(EncodingType in_encoding)
{
    const char* name = EncodingInfo::GetEncodingName(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    ConverterHolder converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter)
    {
        // Building the message argument calls ToUnicode again. Passing ENC_UTF8 keeps that call
        // away from OpenConverter, so a failed open does not recurse.
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUCreateUConverterErr"),
                                   std::vector<orlek_wstring>(1, orlek_wstring(name, ORLEK_NTS, ENC_UTF8)),
                                   -1, -1));
    }
    return converter;
}

// ICU counts in 32 bits. A length of 2147483648 would turn negative in the cast further down, so
// it is refused before either route is taken.
void CheckLength(std::int64_t in_length)
{
    if (in_length > std::numeric_limits<std::int32_t>::max())
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUConvErr"), -1, -1));
    }
}
}  // namespace

icu::UnicodeString* ToUnicode(const void* in_bytes, std::int64_t in_length, EncodingType in_encoding)
{
    if (nullptr == in_bytes)
    {
        return nullptr;
    }
    std::int64_t length = in_length;
    if (ORLEK_NTS == length)
    {
        length = EncodingInfo::GetNullTerminatedStringLength(in_bytes, in_encoding);
    }
    // Zero and negative lengths other than ORLEK_NTS give empty text, which callers can tell from
    // the null returned for null bytes.
    if (length <= 0)
    {
        return new icu::UnicodeString();
    }
    CheckLength(length);
    if (nullptr != Platform::s_platform)
    {
        // Once the platform exists every conversion goes through its converter.
        orlek_wstring converted;
        IWStringConverter* converter = Platform::s_platform->GetWStringConverter();
        converter->ConvertToWString(in_bytes, length, in_encoding, converted);
        if (converted.IsNull())
        {
            return nullptr;
        }
        std::unique_ptr<icu::UnicodeString> text(new icu::UnicodeString());
        text->swap(*converted.GetImpl());
        return text.release();
    }
    const std::int32_t byteCount = static_cast<std::int32_t>(length);
    const char* bytes = static_cast<const char*>(in_bytes);

    if (ENC_UTF8 == in_encoding)
    {
        return new icu::UnicodeString(icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, byteCount)));
    }
    // An odd byte count cannot be whole UTF-16 units, so 7 bytes skip this branch and let the ICU
    // converter deal with the stray byte.
    if (ENC_UTF16_LE == in_encoding && 0 == byteCount % 2)
    {
        std::unique_ptr<icu::UnicodeString> text(new icu::UnicodeString(byteCount / 2, 0, 0));
        // The string is unusable between getBuffer and releaseBuffer; the latter sets the length,
        // so 6 bytes become 3 units. The plain copy relies on a little-endian host and copes with
        // unaligned input.
        char16_t* units = text->getBuffer(byteCount / 2);
        std::memcpy(units, bytes, static_cast<size_t>(byteCount));
        text->releaseBuffer(byteCount / 2);
        return text.release();
    }

    ConverterHolder converter = OpenConverter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::UnicodeString> text(
        new icu::UnicodeString(bytes, byteCount, converter.get(), status));
    if (U_FAILURE(status))
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUConvErr"), -1, -1));
    }
    return text.release();
}

std::string FromUnicode(const icu::UnicodeString& in_text, EncodingType in_encoding)
{
    std::string bytes;
    if (in_text.isEmpty())
    {
        return bytes;
    }
    if (nullptr != Platform::s_platform)
    {
        IWStringConverter* converter = Platform::s_platform->GetWStringConverter();
        const char16_t* units = in_text.getBuffer();
        const std::int64_t bound =
            converter->GetUpperBoundLengthAsEncoding(units, in_text.length(), in_encoding);
        bytes.resize(static_cast<size_t>(bound));
        bool truncated = false;
        std::int64_t written =
            converter->ConvertFromWString(units, in_text.length(), &bytes[0], bound, in_encoding, truncated);
        if (truncated)
        {
            // The bound was short (a converter with state): the result is the length needed.
            bytes.resize(static_cast<size_t>(written));
            written = converter->ConvertFromWString(units, in_text.length(), &bytes[0], written, in_encoding,
                                                    truncated);
        }
        bytes.resize(static_cast<size_t>(written));
        return bytes;
    }
    if (ENC_UTF8 == in_encoding)
    {
        in_text.toUTF8String(bytes);
        return bytes;
    }
    if (ENC_UTF16_LE == in_encoding)
    {
        bytes.assign(reinterpret_cast<const char*>(in_text.getBuffer()),
                     static_cast<size_t>(in_text.length()) * 2);
        return bytes;
    }
    ConverterHolder converter = OpenConverter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    // The call without a target only measures, so U_BUFFER_OVERFLOW_ERROR is its normal outcome
    // and must not count as failure.
    const std::int32_t needed =
        ucnv_fromUChars(converter.get(), nullptr, 0, in_text.getBuffer(), in_text.length(), &status);
    if (U_BUFFER_OVERFLOW_ERROR != status && U_FAILURE(status))
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUConvErrNotRecog"), -1, -1));
    }
    bytes.resize(static_cast<size_t>(needed));
    // ICU functions return at once when handed a failed status, so the overflow left by the
    // measuring call has to be cleared first.
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter.get());
    const std::int32_t written =
        ucnv_fromUChars(converter.get(), &bytes[0], needed, in_text.getBuffer(), in_text.length(), &status);
    // The terminator does not fit by design; that warning is expected.
    if (U_FAILURE(status))
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUConvErrNotRecog"), -1, -1));
    }
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

}  // namespace WStringConversion
}  // namespace Support
}  // namespace Orlek
