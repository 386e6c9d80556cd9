// The sequence of handle numbers shared by every kind of handle.
#pragma once

#include <cstdint>
#include <deque>

namespace Orlek
{
namespace ODBC
{

// A number given back is issued again before any fresh one, the first given back first, so that the
// numbers stay small and the table of slots behind them stays short. It has no lock of its own: the
// table (HandleSlots) issues a number and reserves its slot under one lock.
class HandleGenerator
{
public:
    // Issues the numbers 1 to in_limit.
    explicit HandleGenerator(std::uint64_t in_limit) : m_limit(in_limit) {}

    HandleGenerator(const HandleGenerator&) = delete;
    HandleGenerator& operator=(const HandleGenerator&) = delete;

    // 0 when every number up to the limit is live.
    std::uint64_t GenerateHandle()
    {
        if (!m_freeNumbers.empty())
        {
            const std::uint64_t number = m_freeNumbers.front();
            m_freeNumbers.pop_front();
            return number;
        }
        if (m_nextNumber <= m_limit)
        {
            return m_nextNumber++;
        }
        return 0;
    }

    // No check: a number given back twice would be issued twice.
    void RemoveHandle(std::uint64_t in_number) { m_freeNumbers.push_back(in_number); }

    // A number just issued that could not be used: it is the next one issued again.
    void TakeBack(std::uint64_t in_number) { m_freeNumbers.push_front(in_number); }

    // Starts the sequence over when no number is live.
    void StartAgain()
    {
        if (m_freeNumbers.size() + 1 == m_nextNumber)
        {
            m_freeNumbers.clear();
            m_nextNumber = 1;
        }
    }

private:
    std::deque<std::uint64_t> m_freeNumbers;
    const std::uint64_t m_limit;
    std::uint64_t m_nextNumber = 1;
};

}  // namespace ODBC
}  // namespace Orlek
