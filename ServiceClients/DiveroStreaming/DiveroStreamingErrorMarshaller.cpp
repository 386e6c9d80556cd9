/*
 * Resolves an error name against the streaming service's table first and the core names second.
 */
#include "ServiceClients/DiveroStreaming/DiveroStreamingErrorMarshaller.h"

#include "ServiceClients/DiveroStreaming/DiveroStreamingErrors.h"

namespace Aws
{
namespace Client
{
AWSError<CoreErrors> DiveroStreamingErrorMarshaller::FindErrorByName(const char* in_exceptionName) const
{
    AWSError<CoreErrors> error =
        Aws::DiveroStreaming::DiveroStreamingErrorMapper::GetErrorForName(in_exceptionName);
    // UNKNOWN here means only that the service's table lacks the name.
    if (error.GetErrorType() != CoreErrors::UNKNOWN)
    {
        return error;
    }
    return AWSErrorMarshaller::FindErrorByName(in_exceptionName);
}
}  // namespace Client
}  // namespace Aws
