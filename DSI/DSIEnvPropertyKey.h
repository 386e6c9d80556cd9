#pragma once

#include "DSI/DSITypes.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

enum DSIEnvPropertyKey : std::int32_t
{
    DSI_ENV_OUTPUT_NTS = 1,
    DSI_ENV_MAX_DRIVER_CONNECTIONS = 2,
    DSI_ENV_ODBC_VERSION = 3,
    // Set by the ODBC layer; 3 makes catalog results take the schema-rowset shape.
    DSI_ENV_API = 4,
    DSI_ENV_APPLICATION_KEY = 5,
    DSI_ENV_PRIVATE_DRIVER_LOCATION = 6
};

}  // namespace DSI
}  // namespace Orlek
