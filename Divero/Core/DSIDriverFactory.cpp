// The data source entry of the shared library; test programs link the fake data source's instead.
#include "DSI/DSIDriverFactory.h"

#include "Divero/Core/AODriver.h"

namespace Orlek
{
namespace DSI
{
IDriver* DSIDriverFactory(std::uint64_t& out_instanceId)
{
    return Divero::CreateDiveroDriver(out_instanceId);
}
}  // namespace DSI
}  // namespace Orlek
