// The rule of the cells from character SQL types to the thirteen C intervals.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Support/EncodingType.h"
#include "Support/IntervalParserFacade.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// An INTERVAL literal or bare field text, checked against the application's
// leading and fractional precision. Each converter owns its literal parser,
// made once when it is built (a scanner that cannot start fails the build)
// and reused for every value; so a converter serves one thread at a time.
class CharToIntervalRule
{
public:
    CharToIntervalRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                       const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

private:
    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_sourceEncoding;
    std::uint64_t m_leadingPrecision;
    std::int16_t m_precision;
    IntervalParserFacade m_facade;
};

extern template class SqlToCConverter<CharToIntervalRule>;

}  // namespace Support
}  // namespace Orlek
