// The message components of the shared driver services and of the credentials code.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace DriverSupport
{

// "DSMessages": the shared driver services.
const std::int32_t DS_COMPONENT_ID = 110;

}  // namespace DriverSupport
}  // namespace Orlek
