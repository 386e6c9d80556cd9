// Step reports: named points of the ODBC layer that a test host can follow and pace.
#pragma once

#include <pthread.h>

#include <atomic>

struct orlek_step_record;

namespace Orlek
{
namespace Support
{

// A host that exports the thread-specific key "Orlek_stepKey" gets, for each of its
// threads with a step record under the key, the name of every step point and answers
// with one byte: 0 goes on, anything else ends that thread's steps.
class StepUtilities
{
public:
    // Looks the key up in the running program; once, at start-up, before any step point.
    static void GetStepKey();

    // A frame without a step point at this place passes null, and a host without
    // the key has none at all: both cost a test here, without a call.
    static void SendStepMessage(const char* in_stepName)
    {
        if ((nullptr != in_stepName) && (nullptr != s_stepKey.load(std::memory_order_acquire)))
        {
            SendToHost(in_stepName);
        }
    }

    // Sends the step to the host when the thread has a record; the key exists.
    static void SendToHost(const char* in_stepName);

    // The host's key; null when the host exports none. Atomic: a thread queued for the lock under which the
    // first call looks it up reads it (the step point of a queued wait) while that call writes it.
    static std::atomic<pthread_key_t*> s_stepKey;
};

}  // namespace Support
}  // namespace Orlek

// Builds "<prefix><step name>" and sends it; nothing for a missing record or socket -1.
void step_at(orlek_step_record* io_record, const char* in_stepName);

// Sends the message with its NUL and waits for the answer byte.
void step_send(orlek_step_record* io_record, const char* in_message);
