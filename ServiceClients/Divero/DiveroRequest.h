// Base of every Divero API request: the JSON 1.1 headers shared by all
// operations around the operation's own target header.
#pragma once

#include "AwsCore/ZazireSerializableWebServiceRequest.h"

namespace Aws
{
namespace Divero
{
class DiveroRequest : public Aws::ZazireSerializableWebServiceRequest
{
public:
    virtual ~DiveroRequest() = default;

    Aws::Http::HeaderValueCollection GetHeaders() const override;
};
}  // namespace Divero
}  // namespace Aws
