#pragma once

#include "Support/AbstractWideStreamConverter.h"

struct UConverter;

namespace Orlek
{
namespace Support
{
// Converts through a pair of ICU converters and a UTF-16 intermediate buffer.
class WideStreamConverter : public AbstractWideStreamConverter
{
public:
    // Throws "ICUCreateUConverterErr" when either converter cannot be opened.
    WideStreamConverter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding,
                        bool in_isNulTerminated);

    ~WideStreamConverter() override;

    void ReInitialize() override;

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

private:
    static const std::int32_t INTERMEDIATE_UNITS = 7168;
    static const std::int32_t PARTIAL_BYTES = 16;

    WideStreamConverter(const WideStreamConverter&) = delete;
    WideStreamConverter& operator=(const WideStreamConverter&) = delete;

    void ConvertSourceToIntermediate();

    // True when output remains after converting up to in_limit.
    bool DoRegularConvert(unsigned char* in_limit);

    // Delivers a character held back from the previous target; false when
    // it still does not fit.
    bool ConvertWholeCodePointWithPartials(unsigned char* in_limit);

    void FinishConvertForNulTerminated(unsigned char* in_limit);

    // Moves the bytes written since in_from into the held-back store.
    void HoldBack(unsigned char* in_from);

    UConverter* m_sourceConverter;
    UConverter* m_targetConverter;
    char16_t m_intermediate[INTERMEDIATE_UNITS];
    std::int32_t m_intermediatePos;
    std::int32_t m_intermediateEnd;
    unsigned char m_targetPartialBuffer[PARTIAL_BYTES];
    std::uint8_t m_targetPartialCount;
};
}  // namespace Support
}  // namespace Orlek
