#pragma once

#include "DSI/IResult.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The results of one execution; owns every result in it.
class DSIResults : public IResults
{
public:
    DSIResults();
    ~DSIResults() override;

    DSIResults(const DSIResults&) = delete;
    DSIResults& operator=(const DSIResults&) = delete;

    IResult* GetCurrentResult() override;
    bool GetSourceParameterSet(std::uint64_t& out_parameterSet) const override;
    std::uint16_t GetResultsCount() override;
    bool Next() override;
    void Reset() override;

    // Takes ownership of in_result, also when appending fails.
    void AddResult(IResult* in_result);
    void Clear();

private:
    struct Entry
    {
        IResult* m_result;
        std::uint64_t m_sourceParameterSet;
    };

    std::vector<Entry> m_entries;
    std::uint64_t m_position;
};

}  // namespace DSI
}  // namespace Orlek
