#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{

class IDriver;

// Supplied by the data source and resolved at the final link: sets the
// instance id, prepares the data source's product settings and returns a new
// driver object (derived from DSIDriver) that the caller owns. Never null.
IDriver* DSIDriverFactory(std::uint64_t& out_instanceId);

}  // namespace DSI
}  // namespace Orlek
