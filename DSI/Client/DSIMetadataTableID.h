#pragma once

#include "DSI/DSITypes.h"

namespace Orlek
{
namespace DSI
{

// The catalog table of a catalog function. 0 to 13 are the ODBC layer's
// function numbers (1 to 3 stand for the special forms of SQLTables); 14 to 17
// have no ODBC function.
enum DSIMetadataTableID : std::int32_t
{
    DSI_TABLES_METADATA = 0,
    DSI_CATALOGONLY_METADATA = 1,
    DSI_SCHEMAONLY_METADATA = 2,
    DSI_TABLETYPEONLY_METADATA = 3,
    DSI_TABLE_PRIVILEGES_METADATA = 4,
    DSI_COLUMNS_METADATA = 5,
    DSI_COLUMN_PRIVILEGES_METADATA = 6,
    DSI_FOREIGN_KEYS_METADATA = 7,
    DSI_PRIMARY_KEYS_METADATA = 8,
    DSI_SPECIAL_COLUMNS_METADATA = 9,
    DSI_STATISTICS_METADATA = 10,
    DSI_PROCEDURES_METADATA = 11,
    DSI_PROCEDURE_COLUMNS_METADATA = 12,
    DSI_TYPE_INFO_METADATA = 13,
    DSI_CATALOGSCHEMAONLY_METADATA = 14,
    DSI_FUNCTIONS_JDBC4_METADATA = 15,
    DSI_FUNCTION_COLUMNS_JDBC4_METADATA = 16,
    DSI_PSEUDO_COLUMNS_JDBC41_METADATA = 17
};

const std::uint32_t DSI_MAX_METADATA_TABLE_ID = 17;

}  // namespace DSI
}  // namespace Orlek
