#pragma once

#include "DSI/Client/DSIMetadataSource.h"

namespace Orlek
{
namespace DSI
{

// A metadata source without rows: what a catalog table of a data source that
// has nothing for it looks like.
class DSIEmptyMetadataSource : public DSIMetadataSource
{
public:
    explicit DSIEmptyMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    ~DSIEmptyMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::int64_t in_maxSize) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;
};

}  // namespace DSI
}  // namespace Orlek
