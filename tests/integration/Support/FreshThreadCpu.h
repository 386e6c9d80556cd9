// Whether a fresh thread's call had entered the driver when another thread made a cancel, told by the CPU
// time the thread had used since the moment it took right before the call.
#pragma once

#include <pthread.h>
#include <time.h>

namespace InterfaceTest
{

// The CPU time the thread in_thread has used, in nanoseconds (-1 when unknown).
inline long long ThreadCpuNanoseconds(pthread_t in_thread)
{
    clockid_t clock;
    timespec now{};
    if ((0 != pthread_getcpuclockid(in_thread, &clock)) || (0 != clock_gettime(clock, &now)))
    {
        return -1;
    }
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Past this much CPU time after the moment, the call had entered the driver. The code between the moment
// and the call takes a few microseconds, but on a loaded machine a new thread's first steps now and then
// take 50 to 150 us more, its first touches of its stack and heap (12 of 578,654 rounds of the handle fuzzer
// judged lost at 50 us, none of 527,840 at 150 us, where a cancel that the driver does lose in a thread's
// first call is still found). Under the sanitizers a new thread's first instrumented steps take longer than
// that of their own (151 us seen under AddressSanitizer before the call reached the driver): there the rule
// judges nothing.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FRESH_THREAD_CPU_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(FRESH_THREAD_CPU_SANITIZED)
constexpr long long FRESH_CALL_ENTERED_CPU_NANOSECONDS = 1000000000000LL;
#else
constexpr long long FRESH_CALL_ENTERED_CPU_NANOSECONDS = 150000;
#endif

// The rule is a judgment, not a proof: the thread's clock also counts what the machine takes from the CPU
// while the thread is on it (its host, its interrupts), and a thread stalled so before its call reached the
// driver now and then shows some hundreds of microseconds (2 of 96,000 rounds on a loaded virtual machine,
// where the driver's own record showed the call's entry 11 and 120 us after the cancel). A driver that loses
// cancels in a thread's first call loses one in every few hundred such rounds at least: a run fails once the
// losses the rule alone judges pass this allowance.
inline long FreshCallLossesAllowed(long in_judgedRounds)
{
    return 2 + in_judgedRounds / 5000;
}

}  // namespace InterfaceTest
