/*
 * Translates the error names in Glue's answers into codes and retry flags. The marshaller's
 * override passes each name to the mapper, which searches Glue's table first and falls back to the
 * core errors, so a name found in both would take Glue's entry.
 */
#include "AwsCore/Glue/GlueErrors.h"

#include "AwsCore/Client/ServiceErrorNames.h"

namespace Aws
{
namespace Glue
{
namespace GlueErrorMapper
{
namespace
{
// The codes lie above SERVICE_EXTENSION_START_RANGE, which keeps them distinct when they travel
// cast to CoreErrors.
const Client::ServiceErrorName<GlueErrors> s_glueErrorNames[] = {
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
    // The lambda runs only when the table has no match, or for a null name, which it passes on
    // unchanged.
    return Client::FindServiceError(s_glueErrorNames, in_errorName,
                                    [in_errorName] { return Client::CoreErrorsMapper::GetErrorForName(in_errorName); });
}
}  // namespace GlueErrorMapper

Client::AWSError<Client::CoreErrors> GlueErrorMarshaller::FindErrorByName(const char* in_errorName) const
{
    return GlueErrorMapper::GetErrorForName(in_errorName);
}
}  // namespace Glue
}  // namespace Aws
