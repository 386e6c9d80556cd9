// The Divero environment.
#include "Divero/Core/AOEnvironment.h"

#include "DSI/IDriver.h"
#include "Divero/AOLogging.h"
#include "Divero/Core/AOConnection.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
namespace
{
// Creates connections for the driver and records each entry into the environment, its construction
// and destruction included, in the trace and in the driver's log. The log is fetched through the
// parent driver on each entry, so the driver must still be alive when the environment is
// destroyed.
#define AO_ENVIRONMENT_ENTRANCE(function)                                              \
    do                                                                                 \
    {                                                                                  \
        ORLEK_TRACE(4, "Core/AOEnvironment");                                          \
        AO_LOG_ENTRANCE(GetParentDriver()->GetDriverLog(), "AOEnvironment", function); \
    } while (0)
}  // namespace

AOEnvironment::AOEnvironment(DSI::IDriver* in_driver) : DSIEnvironment(in_driver)
{
    AO_ENVIRONMENT_ENTRANCE("AOEnvironment");
}

AOEnvironment::~AOEnvironment()
{
    AO_ENVIRONMENT_ENTRANCE("~AOEnvironment");
}

DSI::IConnection* AOEnvironment::CreateConnection()
{
    AO_ENVIRONMENT_ENTRANCE("CreateConnection");
    // Nothing here keeps the pointer, so releasing the connection is left to the caller.
    return new AOConnection(this);
}
}  // namespace Divero
}  // namespace Orlek
