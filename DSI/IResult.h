#pragma once

#include "DSI/DSITypes.h"
#include "DSI/ExecutedSQLInfo.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlData;
}

namespace DSI
{

class IBulkProcessor;
class IColumns;

// One result of an execution: a row count or a row set.
class IResult
{
public:
    virtual ~IResult() {}

    virtual std::uint64_t BulkFetch(std::uint64_t in_rowsetSize,
                                    const std::vector<IBulkProcessor*>& in_processors) = 0;
    virtual void CloseCursor() = 0;
    virtual void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) = 0;
    virtual bool GetDataNeeded(std::uint16_t in_column) = 0;
    // True when the value continues beyond the chunk written.
    virtual bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                              std::int64_t in_maxSize) = 0;
    virtual void MarkCell(std::uint16_t in_column) = 0;
    virtual DSIResultType GetResultType() = 0;
    virtual bool HasRowCount() = 0;
    // Fails unless overridden; a result with a row count overrides it.
    virtual std::uint64_t GetRowCount();
    virtual bool GetRowCount(std::uint64_t& out_rowCount);
    // Lent; null for a row count.
    virtual IColumns* GetSelectColumns() = 0;
    virtual bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) = 0;
    virtual void SetCursorType(DSICursorType in_cursorType) = 0;
    virtual void SetFetchRowsetSize(std::uint64_t in_rowsetSize) = 0;
    virtual bool Move(DSIDirection in_direction, std::int64_t in_offset) = 0;
    virtual const ExecutedSQLInfo& GetExecutedSQLInfo() const;
};

// The results of one execution, walked with a current position.
class IResults
{
public:
    virtual ~IResults() {}

    virtual IResult* GetCurrentResult() = 0;
    virtual bool GetSourceParameterSet(std::uint64_t& out_parameterSet) const = 0;
    virtual std::uint16_t GetResultsCount() = 0;
    virtual bool Next() = 0;
    virtual void Reset() = 0;
};

}  // namespace DSI
}  // namespace Orlek
