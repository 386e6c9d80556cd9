/*
 * Supplies the defaults for the optional parts of a metadata source: no custom columns, no
 * overrides, an unknown row count and no filters taken over. A derived source overrides only what
 * it supports.
 */
#include "DSI/Client/DSIMetadataSource.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

// Keeps its own copy, so later changes to the caller's map don't reach the source.
DSIMetadataSource::DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : m_restrictions(in_restrictions)
{
}

DSIMetadataSource::~DSIMetadataSource() {}

void DSIMetadataSource::GetCustomColumns(std::vector<DSICustomMetadataColumn*>&) {}

bool DSIMetadataSource::GetCustomMetadata(std::uint16_t, Support::SqlData*, std::int64_t, std::int64_t)
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

std::int64_t DSIMetadataSource::GetRowCount()
{
    return -1;
}

void DSIMetadataSource::GetOverriddenColumnMetadata(DSIOverriddenTypeMetadataMap&,
                                                    DSIOverriddenColumnMetadataMap&) const
{
}

void DSIMetadataSource::PassdownFilters(std::vector<DSIMetadataFilter*>&) {}

}  // namespace DSI
}  // namespace Orlek
