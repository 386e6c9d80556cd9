#pragma once

#include "AwsCore/ZazireWebServiceRequest.h"

namespace Aws
{
// A request whose body is the text its SerializePayload writes.
class ZazireSerializableWebServiceRequest : public ZazireWebServiceRequest
{
public:
    std::shared_ptr<Aws::IOStream> GetBody() const override;
    virtual Aws::String SerializePayload() const = 0;
};
}  // namespace Aws
