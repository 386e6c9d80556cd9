// The Debug build's check of the lock order: each thread keeps the locks it holds, and taking a lock
// whose rank is not above every held one stops the process, naming both locks and where each was taken.
#pragma once

#include "Support/LockRank.h"

namespace Orlek
{
namespace Support
{
namespace LockOrderCheck
{
// Before a wait for in_lock: stops the process if the thread holds another lock of the same or a later
// rank. Entering a lock the thread holds already never waits, and passes.
void CheckOrder(const void* in_lock, LockRank in_rank, const char* in_file, int in_line);

// After the thread entered in_lock, by a wait or a try.
void NoteEntered(const void* in_lock, LockRank in_rank, const char* in_file, int in_line);

// As the thread leaves in_lock once.
void NoteLeft(const void* in_lock);
}  // namespace LockOrderCheck
}  // namespace Support
}  // namespace Orlek
