// A test host for the driver's step reports: the exported key, one thread's record and the answering end.
#pragma once

#include "Support/StepRecord.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The key the driver looks up in the program that loads it.
extern "C" __attribute__((visibility("default"))) pthread_key_t Orlek_stepKey;

namespace StepTest
{

// Keeps one thread's step record and answers its messages from a thread of its
// own over a socket pair: 0 to each, or the byte set with AnswerWith; the message
// ending in the name given to HoldAt (its in_occurrence-th) waits for Release
// before its answer.
class StepHost
{
public:
    explicit StepHost(const char* in_prefix);
    ~StepHost();

    StepHost(const StepHost&) = delete;
    StepHost& operator=(const StepHost&) = delete;

    // Puts the record under the key for the calling thread, or takes it away.
    void Install();
    static void Uninstall();

    void AnswerWith(char in_byte);
    void HoldAt(const std::string& in_stepName, int in_occurrence = 1);
    // Whether the held message came within the time given.
    bool WaitUntilHeld();
    void Release();

    // The messages received so far, without their NULs, and every byte as it came.
    std::vector<std::string> Messages();
    // For each message, its place among the messages of every host of the process, counted from 1 as
    // they came: a thread's step came after another thread's when its place is higher.
    std::vector<std::uint64_t> Places();
    std::string Bytes();
    // Whether the driver closed its end.
    bool IsDriverEndClosed();
    // The driver's end as the record holds it now: -1 once stepping is off.
    int DriverSocket() const { return m_record.socket; }

private:
    void Answer();
    void OnMessage(const std::string& in_message);

    orlek_step_record m_record;
    int m_hostEnd;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
    std::vector<std::uint64_t> m_places;
    std::string m_bytes;
    char m_answer;
    std::string m_heldStep;
    // The messages ending in the held name still to pass before the one held.
    int m_heldSkips = 0;
    bool m_isHeld;
    bool m_isReleased;
    bool m_isDriverEndClosed;
    std::thread m_answering;
};

}  // namespace StepTest
