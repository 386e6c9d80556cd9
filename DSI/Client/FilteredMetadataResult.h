#pragma once

#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DSI
{

class DSICustomMetadataColumn;
class DSIMetadataColumns;
class DSIMetadataFilter;
class DSIMetadataSource;
class DSIOutputMetadataColumn;

// The result of a catalog function: the standard output columns and the
// source's own columns, over the rows of a metadata source that pass every
// filter of the call.
class FilteredMetadataResult : public IResult
{
public:
    // Takes the source, every column and the filters that the source leaves
    // (the caller's lists are emptied). A null source throws
    // "MetadataSourceNotFound" and takes nothing. The statement's logger is
    // taken for the signature's sake; nothing here logs.
    FilteredMetadataResult(DSIMetadataSource* in_source, std::vector<DSIOutputMetadataColumn*>& io_columns,
                           std::vector<DSIMetadataFilter*>& io_filters, Support::ILogger* /*in_log*/,
                           bool in_filterRows);
    ~FilteredMetadataResult() override;

    std::uint64_t BulkFetch(std::uint64_t in_rowsetSize,
                            const std::vector<IBulkProcessor*>& in_processors) override;
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;
    void MarkCell(std::uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    using IResult::GetRowCount;
    // No count while rows are filtered, which makes it uncertain.
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

    // The value of a column that the source does not supply.
    virtual bool GetDerivedMetadata(DSIDerivedMetadataColumnID in_derivedColumnId, Support::SqlData* io_data,
                                    std::int64_t in_offset, std::int64_t in_maxSize);

private:
    FilteredMetadataResult(const FilteredMetadataResult&) = delete;
    FilteredMetadataResult& operator=(const FilteredMetadataResult&) = delete;

    bool PassesFilters();
    void DeleteOwned();

    Support::AutoPtr<DSIMetadataSource> m_rawData;
    std::vector<DSIOutputMetadataColumn*> m_outputColumns;
    std::vector<DSIMetadataFilter*> m_filters;
    std::vector<DSICustomMetadataColumn*> m_customColumns;
    std::vector<std::uint8_t> m_dataNeeded;
    DSIMetadataColumns* m_columns;
    bool m_filterRows;
};

}  // namespace DSI
}  // namespace Orlek
