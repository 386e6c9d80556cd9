// A full memory fence on every running thread of the process, sent by one of them.
#pragma once

namespace Orlek
{
namespace Support
{

// Lets this process send the barrier; false where the system cannot, and then SendProcessBarrier
// is a fence of the caller only. Threads whose reads rely on the barrier, in place of a fence of
// their own, start only after it answered true.
bool RegisterProcessBarrier();

// Returns once every thread of the process running at the call has passed a full fence: a store one
// made before that point is visible to the caller's loads afterwards.
void SendProcessBarrier();

}  // namespace Support
}  // namespace Orlek
