/*
 * Builds the Divero host name by handing the service prefix, region and dual-stack choice to the
 * shared RegionalHost helper.
 */
#include "ServiceClients/Divero/DiveroEndpoint.h"

#include "ServiceClients/Common/RegionalHost.h"

namespace Aws
{
namespace Divero
{
namespace DiveroEndpoint
{
std::string ForRegion(const std::string& in_regionName, bool in_useDualStack)
{
    return Aws::ServiceClients::RegionalHost("divero", in_regionName, in_useDualStack);
}
}  // namespace DiveroEndpoint
}  // namespace Divero
}  // namespace Aws
