// C BIT, C integers and C NUMERIC converted into bits, numbers and single-field intervals.
#include "Conversion/CToSql/CToSqlNumberRules.h"

#include "Conversion/CToSql/CToSqlTextTarget.h"
#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/ApproxValue.h"
#include "Conversion/Common/AsciiText.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SqlIntegerTargets.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/NumberConverter.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWIntervals.h"

#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

// Converts an application bit, integer or numeric structure in two steps: the call operator
// branches on the source type, and the chosen method branches on the target type. Integers of
// every width are first brought to one form, a sign and a 64-bit magnitude, so that the range
// checks need not know the width they came from. Numeric structures go through TDWExactNumericType
// instead and join the integer path only after their fraction is cut. Problems go to the listener,
// and a method may post after the target or its length has been written. The members are set in
// the constructor and only read afterwards.
template class CToSqlConverter<NumberToSqlRule>;

namespace
{

// For a negative value the cast extends the sign to 64 bits and the unsigned subtraction undoes
// it: an int8_t of -128 becomes 2^64 - 128, and 0 minus that is 128. Working in unsigned
// arithmetic also covers the smallest int64_t, whose magnitude 2^63 has no positive int64_t. Zero
// is never marked negative.
template <typename T>
SignedMagnitude Read(const void* in_source)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    const bool isNegative = value < 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    return SignedMagnitude{isNegative, isNegative ? 0 - bits : bits};
}

// The C integer with its width and signedness; the rows without a type code
// of their own read as their signed neighbours.
SignedMagnitude ReadCInteger(TDWType in_cType, const void* in_source)
{
    switch (in_cType)
    {
        case TDW_C_STINYINT:
        case TDW_C_TINYINT:
            return Read<std::int8_t>(in_source);
        case TDW_C_UTINYINT:
            return Read<std::uint8_t>(in_source);
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            return Read<std::int16_t>(in_source);
        case TDW_C_USHORT:
            return Read<std::uint16_t>(in_source);
        // The LONG codes read four bytes, even on platforms where the C type long has eight.
        case TDW_C_SLONG:
        case TDW_C_LONG:
            return Read<std::int32_t>(in_source);
        case TDW_C_ULONG:
            return Read<std::uint32_t>(in_source);
        case TDW_C_SBIGINT:
            return Read<std::int64_t>(in_source);
        // Left for TDW_C_UBIGINT. Any other code arriving here would also read eight bytes, so a
        // narrower type needs its own case.
        default:
            return Read<std::uint64_t>(in_source);
    }
}

TDWExactNumericType ToExactNumeric(SignedMagnitude in_value)
{
    return TDWExactNumericType(in_value.m_magnitude, 0, in_value.m_isNegative ? -1 : 1);
}

// The integer part of an exact number, its fraction cut toward zero; false
// when it needs more than 64 bits.
bool IntegerPart(const TDWExactNumericType& in_value, SignedMagnitude& out_value)
{
    // The sign decides the getter, since neither covers both ends: GetUInt64 reaches 2^64 - 1 and
    // GetInt64 reaches down to -2^63. The output is assigned even on overflow, so callers must
    // test the result before using it.
    bool overflow = false;
    if (in_value.IsPositive())
    {
        out_value = SignedMagnitude{false, in_value.GetUInt64(overflow)};
        return !overflow;
    }
    const std::int64_t whole = in_value.GetInt64(overflow);
    // The sign comes from the cut value, not from the input: -3.7 gives -3, hence negative with
    // magnitude 3, while -0.5 gives 0 and is no longer negative, so it can enter an unsigned
    // target.
    out_value = SignedMagnitude{whole < 0, 0 - static_cast<std::uint64_t>(whole)};
    return !overflow;
}

// Converting the magnitude serves the full signed and unsigned 64-bit ranges alike. Above 2^53 the
// result may be rounded: 9007199254740993 becomes 9007199254740992.
double ToDouble(SignedMagnitude in_value)
{
    const double magnitude = static_cast<double>(in_value.m_magnitude);
    return in_value.m_isNegative ? -magnitude : magnitude;
}

// INTERVAL SECOND from a C integer: the seconds and a zero fraction.
void IntegerToSecondInterval(SignedMagnitude in_value, std::uint64_t in_leadingPrecision,
                             TDWSecondInterval& io_target, IConversionListener& io_listener)
{
    // Both limits are tested on the 64-bit magnitude, before the cast to 32 bits could drop high
    // bits. With a leading precision of 2, 99 passes, while 100 has three digits and is posted as
    // an overflow, leaving the target untouched.
    if (GetFieldDigits(in_value.m_magnitude) > in_leadingPrecision ||
        in_value.m_magnitude >= MAX_INTERVAL_LEADING)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(in_value.m_isNegative)));
        return;
    }
    io_target.IsNegative = in_value.m_isNegative;
    io_target.Second = static_cast<std::uint32_t>(in_value.m_magnitude);
    io_target.Fraction = 0;
}

}  // namespace

// Both type codes come from the cell, while precisions, scales and the encoding come from the
// metadata. The capacity is computed from m_targetType, which works because that member is
// declared before m_capacity; members are initialized in declaration order, not in the order of
// this list.
NumberToSqlRule::NumberToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                 CToSqlCell in_cell)
    : m_sourceType(in_cell.m_cType),
      m_targetType(in_cell.m_sqlType),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_cPrecision(in_cMetadata.GetPrecision()),
      m_cScale(in_cMetadata.GetScale()),
      m_sqlPrecision(in_sqlMetadata.GetPrecision()),
      m_sqlScale(in_sqlMetadata.GetScale()),
      m_leadingPrecision(in_sqlMetadata.GetLengthOrIntervalPrecision()),
      m_capacity(CToSqlValueSize(m_targetType))
{
    // The capacity counts bytes and includes no terminator: the character takes 1 byte in narrow
    // text, 2 in UTF-16 and 4 in UTF-32.
    if (IsSqlCharacterType(m_targetType))
    {
        // Room for the one character whatever the column's length.
        m_capacity =
            in_sqlMetadata.IsWideCharacterType() ? EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding) : 1;
    }
}

void NumberToSqlRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                 std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    if (TDW_C_BIT == m_sourceType)
    {
        return ConvertBit(*static_cast<const std::uint8_t*>(in_source), io_target, io_targetLength,
                          io_listener);
    }
    if (TDW_C_NUMERIC == m_sourceType)
    {
        return ConvertNumeric(in_source, io_target, io_targetLength, io_listener);
    }
    // Every source other than a bit or a numeric structure is read as an integer.
    ConvertInteger(in_source, io_target, io_targetLength, io_listener);
}

void NumberToSqlRule::ConvertBit(std::uint8_t in_bit, void* io_target, std::int64_t& io_targetLength,
                                 IConversionListener& io_listener) const
{
    // The byte counts as it is: ODBC promises 0 or 1, nobody checks.
    const SignedMagnitude value{false, in_bit};
    if (IsSqlCharacterType(m_targetType))
    {
        // Any nonzero byte becomes the text "1", so a byte of 7 gives "1" here although the number
        // targets below receive 7.
        const char text = 0 == in_bit ? '0' : '1';
        // Relies on the order of the type codes: among the character types, the wide ones must not
        // come before TDW_SQL_WCHAR and the narrow ones must.
        const bool isWide = m_targetType >= TDW_SQL_WCHAR;
        if (!WriteAsciiText(&text, 1, io_target, io_targetLength, isWide, m_targetEncoding))
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        }
        return;
    }
    io_targetLength = CToSqlValueSize(m_targetType);
    switch (m_targetType)
    {
        case TDW_SQL_BIT:
            *static_cast<std::uint8_t*>(io_target) = in_bit;
            return;
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            *static_cast<TDWExactNumericType*>(io_target) = TDWExactNumericType(in_bit);
            return;
        case TDW_SQL_REAL:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return StoreApproxValue(TDW_SQL_REAL == m_targetType, in_bit, io_target);
        case TDW_SQL_INTERVAL_SECOND:
        {
            TDWSecondInterval& interval = *static_cast<TDWSecondInterval*>(io_target);
            // Assigning a fresh interval first keeps earlier buffer content out of the fields that
            // are not set here.
            interval = TDWSecondInterval();
            interval.Second = in_bit;
            return;
        }
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
        {
            TDWSingleFieldInterval& interval = *static_cast<TDWSingleFieldInterval*>(io_target);
            interval = TDWSingleFieldInterval();
            interval.Value = in_bit;
            return;
        }
        default:
            // Every integer holds 0 to 255.
            WriteSqlInteger(m_targetType, value, io_target);
            return;
    }
}

void NumberToSqlRule::ConvertInteger(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                                     IConversionListener& io_listener) const
{
    const SignedMagnitude value = ReadCInteger(m_sourceType, in_source);
    const std::int64_t valueSize = CToSqlValueSize(m_targetType);
    if (IsSqlIntegerType(m_targetType))
    {
        // The one-byte rows without a type code copy their byte into the
        // unsigned byte unchanged, as their same-type cell.
        if (TDW_C_TINYINT == m_sourceType && TDW_SQL_UTINYINT == m_targetType)
        {
            // ReadCInteger has taken the byte as signed, so 200 arrived as -56, which does not fit
            // an unsigned byte. Copying the source byte goes round that value and stores 200.
            std::memcpy(io_target, in_source, 1);
        }
        else if (!StoreSqlInteger(m_targetType, value, io_target, io_listener))
        {
            // The length is written only once a value has been stored; on this path it keeps what
            // the caller passed in. The other targets below get their length before the
            // conversion.
            return;
        }
        io_targetLength = valueSize;
        return;
    }
    io_targetLength = valueSize;
    switch (m_targetType)
    {
        case TDW_SQL_BIT:
            // Only 0 and 1 pass. The magnitude test turns away 2 and -2, and the second test is
            // needed for -1, whose magnitude is 1.
            if (value.m_magnitude > 1 || (value.m_isNegative && 0 != value.m_magnitude))
            {
                io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(value.m_isNegative)));
                return;
            }
            *static_cast<std::uint8_t*>(io_target) = static_cast<std::uint8_t>(value.m_magnitude);
            return;
        case TDW_SQL_REAL:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            // No overflow test is needed: the largest magnitude, about 1.8E19, lies well inside
            // even the single-precision range.
            return StoreApproxValue(TDW_SQL_REAL == m_targetType, ToDouble(value), io_target);
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
        {
            TDWExactNumericType& target = *static_cast<TDWExactNumericType*>(io_target);
            target = ToExactNumeric(value);
            // The digits are counted on the finished number, so the target already holds the value
            // when the problem is posted. 12345 has five digits: it passes a declared precision of
            // 5 and is posted for 4.
            if (target.GetPrecision() > m_sqlPrecision)
            {
                io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
            }
            return;
        }
        case TDW_SQL_INTERVAL_SECOND:
            return IntegerToSecondInterval(value, m_leadingPrecision,
                                           *static_cast<TDWSecondInterval*>(io_target), io_listener);
        // The remaining targets are the single-field intervals. They share their routine with C
        // NUMERIC, which is why the integer is first made an exact number.
        default:
            return NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(
                ToExactNumeric(value), static_cast<TDWSingleFieldInterval*>(io_target), io_targetLength,
                static_cast<std::int16_t>(m_leadingPrecision), io_listener);
    }
}

void NumberToSqlRule::ConvertNumeric(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                                     IConversionListener& io_listener) const
{
    SQL_NUMERIC_STRUCT numeric;
    // The structure is kept beside the exact number built from it, because the decimal and
    // second-interval routines take the structure itself. Copying it also avoids any alignment
    // demand on the source.
    std::memcpy(&numeric, in_source, sizeof(numeric));
    const TDWExactNumericType value(numeric);
    const bool isNegative = !value.IsPositive();
    io_targetLength = CToSqlValueSize(m_targetType);
    if (IsSqlIntegerType(m_targetType))
    {
        SignedMagnitude whole{false, 0};
        // The range is checked in two stages: here against 64 bits, then by StoreSqlInteger
        // against the target's own type. For a one-byte target, 300.5 passes this stage as 300 and
        // fails the next. The direction uses the sign of the whole number, since the cut value
        // cannot be relied on after an overflow.
        if (!IntegerPart(value, whole))
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
            return;
        }
        StoreSqlInteger(m_targetType, whole, io_target, io_listener);
        return;
    }
    switch (m_targetType)
    {
        case TDW_SQL_BIT:
            return NumericTypesConversion::ConvertNumToBit(value, *static_cast<std::uint8_t*>(io_target),
                                                           io_listener);
        case TDW_SQL_REAL:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
        {
            bool overflow = false;
            // Each width uses its own getter so that overflow is judged against the type being
            // stored: 1E39 is too large for a single but not for a double. Widening the single
            // result to double loses nothing.
            const double approximate =
                TDW_SQL_REAL == m_targetType ? value.GetSingle(overflow) : value.GetDouble(overflow);
            if (overflow)
            {
                io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
                return;
            }
            return StoreApproxValue(TDW_SQL_REAL == m_targetType, approximate, io_target);
        }
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
        {
            TDWExactNumericType* target = static_cast<TDWExactNumericType*>(io_target);
            // The result tells whether this call has already posted, so that the precision check
            // below does not report the same value twice.
            const bool posted = NumericTypesConversion::ConvertCExactNumericToSqlDecimal(
                &numeric, m_cPrecision, m_cScale, target, io_targetLength, m_sqlScale, m_sqlPrecision,
                io_listener);
            // DECIMAL may hold more digits than declared; NUMERIC may not.
            if (TDW_SQL_NUMERIC == m_targetType && !posted && m_sqlPrecision < m_cPrecision &&
                target->GetPrecision() > m_sqlPrecision)
            {
                // With a C precision of 10 and a SQL precision of 5, a stored 123456 has six
                // digits and is posted for NUMERIC if nothing was posted before. In the ODBC
                // structure a sign of 1 means positive, which selects the direction.
                io_listener.Post(
                    MAKE_NUMERIC_OUT_OF_RANGE(1 == numeric.sign ? TCO_TOO_LARGE : TCO_TOO_SMALL));
            }
            return;
        }
        case TDW_SQL_INTERVAL_SECOND:
            // Unlike a C integer, a numeric structure can hold a fraction of a second, so
            // m_sqlPrecision is passed along with the leading precision.
            return NumericTypesConversion::ConvertCNumToSqlSecondInterval(
                &numeric, static_cast<TDWSecondInterval*>(io_target), io_targetLength, m_leadingPrecision,
                m_sqlPrecision, io_listener);
        default:
            return NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(
                value, static_cast<TDWSingleFieldInterval*>(io_target), io_targetLength,
                static_cast<std::int16_t>(m_leadingPrecision), io_listener);
    }
}

}  // namespace Support
}  // namespace Orlek
