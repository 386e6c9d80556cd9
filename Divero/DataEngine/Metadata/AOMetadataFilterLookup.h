// The filters of a catalog function's arguments found by the columns they restrict, and the walk over the
// schemas they let through.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Divero/API/AOClient.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"
#include "Support/AutoVector.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
// Null when no filter restricts the column.
inline const DSI::DSIMetadataFilter* FindFilter(const std::vector<DSI::DSIMetadataFilter*>& in_filters,
                                                DSI::DSIOutputMetadataColumnTag in_tag)
{
    for (const DSI::DSIMetadataFilter* filter : in_filters)
    {
        if ((nullptr != filter) && (in_tag == filter->GetTag()))
        {
            return filter;
        }
    }
    return nullptr;
}

// A missing filter lets every name pass.
inline bool Passes(const DSI::DSIMetadataFilter* in_filter, const std::string& in_text)
{
    return (nullptr == in_filter) || AOMetadataHelperUtilities::isMetdataFilterMatched(*in_filter, in_text);
}

// Calls in_visit (catalog, schema name) for every schema the two filters let
// through, in the service's order. A catalog the catalog filter rejects is not
// asked for its schemas. The schema requests wait while in_shouldContinue answers true, and a statement
// that lists them waits for its first result at most in_queryTimeoutSeconds (0: no limit).
template <typename t_Visit>
void ForEachMatchingSchema(AOClient& io_client, const DSI::DSIMetadataFilter* in_catalogFilter,
                           const DSI::DSIMetadataFilter* in_schemaFilter,
                           const AOClient::ShouldContinue& in_shouldContinue,
                           std::uint64_t in_queryTimeoutSeconds, t_Visit in_visit)
{
    for (const AOCatalog& catalog : io_client.GetCatalogs())
    {
        if (!Passes(in_catalogFilter, catalog.m_name))
        {
            continue;
        }
        Support::AutoVector<AOSchemaMetadata> schemas;
        io_client.GetSchemas(catalog, schemas, in_shouldContinue, in_queryTimeoutSeconds);
        for (const AOSchemaMetadata* schema : schemas)
        {
            if (Passes(in_schemaFilter, schema->m_schemaName))
            {
                in_visit(catalog, schema->m_schemaName);
            }
        }
    }
}
}  // namespace Divero
}  // namespace Orlek
