/*
 * Turns a request's serialized payload into a readable body stream; an empty payload gives null,
 * meaning no body.
 */
#include "AwsCore/ZazireSerializableWebServiceRequest.h"

#include <sstream>

namespace Aws
{
std::shared_ptr<Aws::IOStream> ZazireSerializableWebServiceRequest::GetBody() const
{
    const Aws::String payload = SerializePayload();
    if (payload.empty())
    {
        return nullptr;
    }
    return std::make_shared<std::stringstream>(payload);
}
}  // namespace Aws
