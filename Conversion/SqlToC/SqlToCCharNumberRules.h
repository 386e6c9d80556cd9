// The rule of the cells from character SQL types to C integers, floating point, NUMERIC and BIT.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Reads the text, trimmed of blanks, as a number with the shared text parsers
// in fetch mode (a cut fraction is the warning 01S07). Wide text is first
// narrowed to one byte per code unit; a unit above 0xFF is no number (22018).
// The converted length is the target's size in every case.
class CharToNumberRule
{
public:
    CharToNumberRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                     const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    void ConvertNarrow(const char* in_text, std::int64_t in_length, void* io_target,
                       std::int64_t& io_targetLength, IConversionListener& io_listener) const;

    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_sourceEncoding;
    std::int16_t m_precision;
    std::int16_t m_scale;
};

extern template class SqlToCConverter<CharToNumberRule>;

}  // namespace Support
}  // namespace Orlek
