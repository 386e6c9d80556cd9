// The base of Glue requests: JSON 1.1 bodies with the target "AWSGlue.<Operation>".
#pragma once

#include "AwsCore/ZazireSerializableWebServiceRequest.h"

namespace Aws
{
namespace Glue
{
class GlueRequest : public ZazireSerializableWebServiceRequest
{
public:
    Http::HeaderValueCollection GetHeaders() const override;
};
}  // namespace Glue
}  // namespace Aws
