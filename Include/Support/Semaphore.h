#pragma once

#include <semaphore.h>
#include <cstdint>

namespace Orlek
{
namespace Support
{
// A counting semaphore with an optional time limit on Down.
class Semaphore
{
public:
    explicit Semaphore(std::uint32_t in_initialCount);

    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Releases one unit.
    void Up() const;

    // Waits without a limit; true when a unit was taken.
    bool Down() const;

    // Waits at most in_milliseconds; false when the time ran out.
    bool Down(std::uint32_t in_milliseconds) const;

private:
    mutable sem_t m_semaphore;
};
}  // namespace Support
}  // namespace Orlek
