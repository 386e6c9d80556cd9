/*
 * Keeps the process-wide driver pointer and three chunk sizes copied from the driver's properties,
 * so that they can be read without a property lookup. SetInstance has to run after the driver has
 * its final property values, since later changes to them are not copied.
 */
#include "DSI/DSIDriverSingleton.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IDriver.h"

namespace Orlek
{
namespace DSI
{

// Constant-initialised: no dependency on the order of other units' globals.
IDriver* DSIDriverSingleton::s_dsiDriver = nullptr;
// 0xFFFC is 65532; the three sizes hold this value until a driver is installed.
std::int32_t DSIDriverSingleton::m_maxRetrieveDataChunkSize = 0xFFFC;
std::int32_t DSIDriverSingleton::m_maxPushParamDataChunkSize = 0xFFFC;
std::int32_t DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize = 0xFFFC;

IDriver* DSIDriverSingleton::GetDSIDriver()
{
    return s_dsiDriver;
}

void DSIDriverSingleton::SetInstance(IDriver* in_driver, std::uint64_t in_instanceId)
{
    s_dsiDriver = in_driver;
    if (nullptr == in_driver)
    {
        return;
    }
    in_driver->SetInstanceID(in_instanceId);
    m_maxRetrieveDataChunkSize =
        in_driver->GetProperty(DSI_DRIVER_MAX_RETRIEVE_DATA_CHUNK_SIZE)->GetInt32Value();
    m_maxPushParamDataChunkSize =
        in_driver->GetProperty(DSI_DRIVER_MAX_PUSH_PARAM_DATA_CHUNK_SIZE)->GetInt32Value();
    m_maxExtraRetrieveDataChunkSize =
        in_driver->GetProperty(DSI_DRIVER_MAX_EXTRA_RETRIEVE_DATA_CHUNK_SIZE)->GetInt32Value();
}

}  // namespace DSI
}  // namespace Orlek
