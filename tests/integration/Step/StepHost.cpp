// A test host for the driver's step reports: the exported key, one thread's record and the answering end.
#include "integration/Step/StepHost.h"

#include "integration/Step/StepRecordInit.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

// Made before main, so that the driver never reads an unmade key.
pthread_key_t Orlek_stepKey;

namespace
{

bool CreateKey()
{
    return 0 == pthread_key_create(&Orlek_stepKey, nullptr);
}

const bool s_isKeyCreated = CreateKey();

// The last place handed out to a message, by any host.
std::atomic<std::uint64_t> s_lastPlace{0};

}  // namespace

namespace StepTest
{

StepHost::StepHost(const char* in_prefix)
    : m_hostEnd(-1), m_answer(0), m_isHeld(false), m_isReleased(false), m_isDriverEndClosed(false)
{
    if (!s_isKeyCreated)
    {
        throw std::runtime_error("no step key");
    }
    int ends[2];
    if (0 != socketpair(AF_UNIX, SOCK_STREAM, 0, ends))
    {
        throw std::runtime_error("no socket pair");
    }
    step_record_init(&m_record, ends[0], in_prefix);
    m_hostEnd = ends[1];
    m_answering = std::thread([this]() { Answer(); });
}

StepHost::~StepHost()
{
    Release();
    shutdown(m_hostEnd, SHUT_RDWR);
    m_answering.join();
    close(m_hostEnd);
    if (-1 != m_record.socket)
    {
        close(m_record.socket);
    }
}

void StepHost::Install()
{
    pthread_setspecific(Orlek_stepKey, &m_record);
}

void StepHost::Uninstall()
{
    pthread_setspecific(Orlek_stepKey, nullptr);
}

void StepHost::AnswerWith(char in_byte)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = in_byte;
}

void StepHost::HoldAt(const std::string& in_stepName, int in_occurrence)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heldStep = in_stepName;
    m_heldSkips = in_occurrence - 1;
}

bool StepHost::WaitUntilHeld()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [this]() { return m_isHeld; });
}

void StepHost::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isReleased = true;
    m_changed.notify_all();
}

std::vector<std::string> StepHost::Messages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<std::uint64_t> StepHost::Places()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_places;
}

std::string StepHost::Bytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

bool StepHost::IsDriverEndClosed()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [this]() { return m_isDriverEndClosed; });
}

// Reads to each NUL, answers, and ends when either end is shut.
void StepHost::Answer()
{
    std::string message;
    char byte = 0;
    while (1 == read(m_hostEnd, &byte, 1))
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bytes += byte;
        }
        if ('\0' != byte)
        {
            message += byte;
            continue;
        }
        OnMessage(message);
        message.clear();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isDriverEndClosed = true;
    m_changed.notify_all();
}

void StepHost::OnMessage(const std::string& in_message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_messages.push_back(in_message);
    // Taken before the answer lets the driver's thread go on.
    m_places.push_back(++s_lastPlace);
    const bool isNamed =
        !m_heldStep.empty() && (in_message.size() >= m_heldStep.size()) &&
        (0 == in_message.compare(in_message.size() - m_heldStep.size(), m_heldStep.size(), m_heldStep));
    const bool isHeld = isNamed && (0 == m_heldSkips);
    if (isNamed && (0 < m_heldSkips))
    {
        --m_heldSkips;
    }
    if (isHeld)
    {
        m_isHeld = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this]() { return m_isReleased; });
    }
    const char answer = m_answer;
    lock.unlock();
    // A driver end that went away shows in the next read.
    const ssize_t written = write(m_hostEnd, &answer, 1);
    static_cast<void>(written);
}

}  // namespace StepTest
