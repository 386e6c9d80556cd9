#pragma once

#include "DSI/IResult.h"

namespace Orlek
{
namespace DSI
{

// A result that is only a row count: every cursor and data operation fails.
class DSIRowCountResult : public IResult
{
public:
    std::uint64_t BulkFetch(std::uint64_t in_rowsetSize,
                            const std::vector<IBulkProcessor*>& in_processors) override;
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;
    void MarkCell(std::uint16_t in_column) override;
    DSIResultType GetResultType() override;
    IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;
};

// A row count, or no count when constructed with all bits set.
class DSISimpleRowCountResult : public DSIRowCountResult
{
public:
    explicit DSISimpleRowCountResult(std::uint64_t in_rowCount);

    bool HasRowCount() override;
    using DSIRowCountResult::GetRowCount;
    bool GetRowCount(std::uint64_t& out_rowCount) override;

    virtual void SetRowCount(std::uint64_t in_rowCount);
    virtual void SetRowCount(std::uint64_t in_rowCount, bool in_hasRowCount);

private:
    std::uint64_t m_rowCount;
    bool m_hasRowCount;
};

}  // namespace DSI
}  // namespace Orlek
