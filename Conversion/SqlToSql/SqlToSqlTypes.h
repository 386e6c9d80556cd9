// The SQL types of the SQL-to-SQL table: their groups, their value types and the unit that instantiates each
// converter.
#pragma once

#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"
#include "Support/TDWType.h"

namespace Orlek
{
namespace Support
{

// A list of SQL types, for the blocks of the cell list.
template <TDWType... t_types>
struct SqlTypeSet
{
};

using CharacterTypes = SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR,
                                  TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR>;
using BinaryTypes = SqlTypeSet<TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY>;
using TextAndBinaryTypes =
    SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
               TDW_SQL_WLONGVARCHAR, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY>;
// BIT, the exact, integer and approximate types.
using NumberTypes =
    SqlTypeSet<TDW_SQL_BIT, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_UTINYINT,
               TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT,
               TDW_SQL_UBIGINT, TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE>;
// What a character value may become besides text and intervals.
using CharacterValueTargets =
    SqlTypeSet<TDW_SQL_BIT, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY, TDW_SQL_NUMERIC,
               TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT,
               TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT, TDW_SQL_REAL,
               TDW_SQL_FLOAT, TDW_SQL_DOUBLE, TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP,
               TDW_SQL_GUID>;
// Every type but the date-time types and GUID.
using NumberTargets =
    SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
               TDW_SQL_WLONGVARCHAR, TDW_SQL_BIT, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY,
               TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT,
               TDW_SQL_USMALLINT, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT,
               TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE, TDW_SQL_INTERVAL_DAY,
               TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
               TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
               TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MONTH,
               TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>;
using DateTimeTypes = SqlTypeSet<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>;
using DateTimeTargets =
    SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
               TDW_SQL_WLONGVARCHAR, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY,
               TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>;
using IntervalTypes =
    SqlTypeSet<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
               TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
               TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
               TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR,
               TDW_SQL_INTERVAL_YEAR_TO_MONTH>;
using DayTimeIntervalTypes =
    SqlTypeSet<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
               TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
               TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
               TDW_SQL_INTERVAL_SECOND>;
using YearMonthIntervalTypes =
    SqlTypeSet<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>;
// What an interval becomes besides another interval.
using IntervalOutTargets =
    SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
               TDW_SQL_WLONGVARCHAR, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY,
               TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT,
               TDW_SQL_USMALLINT, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT>;
using GuidTypes = SqlTypeSet<TDW_SQL_GUID>;
using GuidTargets = SqlTypeSet<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR,
                               TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR, TDW_SQL_GUID>;

// Holds for the three character types whose SqlValue is char*, so code chosen by this test can
// treat the value as narrow text. The wide types answer false here, and a test for text of either
// width has to combine this with IsWideType. Being constexpr, it can select a branch or a
// specialization at compile time.
constexpr bool IsNarrowType(TDWType in_type)
{
    return TDW_SQL_CHAR == in_type || TDW_SQL_VARCHAR == in_type || TDW_SQL_LONGVARCHAR == in_type;
}
// Holds for the three types whose SqlValue is wchar_t*. Together with IsNarrowType it covers
// exactly the members of CharacterTypes, and no type satisfies both tests.
constexpr bool IsWideType(TDWType in_type)
{
    return TDW_SQL_WCHAR == in_type || TDW_SQL_WVARCHAR == in_type || TDW_SQL_WLONGVARCHAR == in_type;
}
// Covers the same three types as BinaryTypes. Their SqlValue is unsigned char*, a pointer, while
// TDW_SQL_BIT and TDW_SQL_UTINYINT map to a plain unsigned char, so the pointer is what tells a
// byte string from a one-byte number.
constexpr bool IsBinaryType(TDWType in_type)
{
    return TDW_SQL_BINARY == in_type || TDW_SQL_VARBINARY == in_type || TDW_SQL_LONGVARBINARY == in_type;
}
// NUMERIC and DECIMAL share TDWExactNumericType as their value type, so a converter chosen by
// value type alone sees no difference between them. Integer types are not exact types in the sense
// of this test: TDW_SQL_SBIGINT answers false here.
constexpr bool IsExactType(TDWType in_type)
{
    return TDW_SQL_NUMERIC == in_type || TDW_SQL_DECIMAL == in_type;
}
// Signed and unsigned integers of each width count alike. TDW_SQL_BIT stands beside the integers
// in NumberTypes but isn't one of the types this range is meant to span.
constexpr bool IsIntegerType(TDWType in_type)
{
    // A range test, unlike the equality tests above, so it relies on the enumerator order in
    // TDWType: the eight integer types must lie between TDW_SQL_STINYINT and TDW_SQL_UBIGINT, with
    // no other type among them. A new enumerator placed inside that range would be taken for an
    // integer without any compile error.
    return in_type >= TDW_SQL_STINYINT && in_type <= TDW_SQL_UBIGINT;
}
// FLOAT and DOUBLE both have double as their value type and only REAL has float, so this test
// spans two value types. Code that depends on precision still has to look at the SQL type or at
// SqlValue.
constexpr bool IsApproxType(TDWType in_type)
{
    return TDW_SQL_REAL == in_type || TDW_SQL_FLOAT == in_type || TDW_SQL_DOUBLE == in_type;
}
// Meant to agree with the IntervalTypes list, which is the union of the ten day-time and the three
// year-month types. A type added to one of them has to be added to the others as well.
constexpr bool IsIntervalType(TDWType in_type)
{
    // The bounds are the first and last entries of IntervalTypes, and the test holds only while
    // TDWType numbers the thirteen interval types within these bounds and nothing else there.
    // Reordering the enumeration changes the answer silently.
    return in_type >= TDW_SQL_INTERVAL_DAY && in_type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}
// True for exactly the five types that SqlValueOf maps to TDWSingleFieldInterval, so code behind
// this test can use that value type without a further check.
constexpr bool IsSingleFieldIntervalType(TDWType in_type)
{
    // TDW_SQL_INTERVAL_SECOND is left out although it names one field: its value type is
    // TDWSecondInterval, not TDWSingleFieldInterval. Adding it here would send a value of the
    // wrong type to code that relies on this test.
    return TDW_SQL_INTERVAL_YEAR == in_type || TDW_SQL_INTERVAL_MONTH == in_type ||
           TDW_SQL_INTERVAL_DAY == in_type || TDW_SQL_INTERVAL_HOUR == in_type ||
           TDW_SQL_INTERVAL_MINUTE == in_type;
}

// The value type that names a SQL type in template arguments.
template <TDWType t_type>
struct SqlValueOf;

// Writes one explicit specialization of SqlValueOf per use. The primary template is only declared,
// so asking for SqlValue of a type without an entry fails to compile instead of picking a default.
// The mapping can't be reversed: TDW_SQL_BIT and TDW_SQL_UTINYINT both give unsigned char, and
// NUMERIC and DECIMAL share a type, so a converter that must tell such types apart needs the
// TDWType too. The macro is undefined after the table and can't be used further down.
#define ORLEK_SQL_VALUE_OF(sqlType, valueType) \
    template <>                                \
    struct SqlValueOf<sqlType>                 \
    {                                          \
        typedef valueType Type;                \
    };
// clang-format off
ORLEK_SQL_VALUE_OF(TDW_SQL_CHAR,                      char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_VARCHAR,                   char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_LONGVARCHAR,               char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_WCHAR,                     wchar_t*)
ORLEK_SQL_VALUE_OF(TDW_SQL_WVARCHAR,                  wchar_t*)
ORLEK_SQL_VALUE_OF(TDW_SQL_WLONGVARCHAR,              wchar_t*)
ORLEK_SQL_VALUE_OF(TDW_SQL_BIT,                       unsigned char)
ORLEK_SQL_VALUE_OF(TDW_SQL_BINARY,                    unsigned char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_VARBINARY,                 unsigned char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_LONGVARBINARY,             unsigned char*)
ORLEK_SQL_VALUE_OF(TDW_SQL_NUMERIC,                   TDWExactNumericType)
ORLEK_SQL_VALUE_OF(TDW_SQL_DECIMAL,                   TDWExactNumericType)
ORLEK_SQL_VALUE_OF(TDW_SQL_STINYINT,                  signed char)
ORLEK_SQL_VALUE_OF(TDW_SQL_UTINYINT,                  unsigned char)
ORLEK_SQL_VALUE_OF(TDW_SQL_SSMALLINT,                 short)
ORLEK_SQL_VALUE_OF(TDW_SQL_USMALLINT,                 unsigned short)
ORLEK_SQL_VALUE_OF(TDW_SQL_SINTEGER,                  int)
ORLEK_SQL_VALUE_OF(TDW_SQL_UINTEGER,                  unsigned int)
ORLEK_SQL_VALUE_OF(TDW_SQL_SBIGINT,                   long long)
ORLEK_SQL_VALUE_OF(TDW_SQL_UBIGINT,                   unsigned long long)
ORLEK_SQL_VALUE_OF(TDW_SQL_REAL,                      float)
ORLEK_SQL_VALUE_OF(TDW_SQL_FLOAT,                     double)
ORLEK_SQL_VALUE_OF(TDW_SQL_DOUBLE,                    double)
ORLEK_SQL_VALUE_OF(TDW_SQL_TYPE_DATE,                 TDWDate)
ORLEK_SQL_VALUE_OF(TDW_SQL_TYPE_TIME,                 TDWTime)
ORLEK_SQL_VALUE_OF(TDW_SQL_TYPE_TIMESTAMP,            TDWTimestamp)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_DAY,              TDWSingleFieldInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_DAY_TO_HOUR,      TDWDayHourInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_DAY_TO_MINUTE,    TDWDayMinuteInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_DAY_TO_SECOND,    TDWDaySecondInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_HOUR,             TDWSingleFieldInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_HOUR_TO_MINUTE,   TDWHourMinuteInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_HOUR_TO_SECOND,   TDWHourSecondInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_MINUTE,           TDWSingleFieldInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDWMinuteSecondInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_MONTH,            TDWSingleFieldInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_SECOND,           TDWSecondInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_YEAR,             TDWSingleFieldInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_INTERVAL_YEAR_TO_MONTH,    TDWYearMonthInterval)
ORLEK_SQL_VALUE_OF(TDW_SQL_GUID,                      TDWGuid)
// clang-format on
#undef ORLEK_SQL_VALUE_OF

template <TDWType t_type>
using SqlValue = typename SqlValueOf<t_type>::Type;

// The translation unit that defines and instantiates a converter class: one
// per family of conversions.
enum SqlToSqlUnit
{
    // Has the value 0, so a value-initialized SqlToSqlUnit names no unit.
    SSU_NONE,
    // The values follow from position, from 1 here up to 8 for the last unit. Inserting an
    // enumerator in the middle renumbers those after it, which matters wherever the number itself
    // is used.
    SSU_NUMBER,
    SSU_NUMBER_TEXT,
    SSU_NUMBER_INTERVAL,
    SSU_CHARACTER,
    SSU_DATETIME,
    SSU_INTERVAL_OUT,
    SSU_CHARACTER_INTERVAL,
    SSU_INTERVAL_INTERVAL
};

}  // namespace Support
}  // namespace Orlek
