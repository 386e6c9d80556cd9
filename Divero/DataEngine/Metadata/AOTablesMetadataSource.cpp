// The tables of the catalogs and schemas that SQLTables' arguments can match, in the service's order.
#include "Divero/DataEngine/Metadata/AOTablesMetadataSource.h"

#include "Divero/API/AOClient.h"
#include "Divero/DataEngine/Metadata/AOMetadataFilterLookup.h"

#include <utility>

namespace Orlek
{
namespace Divero
{
// Lists tables in two stages: construction only stores its arguments, and PassdownFilters later
// gathers the rows through InitMetadata. That step visits the schemas which pass the catalog and
// schema filters, fetches the tables of each, and keeps those whose name passes the table filter.
// Move and GetMetadata then read the kept records, so PassdownFilters has to run before the first
// Move for there to be rows.
AOTablesMetadataSource::AOTablesMetadataSource(DSI::IStatement* in_statement,
                                               const DSI::DSIMetadataRestrictions& in_restrictions,
                                               AOClient* in_client,
                                               const AOClient::ShouldContinue& in_shouldContinue)
    : AORecordMetadataSource(in_statement, in_restrictions, in_client, "AOTablesMetadataSource",
                             in_shouldContinue)
{
    LogEntrance("AOTablesMetadataSource");
}

AOTablesMetadataSource::~AOTablesMetadataSource() {}

void AOTablesMetadataSource::PassdownFilters(std::vector<DSI::DSIMetadataFilter*>& io_filters)
{
    LogEntrance("PassdownFilters");
    GatherUnlessCancelled(
        [&]()
        {
            // The filters are picked out by column tag, not by their place in the list. The list
            // itself is left unchanged.
            InitMetadata(FindFilter(io_filters, DSI::DSI_TAG_TABLE_CAT),
                         FindFilter(io_filters, DSI::DSI_TAG_TABLE_SCHEM),
                         FindFilter(io_filters, DSI::DSI_TAG_TABLE_NAME), *m_client);
        });
}

void AOTablesMetadataSource::InitMetadata(const DSI::DSIMetadataFilter* in_catalogFilter,
                                          const DSI::DSIMetadataFilter* in_schemaFilter,
                                          const DSI::DSIMetadataFilter* in_tableFilter, AOClient& in_client)
{
    LogEntrance("InitMetadata");
    ForEachMatchingSchema(in_client, in_catalogFilter, in_schemaFilter, m_shouldContinue,
                          m_queryTimeoutSeconds,
                          [&](const AOCatalog& in_catalog, const std::string& in_schema)
                          {
                              // Holds the tables of one schema only, so those the table filter
                              // rejects are dropped before the next schema is fetched.
                              Support::AutoVector<AOTableMetadata> tables;
                              in_client.GetTablesMetadata(in_catalog, in_schema, tables, m_shouldContinue,
                                                          m_queryTimeoutSeconds);
                              for (AOTableMetadata* table : tables)
                              {
                                  if (Passes(in_tableFilter, table->m_tableName))
                                  {
                                      // The fetched record still belongs to the local list, which
                                      // frees it. Its contents are therefore moved into a new
                                      // record owned by m_records; handing over the pointer itself
                                      // would give it two owners.
                                      m_records.TakeOwnership(new AOTableMetadata(std::move(*table)));
                                  }
                              }
                          });
    // The next Move starts at the first kept record. m_current is not set here, so GetMetadata
    // writes NULL until that Move.
    m_cursor = 0;
}

bool AOTablesMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                         std::int64_t in_offset, std::int64_t in_maxSize)
{
    LogEntrance("GetMetadata");
    // Asked before the tag is looked at, so ahead of the first row even an unknown tag yields a
    // NULL cell and not an exception. After the last row m_current still points to the last
    // record, because a failed Move leaves it alone.
    if (IsBeforeTheRows(io_data))
    {
        return false;
    }
    switch (in_tag)
    {
        case DSI::DSI_TAG_TABLE_CAT:
            return OutputText(m_current->m_catalogName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TABLE_SCHEM:
            return OutputText(m_current->m_schemaName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TABLE_NAME:
            return OutputText(m_current->m_tableName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TABLE_TYPE:
            return OutputText(m_current->m_tableType, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_REMARKS:
            return OutputText(m_current->m_remarks, io_data, in_offset, in_maxSize);
        default:
            ThrowBadColumn(in_tag);
    }
}
}  // namespace Divero
}  // namespace Orlek
