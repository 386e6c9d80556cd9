// Base of the result-streaming requests: the headers of the streaming endpoint.
#pragma once

#include "AwsCore/ZazireSerializableWebServiceRequest.h"

namespace Aws
{
namespace DiveroStreaming
{
class DiveroStreamingRequest : public Aws::ZazireSerializableWebServiceRequest
{
public:
    virtual ~DiveroStreamingRequest() = default;

    Aws::Http::HeaderValueCollection GetHeaders() const override;
};
}  // namespace DiveroStreaming
}  // namespace Aws
