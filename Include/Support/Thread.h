#pragma once

#include "Support/CriticalSection.h"

#include <pthread.h>
#include <cstdint>

namespace Orlek
{
namespace Support
{
class INotifiable
{
public:
    virtual ~INotifiable() {}

    virtual void Notify() = 0;
};

// A joinable thread whose body is DoExecute. Owners call Stop before the
// object ends: the destructor only joins.
class Thread
{
public:
    typedef void (*DetachedFunction)(void*);

    explicit Thread(INotifiable* in_notifiable = nullptr);

    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start();

    void Stop();

    void Join();

    // The kernel id of the calling thread, as log lines print it.
    static std::uint32_t GetThreadId();

    static void StartDetachedThread(DetachedFunction in_function, void* in_argument);

protected:
    virtual void DoExecute() = 0;

    // A request to end the body; it must not wait for the body.
    virtual void DoStop() {}

private:
    static void* StartThreadFunction(void* in_thread);

    static void* DetachedThreadFunctionWrapper(void* in_threadParameters);

    CriticalSection m_lock{LockRank::THREAD};
    pthread_t m_handle;
    bool m_hasHandle;
    pthread_attr_t m_attributes;
    INotifiable* m_notifiable;
    bool m_isJoining;
    bool m_isRunning;
};
}  // namespace Support
}  // namespace Orlek
