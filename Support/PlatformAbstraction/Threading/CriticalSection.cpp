#include "Support/CriticalSection.h"

#include "Support/CancelCheck.h"
#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"

#ifdef ORLEK_LOCK_ORDER_CHECKED
#include "LockOrderCheck.h"
#endif

#include "SectionQueue.h"

#include <memory>
#include <optional>
#include <string>

namespace Orlek
{
namespace Support
{
namespace
{
// The kind every section uses: the holder may enter again.
void InitRecursiveMutex(pthread_mutex_t& out_mutex)
{
    pthread_mutexattr_t attributes;
    int res = pthread_mutexattr_init(&attributes);
    if (0 == res)
    {
        res = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        if (0 == res)
        {
            res = pthread_mutex_init(&out_mutex, &attributes);
        }
        pthread_mutexattr_destroy(&attributes);
    }
    ORLEK_ASSERT(0 == res);
}

}  // namespace

CriticalSection::CriticalSection(LockRank in_rank) : m_rank(in_rank)
{
    InitRecursiveMutex(m_mutex);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&m_mutex);
}

void CriticalSection::ResetInForkedChild()
{
#ifdef ORLEK_LOCK_ORDER_CHECKED
    LockOrderCheck::NoteLeft(this);
#endif
    // Initialised over the held one on purpose: it cannot be unlocked (its owner is the parent's thread id),
    // and destroying a held mutex is not allowed either.
    InitRecursiveMutex(m_mutex);
    m_queued.store(0, std::memory_order_relaxed);
}

namespace
{

// The step points of a queued wait, for a test host that follows which thread entered first: named
// after the section's kind ("Queued_CONNECTION"), built only when a host listens.
void SendQueueStep(const char* in_what, LockRank in_rank)
{
    if (nullptr != StepUtilities::s_stepKey.load(std::memory_order_acquire))
    {
        const std::string step = std::string(in_what) + GetLockRankName(in_rank);
        StepUtilities::SendStepMessage(step.c_str());
    }
}

}  // namespace

namespace
{
// The calling thread's innermost reservation taken and not yet used or given up.
thread_local CriticalSection::Reservation* t_reservation = nullptr;
}  // namespace

void CriticalSection::Reservation::Take()
{
    if (m_isTaken)
    {
        return;
    }
    m_turn = new SectionQueue::Turn(&m_section, m_section.m_queued, m_isPassedBy, m_context);
    m_isTaken = true;
    m_outer = t_reservation;
    t_reservation = this;
}

CriticalSection::Reservation::~Reservation()
{
    if (!m_isTaken)
    {
        return;
    }
    // Unused: the place goes, and the threads behind it move up.
    delete m_turn;
    for (Reservation** link = &t_reservation; nullptr != *link; link = &(*link)->m_outer)
    {
        if (this == *link)
        {
            *link = m_outer;
            break;
        }
    }
}

SectionQueue::Turn* CriticalSection::TakeReservedTurn()
{
    for (Reservation* reservation = t_reservation; nullptr != reservation; reservation = reservation->m_outer)
    {
        if ((this == &reservation->m_section) && (nullptr != reservation->m_turn))
        {
            SectionQueue::Turn* turn = reservation->m_turn;
            reservation->m_turn = nullptr;
            turn->Adopt();
            return turn;
        }
    }
    return nullptr;
}

bool CriticalSection::EnterQueued(const GiveUpCheck* in_check)
{
    // The holder enters again at once: it must not wait behind threads that wait for it.
    if (SectionQueue::IsHeldByCaller(m_mutex))
    {
        pthread_mutex_lock(&m_mutex);
        return true;
    }
    bool isEntered = false;
    {
        // A place the thread reserved before is its turn: it waits from there, not behind those who came
        // since.
        const std::unique_ptr<SectionQueue::Turn> reserved(TakeReservedTurn());
        std::optional<SectionQueue::Turn> queued;
        if (nullptr == reserved)
        {
            queued.emplace(this, m_queued);
            SendQueueStep("Queued_", m_rank);
        }
        SectionQueue::Turn& turn = (nullptr == reserved) ? *queued : *reserved;
        while (!isEntered)
        {
            if (nullptr == in_check)
            {
                // Bounded as the calls of the threads ahead in the queue are, and the holder's.
                turn.AwaitFirst();
                pthread_mutex_lock(&m_mutex);
                isEntered = true;
            }
            else
            {
                isEntered = turn.AwaitFirstWithin(CANCEL_CHECK_INTERVAL) &&
                            SectionQueue::LockWithin(m_mutex, CANCEL_CHECK_INTERVAL);
                if (!isEntered && in_check->m_isGivenUp(in_check->m_context))
                {
                    return false;
                }
            }
        }
        // The turn ends here, the section held: the next thread in the queue waits for this one's leave.
    }
    SendQueueStep("Took_", m_rank);
    return true;
}

#ifdef ORLEK_LOCK_ORDER_CHECKED
void CriticalSection::Enter(const char* in_file, int in_line)
{
    CheckOrder(in_file, in_line);
    if (!TryEnterUnqueued())
    {
        EnterQueued(nullptr);
    }
    NoteEntered(in_file, in_line);
}

bool CriticalSection::TryEnter(const char* in_file, int in_line)
{
    if (0 != pthread_mutex_trylock(&m_mutex))
    {
        return false;
    }
    NoteEntered(in_file, in_line);
    return true;
}

void CriticalSection::Leave()
{
    LockOrderCheck::NoteLeft(this);
    pthread_mutex_unlock(&m_mutex);
}

void CriticalSection::NoteEntered(const char* in_file, int in_line)
{
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
}

void CriticalSection::CheckOrder(const char* in_file, int in_line) const
{
    LockOrderCheck::CheckOrder(this, m_rank, in_file, in_line);
}
#endif
}  // namespace Support
}  // namespace Orlek
