// Where the layer's own service clients send their requests.
#pragma once

#include <string>

#include "AwsCore/Http/URI.h"

namespace Aws
{
namespace Client
{
struct ClientConfiguration;

// The configuration's region, or "us-east-1" when it names none.
std::string SigningRegion(const ClientConfiguration& in_configuration);

// The configuration's endpoint override; else the value of the environment variable when one is named and
// set; else the regional host "<service>.<region>.amazonaws.com" (with ".cn" in the China regions). A text
// without "://" gets the configured scheme.
Http::URI ResolveServiceEndpoint(const ClientConfiguration& in_configuration, const char* in_service,
                                 const char* in_environmentVariable);
}  // namespace Client
}  // namespace Aws
