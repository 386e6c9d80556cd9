// The rule of the cells from character SQL types to the thirteen C intervals.
#include "Conversion/SqlToC/SqlToCCharIntervalRules.h"

#include "Conversion/Common/CharToIntervalTypesConversion.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/SqlToC/SqlToCCharacterText.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace Support
{

// Character text becomes a C interval by handing each value to one of three shared conversions,
// chosen by the width of the source and by whether the target interval has a seconds field. The
// constructor takes the encoding from the column and both precisions from the application's
// target, so the call operator has nothing to look up per value. Every path passes the same
// m_facade, which is why the operator is not const.
CharToIntervalRule::CharToIntervalRule(TDWType in_sourceType, TDWType in_targetType,
                                       const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
    : m_targetType(in_targetType),
      m_isWide(IsWideCharacterType(in_sourceType)),
      m_sourceEncoding(in_source.GetEncoding()),
      m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()),
      m_precision(in_target.GetPrecision())
{
}

void CharToIntervalRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    // The length is normalised before the cast to size_t below, where a negative count would wrap
    // to a huge one.
    const std::int64_t sourceLength = PrimitiveTypesConversion::GetBufferRoom(in_sourceLength);
    if (m_isWide)
    {
        // Wide text goes over in its own encoding together with both precisions, so this one call
        // covers intervals with and without seconds.
        CharToIntervalTypesConversion::ConvertWCharToCInterval(
            m_targetType, in_source, sourceLength, m_sourceEncoding, io_target, io_targetLength, m_precision,
            m_leadingPrecision, io_listener, m_facade);
        return;
    }
    const char* text = static_cast<const char*>(in_source);
    const std::size_t length = static_cast<std::size_t>(sourceLength);
    // Only a seconds field can carry a fraction, so m_precision is passed on this path and left
    // out of the last call: DAY TO SECOND comes here, DAY TO MINUTE does not.
    if (GetIntervalShape(m_targetType).HasSeconds())
    {
        CharToIntervalTypesConversion::ConvertToCIntervalSeconds(m_targetType, text, length, io_target,
                                                                 io_targetLength, m_precision,
                                                                 m_leadingPrecision, io_listener, m_facade);
        return;
    }
    CharToIntervalTypesConversion::ConvertToCInterval(m_targetType, text, length, io_target, io_targetLength,
                                                      m_leadingPrecision, io_listener, m_facade);
}

template class SqlToCConverter<CharToIntervalRule>;

}  // namespace Support
}  // namespace Orlek
