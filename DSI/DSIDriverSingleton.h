#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{

class IDriver;

// The process's driver object and the chunk sizes copied from it, reachable
// without a handle. Start-up installs the driver; the holder does not own it.
class DSIDriverSingleton
{
public:
    static IDriver* GetDSIDriver();

    // With a driver: gives it the instance id, then copies its chunk sizes.
    // With null: clears the pointer; the chunk sizes keep their values.
    static void SetInstance(IDriver* in_driver, std::uint64_t in_instanceId);

    static std::int32_t m_maxRetrieveDataChunkSize;
    static std::int32_t m_maxPushParamDataChunkSize;
    static std::int32_t m_maxExtraRetrieveDataChunkSize;

private:
    static IDriver* s_dsiDriver;
};

}  // namespace DSI
}  // namespace Orlek
