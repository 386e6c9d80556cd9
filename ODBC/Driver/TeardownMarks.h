// A teardown's marks on the handles it is about to release or reset.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// The teardowns; what each deletes or resets is said in one place (Driver::PlanTeardown).
enum class TeardownKind : std::uint8_t
{
    // SQLFreeHandle(SQL_HANDLE_STMT) and SQLFreeStmt(SQL_DROP).
    FREE_STATEMENT,
    // SQLFreeStmt(SQL_CLOSE).
    CLOSE_CURSOR,
    DISCONNECT,
    FREE_CONNECTION,
    // SQLFreeHandle(SQL_HANDLE_DESC) of an explicit descriptor.
    FREE_DESCRIPTOR,
    // The exported free refuses an environment that still owns connections.
    FREE_ENVIRONMENT,
    // Driver::FreeEnvironment(handle, driver) frees an environment with whatever it still owns.
    FREE_ENVIRONMENT_AND_CONTENTS
};

// A teardown's plan: a free, SQL_DROP, SQL_CLOSE or disconnect first marks every handle it will delete
// or reset (the handle, what it owns, what uses it): while marked, calls on them but SQLCancel and the
// diagnostics answer HY010, and no other teardown starts. A handle held by a long call (one that
// SQLCancel may end, or one waiting for a lock such a call holds) is not marked: the teardown answers
// HY010 at once and leaves everything as it was, so that SQLCancel still reaches the call. Once marked,
// the teardown waits for the short calls already under way, then seals what it deletes and waits for the
// admitted calls left on it; only then does it delete, and deleting waits for nothing. Every wait of one
// teardown ends by one deadline; past it the teardown answers HY010 having deleted nothing. The marks go
// with this object: a handle withdrawn meanwhile has none left, and any other is as it was.
class TeardownMarks
{
public:
    // How long a teardown waits in all for the calls under way, which end by themselves: the short
    // ones at once, a cancel sending its stop request within twice the request timeout and a second.
    // Beyond it the teardown answers HY010.
    static const std::chrono::seconds WAIT_LIMIT;
    // How long a teardown that needs its connection's lock waits for it: a sibling statement's
    // execution may hold it for as long as it runs. Beyond it the teardown answers HY010.
    static const std::chrono::milliseconds CONNECTION_LOCK_WAIT;

    // What the teardown does with a marked handle's object. A call of a statement it deletes or resets
    // that waits for a shared descriptor's lock, which another statement's run may hold as long as it
    // runs, gives way to it (TeardownYield); one of a statement it detaches makes it answer HY010.
    enum class Fate
    {
        RESET,
        DELETE,
        // The statement stays as it was but for its use of the torn-down handle (the free of an explicit
        // descriptor sets the statements using it back to their implicit one).
        DETACH
    };

    // in_waitLimit: the plan's deadline from its first wait (shorter only in tests).
    explicit TeardownMarks(std::chrono::steady_clock::duration in_waitLimit = WAIT_LIMIT)
        : m_waitLimit(in_waitLimit)
    {
    }
    ~TeardownMarks();

    TeardownMarks(const TeardownMarks&) = delete;
    TeardownMarks& operator=(const TeardownMarks&) = delete;

    // False when a long call holds the handle or another teardown of it runs.
    bool Mark(void* in_handle, HandleType in_type, Fate in_fate);
    // Marks them all, or none of them: one barrier for all (HandleSlots::SettleMarks).
    struct Handle
    {
        void* m_handle;
        HandleType m_type;
        Fate m_fate;
    };
    bool MarkAll(const std::vector<Handle>& in_handles);
    // Whether this object marks the handle.
    bool IsMarked(void* in_handle) const;
    // How many marks stand, and lifts those from in_first on (a teardown that found, once its marks
    // stood, that it cannot go on).
    std::size_t Count() const { return m_marks.size(); }
    void LiftFrom(std::size_t in_first);
    // Waits for the calls under way on every marked handle, the caller's own frame excepted; false
    // when one still runs at the deadline, or when a call of a detached statement waits for a shared
    // descriptor (a call of a deleted or reset one is told to give way).
    bool AwaitCallsUnderWay();
    // Seals every handle marked for deletion and waits until no call holds any of them (the caller's
    // own holds on them dropped first); false, with the seals lifted, when one is still held at the
    // deadline. Once true, the owners may withdraw and delete without waiting.
    bool SealDeleted();
    // Whether this object sealed the handle for deletion.
    bool IsSealed(void* in_handle) const;

    // The owners' check, in Debug builds, that a teardown deletes only what its plan sealed and resets
    // only what its plan marked: from its seal on, the thread that carries a teardown out knows it, and
    // a deletion (or a reset) on that thread of a handle the plan left out ends the process with the
    // handle's kind and number, so that a gap in a plan fails the tests instead of racing. A deletion
    // with no teardown under way on the thread (an allocation's rollback, a test that drives the objects
    // directly) is no teardown's and is not checked. Nothing in Release builds.
    static void CheckDeletion(void* in_handle, const char* in_kind);
    static void CheckReset(void* in_handle, const char* in_kind);

    // The frame's own hold, set by the exported call for its duration: its handle's wait leaves it out.
    static HandleSlot* GetFrameSlot() { return t_frameSlot; }
    static void SetFrameSlot(HandleSlot* in_slot) { t_frameSlot = in_slot; }

private:
    static thread_local HandleSlot* t_frameSlot;
    // The teardown whose deletions the thread carries out, from its seal to its end.
    static thread_local const TeardownMarks* t_deleting;

    std::chrono::steady_clock::time_point GetDeadline();
    bool AwaitCallsOn(std::size_t in_mark, std::chrono::steady_clock::time_point in_deadline);

    std::vector<HandleSlots::Mark> m_marks;
    std::vector<Fate> m_fates;
    std::unordered_map<const HandleSlot*, Fate> m_markedSlots;
    std::chrono::steady_clock::duration m_waitLimit;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_hasDeadline = false;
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
