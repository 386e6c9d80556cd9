/*
 * Starts from the headers that the concrete request supplies, then adds the content type and API
 * version that the streaming requests share.
 */
#include "ServiceClients/DiveroStreaming/DiveroStreamingRequest.h"

namespace Aws
{
namespace DiveroStreaming
{
Aws::Http::HeaderValueCollection DiveroStreamingRequest::GetHeaders() const
{
    Aws::Http::HeaderValueCollection headers = GetRequestSpecificHeaders();
    headers.emplace("content-type", "application/x-amz-json-1.1");
    headers.emplace("x-amz-api-version", "2018-03-20");
    return headers;
}
}  // namespace DiveroStreaming
}  // namespace Aws
