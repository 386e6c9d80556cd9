/*
 * Resolves an error name to a code: a hit in Divero's table returns at once, and UNKNOWN passes
 * the name on to the base marshaller.
 */
#include "ServiceClients/Divero/DiveroErrorMarshaller.h"

#include "ServiceClients/Divero/DiveroErrors.h"

namespace Aws
{
namespace Client
{
AWSError<CoreErrors> DiveroErrorMarshaller::FindErrorByName(const char* in_exceptionName) const
{
    AWSError<CoreErrors> error = Aws::Divero::DiveroErrorMapper::GetErrorForName(in_exceptionName);
    if (error.GetErrorType() != CoreErrors::UNKNOWN)
    {
        return error;
    }
    return AWSErrorMarshaller::FindErrorByName(in_exceptionName);
}
}  // namespace Client
}  // namespace Aws
