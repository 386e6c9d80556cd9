// Which converter class each cell of a block of the SQL-to-SQL cell list holds (SqlToSqlCells.def).
#pragma once

#include "Conversion/SqlToSql/SqlToSqlBuilders.h"
#include "Conversion/SqlToSql/SqlToSqlCharacterIntervalRules.h"
#include "Conversion/SqlToSql/SqlToSqlCharacterRules.h"
#include "Conversion/SqlToSql/SqlToSqlDateTimeRules.h"
#include "Conversion/SqlToSql/SqlToSqlIntervalOutRules.h"
#include "Conversion/SqlToSql/SqlToSqlIntervalRules.h"
#include "Conversion/SqlToSql/SqlToSqlNumberIntervalRules.h"
#include "Conversion/SqlToSql/SqlToSqlNumberRules.h"
#include "Conversion/SqlToSql/SqlToSqlNumberTextRules.h"
#include "Conversion/SqlToSql/SqlToSqlTypes.h"

#include <limits>

namespace Orlek
{
namespace Support
{

namespace SqlToSqlSelect
{

// Picks at compile time, for a pair of SQL types, the converter class that turns the first into
// the second. Each selector function is an if constexpr chain that returns an empty tag object,
// and the first branch that matches wins, so the order of the tests is part of the rules. The
// aliases at the end read the tag's type with decltype and never run the functions. The block
// templates then take Type from the tag to compile converters and Builder to fill the table.
template <class Cvt>
using Cell = SqlToSqlCell<Cvt>;

// Between two integer types: the class names which ends of the source's range
// the target's range leaves out.
template <TDWType S, TDWType T>
constexpr auto Integer()
{
    using VS = SqlValue<S>;
    using VT = SqlValue<T>;
    // The two ends are compared in different types so that no cast changes a value: a maximum is
    // never negative and fits unsigned long long, while the lowest value of an unsigned type is 0
    // and fits long long. From signed 16-bit to unsigned 8-bit, 32767 > 255 and -32768 < 0, so
    // both ends are out and the Range class is chosen.
    constexpr bool isTopOut = static_cast<unsigned long long>(std::numeric_limits<VS>::max()) >
                              static_cast<unsigned long long>(std::numeric_limits<VT>::max());
    // From unsigned 8-bit to signed 8-bit only the top is out (255 > 127, but 0 is not below
    // -128), which gives the Max class. From signed 8-bit to unsigned 16-bit only the bottom is
    // out, which gives the Min class.
    constexpr bool isBottomOut = static_cast<long long>(std::numeric_limits<VS>::lowest()) <
                                 static_cast<long long>(std::numeric_limits<VT>::lowest());
    // The plain copy depends on equal type codes, not on equal value types. Two different codes
    // with the same range fall to the next branch, since neither end is out.
    if constexpr (S == T)
        return Cell<IdentFixedLenCvt<VS>>();
    else if constexpr (!isTopOut && !isBottomOut)
        return Cell<NumToNumCvt<VS, VT>>();
    else if constexpr (!isBottomOut)
        return Cell<NumToNumMaxCvt<VS, VT>>();
    else if constexpr (!isTopOut)
        return Cell<NumToNumMinCvt<VS, VT>>();
    else
        return Cell<NumToNumRangeCvt<VS, VT>>();
}

// From BIT, an exact, integer or approximate type to its text classes.
template <TDWType S, bool t_isWide>
constexpr auto NumberText()
{
    using V = SqlValue<S>;
    // BIT and the approximate types must be tested before the signedness branches: is_signed is
    // also true for floating-point types, and those branches accept whatever reaches them.
    // conditional_t merely names both cells, so the class not chosen is not compiled by this
    // choice.
    if constexpr (TDW_SQL_BIT == S)
        return Cell<BitCvt<std::conditional_t<t_isWide, wchar_t*, char*>>>();
    else if constexpr (IsExactType(S))
        return std::conditional_t<t_isWide, Cell<ExactNumToWCharCvt>, Cell<ExactNumToCharCvt>>();
    else if constexpr (IsApproxType(S))
        return std::conditional_t<t_isWide, Cell<ApproxNumToWCharCvt<V>>, Cell<ApproxNumToCharCvt<V>>>();
    else if constexpr (std::numeric_limits<V>::is_signed)
        return std::conditional_t<t_isWide, Cell<NumToWCharCvt<V>>, Cell<NumToCharCvt<V>>>();
    else
        return std::conditional_t<t_isWide, Cell<UNumToWCharCvt<V>>, Cell<UNumToCharCvt<V>>>();
}

// From BIT, an exact, integer or approximate type to an interval type.
template <TDWType S, TDWType T>
constexpr auto NumberInterval()
{
    // Targets with several fields leave first, with one class that needs neither type as a
    // parameter. INTERVAL SECOND is named beside the single-field test because it has a class of
    // its own further down. The approximate test comes before that one, so a floating-point source
    // uses the approximate class for SECOND too.
    if constexpr (!IsSingleFieldIntervalType(T) && TDW_SQL_INTERVAL_SECOND != T)
        return Cell<NumToIntervalCvt>();
    else if constexpr (IsApproxType(S))
        return Cell<ApproxNumToSingleFieldIntervalCvt<SqlValue<S>, T>>();
    else if constexpr (TDW_SQL_INTERVAL_SECOND == T)
        return Cell<NumToSecondIntervalCvt<SqlValue<S>>>();
    else
        return Cell<NumToSingleFieldIntervalCvt<SqlValue<S>, T>>();
}

// From BIT, an exact, integer or approximate type to REAL, FLOAT or DOUBLE.
template <TDWType S, TDWType T>
constexpr auto NumberApprox()
{
    using VT = SqlValue<T>;
    // After BIT and the exact types, equal value types mean a byte copy even when the type codes
    // differ. The REAL branch is therefore reached only by an approximate source whose value type
    // is not that of REAL. Integer sources, and approximate ones going to another target than
    // REAL, end in the last branch.
    if constexpr (TDW_SQL_BIT == S)
        return Cell<BitCvt<VT>>();
    else if constexpr (IsExactType(S))
        return Cell<ExactNumToNumCvt<VT>>();
    else if constexpr (std::is_same<SqlValue<S>, VT>::value)
        return Cell<IdentFixedLenCvt<VT>>();
    else if constexpr (IsApproxType(S) && TDW_SQL_REAL == T)
        return Cell<DoubleToSingleCvt>();
    else
        return Cell<NumToNumCvt<SqlValue<S>, VT>>();
}

// Sorts by target family first and by source afterwards, because text, interval, approximate and
// binary targets each treat their sources in their own way. What remains is BIT, exact and integer
// targets.
template <TDWType S, TDWType T>
constexpr auto Number()
{
    using V = SqlValue<S>;
    // Each test narrows what the later ones may assume. BIT as a source is taken out before BIT as
    // a target, so BIT to BIT is a copy and the NumToBit classes never see a BIT source. When
    // Integer is reached, BIT, exact and approximate types are gone from both sides, which its
    // comparison of integer limits relies on.
    if constexpr (IsNarrowType(T) || IsWideType(T))
        return NumberText<S, IsWideType(T)>();
    else if constexpr (IsIntervalType(T))
        return NumberInterval<S, T>();
    else if constexpr (IsApproxType(T))
        return NumberApprox<S, T>();
    else if constexpr (IsBinaryType(T))
        return std::conditional_t<TDW_SQL_BIT == S, Cell<BitCvt<unsigned char*>>,
                                  Cell<FixedToBinaryCvt<V>>>();
    else if constexpr (TDW_SQL_BIT == S)
        return std::conditional_t<TDW_SQL_BIT == T, Cell<IdentFixedLenCvt<unsigned char>>,
                                  Cell<BitCvt<SqlValue<T>>>>();
    else if constexpr (TDW_SQL_BIT == T)
        return std::conditional_t<IsApproxType(S), Cell<ApproxNumToBitCvt<V>>, Cell<NumToBitCvt<V>>>();
    else if constexpr (IsExactType(T))
        return std::conditional_t<IsExactType(S), Cell<ExactNumToExactNumCvt>, Cell<NumToExactNumCvt<V>>>();
    else if constexpr (IsExactType(S))
        return Cell<ExactNumToNumCvt<SqlValue<T>>>();
    else if constexpr (IsApproxType(S))
        return Cell<ApproxNumToNumCvt<V, SqlValue<T>>>();
    else
        return Integer<S, T>();
}

// Character sources to BIT, binaries, numbers, dates, times and GUID.
template <TDWType S, TDWType T>
constexpr auto CharValue()
{
    using P = SqlValue<S>;
    // The integer and approximate classes are parameterized by the target's value type, which
    // leaves no place for the source's width, so narrow and wide text need separate class names
    // there. The other classes carry the width in P.
    constexpr bool isWide = IsWideType(S);
    // The last branch takes whatever target is left as a GUID. An interval target must therefore
    // come through CharIntervalCells, or it would silently get the GUID converter.
    if constexpr (TDW_SQL_BIT == T)
        return Cell<CharToBitCvt<P>>();
    else if constexpr (IsBinaryType(T))
        return Cell<VarLenToBinCvt<P>>();
    else if constexpr (IsExactType(T))
        return Cell<CharToExactNumCvt<P>>();
    else if constexpr (IsIntegerType(T))
        return std::conditional_t<isWide, Cell<WCharToNumCvt<SqlValue<T>>>,
                                  Cell<CharToNumCvt<SqlValue<T>>>>();
    else if constexpr (IsApproxType(T))
        return std::conditional_t<isWide, Cell<WCharToApproxNumCvt<SqlValue<T>>>,
                                  Cell<CharToApproxNumCvt<SqlValue<T>>>>();
    else if constexpr (TDW_SQL_TYPE_DATE == T)
        return Cell<CharToDateCvt<P>>();
    else if constexpr (TDW_SQL_TYPE_TIME == T)
        return Cell<CharToTimeCvt<P>>();
    else if constexpr (TDW_SQL_TYPE_TIMESTAMP == T)
        return Cell<CharToTimestampCvt<P>>();
    else
        return Cell<CharToGuidCvt<P>>();
}

// Binary to binary shares the byte-copy class used between character types of equal encoding. Any
// other target is told apart by its value type alone.
template <TDWType S, TDWType T>
constexpr auto Binary()
{
    if constexpr (IsBinaryType(T))
        return Cell<IdentVarLenCvt>();
    else
        return Cell<BinaryCvt<SqlValue<T>>>();
}

// Cvt is the source's own class template, passed in so that the three date and time sources share
// one rule: a binary target receives the source's fixed-size value, and any other target selects
// Cvt by its value type.
template <template <typename> class Cvt, TDWType S, TDWType T>
constexpr auto DateTimeCell()
{
    if constexpr (IsBinaryType(T))
        return Cell<FixedToBinaryCvt<SqlValue<S>>>();
    else
        return Cell<Cvt<SqlValue<T>>>();
}

// Two pairs have no conversion here, DATE to TIME and TIME to DATE. Their tag has a null builder,
// so the fill leaves the table entry as it was, and a void Type, which the instantiation skips.
template <TDWType S, TDWType T>
constexpr auto DateTime()
{
    // The last branch treats every source other than DATE and TIME as a timestamp.
    if constexpr (TDW_SQL_TYPE_DATE == S)
    {
        // The empty cell and the plain copy must be decided before DateTimeCell, which would
        // otherwise name a DateCvt class for TIME and DATE.
        if constexpr (TDW_SQL_TYPE_TIME == T)
            return SqlToSqlNoCell();
        else if constexpr (TDW_SQL_TYPE_DATE == T)
            return Cell<IdentFixedLenCvt<TDWDate>>();
        else
            return DateTimeCell<DateCvt, S, T>();
    }
    else if constexpr (TDW_SQL_TYPE_TIME == S)
    {
        // TIME to TIME is not a plain copy as DATE to DATE is: it goes through TimeCvt with the
        // time value type, and TIMESTAMP to TIMESTAMP likewise through its own class.
        if constexpr (TDW_SQL_TYPE_DATE == T)
            return SqlToSqlNoCell();
        else
            return DateTimeCell<TimeCvt, S, T>();
    }
    else
        return DateTimeCell<TimestampCvt, S, T>();
}

// An interval source's family of classes to text and numbers.
template <TDWType S, typename X>
constexpr auto IntervalOutClass()
{
    // The source interval picks the class template and X, the target's value type, is its only
    // parameter, so the single-field sources of this branch share one class per target value type.
    // The final branch is left for MINUTE TO SECOND.
    if constexpr (IsSingleFieldIntervalType(S))
        return Cell<STSIntervalSingleFieldCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_SECOND == S)
        return Cell<STSIntervalSecondCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_YEAR_TO_MONTH == S)
        return Cell<STSIntervalYearMonthCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_HOUR == S)
        return Cell<STSIntervalDayHourCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_MINUTE == S)
        return Cell<STSIntervalDayMinuteCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_SECOND == S)
        return Cell<STSIntervalDaySecondCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_HOUR_TO_MINUTE == S)
        return Cell<STSIntervalHourMinuteCvt<X>>();
    else if constexpr (TDW_SQL_INTERVAL_HOUR_TO_SECOND == S)
        return Cell<STSIntervalHourSecondCvt<X>>();
    else
        return Cell<STSIntervalMinuteSecondCvt<X>>();
}

// Binary targets are split off here because they receive the interval record itself. Only text and
// number targets go on to the class chosen by the source's fields.
template <TDWType S, TDWType T>
constexpr auto IntervalOut()
{
    if constexpr (IsBinaryType(T))
        return Cell<FixedToBinaryCvt<SqlValue<S>>>();
    else
        return IntervalOutClass<S, SqlValue<T>>();
}

// Here the target stays a type code rather than a value type, so every pair gets a class of its
// own. The last branch takes YEAR TO MONTH without testing for it, so a new interval source would
// need its own line above it.
template <TDWType S, TDWType T>
constexpr auto IntervalToInterval()
{
    // clang-format off
    if constexpr (TDW_SQL_INTERVAL_DAY == S)                   return Cell<STSIntervalDayToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_HOUR == S)      return Cell<STSIntervalDayHourToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_MINUTE == S)    return Cell<STSIntervalDayMinuteToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_DAY_TO_SECOND == S)    return Cell<STSIntervalDaySecondToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_HOUR == S)             return Cell<STSIntervalHourToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_HOUR_TO_MINUTE == S)   return Cell<STSIntervalHourMinuteToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_HOUR_TO_SECOND == S)   return Cell<STSIntervalHourSecondToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_MINUTE == S)           return Cell<STSIntervalMinuteToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_MINUTE_TO_SECOND == S) return Cell<STSIntervalMinuteSecondToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_SECOND == S)           return Cell<STSIntervalSecondToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_MONTH == S)            return Cell<STSIntervalMonthToIntervalCvt<T>>();
    else if constexpr (TDW_SQL_INTERVAL_YEAR == S)             return Cell<STSIntervalYearToIntervalCvt<T>>();
    else                                                       return Cell<STSIntervalYearMonthToIntervalCvt<T>>();
    // clang-format on
}

// GUID to GUID is a copy of the fixed-size record; every other target is handled as text of its
// value type.
template <TDWType S, TDWType T>
constexpr auto Guid()
{
    if constexpr (TDW_SQL_GUID == T)
        return Cell<IdentFixedLenCvt<TDWGuid>>();
    else
        return Cell<GuidToCharCvt<SqlValue<T>>>();
}

}  // namespace SqlToSqlSelect

// The selectors the cell list names: each gives Type (the converter class)
// and Builder (the cell's builder, null for a cell left empty).
// clang-format off
template <TDWType S, TDWType T> using TextCopyCells = SqlToSqlIdentCharCell;
// decltype needs the function's deduced return type, so the compiler instantiates the body for S
// and T. The branches discarded by if constexpr take no part in that, which lets each branch
// return a different tag type.
template <TDWType S, TDWType T> using CharValueCells = decltype(SqlToSqlSelect::CharValue<S, T>());
// No choice is needed here, as one class template covers all pairs. The source enters as a pointer
// type and the target as its type code.
template <TDWType S, TDWType T> using CharIntervalCells = SqlToSqlCell<CharToIntervalCvt<SqlValue<S>, T>>;
template <TDWType S, TDWType T> using NumberCells = decltype(SqlToSqlSelect::Number<S, T>());
template <TDWType S, TDWType T> using BinaryCells = decltype(SqlToSqlSelect::Binary<S, T>());
// This is the one selector here that can yield SqlToSqlNoCell, so a user of its Type must allow
// for void.
template <TDWType S, TDWType T> using DateTimeCells = decltype(SqlToSqlSelect::DateTime<S, T>());
template <TDWType S, TDWType T> using IntervalOutCells = decltype(SqlToSqlSelect::IntervalOut<S, T>());
template <TDWType S, TDWType T> using IntervalCells = decltype(SqlToSqlSelect::IntervalToInterval<S, T>());
template <TDWType S, TDWType T> using GuidCells = decltype(SqlToSqlSelect::Guid<S, T>());
// clang-format on

// In a family's unit, after its converter bodies, one function expands the
// cell list with SQLTOSQL_BLOCK defined as this, so that the unit compiles the
// converters whose bodies it holds and each class is compiled once.
#define ORLEK_SQLTOSQL_INSTANTIATE(unit, selector, sources, targets) \
    InstantiateSqlToSqlBlock<unit, selector>(sources(), targets());

}  // namespace Support
}  // namespace Orlek
