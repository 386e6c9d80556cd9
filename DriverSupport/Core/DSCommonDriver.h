// The driver base of drivers on the shared services: it hands out their ODBC-layer hooks.
#pragma once

#include "DSI/DSIDriver.h"

namespace Orlek
{
namespace DriverSupport
{

class DSCommonDriver : public DSI::DSIDriver
{
public:
    // A new DSODBCSemantics, owned by the caller.
    DSI::ODBCSemantics* CreateODBCSemantics() override;
};

}  // namespace DriverSupport
}  // namespace Orlek
