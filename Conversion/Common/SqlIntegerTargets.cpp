// The eight SQL integer types as targets: their ranges and how a value is stored.
#include "Conversion/Common/SqlIntegerTargets.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace Orlek
{
namespace Support
{

namespace
{

// Maps each SQL integer type to a C++ type and moves values between raw memory and the
// sign-and-magnitude form. GetSqlIntegerRange supplies the bounds from which the width is derived
// and against which StoreSqlInteger checks a value before WriteSqlInteger writes its bytes. A type
// without a case of its own is handled as a 64-bit integer, unsigned where signedness matters.
template <typename T>
SqlIntegerRange RangeOf()
{
    const std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // A signed type reaches one further below zero than above it: 127 and 128 for int8_t.
    const std::uint64_t maxNegative = std::numeric_limits<T>::is_signed ? maxPositive + 1 : 0;
    return SqlIntegerRange{maxPositive, maxNegative};
}

template <typename T>
void Write(SignedMagnitude in_value, void* io_target)
{
    // Two's complement: the negated magnitude has the value's bits.
    const std::uint64_t bits = in_value.m_isNegative ? 0 - in_value.m_magnitude : in_value.m_magnitude;
    // Narrowing keeps the low bytes: -1 becomes 64 one-bits and then 0xFF in one byte.
    const T value = static_cast<T>(bits);
    std::memcpy(io_target, &value, sizeof(T));
}

template <typename T>
SignedMagnitude Read(const void* in_value)
{
    T value;
    // Copied bytewise, so the source needs no particular alignment.
    std::memcpy(&value, in_value, sizeof(value));
    if constexpr (std::is_signed<T>::value)
    {
        if (value < 0)
        {
            // Through the unsigned type, so that the most negative value needs no special case.
            return SignedMagnitude{true, 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))};
        }
    }
    return SignedMagnitude{false, static_cast<std::uint64_t>(value)};
}

}  // namespace

int GetSqlIntegerWidth(TDWType in_sqlType)
{
    // The bytes that the larger of the two bounds takes.
    const SqlIntegerRange range = GetSqlIntegerRange(in_sqlType);
    const std::uint64_t bound =
        range.m_maxPositive > range.m_maxNegative ? range.m_maxPositive : range.m_maxNegative;
    int width = 1;
    // For a 4-byte signed type the bound less one is 0x7FFFFFFF; shifts by 8, 16 and 24 leave
    // something and a shift by 32 leaves nothing, so the width is 4. Stopping at 8 avoids a shift
    // by 64, which is undefined.
    while (width < 8 && 0 != (bound - 1) >> (8 * width))
    {
        ++width;
    }
    return width;
}

SignedMagnitude ReadSqlInteger(TDWType in_sqlType, const void* in_value)
{
    switch (in_sqlType)
    {
        case TDW_SQL_STINYINT:
            return Read<std::int8_t>(in_value);
        case TDW_SQL_UTINYINT:
            return Read<std::uint8_t>(in_value);
        case TDW_SQL_SSMALLINT:
            return Read<std::int16_t>(in_value);
        case TDW_SQL_USMALLINT:
            return Read<std::uint16_t>(in_value);
        case TDW_SQL_SINTEGER:
            return Read<std::int32_t>(in_value);
        case TDW_SQL_UINTEGER:
            return Read<std::uint32_t>(in_value);
        case TDW_SQL_SBIGINT:
            return Read<std::int64_t>(in_value);
        default:
            return Read<std::uint64_t>(in_value);
    }
}

SqlIntegerRange GetSqlIntegerRange(TDWType in_sqlType)
{
    switch (in_sqlType)
    {
        case TDW_SQL_STINYINT:
            return RangeOf<std::int8_t>();
        case TDW_SQL_UTINYINT:
            return RangeOf<std::uint8_t>();
        case TDW_SQL_SSMALLINT:
            return RangeOf<std::int16_t>();
        case TDW_SQL_USMALLINT:
            return RangeOf<std::uint16_t>();
        case TDW_SQL_SINTEGER:
            return RangeOf<std::int32_t>();
        case TDW_SQL_UINTEGER:
            return RangeOf<std::uint32_t>();
        case TDW_SQL_SBIGINT:
            return RangeOf<std::int64_t>();
        default:
            return RangeOf<std::uint64_t>();
    }
}

// Signed and unsigned types of one width share a case because their bit patterns are the same.
// Nothing is checked here: a magnitude of 300 written to a one-byte type would be stored as 44.
void WriteSqlInteger(TDWType in_sqlType, SignedMagnitude in_value, void* io_target)
{
    switch (in_sqlType)
    {
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return Write<std::uint8_t>(in_value, io_target);
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return Write<std::uint16_t>(in_value, io_target);
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
            return Write<std::uint32_t>(in_value, io_target);
        default:
            return Write<std::uint64_t>(in_value, io_target);
    }
}

// Each sign is checked against its own bound: for TDW_SQL_STINYINT -128 is stored, -129 is too
// small and 128 too large. An unsigned type has a negative bound of 0, so it refuses -1 but takes
// a zero marked negative. The return value tells whether the target was written.
bool StoreSqlInteger(TDWType in_sqlType, SignedMagnitude in_value, void* io_target,
                     IConversionListener& io_listener)
{
    const SqlIntegerRange range = GetSqlIntegerRange(in_sqlType);
    if (in_value.m_isNegative && in_value.m_magnitude > range.m_maxNegative)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return false;
    }
    if (!in_value.m_isNegative && in_value.m_magnitude > range.m_maxPositive)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return false;
    }
    WriteSqlInteger(in_sqlType, in_value, io_target);
    return true;
}

}  // namespace Support
}  // namespace Orlek
