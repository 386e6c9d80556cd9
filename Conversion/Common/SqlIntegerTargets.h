// The eight SQL integer types as targets: their ranges and how a value is stored.
#pragma once

#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;

// A whole number as its sign and magnitude, so that every integer type fits.
struct SignedMagnitude
{
    bool m_isNegative;
    std::uint64_t m_magnitude;
};

// The bounds of a SQL integer type: the largest positive magnitude and the
// largest negative magnitude (0 for the unsigned types).
struct SqlIntegerRange
{
    std::uint64_t m_maxPositive;
    std::uint64_t m_maxNegative;
};

SqlIntegerRange GetSqlIntegerRange(TDWType in_sqlType);

// The bytes a value of the SQL integer type takes.
int GetSqlIntegerWidth(TDWType in_sqlType);

// Reads a value of the SQL integer type as its sign and magnitude.
SignedMagnitude ReadSqlInteger(TDWType in_sqlType, const void* in_value);

// Stores the value in the target's width and signedness, or posts 22003
// (too small below the range, too large above it) and stores nothing.
bool StoreSqlInteger(TDWType in_sqlType, SignedMagnitude in_value, void* io_target,
                     IConversionListener& io_listener);

// Stores a value already known to fit.
void WriteSqlInteger(TDWType in_sqlType, SignedMagnitude in_value, void* io_target);

}  // namespace Support
}  // namespace Orlek
