// Step reports: named points of the ODBC layer that a test host can follow and pace.
#include "Support/StepUtilities.h"

#include "Support/Buf.h"
#include "Support/Sockets.h"
#include "Support/StepRecord.h"
#include "Support/Trace.h"

#include <dlfcn.h>
#include <cstring>

namespace Orlek
{
namespace Support
{

// Points at the host's own key variable, or is null when none was found. The release store pairs
// with the acquire load in SendToHost.
std::atomic<pthread_key_t*> StepUtilities::s_stepKey{nullptr};

void StepUtilities::GetStepKey()
{
    void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (nullptr == self)
    {
        s_stepKey.store(nullptr, std::memory_order_release);
        return;
    }
    pthread_key_t* const key = static_cast<pthread_key_t*>(::dlsym(self, "Orlek_stepKey"));
    s_stepKey.store(key, std::memory_order_release);
    ::dlclose(self);
    if (nullptr != key)
    {
        ORLEK_TRACE(3, "%s", "Step reporting hook found.");
    }
}

// The stored key pointer is dereferenced unchecked, so call this only once GetStepKey has found a
// key. A thread without a record gives step_at null, which does nothing.
void StepUtilities::SendToHost(const char* in_stepName)
{
    step_at(static_cast<orlek_step_record*>(::pthread_getspecific(*s_stepKey.load(std::memory_order_acquire))), in_stepName);
}

}  // namespace Support
}  // namespace Orlek

void step_at(orlek_step_record* io_record, const char* in_stepName)
{
    if ((nullptr == io_record) || (-1 == io_record->socket))
    {
        return;
    }
    // Prefix and name must fit in the message with its terminator; a longer pair makes bytecopy
    // abort. strnlen allows a prefix that fills its field without a terminator.
    char message[ORLEK_STEP_MESSAGE_SIZE];
    const size_t prefixLength = ::strnlen(io_record->prefix, ORLEK_STEP_PREFIX_SIZE);
    const size_t nameLength = std::strlen(in_stepName);
    bytecopy(message, sizeof(message) - 1, io_record->prefix, prefixLength);
    bytecopy(message + prefixLength, sizeof(message) - 1 - prefixLength, in_stepName, nameLength);
    message[prefixLength + nameLength] = '\0';
    step_send(io_record, message);
}

// Paces the caller: after sending the text with its terminator, it blocks until the host answers
// one zero byte. Any other outcome closes the socket and stores -1, so later steps on this record
// return at once.
void step_send(orlek_step_record* io_record, const char* in_message)
{
    if ((nullptr == io_record) || (-1 == io_record->socket))
    {
        return;
    }
    const int length = static_cast<int>(std::strlen(in_message)) + 1;
    char answer = 1;
    const bool sent = 0 <= sock_send(io_record->socket, in_message, length);
    if (sent && (1 == sock_recv(io_record->socket, &answer, 1)) && (0 == answer))
    {
        return;
    }
    sock_close(io_record->socket);
    io_record->socket = -1;
}
