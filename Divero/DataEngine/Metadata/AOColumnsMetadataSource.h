// SQLColumns: the columns of every table that the catalog, schema and table arguments can match.
#pragma once

#include "Divero/API/AOMetadataRecords.h"
#include "Divero/DataEngine/Metadata/AORecordMetadataSource.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
class DSIMetadataFilter;
}

namespace Divero
{
class AOColumnsMetadataSource : public AORecordMetadataSource<AOColumnMetadata>
{
public:
    // No service call: the rows are gathered when the filters are passed down.
    AOColumnsMetadataSource(DSI::IStatement* in_statement,
                            const DSI::DSIMetadataRestrictions& in_restrictions, AOClient* in_client,
                            const AOClient::ShouldContinue& in_shouldContinue);
    ~AOColumnsMetadataSource() override;

    // The nineteen columns of SQLColumns; any other tag is "InvalidColumnNum".
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                     std::int64_t in_offset, std::int64_t in_maxSize) override;

    // Gathers the rows with all four filters and leaves them in place.
    void PassdownFilters(std::vector<DSI::DSIMetadataFilter*>& io_filters) override;

    // Every matching table is asked for its columns, also when the column
    // filter then keeps none of them. A null filter passes all.
    void InitMetadata(const DSI::DSIMetadataFilter* in_catalogFilter,
                      const DSI::DSIMetadataFilter* in_schemaFilter,
                      const DSI::DSIMetadataFilter* in_tableFilter,
                      const DSI::DSIMetadataFilter* in_columnFilter, AOClient& in_client);

private:
    // Keeps the table's columns that the column filter lets through.
    void AddMatchingColumns(AOClient& io_client, const AOCatalog& in_catalog, const std::string& in_schema,
                            const std::string& in_table, const DSI::DSIMetadataFilter* in_columnFilter);

    // Writes a numeric column of the current row.
    void OutputNumericColumn(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data);

    // The current row's character length, never unknown for a character type.
    std::int32_t CharacterLength() const;
};
}  // namespace Divero
}  // namespace Orlek
