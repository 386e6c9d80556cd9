// The platform services and the product values every test of this program needs, set up as the driver does at
// entry.
#include "fakes/DriverSupport/PlatformEnvironment.h"

namespace
{
const ::testing::Environment* const s_platform =
    ::testing::AddGlobalTestEnvironment(new Orlek::Fake::PlatformEnvironment());
}  // namespace
