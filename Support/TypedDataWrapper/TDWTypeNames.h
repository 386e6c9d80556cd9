// The enumerator names of the TDWType kinds.
#pragma once

#include "Support/TDWType.h"

namespace Orlek
{
namespace Support
{

// The enumerator's own name ("TDW_SQL_VARCHAR"), or null outside the enumeration.
const char* GetTDWTypeEnumeratorName(TDWType in_type);

}  // namespace Support
}  // namespace Orlek
