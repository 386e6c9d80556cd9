#include "AwsCore/Glue/GlueErrors.h"

#include <cstring>

namespace Aws
{
namespace Glue
{
namespace GlueErrorMapper
{
namespace
{
struct GlueErrorName
{
    const char* name;
    GlueErrors type;
    bool retryable;
};

const GlueErrorName s_glueErrorNames[] = {
    {"EntityNotFoundException", GlueErrors::ENTITY_NOT_FOUND, false},
    {"FederationSourceException", GlueErrors::FEDERATION_SOURCE, false},
    {"FederationSourceRetryableException", GlueErrors::FEDERATION_SOURCE_RETRYABLE, true},
    {"GlueEncryptionException", GlueErrors::GLUE_ENCRYPTION, false},
    {"InternalServiceException", GlueErrors::INTERNAL_SERVICE, true},
    {"InvalidInputException", GlueErrors::INVALID_INPUT, false},
    {"InvalidStateException", GlueErrors::INVALID_STATE, false},
    {"OperationTimeoutException", GlueErrors::OPERATION_TIMEOUT, true},
    {"ResourceNotReadyException", GlueErrors::RESOURCE_NOT_READY, false},
};
}  // namespace

Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName)
{
    if (in_errorName)
    {
        for (const GlueErrorName& entry : s_glueErrorNames)
        {
            if (std::strcmp(entry.name, in_errorName) == 0)
            {
                return Client::AWSError<Client::CoreErrors>(static_cast<Client::CoreErrors>(entry.type),
                                                            entry.retryable);
            }
        }
    }
    return Client::CoreErrorsMapper::GetErrorForName(in_errorName);
}
}  // namespace GlueErrorMapper

Client::AWSError<Client::CoreErrors> GlueErrorMarshaller::FindErrorByName(const char* in_errorName) const
{
    return GlueErrorMapper::GetErrorForName(in_errorName);
}
}  // namespace Glue
}  // namespace Aws
