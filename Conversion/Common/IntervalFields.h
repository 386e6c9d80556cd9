// Interval values as a row of fields, whatever record or structure holds them.
#pragma once

#include "Support/TDWType.h"

#include <cstdint>

struct tagSQL_INTERVAL_STRUCT;

namespace Orlek
{
namespace Support
{

// The fields from the coarsest to the finest. Year-month and day-time
// intervals never meet, so one row serves both families.
enum IntervalField
{
    IF_YEAR = 0,
    IF_MONTH,
    IF_DAY,
    IF_HOUR,
    IF_MINUTE,
    IF_SECOND,
    IF_COUNT
};

// The first and the last field of an interval type, C or SQL.
struct IntervalShape
{
    IntervalField m_first;
    IntervalField m_last;

    bool Has(IntervalField in_field) const { return in_field >= m_first && in_field <= m_last; }
    bool HasSeconds() const { return IF_SECOND == m_last; }
};

IntervalShape GetIntervalShape(TDWType in_intervalType);

// The size of a field in the family's smallest unit: months for year-month
// fields, seconds for day-time ones.
std::uint64_t GetFieldUnit(IntervalField in_field);

// The largest value a field after the leading one may hold, plus one.
std::uint32_t GetFieldLimit(IntervalField in_field);

// An interval's fields (64 bits, so that folded counts cannot wrap), its
// fraction and its sign.
struct IntervalFields
{
    std::uint64_t m_field[IF_COUNT];
    std::uint32_t m_fraction;
    bool m_isNegative;
};

// The fields that the C type owns; the others read as 0. interval_sign 1 is
// negative, anything else positive.
void ReadCInterval(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value, IntervalFields& out_fields);

// Decimal digits of a field's value; 0 has one.
std::uint64_t GetFieldDigits(std::uint64_t in_value);

// 10 to the power in_exponent, 0 to 9.
std::uint32_t GetPowerOfTen(int in_exponent);

// The record's own test of the fields: the leading field below 10^9, each
// field after it below its limit (hour 24, minute 60, second 60, month 12).
bool AreIntervalFieldsValid(const IntervalShape& in_shape, const IntervalFields& in_fields);

// The size of the SQL interval type's record.
std::uint32_t GetSqlIntervalRecordSize(TDWType in_sqlType);

// Writes every field of the SQL type's record, its fraction and its sign;
// fields are cut to 32 bits.
void WriteSqlInterval(TDWType in_sqlType, const IntervalFields& in_fields, void* out_record);

}  // namespace Support
}  // namespace Orlek
