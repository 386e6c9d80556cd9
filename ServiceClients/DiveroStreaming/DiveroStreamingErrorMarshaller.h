// Reads the result-streaming endpoint's error names into the streaming client's error codes.
#pragma once

#include "AwsCore/Client/AWSErrorMarshaller.h"

namespace Aws
{
namespace Client
{
class DiveroStreamingErrorMarshaller : public JsonErrorMarshaller
{
public:
    AWSError<CoreErrors> FindErrorByName(const char* in_exceptionName) const override;
};
}  // namespace Client
}  // namespace Aws
