// The application's interval structure, as the SQL-to-C rules fill a single-field interval.
#pragma once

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

}  // namespace Support
}  // namespace Orlek
