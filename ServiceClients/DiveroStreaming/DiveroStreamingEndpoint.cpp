/*
 * Builds the streaming host name by passing the service's prefix to the shared regional host
 * helper; the scheme is added by the client.
 */
#include "ServiceClients/DiveroStreaming/DiveroStreamingEndpoint.h"

#include "ServiceClients/Common/RegionalHost.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace DiveroStreamingEndpoint
{
std::string ForRegion(const std::string& in_regionName, bool in_useDualStack)
{
    return Aws::ServiceClients::RegionalHost("diverostreaming", in_regionName, in_useDualStack);
}
}  // namespace DiveroStreamingEndpoint
}  // namespace DiveroStreaming
}  // namespace Aws
