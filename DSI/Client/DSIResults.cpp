/*
 * Holds the results of an execution in order, with a position that selects the current one. The
 * position starts on the first result, so callers read it before calling Next. Running off the end
 * makes the current result null until Reset or Clear returns the position to 0.
 */
#include "DSI/Client/DSIResults.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

DSIResults::DSIResults() : m_position(0) {}

DSIResults::~DSIResults()
{
    Clear();
}

IResult* DSIResults::GetCurrentResult()
{
    return (m_position < m_entries.size()) ? m_entries[m_position].m_result : nullptr;
}

bool DSIResults::GetSourceParameterSet(std::uint64_t& out_parameterSet) const
{
    if (m_position >= m_entries.size())
    {
        return false;
    }
    out_parameterSet = m_entries[m_position].m_sourceParameterSet;
    return 0 != out_parameterSet;
}

std::uint16_t DSIResults::GetResultsCount()
{
    return static_cast<std::uint16_t>(m_entries.size());
}

bool DSIResults::Next()
{
    if (m_position >= m_entries.size())
    {
        return false;
    }
    // With two results the first call moves to 1 and returns true, and the second moves to 2 and
    // returns false. Further calls stop at the check above, so the position never passes the
    // count.
    ++m_position;
    return m_position < m_entries.size();
}

void DSIResults::Reset()
{
    m_position = 0;
}

void DSIResults::AddResult(IResult* in_result)
{
    ORLEK_ASSERT(nullptr != in_result);
    try
    {
        m_entries.push_back(Entry{in_result, 0});
    }
    catch (...)
    {
        delete in_result;
        throw;
    }
}

void DSIResults::Clear()
{
    for (Entry& entry : m_entries)
    {
        delete entry.m_result;
    }
    m_entries.clear();
    m_position = 0;
}

}  // namespace DSI
}  // namespace Orlek
