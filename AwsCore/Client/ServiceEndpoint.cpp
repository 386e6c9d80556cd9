/*
 * Derives the signing region and the request URI of a service client from one configuration. The
 * default host takes its region from SigningRegion, so host and signature agree; an overriding
 * endpoint leaves the signing region unchanged.
 */
#include "AwsCore/Client/ServiceEndpoint.h"

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Utils/Environment.h"

namespace Aws
{
namespace Client
{
std::string SigningRegion(const ClientConfiguration& in_configuration)
{
    return in_configuration.region.empty() ? std::string("us-east-1") : in_configuration.region;
}

Http::URI ResolveServiceEndpoint(const ClientConfiguration& in_configuration, const char* in_service,
                                 const char* in_environmentVariable)
{
    std::string endpoint = in_configuration.endpointOverride;
    if (endpoint.empty() && in_environmentVariable)
    {
        endpoint = Environment::GetEnv(in_environmentVariable);
    }
    if (endpoint.empty())
    {
        const std::string region = SigningRegion(in_configuration);
        endpoint = std::string(in_service) + "." + region + ".amazonaws.com";
        // A region shorter than three characters simply fails to match; "cn-north-1" with service
        // "glue" gives "glue.cn-north-1.amazonaws.com.cn".
        if (region.compare(0, 3, "cn-") == 0)
        {
            endpoint += ".cn";
        }
    }
    // Tested last so that it covers an endpoint from any of the sources above.
    if (endpoint.find("://") == std::string::npos)
    {
        endpoint = std::string(Http::SchemeMapper::ToString(in_configuration.scheme)) + "://" + endpoint;
    }
    return Http::URI(endpoint);
}
}  // namespace Client
}  // namespace Aws
