// Reads the Divero service's error names into the client's error codes.
#pragma once

#include "AwsCore/Client/AWSErrorMarshaller.h"

namespace Aws
{
namespace Client
{
class DiveroErrorMarshaller : public JsonErrorMarshaller
{
public:
    // The service's own names first, the core names otherwise.
    AWSError<CoreErrors> FindErrorByName(const char* in_exceptionName) const override;
};
}  // namespace Client
}  // namespace Aws
