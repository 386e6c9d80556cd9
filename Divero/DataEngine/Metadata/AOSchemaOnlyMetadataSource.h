// SQLTables listing schemas: one row per schema of every catalog, gathered when the source is made.
#pragma once

#include "Divero/API/AOMetadataRecords.h"
#include "Divero/DataEngine/Metadata/AORecordMetadataSource.h"

namespace Orlek
{
namespace Divero
{
class AOSchemaOnlyMetadataSource : public AORecordMetadataSource<AOSchemaMetadata>
{
public:
    // Asks the wrapper for the catalogs and their schemas; a failure passes through.
    AOSchemaOnlyMetadataSource(DSI::IStatement* in_statement,
                               const DSI::DSIMetadataRestrictions& in_restrictions, AOClient* in_client,
                               const AOClient::ShouldContinue& in_shouldContinue);
    ~AOSchemaOnlyMetadataSource() override;

    // TABLE_SCHEM; any other tag is "InvalidColumnNum".
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                     std::int64_t in_offset, std::int64_t in_maxSize) override;
};
}  // namespace Divero
}  // namespace Orlek
