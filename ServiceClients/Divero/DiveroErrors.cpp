/*
 * Turns a Divero exception name into an error code. The code travels as a CoreErrors value, and
 * DiveroClient's operations convert it to DiveroErrors for the caller.
 */
#include "ServiceClients/Divero/DiveroErrors.h"

#include "AwsCore/Client/ServiceErrorNames.h"

namespace Aws
{
namespace Divero
{
namespace DiveroErrorMapper
{
namespace
{
// The two similar names stay distinct: InternalServerException gives 130 and
// InternalServiceException 131. Position carries no meaning here, because each row names its code.
const Aws::Client::ServiceErrorName<DiveroErrors> s_errorNames[] = {
    {"OperationTimeoutException", DiveroErrors::OPERATION_TIMEOUT, false},
    {"InternalServerException", DiveroErrors::INTERNAL_SERVER, false},
    {"TooManyRequestsException", DiveroErrors::TOO_MANY_REQUESTS, false},
    {"InternalServiceException", DiveroErrors::INTERNAL_SERVICE, false},
    {"InvalidInputException", DiveroErrors::INVALID_INPUT, false},
    {"EntityNotFoundException", DiveroErrors::ENTITY_NOT_FOUND, false},
    {"InvalidRequestException", DiveroErrors::INVALID_REQUEST, false},
};
}  // namespace

Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    return Aws::Client::FindServiceError(s_errorNames, in_errorName, [] {
        return Aws::Client::AWSError<Aws::Client::CoreErrors>(Aws::Client::CoreErrors::UNKNOWN, false);
    });
}
}  // namespace DiveroErrorMapper
}  // namespace Divero
}  // namespace Aws
