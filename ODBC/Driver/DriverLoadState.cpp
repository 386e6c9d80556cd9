// What the ODBC layer builds when the library is loaded, in one ordered unit.
#include "ODBC/Driver/DriverLoadState.h"

#include "Support/Platform.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// The platform lives from load to unload; nothing else in the process starts it.
class PlatformInitializer
{
public:
    PlatformInitializer() { Support::Platform::InitializePlatform(false); }
    ~PlatformInitializer() { Support::Platform::UninitializePlatform(); }

    PlatformInitializer(const PlatformInitializer&) = delete;
    PlatformInitializer& operator=(const PlatformInitializer&) = delete;
};

// Members are built in order and destroyed in reverse: the creation lock goes
// before the platform when the library's static objects are destroyed.
struct LoadState
{
    PlatformInitializer m_platform;
    Support::CriticalSection m_driverCreationLock{Support::LockRank::DRIVER_CREATION};
};

LoadState& GetLoadState()
{
    static LoadState s_state;
    return s_state;
}

// Builds the state when the library is loaded rather than at the first call.
[[maybe_unused]] const LoadState& s_loadState = GetLoadState();

}  // namespace

Support::CriticalSection& GetDriverCreationLock()
{
    return GetLoadState().m_driverCreationLock;
}

}  // namespace ODBC
}  // namespace Orlek
