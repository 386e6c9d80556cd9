// Narrow and wide parameter text read into SQL intervals.
#include "Conversion/CToSql/CToSqlTextIntervalRules.h"

#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/CharToIntervalTypesConversion.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace Support
{

// Turns narrow or wide character parameters into SQL interval values. The constructor copies the
// target type, encoding and precisions out of the metadata, so a call needs only the value itself.
// Each call picks the wide or narrow parser by the C type and hands it the listener and the one
// literal parser that the rule owns.
template class CToSqlConverter<TextToIntervalRule>;

TextToIntervalRule::TextToIntervalRule(const SqlCTypeMetadata& in_cMetadata,
                                       const SqlTypeMetadata& in_sqlMetadata)
    : m_targetType(in_sqlMetadata.GetTDWType()),
      m_isWide(TDW_C_WCHAR == in_cMetadata.GetTDWType()),
      m_sourceEncoding(in_cMetadata.GetEncoding()),
      m_fractionPrecision(in_sqlMetadata.GetPrecision()),
      m_leadingPrecision(in_sqlMetadata.GetLengthOrIntervalPrecision()),
      m_facade(new IntervalParserFacade())
{
}

std::uint64_t TextToIntervalRule::GetCapacity(std::int64_t) const
{
    // The source length plays no part, since an interval record has one size per target type.
    return CToSqlValueSize(m_targetType);
}

void TextToIntervalRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    if (m_isWide)
    {
        return CharToIntervalTypesConversion::ConvertWCharToSqlInterval(
            m_targetType, in_source, in_sourceLength, m_sourceEncoding, io_target, io_targetLength,
            m_fractionPrecision, m_leadingPrecision, io_listener, m_facade.Get());
    }
    // A negative or zero length becomes 0 before the cast; -1 cast straight to size_t would turn
    // into a huge length.
    const std::size_t length = in_sourceLength > 0 ? static_cast<std::size_t>(in_sourceLength) : 0;
    CharToIntervalTypesConversion::ConvertToSqlInterval(
        m_targetType, static_cast<const char*>(in_source), length, io_target, io_targetLength,
        m_fractionPrecision, m_leadingPrecision, io_listener, m_facade.Get());
}

}  // namespace Support
}  // namespace Orlek
