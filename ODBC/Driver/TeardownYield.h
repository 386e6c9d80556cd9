// A statement call that gives way to a teardown of its statement while it waits for a shared descriptor.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

#include <atomic>
#include <chrono>

namespace Orlek
{
namespace ODBC
{

// An explicit ARD or APD may serve several statements, and a run of one of them holds its lock for as
// long as the run goes. A call of another statement that waits for that lock (a binding, a descriptor
// field through a statement attribute) waits for a call on a handle that its statement's teardowns do
// not mark. For a teardown that ends the statement or its cursor (its free, SQL_CLOSE, the disconnect or
// free of its connection) the call gives way: once that teardown's marks stand settled and it waits for
// the call, it tells the call, which answers HY010 having changed nothing, so that the teardown never
// waits for the other statement's run. The free of a descriptor the statement merely uses sets it back
// to its implicit one: the application tore nothing of the statement down, so the call keeps its wait,
// and that free answers HY010 instead (TeardownMarks::Fate::DETACH).
//
// A call names its wait here only once it found the lock held by another thread: a call that meets no
// other thread pays nothing for it. Each named wait looks whether it is told every LOOK_INTERVAL.
class TeardownYield
{
public:
    // How often a waiting call looks whether it is told to give way, and a teardown, while it waits for
    // the calls on a statement, whether one of them waits for a shared descriptor.
    static const std::chrono::milliseconds LOOK_INTERVAL;

    // The statement that the calling thread's exported call is on (it holds it), or null when that call
    // is on another kind of handle (a descriptor's own function) or there is none (a run on the pool).
    static const HandleSlot* FindCallStatement();

    // Names the calling thread's wait, on the call of in_statement, for the scope.
    explicit TeardownYield(const HandleSlot* in_statement);
    ~TeardownYield();

    TeardownYield(const TeardownYield&) = delete;
    TeardownYield& operator=(const TeardownYield&) = delete;

    // Whether a teardown told the wait to give way.
    bool IsDue() const { return m_isDue.load(std::memory_order_acquire); }

    // A teardown's look at the calls on a statement it marks and waits for: whether one of them waits
    // for a shared descriptor now; with in_isToGiveWay, each such wait is told to give way.
    static bool Meet(const HandleSlot* in_statement, bool in_isToGiveWay);

private:
    const HandleSlot* const m_statement;
    std::atomic<bool> m_isDue{false};
    // The list of named waits, under its lock.
    TeardownYield* m_previous = nullptr;
    TeardownYield* m_next = nullptr;
};

}  // namespace ODBC
}  // namespace Orlek
