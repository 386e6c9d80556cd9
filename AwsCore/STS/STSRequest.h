// The base of STS requests: query-protocol form bodies.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AwsCore/ZazireSerializableWebServiceRequest.h"

namespace Aws
{
namespace STS
{
class STSRequest : public ZazireSerializableWebServiceRequest
{
public:
    Http::HeaderValueCollection GetHeaders() const override;

    // "Action=<name>&<parameters>&Version=2011-06-15", every name and value URL-encoded.
    Aws::String SerializePayload() const override;

protected:
    // The request's own parameters, in order.
    virtual std::vector<std::pair<std::string, std::string>> GetParameters() const = 0;
};
}  // namespace STS
}  // namespace Aws
