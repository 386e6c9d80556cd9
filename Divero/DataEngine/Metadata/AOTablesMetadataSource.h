// SQLTables with ordinary arguments: the tables of every catalog and schema that the arguments can match.
#pragma once

#include "Divero/API/AOMetadataRecords.h"
#include "Divero/DataEngine/Metadata/AORecordMetadataSource.h"

#include <vector>

namespace Orlek
{
namespace DSI
{
class DSIMetadataFilter;
}

namespace Divero
{
class AOTablesMetadataSource : public AORecordMetadataSource<AOTableMetadata>
{
public:
    // No service call: the rows are gathered when the filters are passed down.
    AOTablesMetadataSource(DSI::IStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions,
                           AOClient* in_client, const AOClient::ShouldContinue& in_shouldContinue);
    ~AOTablesMetadataSource() override;

    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE and REMARKS; any other tag is "InvalidColumnNum".
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                     std::int64_t in_offset, std::int64_t in_maxSize) override;

    // Gathers the rows with the catalog, schema and table filters; leaves the
    // filters in place, so every row is checked again, table types included.
    void PassdownFilters(std::vector<DSI::DSIMetadataFilter*>& io_filters) override;

    // Catalogs the catalog filter rejects and schemas the schema filter
    // rejects are never asked for their contents. A null filter passes all.
    void InitMetadata(const DSI::DSIMetadataFilter* in_catalogFilter,
                      const DSI::DSIMetadataFilter* in_schemaFilter,
                      const DSI::DSIMetadataFilter* in_tableFilter, AOClient& in_client);
};
}  // namespace Divero
}  // namespace Orlek
