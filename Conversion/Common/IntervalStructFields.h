// The application's interval structure as the SQL-to-C rules fill it, and the SQL interval records they read.
#pragma once

#include "Conversion/Common/IntervalFields.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The SQLINTERVAL code of a single-field C interval (1 year, 2 month, 3 day,
// 4 hour, 5 minute, 6 second), 0 for any other C type.
int GetSingleFieldIntervalCode(TDWType in_cType);

// Whether the C type is one of the seven multi-field intervals, which no
// number converts to.
bool IsMultiFieldCInterval(TDWType in_cType);

// Clears the whole structure and sets its interval type and sign. A null
// target is left alone.
void StartSingleFieldInterval(void* io_target, int in_code, bool in_isNegative);

// Stores the value in the one field the code names (year, month, day, hour,
// minute or second); the second's fraction is stored apart.
void SetSingleFieldValue(void* io_target, int in_code, std::uint32_t in_value);
void SetIntervalFraction(void* io_target, std::uint32_t in_fraction);

// The C interval type of the same kind as a SQL interval type.
TDWType GetCIntervalOfSqlInterval(TDWType in_sqlType);

// The SQLINTERVAL code of any C interval type (SQL_IS_YEAR ... SQL_IS_MINUTE_TO_SECOND).
int GetCIntervalCode(TDWType in_cType);

// Reads every field of the SQL interval type's record, its fraction (0 for a
// type without seconds) and its sign; the fields it does not hold read as 0.
void ReadSqlInterval(TDWType in_sqlType, const void* in_record, IntervalFields& out_fields);

// Clears the whole structure and writes the C type's code, the sign and the
// fields the type owns (the fraction with the seconds), each cut to 32 bits.
// A null target is left alone.
void WriteCInterval(TDWType in_cType, const IntervalFields& in_fields, void* io_target);

}  // namespace Support
}  // namespace Orlek
