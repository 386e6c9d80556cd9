// A teardown's marks on the handles it is about to release or reset.
#include "ODBC/Driver/TeardownMarks.h"

#include <algorithm>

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
    return MarkAll({{in_handle, in_type}});
}

bool TeardownMarks::MarkAll(const std::vector<Handle>& in_handles)
{
    if (in_handles.empty())
    {
        return true;
    }
    const std::size_t first = m_marks.size();
    // Room for every mark before the first is placed: from then on nothing throws before a mark is
    // kept here, where the destructor lifts it.
    m_marks.reserve(first + in_handles.size());
    for (const Handle& handle : in_handles)
    {
        HandleSlots::Mark mark;
        if (!HandleSlots::PlaceMark(HandleSlots::Find(handle.m_handle), handle.m_type, mark))
        {
            LiftFrom(first);
            return false;
        }
        m_marks.push_back(mark);
    }
    if (!HandleSlots::SettleMarks(m_marks.data() + first, m_marks.size() - first))
    {
        LiftFrom(first);
        return false;
    }
    return true;
}

bool TeardownMarks::IsMarked(void* in_handle) const
{
    const HandleSlot* slot = HandleSlots::Find(in_handle);
    return std::any_of(m_marks.begin(), m_marks.end(),
                       [slot](const HandleSlots::Mark& in_mark) { return slot == in_mark.m_slot; });
}

void TeardownMarks::LiftFrom(std::size_t in_first)
{
    for (std::size_t i = in_first; i < m_marks.size(); ++i)
    {
        HandleSlots::CancelClose(m_marks[i]);
    }
    m_marks.resize(in_first);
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
