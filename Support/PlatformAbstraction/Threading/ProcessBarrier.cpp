// The process-wide barrier: the kernel's expedited membarrier of the process.
#include "Support/ProcessBarrier.h"
#include "Support/Mutex.h"

#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace Orlek
{
namespace Support
{

namespace
{

std::atomic<bool> s_isRegistered{false};

// Taking write access away from a page the process maps interrupts every CPU that runs one of its
// threads as well: for a process whose membarrier is refused after its registration (a filter of
// system calls installed since).
void SendPageBarrier()
{
    static Support::Mutex s_pageLock{Support::LockRank::PROCESS_BARRIER};
    static const long s_pageSize = sysconf(_SC_PAGESIZE);
    static void* const s_page =
        mmap(nullptr, s_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Support::MutexGuard lock(s_pageLock);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (MAP_FAILED == s_page)
    {
        return;
    }
    // Written first, so that the page is in the CPUs' tables and its change reaches them all.
    *static_cast<volatile char*>(s_page) = 0;
    mprotect(s_page, s_pageSize, PROT_READ);
    mprotect(s_page, s_pageSize, PROT_READ | PROT_WRITE);
}

}  // namespace

bool RegisterProcessBarrier()
{
    if (!s_isRegistered.load(std::memory_order_acquire) &&
        (0 == syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0)))
    {
        s_isRegistered.store(true, std::memory_order_release);
    }
    return s_isRegistered.load(std::memory_order_acquire);
}

void SendProcessBarrier()
{
    if (!s_isRegistered.load(std::memory_order_acquire))
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return;
    }
    if (0 != syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0))
    {
        SendPageBarrier();
    }
}

}  // namespace Support
}  // namespace Orlek
