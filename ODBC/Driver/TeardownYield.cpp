// A statement call that gives way to a teardown of its statement while it waits for a shared descriptor.
#include "ODBC/Driver/TeardownYield.h"

#include "Support/CancelCheck.h"
#include "Support/Mutex.h"


namespace Orlek
{
namespace ODBC
{

namespace
{

// Made on first use and never destroyed: a call may wait while the process exits.
Support::Mutex& WaitsLock()
{
    static Support::Mutex* const lock = new Support::Mutex(Support::LockRank::DESCRIPTOR_WAITS);
    return *lock;
}

// The named waits, newest first; under WaitsLock.
TeardownYield* s_waits = nullptr;

}  // namespace

const std::chrono::milliseconds TeardownYield::LOOK_INTERVAL(Support::CANCEL_CHECK_INTERVAL);

const HandleSlot* TeardownYield::FindCallStatement()
{
    const void* const handle = CallExit::OutermostHandle();
    if (nullptr == handle)
    {
        return nullptr;
    }
    const HandleSlot* const slot = HandleSlots::Find(const_cast<void*>(handle));
    if (nullptr == slot)
    {
        return nullptr;
    }
    // The call holds its handle: the kind read is that of the mapping it holds.
    const std::uint64_t statement = static_cast<std::uint64_t>(HandleType::STATEMENT) << HandleSlots::TYPE_SHIFT;
    return (statement == (slot->m_word.load(std::memory_order_acquire) & HandleSlots::TYPE_MASK)) ? slot : nullptr;
}

TeardownYield::TeardownYield(const HandleSlot* in_statement) : m_statement(in_statement)
{
    const Support::MutexGuard lock(WaitsLock());
    m_next = s_waits;
    if (nullptr != m_next)
    {
        m_next->m_previous = this;
    }
    s_waits = this;
}

TeardownYield::~TeardownYield()
{
    const Support::MutexGuard lock(WaitsLock());
    if (nullptr != m_next)
    {
        m_next->m_previous = m_previous;
    }
    if (nullptr != m_previous)
    {
        m_previous->m_next = m_next;
    }
    else
    {
        s_waits = m_next;
    }
}

bool TeardownYield::Meet(const HandleSlot* in_statement, bool in_isToGiveWay)
{
    bool isAnyWaiting = false;
    const Support::MutexGuard lock(WaitsLock());
    for (TeardownYield* wait = s_waits; nullptr != wait; wait = wait->m_next)
    {
        if (wait->m_statement == in_statement)
        {
            isAnyWaiting = true;
            if (in_isToGiveWay)
            {
                wait->m_isDue.store(true, std::memory_order_release);
            }
        }
    }
    return isAnyWaiting;
}

}  // namespace ODBC
}  // namespace Orlek
