// Host names of AWS services by region and endpoint overrides, shared by the Divero API and
// streaming clients.
#pragma once

#include <string>

namespace Aws
{
namespace ServiceClients
{
// The public domain suffix that follows the region in every host name.
constexpr const char* PUBLIC_DOMAIN_SUFFIX = ".amazonaws.com";

// "<prefix>.", "dualstack." when asked, the region, the public domain suffix,
// and ".cn" when the region's hash is that of "cn-north-1" or "cn-northwest-1".
std::string RegionalHost(const char* in_hostPrefix, const std::string& in_regionName, bool in_useDualStack);

// An endpoint that begins with "http://" or "https://" (exactly, case-sensitive) as it stands;
// any other text after the scheme text and "://".
std::string EndpointWithScheme(const std::string& in_schemeText, const std::string& in_endpoint);
}  // namespace ServiceClients
}  // namespace Aws
