/*
 * Runs an object's DoExecute on a joinable pthread, or a plain function on a detached one. Start
 * creates the thread, Stop asks the body to end through DoStop without waiting, and Join waits for
 * the end. m_lock guards the handle and the flags, and the ending thread takes it too, which
 * decides where the other methods may hold it. Exceptions from either kind of body are traced and
 * go no further.
 */
#include "Support/Thread.h"

#include "DiscardedExceptionTrace.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <unistd.h>

namespace Orlek
{
namespace Support
{
namespace
{
struct DetachedThreadParameters
{
    Thread::DetachedFunction m_function;
    void* m_argument;
};
}  // namespace

Thread::Thread(INotifiable* in_notifiable)
    : m_handle(), m_hasHandle(false), m_notifiable(in_notifiable), m_isJoining(false), m_isRunning(false)
{
    if (0 != pthread_attr_init(&m_attributes))
    {
        ORLEK_THROW(ProductException(MSG_KEY("ThreadAttributeCreationFailed")));
    }
    if (0 != pthread_attr_setdetachstate(&m_attributes, PTHREAD_CREATE_JOINABLE))
    {
        // The destructor does not run when the constructor throws, so the attributes are released
        // here.
        pthread_attr_destroy(&m_attributes);
        ORLEK_THROW(ProductException(MSG_KEY("ThreadAttributeCreationFailed")));
    }
}

Thread::~Thread()
{
    try
    {
        // The running thread uses this object through its raw pointer, so its end is awaited
        // before the members go.
        Join();
    }
    catch (...)
    {
        // A failed join leaves the thread as it is; the object ends regardless.
    }
    CriticalSectionLock lock(m_lock);
    pthread_attr_destroy(&m_attributes);
}

void Thread::Start()
{
    CriticalSectionLock lock(m_lock);
    if (m_isRunning)
    {
        ORLEK_THROW(ProductException(MSG_KEY("ThreadAlreadyStarted")));
    }
    // Created under m_lock: even a body that returns at once must wait for the lock before it
    // clears m_isRunning, so it cannot do so before the line below sets it.
    if (0 != pthread_create(&m_handle, &m_attributes, StartThreadFunction, this))
    {
        m_handle = pthread_t();
        m_hasHandle = false;
        ORLEK_THROW(ProductException(MSG_KEY("ThreadCreationFailed")));
    }
    m_hasHandle = true;
    m_isRunning = true;
}

void Thread::Stop()
{
    CriticalSectionLock lock(m_lock);
    if (m_isRunning)
    {
        // Runs under m_lock, which the ending thread needs, so DoStop must not wait for that
        // thread to finish.
        DoStop();
        m_isRunning = false;
    }
}

void Thread::Join()
{
    CriticalSectionLock lock(m_lock);
    // A second caller returns at once, without waiting, because a pthread may be joined only once.
    if (m_isJoining || !m_hasHandle)
    {
        return;
    }
    m_isJoining = true;
    const pthread_t handle = m_handle;
    // The ending thread enters m_lock to clear m_isRunning; holding it across pthread_join would
    // block both for ever. It is entered again because the guard leaves it at the end of the
    // scope.
    m_lock.Leave();
    const int res = pthread_join(handle, nullptr);
    m_lock.Enter();
    m_isJoining = false;
    if (0 != res)
    {
        ORLEK_THROW(ProductException(MSG_KEY("ThreadWaitFailed")));
    }
    m_handle = pthread_t();
    m_hasHandle = false;
}

std::uint32_t Thread::GetThreadId()
{
    // The kernel's id of the calling thread, not of the thread this object started.
    return static_cast<std::uint32_t>(gettid());
}

void Thread::StartDetachedThread(DetachedFunction in_function, void* in_argument)
{
    pthread_attr_t attributes;
    if (0 != pthread_attr_init(&attributes))
    {
        ORLEK_THROW(ProductException(MSG_KEY("ThreadAttributeCreationFailed")));
    }
    if (0 != pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED))
    {
        pthread_attr_destroy(&attributes);
        ORLEK_THROW(ProductException(MSG_KEY("ThreadAttributeCreationFailed")));
    }
    ORLEK_ASSERT(in_function);

    // On the heap, since this method can return before the new thread reads it. The new thread
    // deletes it; if creation fails, it is deleted here.
    DetachedThreadParameters* parameters = new DetachedThreadParameters;
    parameters->m_function = in_function;
    parameters->m_argument = in_argument;

    pthread_t handle;
    const int res = pthread_create(&handle, &attributes, DetachedThreadFunctionWrapper, parameters);
    pthread_attr_destroy(&attributes);
    if (0 != res)
    {
        delete parameters;
        ORLEK_THROW(ProductException(MSG_KEY("ThreadCreationFailed")));
    }
}

void* Thread::StartThreadFunction(void* in_thread)
{
    Thread* thread = static_cast<Thread*>(in_thread);
    ORLEK_ASSERT(thread);
    try
    {
        thread->DoExecute();
    }
    catch (...)
    {
        // A body's failure ends only the body; nothing may leave a thread.
        TraceDiscardedException(__func__, __FILE__, __LINE__);
    }
    INotifiable* notifiable = nullptr;
    {
        CriticalSectionLock lock(thread->m_lock);
        thread->m_isRunning = false;
        notifiable = thread->m_notifiable;
    }
    // Notified after m_lock is left, so that whoever wakes can take it at once. The notifiable
    // must outlive the thread's run.
    if (nullptr != notifiable)
    {
        notifiable->Notify();
    }
    return nullptr;
}

void* Thread::DetachedThreadFunctionWrapper(void* in_threadParameters)
{
    ORLEK_ASSERT(in_threadParameters);
    DetachedThreadParameters* parameters = static_cast<DetachedThreadParameters*>(in_threadParameters);
    try
    {
        parameters->m_function(parameters->m_argument);
    }
    catch (...)
    {
        // An exception leaving a thread body would end the process.
        TraceDiscardedException(__func__, __FILE__, __LINE__);
    }
    // Reached after a failed body too. Only the wrapper's own record is freed; m_argument stays
    // the business of the function and its caller.
    delete parameters;
    return nullptr;
}
}  // namespace Support
}  // namespace Orlek
