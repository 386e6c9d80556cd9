// The type services for the column tests: the column sizes of the standard types come from them.
#include "fakes/Support/TypeServicesEnvironment.h"

namespace
{

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new Orlek::Support::Fake::TypeServicesEnvironment());

}  // namespace
