/*
 * Adds the JSON 1.1 content type and the operation's target to a request's own headers, for
 * example "AWSGlue.GetTables".
 */
#include "AwsCore/Glue/GlueRequest.h"

namespace Aws
{
namespace Glue
{
Http::HeaderValueCollection GlueRequest::GetHeaders() const
{
    Http::HeaderValueCollection headers = GetRequestSpecificHeaders();
    headers["content-type"] = "application/x-amz-json-1.1";
    headers["x-amz-target"] = std::string("AWSGlue.") + GetServiceRequestName();
    return headers;
}
}  // namespace Glue
}  // namespace Aws
