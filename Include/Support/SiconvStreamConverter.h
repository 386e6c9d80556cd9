#pragma once

#include "Support/AbstractWideStreamConverter.h"
#include "Support/Buf.h"
#include "Support/Transcoders.h"

namespace Orlek
{
namespace Support
{
// Converts through a code-unit transcoder straight into the caller's buffer;
// only an incomplete source character and the last bytes of a full target
// pass through the converter's own small buffers.
class SiconvStreamConverter : public AbstractWideStreamConverter
{
public:
    SiconvStreamConverter(siconv_proc_t in_siconvConv, EncodingType in_sourceEncoding,
                          EncodingType in_targetEncoding, bool in_isNulTerminated);

    void ReInitialize() override;

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

private:
    // Converts the source chunk into the target space; true when it stopped
    // because that space was full.
    bool DoSiconvConvert(BUF* io_target);

    // Moves the whole code units of the own converted buffer that fit before
    // in_limit to the target; true when that buffer is empty.
    bool DeliverConverted(unsigned char* in_limit);

    [[noreturn]] void ThrowBadInput(const unsigned char* in_bytes, std::size_t in_count);

    siconv_proc_t m_siconvConv;
    BUF m_unconvertedBuff;
    BUF m_convertedBuff;
    unsigned char m_unconvertedStorage[4];
    unsigned char m_convertedStorage[16];
};
}  // namespace Support
}  // namespace Orlek
