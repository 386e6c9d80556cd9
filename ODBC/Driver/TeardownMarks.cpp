// A teardown's marks on the handles it is about to release or reset.
#include "ODBC/Driver/TeardownMarks.h"

#include "ODBC/Driver/TeardownYield.h"
#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

const std::chrono::seconds TeardownMarks::WAIT_LIMIT(120);
const std::chrono::milliseconds TeardownMarks::CONNECTION_LOCK_WAIT(1000);

thread_local HandleSlot* TeardownMarks::t_frameSlot = nullptr;
thread_local const TeardownMarks* TeardownMarks::t_deleting = nullptr;

TeardownMarks::~TeardownMarks()
{
    if (this == t_deleting)
    {
        t_deleting = nullptr;
    }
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
        m_markedSlots.emplace(mark.m_slot, handle.m_fate);
    }
    // Placed, not yet settled: the teardown may still meet a long call and change nothing.
    Support::StepUtilities::SendStepMessage("Placed_Teardown");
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
    for (std::size_t i = 0; i < m_marks.size(); ++i)
    {
        if (!AwaitCallsOn(i, deadline))
        {
            return false;
        }
    }
    return true;
}

// A call still under way after a look may be one of the marked statement's that waits for a shared
// descriptor's lock, which another statement's run may hold for as long as it runs: the teardown looks
// for such waits between its looks at the holds, tells them to give way when it deletes or resets the
// statement, and answers HY010 instead of waiting for that run when it only detaches it.
bool TeardownMarks::AwaitCallsOn(std::size_t in_mark, std::chrono::steady_clock::time_point in_deadline)
{
    const HandleSlots::Mark& mark = m_marks[in_mark];
    const std::uint32_t ownHolds = (mark.m_slot == t_frameSlot) ? 1 : 0;
    // No call under way, the common case: one look, no clock read.
    if (HandleSlots::AwaitOthers(mark, ownHolds, std::chrono::steady_clock::time_point::min()))
    {
        return true;
    }
    const bool isToGiveWay = (Fate::DETACH != m_fates[in_mark]);
    for (;;)
    {
        const std::chrono::steady_clock::time_point lookEnd =
            std::min(in_deadline, std::chrono::steady_clock::now() + TeardownYield::LOOK_INTERVAL);
        if (HandleSlots::AwaitOthers(mark, ownHolds, lookEnd))
        {
            return true;
        }
        if (lookEnd >= in_deadline)
        {
            return false;
        }
        if (TeardownYield::Meet(mark.m_slot, isToGiveWay) && !isToGiveWay)
        {
            return false;
        }
    }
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
    // The seals stand, and no lookup finds the handles any more; the calls already holding them go on.
    Support::StepUtilities::SendStepMessage("Sealed_Teardown");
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
    t_deleting = this;
    return true;
}

bool TeardownMarks::IsSealed(void* in_handle) const
{
    const std::unordered_map<const HandleSlot*, Fate>::const_iterator found =
        m_markedSlots.find(HandleSlots::Find(in_handle));
    return (m_markedSlots.end() != found) && (Fate::DELETE == found->second);
}

void TeardownMarks::CheckDeletion(void* in_handle, const char* in_kind)
{
#ifndef NDEBUG
    if ((nullptr != t_deleting) && !t_deleting->IsSealed(in_handle))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "A teardown deletes a %s (handle %p) that its plan did not seal", in_kind, in_handle);
    }
#else
    static_cast<void>(in_handle);
    static_cast<void>(in_kind);
#endif
}

void TeardownMarks::CheckReset(void* in_handle, const char* in_kind)
{
#ifndef NDEBUG
    if ((nullptr != t_deleting) && !t_deleting->IsMarked(in_handle))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "A teardown resets a %s (handle %p) that its plan did not mark", in_kind, in_handle);
    }
#else
    static_cast<void>(in_handle);
    static_cast<void>(in_kind);
#endif
}

}  // namespace ODBC
}  // namespace Orlek
