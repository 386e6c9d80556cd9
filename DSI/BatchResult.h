// The outcome of a batch: per text a row count or the errors that ended it.
#pragma once

#include "DSI/IBatchResult.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Orlek
{
namespace DSI
{

// Filled while the batch runs, then read entry by entry with MoveNext.
class BatchResult : public IBatchResult
{
public:
    enum EntryKind : std::int32_t
    {
        KNOWN_ROWCOUNT = 0,
        UNKNOWN_ROWCOUNT = 1,
        ERRORS = 2
    };

    explicit BatchResult(std::size_t in_entryCount);

    void AddRowCount(bool in_isKnown, std::uint64_t in_rowCount);

    void AddErrors(std::vector<Support::ErrorException> in_errors);

    // Reading starts at the first entry.
    void Finish();

    // After the last entry it keeps answering NO_MORE_ENTRIES.
    MoveResult MoveNext() override;

    bool GetCurrentRowCount(std::uint64_t& out_rowCount) const override;

    const std::vector<Support::ErrorException>& GetCurrentErrors() const override;

private:
    enum AddState : std::int32_t
    {
        ADDING = 0,
        FINISHED = 1,
        RETURNING = 2
    };

    void CheckAdding() const;

    void CheckCurrent() const;

    std::vector<std::pair<EntryKind, std::uint64_t>> m_results;
    std::vector<std::vector<Support::ErrorException>> m_errors;
    std::size_t m_resultIndex;
    std::size_t m_errorIndex;
    AddState m_addState;
};

}  // namespace DSI
}  // namespace Orlek
