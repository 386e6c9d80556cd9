// A bulk conversion listener that records every post with the row number it carried.
#pragma once

#include "fakes/Conversion/RecordingConversionListener.h"

#include "Support/IConversionListener.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace Fake
{

struct PostedRowResult
{
    std::uint64_t row;
    PostedResult result;
};

// Follows its own row number (1 at the start, as the cursor's listener does)
// and counts how often a converter asks for it; every post returns.
class RecordingBulkConversionListener : public IBulkConversionListener
{
public:
    void Post(const ConversionResult& in_result) override
    {
        m_recorder.Post(in_result);
        m_posted.push_back(PostedRowResult{m_rowNumber, m_recorder.m_posted.back()});
    }
    std::uint64_t& GetRowNumberSource() override
    {
        ++m_rowSourceCalls;
        return m_rowNumber;
    }
    void RegisterRowNumberSource(std::uint64_t& in_source) override { m_rowNumber = in_source; }
    void Reset() override { m_posted.clear(); }

    std::uint64_t m_rowNumber = 1;
    int m_rowSourceCalls = 0;
    std::vector<PostedRowResult> m_posted;

private:
    RecordingConversionListener m_recorder;
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
