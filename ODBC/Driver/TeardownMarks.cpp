// A teardown's marks on the handles it is about to release or reset.
#include "ODBC/Driver/TeardownMarks.h"

namespace Orlek
{
namespace ODBC
{

const std::chrono::seconds TeardownMarks::WAIT_LIMIT(120);
const std::chrono::milliseconds TeardownMarks::CONNECTION_LOCK_WAIT(1000);

thread_local HandleSlot* TeardownMarks::t_frameSlot = nullptr;

TeardownMarks::~TeardownMarks()
{
    for (const HandleSlots::Mark& mark : m_marks)
    {
        HandleSlots::CancelClose(mark);
    }
}

bool TeardownMarks::Mark(void* in_handle, HandleType in_type)
{
    HandleSlots::Mark mark;
    if (!HandleSlots::BeginClose(HandleSlots::Get().Find(in_handle), in_type, mark))
    {
        return false;
    }
    m_marks.push_back(mark);
    return true;
}

bool TeardownMarks::AwaitCallsUnderWay()
{
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (const HandleSlots::Mark& mark : m_marks)
    {
        const std::uint32_t ownHolds = (mark.m_slot == t_frameSlot) ? 1 : 0;
        if (!HandleSlots::AwaitOthers(mark, ownHolds, deadline))
        {
            return false;
        }
    }
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
