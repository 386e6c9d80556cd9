#include "ServiceClients/Divero/DiveroRequest.h"

namespace Aws
{
namespace Divero
{
Aws::Http::HeaderValueCollection DiveroRequest::GetHeaders() const
{
    Aws::Http::HeaderValueCollection headers = GetRequestSpecificHeaders();
    // Neither header replaces one that the operation already set.
    headers.emplace("content-type", "application/x-amz-json-1.1");
    headers.emplace("x-amz-api-version", "2016-04-27");
    return headers;
}
}  // namespace Divero
}  // namespace Aws
