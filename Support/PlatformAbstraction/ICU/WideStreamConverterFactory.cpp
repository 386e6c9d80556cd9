/*
 * Chooses a stream converter for a pair of encodings, trying in order a plain copy, a transcoder
 * function if m_useSiconv allows it, and ICU for the rest. The caller gets a newly allocated
 * object and has to delete it.
 */
#include "Support/WideStreamConverterFactory.h"

#include "ConverterSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/SiconvStreamConverter.h"
#include "Support/Transcoders.h"
#include "Support/WideStreamBlitter.h"
#include "Support/WideStreamConverter.h"

namespace Orlek
{
namespace Support
{
IWStreamConverter* WideStreamConverterFactory::MakeNewWStreamConverter(EncodingType in_source,
                                                                       EncodingType in_target,
                                                                       bool in_isNulTerminated)
{
    // ASCII text is already valid in an ASCII-compatible target. The reverse pair is not copied,
    // since its source may hold other characters.
    if ((in_source == in_target) ||
        ((ENC_US_ASCII == in_source) && EncodingInfo::IsAsciiCompatible(in_target)))
    {
        return new WideStreamBlitter(in_source, in_target, in_isNulTerminated);
    }
    if (m_useSiconv)
    {
        const siconv_proc_t transcoder =
            siconv_proc(GetTranscoderIndex(in_source), GetTranscoderIndex(in_target));
        if (nullptr != transcoder)
        {
            return new SiconvStreamConverter(transcoder, in_source, in_target, in_isNulTerminated);
        }
    }
    return new WideStreamConverter(in_source, in_target, in_isNulTerminated);
}
}  // namespace Support
}  // namespace Orlek
