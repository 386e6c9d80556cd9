// The rule of the cells from C FLOAT and C DOUBLE to text, bits, numbers and single-field intervals.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Converts an application float or double into the SQL value. A fraction
// dropped on the way to an integer passes silently; NaN reaches no number
// or interval (22003, 22015).
class ApproxToSqlRule
{
public:
    ApproxToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    std::uint64_t GetCapacity(std::int64_t) const { return m_capacity; }

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    // The longest text a column of the C type receives: 14 characters for a
    // float, 24 for a double.
    static std::uint64_t GetTextLimit(TDWType in_cType) { return TDW_C_FLOAT == in_cType ? 14 : 24; }

private:
    void ToText(double in_value, void* io_target, std::int64_t& io_targetLength,
                IConversionListener& io_listener) const;
    void ToInteger(double in_value, void* io_target, IConversionListener& io_listener) const;
    void ToBit(double in_value, void* io_target, IConversionListener& io_listener) const;

    TDWType m_sourceType;
    TDWType m_targetType;
    EncodingType m_targetEncoding;
    std::int16_t m_sqlPrecision;
    std::int16_t m_sqlScale;
    std::uint64_t m_leadingPrecision;
    std::uint64_t m_capacity;
};

template <TDWType S>
struct CToSqlRuleSelector<TDW_C_FLOAT, S>
{
    typedef ApproxToSqlRule Type;
};

template <TDWType S>
struct CToSqlRuleSelector<TDW_C_DOUBLE, S>
{
    typedef ApproxToSqlRule Type;
};

extern template class CToSqlConverter<ApproxToSqlRule>;

}  // namespace Support
}  // namespace Orlek
