// The rule of the cells from character SQL types to C dates, times, timestamps, GUIDs and bytes.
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

// Reads the text, trimmed of blanks, plain or in its ODBC escape, with the
// shared parsers in fetch mode (a cut fraction or a dropped time is 01S07).
// Wide text is first narrowed to one byte per code unit; a unit above 0xFF is
// 22018. C BINARY takes the value's bytes as they are, in the column's own
// encoding.
class CharToDateTimeRule
{
public:
    CharToDateTimeRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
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
};

extern template class SqlToCConverter<CharToDateTimeRule>;

}  // namespace Support
}  // namespace Orlek
