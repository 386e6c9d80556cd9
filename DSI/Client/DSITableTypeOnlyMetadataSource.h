#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orlek_wstring.h"

#include <cstddef>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The rows of the table-type list: one row per given table type, in order.
class DSITableTypeOnlyMetadataSource : public DSIMetadataSource
{
public:
    DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions,
                                   const std::vector<Support::orlek_wstring>& in_tableTypes);
    ~DSITableTypeOnlyMetadataSource() override;

    void CloseCursor() override;
    // Only TABLE_TYPE has a value; other tags throw "InvalidColumnNum".
    bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::int64_t in_maxSize) override;
    // Only forward moves are supported.
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

private:
    std::vector<Support::orlek_wstring> m_tableTypes;
    bool m_isStarted;
    std::size_t m_current;
};

}  // namespace DSI
}  // namespace Orlek
