// SQL character values holding bare interval text into SQL intervals.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

// P: char* or wchar_t*; t: the target interval type.
ORLEK_SQLTOSQL_CLASS(CharToIntervalCvt, (typename P, TDWType t), SSU_CHARACTER_INTERVAL)

}  // namespace Support
}  // namespace Orlek
