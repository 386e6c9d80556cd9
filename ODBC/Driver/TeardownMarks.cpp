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

bool TeardownMarks::Mark(void* in_handle, HandleType in_type, Fate in_fate)
{
    return MarkAll({{in_handle, in_type, in_fate}});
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
    m_fates.reserve(first + in_handles.size());
    m_markedSlots.reserve(first + in_handles.size());
    for (const Handle& handle : in_handles)
    {
        HandleSlots::Mark mark;
        if (!HandleSlots::PlaceMark(HandleSlots::Find(handle.m_handle), handle.m_type, mark))
        {
            LiftFrom(first);
            return false;
        }
        m_marks.push_back(mark);
        m_fates.push_back(handle.m_fate);
        m_markedSlots.insert(mark.m_slot);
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
    return 0 != m_markedSlots.count(HandleSlots::Find(in_handle));
}

void TeardownMarks::LiftFrom(std::size_t in_first)
{
    for (std::size_t i = in_first; i < m_marks.size(); ++i)
    {
        HandleSlots::CancelClose(m_marks[i]);
        m_markedSlots.erase(m_marks[i].m_slot);
    }
    m_marks.resize(in_first);
    m_fates.resize(in_first);
}

std::chrono::steady_clock::time_point TeardownMarks::GetDeadline()
{
    if (!m_hasDeadline)
    {
        m_deadline = std::chrono::steady_clock::now() + m_waitLimit;
        m_hasDeadline = true;
    }
    return m_deadline;
}

bool TeardownMarks::AwaitCallsUnderWay()
{
    const std::chrono::steady_clock::time_point deadline = GetDeadline();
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

bool TeardownMarks::SealDeleted()
{
    for (std::size_t i = 0; i < m_marks.size(); ++i)
    {
        if (Fate::DELETE == m_fates[i])
        {
            HandleSlots::Seal(m_marks[i]);
        }
    }
    const std::chrono::steady_clock::time_point deadline = GetDeadline();
    for (std::size_t i = 0; i < m_marks.size(); ++i)
    {
        if ((Fate::DELETE == m_fates[i]) && !HandleSlots::AwaitNoHolds(m_marks[i], deadline))
        {
            for (std::size_t j = 0; j < m_marks.size(); ++j)
            {
                if (Fate::DELETE == m_fates[j])
                {
                    HandleSlots::Unseal(m_marks[j]);
                }
            }
            return false;
        }
    }
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
