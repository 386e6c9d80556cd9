// The size of the value record of each fixed-size SQL type.
#pragma once

#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The length a fixed-size SQL value is created with; 0 for the character and
// binary types and for the types that hold no value.
std::uint32_t CToSqlValueSize(TDWType in_sqlType);

// CHAR to WLONGVARCHAR.
inline bool IsSqlCharacterType(TDWType in_sqlType)
{
    return in_sqlType >= TDW_SQL_CHAR && in_sqlType <= TDW_SQL_WLONGVARCHAR;
}

// STINYINT to UBIGINT.
inline bool IsSqlIntegerType(TDWType in_sqlType)
{
    return in_sqlType >= TDW_SQL_STINYINT && in_sqlType <= TDW_SQL_UBIGINT;
}

}  // namespace Support
}  // namespace Orlek
