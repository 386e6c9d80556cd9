// The schemas of every catalog, in the service's order, for SQLTables listing schemas.
#include "Divero/DataEngine/Metadata/AOSchemaOnlyMetadataSource.h"

#include "Divero/API/AOClient.h"

namespace Orlek
{
namespace Divero
{
// Lists schemas from records gathered once, while the source is constructed. The constructor walks
// the wrapper's catalogs and hands the same inherited m_records to GetSchemas for each, so the
// rows follow catalog order. Afterwards the base's Move steps through those records, and
// GetMetadata writes the schema name of the one last moved to.
AOSchemaOnlyMetadataSource::AOSchemaOnlyMetadataSource(DSI::IStatement* in_statement,
                                                       const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       AOClient* in_client,
                                                       const AOClient::ShouldContinue& in_shouldContinue)
    : AORecordMetadataSource(in_statement, in_restrictions, in_client, "AOSchemaOnlyMetadataSource",
                             in_shouldContinue)
{
    LogEntrance("AOSchemaOnlyMetadataSource");
    GatherUnlessCancelled(
        [this]()
        {
            for (const AOCatalog& catalog : m_client->GetCatalogs())
            {
                m_client->GetSchemas(catalog, m_records, m_shouldContinue, m_queryTimeoutSeconds);
            }
        });
}

AOSchemaOnlyMetadataSource::~AOSchemaOnlyMetadataSource() {}

bool AOSchemaOnlyMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag,
                                             Support::SqlData* io_data, std::int64_t in_offset,
                                             std::int64_t in_maxSize)
{
    LogEntrance("GetMetadata");
    // Checked before the position, so a wrong tag throws even when no row has been reached yet.
    if (DSI::DSI_TAG_TABLE_SCHEM != in_tag)
    {
        ThrowBadColumn(in_tag);
    }
    if (IsBeforeTheRows(io_data))
    {
        return false;
    }
    // Only the schema name is reported; the catalog it came from is not available through this
    // source.
    return OutputText(m_current->m_schemaName, io_data, in_offset, in_maxSize);
}
}  // namespace Divero
}  // namespace Orlek
