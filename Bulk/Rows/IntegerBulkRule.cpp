// The rule of the bulk cells from the eight integer sources.
#include "Bulk/Rows/IntegerBulkRule.h"

#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/SqlIntegerTargets.h"

namespace Orlek
{
namespace Support
{

void IntegerToCBulkRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    const int code = GetSingleFieldIntervalCode(m_target.m_targetType);
    if (0 == code)
    {
        IntegerToCRule::operator()(in_source, in_sourceLength, io_target, io_targetLength, io_listener);
        return;
    }
    io_targetLength = 28;
    const SignedMagnitude value = ReadSqlInteger(m_sourceType, in_source);
    NumericTypesConversion::ConvertIntToSingleFieldIntervalInBulk(m_sourceType, value.m_isNegative,
                                                                  value.m_magnitude, code, io_target,
                                                                  m_target.m_leadingPrecision, io_listener);
}

// Every integer row shares this rule; both row units declare its converter class.
template class SqlToCBulkConverter<IntegerToCBulkRule>;

}  // namespace Support
}  // namespace Orlek
