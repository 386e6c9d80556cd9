/*
 * Stands for a source with no rows: the cursor never moves onto one, and any cell asked for is set
 * to null.
 */
#include "DSI/Client/DSIEmptyMetadataSource.h"

#include "Support/SqlData.h"

namespace Orlek
{
namespace DSI
{

DSIEmptyMetadataSource::DSIEmptyMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : DSIMetadataSource(in_restrictions)
{
}

DSIEmptyMetadataSource::~DSIEmptyMetadataSource() {}

void DSIEmptyMetadataSource::CloseCursor() {}

bool DSIEmptyMetadataSource::GetMetadata(DSIOutputMetadataColumnTag, Support::SqlData* io_data, std::int64_t,
                                         std::int64_t)
{
    // The cell is optional; without one there is nothing to mark.
    if (nullptr != io_data)
    {
        io_data->SetNull(true);
    }
    return false;
}

bool DSIEmptyMetadataSource::Move(DSIDirection, std::int64_t)
{
    return false;
}

}  // namespace DSI
}  // namespace Orlek
