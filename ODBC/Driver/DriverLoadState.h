// What the ODBC layer builds when the library is loaded.
#pragma once

#include "Support/CriticalSection.h"

namespace Orlek
{
namespace ODBC
{

// Guards the creation of the driver singleton only.
Support::CriticalSection& GetDriverCreationLock();

}  // namespace ODBC
}  // namespace Orlek
