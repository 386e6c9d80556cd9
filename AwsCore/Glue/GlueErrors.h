// The errors a Glue call can end with: the core errors with their numbers, then Glue's own.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace Glue
{
enum class GlueErrors
{
    AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)

    ENTITY_NOT_FOUND = static_cast<int>(Client::CoreErrors::SERVICE_EXTENSION_START_RANGE) + 1,
    FEDERATION_SOURCE,
    FEDERATION_SOURCE_RETRYABLE,
    GLUE_ENCRYPTION,
    INTERNAL_SERVICE,
    INVALID_INPUT,
    INVALID_STATE,
    OPERATION_TIMEOUT,
    RESOURCE_NOT_READY
};

namespace GlueErrorMapper
{
// Glue's own error of a name; a core error (UNKNOWN when the name is not known) otherwise.
Client::AWSError<Client::CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace GlueErrorMapper

// Reads Glue's JSON error answers, knowing Glue's own error names.
class GlueErrorMarshaller : public Client::JsonErrorMarshaller
{
public:
    Client::AWSError<Client::CoreErrors> FindErrorByName(const char* in_errorName) const override;
};
}  // namespace Glue
}  // namespace Aws
