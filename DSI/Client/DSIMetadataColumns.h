#pragma once

#include "DSI/IColumn.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

class DSICustomMetadataColumn;
class DSIOutputMetadataColumn;

// The columns of a filtered catalog result: the standard output columns, then
// the metadata source's own. Both lists belong to the catalog result, which
// must outlive this object.
class DSIMetadataColumns : public IColumns
{
public:
    DSIMetadataColumns(const std::vector<DSIOutputMetadataColumn*>& in_outputColumns,
                       const std::vector<DSICustomMetadataColumn*>& in_customColumns);

    ~DSIMetadataColumns() override;

    // Throws "InvalidColumnNum" with the position beyond both lists.
    IColumn* GetColumn(std::uint16_t in_column) override;

    // Output plus custom columns, modulo 65536.
    std::uint16_t GetColumnCount() override;

    void LogColumns(Support::ILogger* in_log) override;

private:
    DSIMetadataColumns(const DSIMetadataColumns&) = delete;
    DSIMetadataColumns& operator=(const DSIMetadataColumns&) = delete;

    const std::vector<DSIOutputMetadataColumn*>& m_outputColumns;
    const std::vector<DSICustomMetadataColumn*>& m_customColumns;
};

}  // namespace DSI
}  // namespace Orlek
