// The destroyer's wait for the calls that still hold an object.
#include "ODBC/Driver/HandleHolds.h"

#include <chrono>
#include <thread>

namespace Orlek
{
namespace ODBC
{

namespace
{

// A hold is mostly a short call that ends within a few yields; a cancel
// still sending its stop request may keep one for seconds.
const int YIELDS_BEFORE_SLEEPING = 64;
const std::chrono::microseconds SLEEP_BETWEEN_LOOKS(500);

}  // namespace

void HandleHolds::AwaitOthers(std::uint32_t in_ownHolds) const
{
    for (int looks = 0; in_ownHolds != m_count.load(std::memory_order_acquire); ++looks)
    {
        if (looks < YIELDS_BEFORE_SLEEPING)
        {
            std::this_thread::yield();
        }
        else
        {
            std::this_thread::sleep_for(SLEEP_BETWEEN_LOOKS);
        }
    }
}

}  // namespace ODBC
}  // namespace Orlek
