// The host names of the Divero result-streaming endpoint.
#pragma once

#include <string>

namespace Aws
{
namespace DiveroStreaming
{
namespace DiveroStreamingEndpoint
{
// "diverostreaming.", "dualstack." when asked, the region, the public domain
// suffix, and ".cn" for the two China regions.
std::string ForRegion(const std::string& in_regionName, bool in_useDualStack = false);
}  // namespace DiveroStreamingEndpoint
}  // namespace DiveroStreaming
}  // namespace Aws
