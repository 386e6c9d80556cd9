#include "Support/WideStreamConverterFactory.h"

#include "Support/EncodingInfo.h"
#include "Support/SiconvStreamConverter.h"
#include "Support/Transcoders.h"
#include "Support/WideStreamBlitter.h"
#include "Support/WideStreamConverter.h"

namespace Orlek
{
namespace Support
{
namespace
{
const std::uint32_t NO_TRANSCODER = 7;

std::uint32_t TranscoderIndex(EncodingType in_encoding)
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
}  // namespace

IWStreamConverter* WideStreamConverterFactory::MakeNewWStreamConverter(EncodingType in_source,
                                                                       EncodingType in_target,
                                                                       bool in_isNulTerminated)
{
    if ((in_source == in_target) ||
        ((ENC_US_ASCII == in_source) && EncodingInfo::IsAsciiCompatible(in_target)))
    {
        return new WideStreamBlitter(in_source, in_target, in_isNulTerminated);
    }
    if (m_useSiconv)
    {
        const siconv_proc_t transcoder = siconv_proc(TranscoderIndex(in_source), TranscoderIndex(in_target));
        if (nullptr != transcoder)
        {
            return new SiconvStreamConverter(transcoder, in_source, in_target, in_isNulTerminated);
        }
    }
    return new WideStreamConverter(in_source, in_target, in_isNulTerminated);
}
}  // namespace Support
}  // namespace Orlek
