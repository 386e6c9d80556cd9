#pragma once

#include "Support/IWStreamConverter.h"

namespace Orlek
{
namespace Support
{
// The source and target state and the calling protocol of every stream
// converter; subclasses supply the conversion step.
class AbstractWideStreamConverter : public IWStreamConverter
{
public:
    AbstractWideStreamConverter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding,
                                bool in_isNulTerminated);

    ~AbstractWideStreamConverter() override {}

    void SetSource(const void* in_buffer, std::int64_t in_length) override;

    void SetTarget(void* io_buffer, std::int64_t in_length) override;

    bool CanConvert(EncodingType in_source, EncodingType in_target) const override;

    std::int64_t Convert(bool in_isLastChunk) override;

    bool HasTargetDataLeft() const override;

    void ReInitialize() override;

protected:
    // Reads from the source position, writes whole code points at the target
    // position, advances both and the bytes written, and keeps output that
    // did not fit pending for the next target.
    virtual void DoConvert() = 0;

    // The same, followed by a terminator of one target code unit.
    virtual void DoConvertWithNul() = 0;

    const unsigned char* SourceEnd() const { return m_sourceStart + m_sourceLength; }
    unsigned char* TargetEnd() const { return m_targetStart + m_targetLength; }

    // Writes one zero code unit at the target position, not counted.
    void WriteTerminator();

    // A UTF-16 target is cut between code units, a surrogate pair split where
    // it must be, so that a truncated part fills its target; other targets
    // are cut between characters.
    bool CutsBetweenUnits() const
    {
        return (ENC_UTF16_LE == m_targetEncoding) || (ENC_UTF16_BE == m_targetEncoding);
    }

    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
    bool m_isNulTerminated;
    bool m_finishedSource;
    bool m_targetFull;
    bool m_outputPending;
    const unsigned char* m_sourceStart;
    const unsigned char* m_sourcePos;
    std::int64_t m_sourceLength;
    unsigned char* m_targetStart;
    unsigned char* m_targetPos;
    std::int64_t m_targetLength;
    std::int32_t m_bytesWritten;
    std::uint8_t m_targetCodeUnitSize;
    std::uint8_t m_maxBytesInTargetCodePoint;
};
}  // namespace Support
}  // namespace Orlek
