// The test library's look-up of its host's witness of cancels; the shipped library has none.
#pragma once

namespace Orlek
{
namespace Support
{
namespace Fake
{

// Installs the witness the running program exports as "Orlek_cancelWitness", or none when it exports
// none; at the driver's start-up, before any handle exists.
void InstallHostCancelWitness();

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
