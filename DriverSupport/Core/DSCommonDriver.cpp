// The driver base of drivers on the shared services: it hands out their ODBC-layer hooks.
#include "DriverSupport/Core/DSCommonDriver.h"

#include "DriverSupport/Core/DSODBCSemantics.h"

namespace Orlek
{
namespace DriverSupport
{

DSI::ODBCSemantics* DSCommonDriver::CreateODBCSemantics()
{
    return new DSODBCSemantics();
}

}  // namespace DriverSupport
}  // namespace Orlek
