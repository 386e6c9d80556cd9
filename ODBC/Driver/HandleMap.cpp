// What the handle maps do out of line: the failure they share, and an environment's mapping.
#include "ODBC/Driver/HandleMaps.h"

#include "ODBC/Environment/Environment.h"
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

void* EnvironmentHandleMap::AddEnvironment(Environment* in_environment)
{
    void* handle = GenerateHandle();
    in_environment->SetHandle(handle);
    AddUnderHandle(handle, in_environment);
    return handle;
}

}  // namespace ODBC
}  // namespace Orlek
