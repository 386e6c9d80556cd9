// The rule of the cells from C DATE, TIME, TIMESTAMP and GUID to text and to their SQL types.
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

// Writes an application date, time, timestamp or GUID as SQL text or copies
// its fields into the SQL record, validating them on the way.
class DateTimeToSqlRule
{
public:
    DateTimeToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    std::uint64_t GetCapacity(std::int64_t) const { return m_capacity; }

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    // Characters of a time text with in_digits fraction digits: hh:mm:ss and,
    // with digits, the point and the digits.
    static std::uint64_t GetTimeTextLimit(std::uint64_t in_digits)
    {
        return 0 == in_digits ? 8 : in_digits + 9;
    }

private:
    void ToText(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                IConversionListener& io_listener) const;
    void FromDate(const void* in_source, void* io_target, IConversionListener& io_listener) const;
    void FromTime(const void* in_source, void* io_target, IConversionListener& io_listener) const;
    void FromTimestamp(const void* in_source, void* io_target, IConversionListener& io_listener) const;

    TDWType m_sourceType;
    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_targetEncoding;
    // Fraction digits of the application's time or timestamp text.
    std::int16_t m_textDigits;
    // Fractional seconds precision of a SQL TIME or TIMESTAMP.
    std::int16_t m_sqlPrecision;
    std::uint64_t m_capacity;
};

#define CTOSQL_DATETIME_ROW(cType)      \
    template <TDWType S>                \
    struct CToSqlRuleSelector<cType, S> \
    {                                   \
        typedef DateTimeToSqlRule Type; \
    };
CTOSQL_DATETIME_ROW(TDW_C_TYPE_DATE)
CTOSQL_DATETIME_ROW(TDW_C_TYPE_TIME)
CTOSQL_DATETIME_ROW(TDW_C_TYPE_TIMESTAMP)
CTOSQL_DATETIME_ROW(TDW_C_GUID)
#undef CTOSQL_DATETIME_ROW

extern template class CToSqlConverter<DateTimeToSqlRule>;

}  // namespace Support
}  // namespace Orlek
