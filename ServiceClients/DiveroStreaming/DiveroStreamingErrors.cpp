#include "ServiceClients/DiveroStreaming/DiveroStreamingErrors.h"

#include "AwsCore/Utils/HashingUtils.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace DiveroStreamingErrorMapper
{
Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    using Aws::Utils::HashingUtils;
    static const int INTERNAL_SERVER_HASH = HashingUtils::HashString("InternalServerException");
    static const int INVALID_REQUEST_HASH = HashingUtils::HashString("InvalidRequestException");
    static const int TOO_MANY_REQUESTS_HASH = HashingUtils::HashString("TooManyRequestsException");

    int hash = HashingUtils::HashString(in_errorName == nullptr ? "" : in_errorName);
    DiveroStreamingErrors code = DiveroStreamingErrors::UNKNOWN;
    if (hash == INTERNAL_SERVER_HASH)
    {
        code = DiveroStreamingErrors::INTERNAL_SERVER;
    }
    else if (hash == INVALID_REQUEST_HASH)
    {
        code = DiveroStreamingErrors::INVALID_REQUEST;
    }
    else if (hash == TOO_MANY_REQUESTS_HASH)
    {
        code = DiveroStreamingErrors::TOO_MANY_REQUESTS;
    }
    return Aws::Client::AWSError<Aws::Client::CoreErrors>(static_cast<Aws::Client::CoreErrors>(code), false);
}
}  // namespace DiveroStreamingErrorMapper
}  // namespace DiveroStreaming
}  // namespace Aws
