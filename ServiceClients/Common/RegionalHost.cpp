/*
 * Builds the host name of a service from its prefix and region, and puts a scheme before an
 * endpoint that lacks one.
 */
#include "ServiceClients/Common/RegionalHost.h"

#include "AwsCore/Utils/HashingUtils.h"

namespace Aws
{
namespace ServiceClients
{
namespace
{
// Only hashes are compared; the two reference values are computed once, on the first call.
bool IsChinaRegion(const std::string& in_regionName)
{
    using Aws::Utils::HashingUtils;
    static const int CN_NORTH_1_HASH = HashingUtils::HashString("cn-north-1");
    static const int CN_NORTHWEST_1_HASH = HashingUtils::HashString("cn-northwest-1");
    int hash = HashingUtils::HashString(in_regionName.c_str());
    return hash == CN_NORTH_1_HASH || hash == CN_NORTHWEST_1_HASH;
}
}  // namespace

std::string RegionalHost(const char* in_hostPrefix, const std::string& in_regionName, bool in_useDualStack)
{
    // For example, "svc" and "us-east-1" with dual stack give
    // "svc.dualstack.us-east-1.amazonaws.com".
    std::string host(in_hostPrefix);
    host += '.';
    if (in_useDualStack)
    {
        host += "dualstack.";
    }
    host += in_regionName;
    host += PUBLIC_DOMAIN_SUFFIX;
    if (IsChinaRegion(in_regionName))
    {
        host += ".cn";
    }
    return host;
}

std::string EndpointWithScheme(const std::string& in_schemeText, const std::string& in_endpoint)
{
    if (in_endpoint.compare(0, 7, "http://") == 0 || in_endpoint.compare(0, 8, "https://") == 0)
    {
        return in_endpoint;
    }
    return in_schemeText + "://" + in_endpoint;
}
}  // namespace ServiceClients
}  // namespace Aws
