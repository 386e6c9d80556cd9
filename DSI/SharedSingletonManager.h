#pragma once

#include "Support/CriticalSection.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Counted start and stop of everything the data store interface shares
// across the process: settings, driver-manager description, driver object,
// thread pool, type services and encodings. Only the first Initialize and
// the matching last Uninitialize do work.
class SharedSingletonManager
{
public:
    // A first start-up that fails undoes what it installed and leaves the
    // count at 0, so that a later call starts again.
    static void Initialize(bool in_isServer);
    static void Uninitialize();

    // The number of Initialize calls not yet matched.
    static std::int32_t GetInitCount();

private:
    static void Startup(bool in_isServer);
    static void Teardown();
    static void LogVersions();
    static Support::CriticalSection& GetLock();

    static std::int32_t s_initCount;
    static bool s_isServer;
};

}  // namespace DSI
}  // namespace Orlek
