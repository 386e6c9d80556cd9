#include "ServiceClients/Divero/DiveroErrors.h"

#include <cstring>

namespace Aws
{
namespace Divero
{
namespace DiveroErrorMapper
{
namespace
{
struct ErrorName
{
    const char* name;
    DiveroErrors code;
};

// Matched by the whole name: a different name that merely hashes alike is unknown.
const ErrorName s_errorNames[] = {
    {"OperationTimeoutException", DiveroErrors::OPERATION_TIMEOUT},
    {"InternalServerException", DiveroErrors::INTERNAL_SERVER},
    {"TooManyRequestsException", DiveroErrors::TOO_MANY_REQUESTS},
    {"InternalServiceException", DiveroErrors::INTERNAL_SERVICE},
    {"InvalidInputException", DiveroErrors::INVALID_INPUT},
    {"EntityNotFoundException", DiveroErrors::ENTITY_NOT_FOUND},
    {"InvalidRequestException", DiveroErrors::INVALID_REQUEST},
};
}  // namespace

Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    DiveroErrors code = DiveroErrors::UNKNOWN;
    for (const ErrorName& entry : s_errorNames)
    {
        if (in_errorName != nullptr && std::strcmp(entry.name, in_errorName) == 0)
        {
            code = entry.code;
            break;
        }
    }
    return Aws::Client::AWSError<Aws::Client::CoreErrors>(static_cast<Aws::Client::CoreErrors>(code), false);
}
}  // namespace DiveroErrorMapper
}  // namespace Divero
}  // namespace Aws
