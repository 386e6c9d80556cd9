// The AWS layer, started once for the test program.
#include "fakes/AwsCore/AwsApiEnvironment.h"

namespace
{
const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new Orlek::Fake::AwsApiEnvironment);
}  // namespace
