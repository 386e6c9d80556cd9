// The rows of the catalog list: one per catalog name a driver gathered, serving TABLE_CAT.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DriverSupport
{
class DSCatalogOnlyMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Keeps a copy of the names, in their order.
    DSCatalogOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                const std::vector<Support::orlek_wstring>& in_catalogNames);
    ~DSCatalogOnlyMetadataSource() override;

    // Rewinds: the next move gives the first name again.
    void CloseCursor() override;

    // Writes TABLE_CAT; any other tag is left untouched and gives false (the
    // catalog list derives its other columns).
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                     std::int64_t in_offset, std::int64_t in_maxSize) override;

    // Every call moves to the next name, whatever the direction.
    bool Move(DSI::DSIDirection in_direction, std::int64_t in_offset) override;

private:
    std::vector<Support::orlek_wstring> m_catalogNames;
    std::uint64_t m_currentIndex;
    bool m_isStarted;
};
}  // namespace DriverSupport
}  // namespace Orlek
