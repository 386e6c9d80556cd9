// The outcome of a batch: per text a row count or the errors that ended it.
#include "DSI/BatchResult.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

namespace
{

[[noreturn]] void Broken(const char* in_function, int in_line, const char* in_assertion)
{
    ::orlek_abort(in_function, __FILE__, in_line, "Assertion Failed: %s", in_assertion);
}

}  // namespace

// The entry count only reserves room in m_results; it is no limit, and neither MoveNext nor Finish
// compares it with what was added.
BatchResult::BatchResult(std::size_t in_entryCount) : m_resultIndex(0), m_errorIndex(0), m_addState(ADDING)
{
    m_results.reserve(in_entryCount);
}

void BatchResult::CheckAdding() const
{
    if (ADDING != m_addState)
    {
        Broken(__func__, __LINE__, "ADDING == m_addState");
    }
}

void BatchResult::AddRowCount(bool in_isKnown, std::uint64_t in_rowCount)
{
    CheckAdding();
    // An unknown count is stored as 0, whatever the caller passed, and the kind alone tells it
    // from a known count of 0.
    m_results.emplace_back(in_isKnown ? KNOWN_ROWCOUNT : UNKNOWN_ROWCOUNT, in_isKnown ? in_rowCount : 0);
}

void BatchResult::AddErrors(std::vector<Support::ErrorException> in_errors)
{
    CheckAdding();
    // The entry in m_results only marks the place; the errors go to m_errors. The nth ERRORS entry
    // belongs to the nth list, so both must be appended together.
    m_results.emplace_back(ERRORS, 0);
    m_errors.push_back(std::move(in_errors));
}

void BatchResult::Finish()
{
    CheckAdding();
    m_resultIndex = 0;
    m_errorIndex = 0;
    m_addState = FINISHED;
}

// The first call stays on entry 0 and later calls advance. With a row count followed by errors,
// the answers are MOVED_TO_ROW_COUNT, MOVED_TO_ERRORS and then NO_MORE_ENTRIES.
IBatchResult::MoveResult BatchResult::MoveNext()
{
    if (ADDING == m_addState)
    {
        Broken(__func__, __LINE__, "ADDING != m_addState");
    }
    if (FINISHED == m_addState)
    {
        if (m_results.size() <= m_resultIndex)
        {
            return NO_MORE_ENTRIES;
        }
        m_addState = RETURNING;
    }
    else
    {
        if (ERRORS == m_results[m_resultIndex].first)
        {
            // Leaving an ERRORS entry moves on to the next error list; row counts have none.
            ++m_errorIndex;
        }
        ++m_resultIndex;
        if (m_results.size() <= m_resultIndex)
        {
            // The index stays at the end, so a further call takes the FINISHED branch and stops
            // there again.
            m_addState = FINISHED;
            return NO_MORE_ENTRIES;
        }
    }
    return (ERRORS == m_results[m_resultIndex].first) ? MOVED_TO_ERRORS : MOVED_TO_ROW_COUNT;
}

void BatchResult::CheckCurrent() const
{
    if (RETURNING != m_addState)
    {
        Broken(__func__, __LINE__, "RETURNING == m_addState");
    }
    if (m_results.size() <= m_resultIndex)
    {
        Broken(__func__, __LINE__, "m_results.end() != m_resultItr");
    }
}

// Returns false and leaves out_rowCount untouched for an unknown count. Calling it on an ERRORS
// entry aborts, whereas GetCurrentErrors on a row count just gives an empty list.
bool BatchResult::GetCurrentRowCount(std::uint64_t& out_rowCount) const
{
    CheckCurrent();
    const std::pair<EntryKind, std::uint64_t>& entry = m_results[m_resultIndex];
    if (KNOWN_ROWCOUNT == entry.first)
    {
        out_rowCount = entry.second;
        return true;
    }
    if (UNKNOWN_ROWCOUNT != entry.first)
    {
        Broken(__func__, __LINE__, "UNKNOWN_ROWCOUNT == m_resultItr->first");
    }
    return false;
}

const std::vector<Support::ErrorException>& BatchResult::GetCurrentErrors() const
{
    static const std::vector<Support::ErrorException> s_noErrors;
    CheckCurrent();
    if (ERRORS != m_results[m_resultIndex].first)
    {
        return s_noErrors;
    }
    if (m_errors.size() <= m_errorIndex)
    {
        Broken(__func__, __LINE__, "m_errorItr != m_errors.end()");
    }
    return m_errors[m_errorIndex];
}

}  // namespace DSI
}  // namespace Orlek
