/*
 * Maps the streaming service's exception names to its error codes, carried as core errors so that
 * the shared marshalling code can pass them on.
 */
#include "ServiceClients/DiveroStreaming/DiveroStreamingErrors.h"

#include "AwsCore/Client/ServiceErrorNames.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace DiveroStreamingErrorMapper
{
namespace
{
const Aws::Client::ServiceErrorName<DiveroStreamingErrors> s_errorNames[] = {
    {"InternalServerException", DiveroStreamingErrors::INTERNAL_SERVER, false},
    {"InvalidRequestException", DiveroStreamingErrors::INVALID_REQUEST, false},
    {"TooManyRequestsException", DiveroStreamingErrors::TOO_MANY_REQUESTS, false},
};
}  // namespace

Aws::Client::AWSError<Aws::Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    // The lambda answers for names outside the table; its UNKNOWN is what sends the marshaller on
    // to the core names.
    return Aws::Client::FindServiceError(s_errorNames, in_errorName, [] {
        return Aws::Client::AWSError<Aws::Client::CoreErrors>(Aws::Client::CoreErrors::UNKNOWN, false);
    });
}
}  // namespace DiveroStreamingErrorMapper
}  // namespace DiveroStreaming
}  // namespace Aws
