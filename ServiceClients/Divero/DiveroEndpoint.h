// The host names of the Divero API.
#pragma once

#include <string>

namespace Aws
{
namespace Divero
{
namespace DiveroEndpoint
{
// "divero.", "dualstack." when asked, the region, the public domain suffix, and
// ".cn" for the two China regions. The region is not validated.
std::string ForRegion(const std::string& in_regionName, bool in_useDualStack = false);
}  // namespace DiveroEndpoint
}  // namespace Divero
}  // namespace Aws
