#pragma once

#include "DSI/IResult.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

// The base of a data source's row set: forward-only, no cell marking, no bulk
// fetch unless the data source adds it. The data source supplies the row
// movement, the cell data, the columns, the row count and closing its cursor.
class DSISimpleResultSet : public IResult
{
public:
    DSISimpleResultSet();

    std::uint64_t BulkFetch(std::uint64_t in_rowsetSize,
                            const std::vector<IBulkProcessor*>& in_processors) override;
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    void MarkCell(std::uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

protected:
    virtual void DoCloseCursor() = 0;
    virtual std::uint64_t DoBulkFetch(std::uint64_t in_rowsetSize,
                                      const std::vector<IBulkProcessor*>& in_processors);
    virtual bool MoveToNextRow() = 0;

private:
    std::vector<unsigned char> m_dataNeededColumns;
};

}  // namespace DSI
}  // namespace Orlek
