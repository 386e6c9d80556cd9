// The type services for the typed-value tests.
#include "fakes/Support/TypeServicesEnvironment.h"

namespace
{

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new Orlek::Support::Fake::TypeServicesEnvironment());

}  // namespace
