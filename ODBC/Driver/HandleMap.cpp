// The failure shared by every handle map.
#include "ODBC/Driver/HandleMap.h"

#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

void ThrowTooManyHandles()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_HANDLE_LIMIT_EXCEEDED, Support::ODBC_ERROR,
                                        MSG_KEY("TooManyHandles"), -1, -1));
}

}  // namespace ODBC
}  // namespace Orlek
