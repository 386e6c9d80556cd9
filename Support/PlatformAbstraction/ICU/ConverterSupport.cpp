/*
 * Maps encodings to transcoder indexes and opens ICU converters by encoding name, turning a
 * failure to open into an exception.
 */
#include "ConverterSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <vector>

namespace Orlek
{
namespace Support
{
std::uint32_t GetTranscoderIndex(EncodingType in_encoding)
{
    if (ENC_IBM_5348 == in_encoding)
    {
        return ENC_CP1252;
    }
    if ((0 <= in_encoding) && (in_encoding <= ENC_CP1252))
    {
        return static_cast<std::uint32_t>(in_encoding);
    }
    return NO_TRANSCODER;
}

UConverter* OpenICUConverter(EncodingType in_encoding)
{
    const char* name = EncodingInfo::GetEncodingName(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    // An ambiguous alias still yields a usable converter, so that warning passes. Any other
    // warning counts as failure although ICU did return a converter, which is why it has to be
    // closed before the throw.
    if ((nullptr == converter) || ((U_ZERO_ERROR != status) && (U_AMBIGUOUS_ALIAS_WARNING != status)))
    {
        if (nullptr != converter)
        {
            ucnv_close(converter);
        }
        std::vector<orlek_wstring> params(1, orlek_wstring(name));
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUCreateUConverterErr"),
                                   params, -1, -1));
    }
    return converter;
}
}  // namespace Support
}  // namespace Orlek
