/*
 * Supplies the default hooks: each call allocates a new object, and ServerSemantics also receives
 * the driver.
 */
#include "DSI/IDriver.h"

#include "DSI/ODBCSemantics.h"

namespace Orlek
{
namespace DSI
{

ODBCSemantics* IDriver::CreateODBCSemantics()
{
    return new ODBCSemantics();
}

ServerSemantics* IDriver::CreateServerSemantics()
{
    return new ServerSemantics(this);
}

}  // namespace DSI
}  // namespace Orlek
