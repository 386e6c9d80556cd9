// The test library's look-up of its host's witness of cancels; the shipped library has none.
#include "fakes/Support/HostCancelWitness.h"

#include "Support/CancelWitness.h"

#include <dlfcn.h>

namespace Orlek
{
namespace Support
{
namespace Fake
{

void InstallHostCancelWitness()
{
    orlek_cancel_witness* witness = nullptr;
    void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (nullptr != self)
    {
        witness = static_cast<orlek_cancel_witness*>(::dlsym(self, "Orlek_cancelWitness"));
        ::dlclose(self);
    }
    CancelWitness::Install(witness);
}

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
