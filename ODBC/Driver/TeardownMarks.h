// A teardown's marks on the handles it is about to release or reset.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// A free, SQL_DROP, SQL_CLOSE or disconnect first marks every handle it touches: while marked, calls on
// them but SQLCancel and the diagnostics answer HY010, and no other teardown starts. A handle held by a
// long call (one that SQLCancel may end, or one waiting for a lock such a call holds) is not marked: the
// teardown answers HY010 at once and leaves everything as it was, so that SQLCancel still reaches the
// call. Once marked, the teardown waits only for the short calls already under way. The marks go with
// this object: a handle withdrawn meanwhile has none left, and any other is as it was.
class TeardownMarks
{
public:
    // How long a teardown waits for the calls already under way, which end by themselves: the short
    // ones at once, a cancel sending its stop request within twice the request timeout and a second
    // (and that is bounded also with RequestTimeout=0). Beyond it the teardown answers HY010.
    static const std::chrono::seconds WAIT_LIMIT;
    // How long a teardown that needs its connection's lock waits for it: a sibling statement's
    // execution may hold it for as long as it runs. Beyond it the teardown answers HY010.
    static const std::chrono::milliseconds CONNECTION_LOCK_WAIT;

    TeardownMarks() = default;
    ~TeardownMarks();

    TeardownMarks(const TeardownMarks&) = delete;
    TeardownMarks& operator=(const TeardownMarks&) = delete;

    // False when a long call holds the handle or another teardown of it runs.
    bool Mark(void* in_handle, HandleType in_type);
    // Marks them all, or none of them: one barrier for all (HandleSlots::SettleMarks).
    struct Handle
    {
        void* m_handle;
        HandleType m_type;
    };
    bool MarkAll(const std::vector<Handle>& in_handles);
    // Whether this object marks the handle.
    bool IsMarked(void* in_handle) const;
    // How many marks stand, and lifts those from in_first on (a teardown that found, once its marks
    // stood, that it cannot go on).
    std::size_t Count() const { return m_marks.size(); }
    void LiftFrom(std::size_t in_first);
    // Waits for the calls under way on every marked handle, the caller's own frame excepted; false
    // when one still runs at the limit.
    bool AwaitCallsUnderWay();

    // The frame's own hold, set by the exported call for its duration: its handle's wait leaves it out.
    static HandleSlot* GetFrameSlot() { return t_frameSlot; }
    static void SetFrameSlot(HandleSlot* in_slot) { t_frameSlot = in_slot; }

private:
    static thread_local HandleSlot* t_frameSlot;

    std::vector<HandleSlots::Mark> m_marks;
};

// Sets the exported call's own hold (TeardownMarks::GetFrameSlot) for the scope's duration.
class FrameSlotScope
{
public:
    explicit FrameSlotScope(HandleSlot* in_slot) : m_previous(TeardownMarks::GetFrameSlot())
    {
        TeardownMarks::SetFrameSlot(in_slot);
    }
    ~FrameSlotScope() { TeardownMarks::SetFrameSlot(m_previous); }

    FrameSlotScope(const FrameSlotScope&) = delete;
    FrameSlotScope& operator=(const FrameSlotScope&) = delete;

private:
    HandleSlot* m_previous;
};

}  // namespace ODBC
}  // namespace Orlek
