// The process-wide services of this program, in the order the driver sets them up: platform and product
// values, type services, then the AWS layer.
#include "fakes/AwsCore/AwsApiEnvironment.h"
#include "fakes/DriverSupport/PlatformEnvironment.h"
#include "fakes/Support/TypeServicesEnvironment.h"

namespace
{
// One translation unit, so the registration order (and so the set-up order) is defined.
const ::testing::Environment* const s_platform =
    ::testing::AddGlobalTestEnvironment(new Orlek::Fake::PlatformEnvironment());
const ::testing::Environment* const s_typeServices =
    ::testing::AddGlobalTestEnvironment(new Orlek::Support::Fake::TypeServicesEnvironment());
const ::testing::Environment* const s_awsApi =
    ::testing::AddGlobalTestEnvironment(new Orlek::Fake::AwsApiEnvironment());
}  // namespace
