#include "ServiceClients/Divero/DiveroErrors.h"

#include "AwsCore/Utils/HashingUtils.h"

namespace Aws
{
namespace Divero
{
namespace DiveroErrorMapper
{
Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    using Aws::Utils::HashingUtils;
    // Computed once; a name is then matched by one hash computation and integer comparisons.
    static const int OPERATION_TIMEOUT_HASH = HashingUtils::HashString("OperationTimeoutException");
    static const int INTERNAL_SERVER_HASH = HashingUtils::HashString("InternalServerException");
    static const int TOO_MANY_REQUESTS_HASH = HashingUtils::HashString("TooManyRequestsException");
    static const int INTERNAL_SERVICE_HASH = HashingUtils::HashString("InternalServiceException");
    static const int INVALID_INPUT_HASH = HashingUtils::HashString("InvalidInputException");
    static const int ENTITY_NOT_FOUND_HASH = HashingUtils::HashString("EntityNotFoundException");
    static const int INVALID_REQUEST_HASH = HashingUtils::HashString("InvalidRequestException");

    int hash = HashingUtils::HashString(in_errorName == nullptr ? "" : in_errorName);
    DiveroErrors code = DiveroErrors::UNKNOWN;
    if (hash == OPERATION_TIMEOUT_HASH)
    {
        code = DiveroErrors::OPERATION_TIMEOUT;
    }
    else if (hash == INTERNAL_SERVER_HASH)
    {
        code = DiveroErrors::INTERNAL_SERVER;
    }
    else if (hash == TOO_MANY_REQUESTS_HASH)
    {
        code = DiveroErrors::TOO_MANY_REQUESTS;
    }
    else if (hash == INTERNAL_SERVICE_HASH)
    {
        code = DiveroErrors::INTERNAL_SERVICE;
    }
    else if (hash == INVALID_INPUT_HASH)
    {
        code = DiveroErrors::INVALID_INPUT;
    }
    else if (hash == ENTITY_NOT_FOUND_HASH)
    {
        code = DiveroErrors::ENTITY_NOT_FOUND;
    }
    else if (hash == INVALID_REQUEST_HASH)
    {
        code = DiveroErrors::INVALID_REQUEST;
    }
    return Aws::Client::AWSError<Aws::Client::CoreErrors>(static_cast<Aws::Client::CoreErrors>(code), false);
}
}  // namespace DiveroErrorMapper
}  // namespace Divero
}  // namespace Aws
