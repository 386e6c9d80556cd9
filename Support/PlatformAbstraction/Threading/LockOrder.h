// The rank of each kind of lock in the one order of taking (LockOrder.cpp).
#pragma once

#include "Support/LockRank.h"

#include <cstddef>

namespace Orlek
{
namespace Support
{
// The place of the kind in the order, outermost first: a thread takes a lock only when its place is
// after the place of every lock it holds.
std::size_t GetLockOrderPlace(LockRank in_rank);
}  // namespace Support
}  // namespace Orlek
