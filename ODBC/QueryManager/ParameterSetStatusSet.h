// The status of each parameter set of one execution over an array of parameters.
#pragma once

#include "DSI/IParameters.h"
#include "ODBC/ODBCDiagnostics/IParameterSetMapper.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IQueryExecutor;
}  // namespace DSI

namespace ODBC
{

class AppDescriptor;
class ImplParamDescriptor;

// Numbers the sets the data source sees (rows marked SQL_PARAM_IGNORE are
// left out), keeps each row's status in the application's status array or
// its own, counts successes, and maps set numbers back to application rows.
class ParameterSetStatusSet : public DSI::IParameterSetStatusSet, public IParameterSetMapper
{
public:
    // A run of consecutive rows that are not ignored.
    struct ParamSetChunk
    {
        std::uint64_t StartOffset;
        std::uint64_t Length;
        std::uint64_t StartIndex;
    };

    // Walks the sets of a status set in row order.
    class ParameterSetIterator
    {
    public:
        explicit ParameterSetIterator(const ParameterSetStatusSet& in_statusSet);
        // False past the last set.
        bool Next();
        // The 1-based application row of the current set.
        std::uint64_t GetCurrentRow() const;

    private:
        std::vector<ParamSetChunk>::const_iterator m_current;
        std::vector<ParamSetChunk>::const_iterator m_end;
        std::int64_t m_index;
    };

    ParameterSetStatusSet(DSI::IQueryExecutor* in_executor, std::uint64_t in_paramSetSize,
                          ImplParamDescriptor& in_ipd, AppDescriptor& in_apd);

    DSI::DSIParamSetStatus GetStatus(std::uint64_t in_parameterSet) override;
    void SetStatus(std::uint64_t in_parameterSet, DSI::DSIParamSetStatus in_status) override;
    std::uint64_t GetStatusSetCount() const override { return m_statusSetCount; }
    bool IsEmpty() override { return 0 == m_statusSetCount; }

    bool AnySucceeded() const { return 0 != m_numSuccessfulSets; }
    // Some set ended in SQL_PARAM_ERROR.
    bool AnyFailed() const { return (m_numSuccessfulSets + m_numUnusedSets) < m_statusSetCount; }
    std::uint64_t GetParamsProcessed() const;
    // 0-based logical index to 0-based application row.
    std::uint64_t MapIndex(std::uint64_t in_logicalIndex);
    std::int64_t MapDSIIParameterSetToApplicationParameterSet(std::int64_t in_parameterSet) override;
    void UpdateStatusArrayPtr(ImplParamDescriptor& in_ipd);

private:
    void UseOwnedArray();
    void CreateChunks(const std::uint16_t* in_operations, std::uint64_t in_size);
    void RecordHighestSet(std::uint64_t in_row, bool in_isLeavingUnused);

    std::uint64_t m_ownedStatusArrayLength;
    std::unique_ptr<std::uint16_t[]> m_ownedStatusArray;
    std::uint16_t* m_ipdArrayStatusPtr;
    std::vector<ParamSetChunk> m_chunks;
    std::uint64_t m_paramSetSize;
    std::uint64_t m_statusSetCount;
    std::uint64_t m_highestSetSet;
    std::uint64_t m_numSuccessfulSets;
    std::uint64_t m_numUnusedSets;
    std::size_t m_lastChunkNeeded;
};

}  // namespace ODBC
}  // namespace Orlek
