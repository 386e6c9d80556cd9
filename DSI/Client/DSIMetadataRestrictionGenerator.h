#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Support/Variant.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

class DSIMetadataFilter;
class IDMetadataFilter;
class OAMetadataFilter;
class PVMetadataFilter;
class SmallIntMetadataFilter;
class StringMetadataFilter;
class VLMetadataFilter;

// Fills the restriction map that a data source receives for a catalog call.
// While the data store interface filters the rows itself, the map holds only
// exact keys (names, identifiers, patterns without wildcards, integers);
// otherwise it holds every argument as given, for the data source to apply.
class DSIMetadataRestrictionGenerator
{
public:
    DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_restrictions, bool in_isDSIFiltering);

    void PopulateDSIInputFilterMap(DSIMetadataTableID in_tableId,
                                   const std::vector<Support::Variant>& in_arguments,
                                   const std::vector<DSIMetadataFilter*>& in_filters);

    void Visit(const IDMetadataFilter* in_filter);
    void Visit(const OAMetadataFilter* in_filter);
    void Visit(const PVMetadataFilter* in_filter);
    void Visit(const SmallIntMetadataFilter* in_filter);
    void Visit(const VLMetadataFilter* in_filter);

private:
    // The filter's text under its tag, unless the text is null.
    void SetStringRestriction(const StringMetadataFilter* in_filter);

    void SetUInt16Argument(DSIOutputMetadataColumnTag in_tag,
                           const std::vector<Support::Variant>& in_arguments, std::size_t in_index);

    DSIMetadataRestrictions& m_restrictions;
    bool m_isDSIFiltering;
};

}  // namespace DSI
}  // namespace Orlek
