// The bulk builder table: its cell type, the row fillers of Rows/ and the function that fills it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ISqlToCBulkConverter.h"
#include "Support/TDWType.h"

namespace Orlek
{
namespace Support
{
class SqlCTypeMetadata;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class IConnection;

// A builder makes the converter of one (SQL type, C type) pair; a null cell
// means the pair has no bulk conversion. No builder uses the connection.
typedef Support::AutoPtr<Support::ISqlToCBulkConverter> (*SqlToCBulkBuilderFuncPtr)(
    IConnection& in_connection, const Support::SqlTypeMetadata& in_source,
    const Support::SqlCTypeMetadata& in_target);

// Indexed [SQL TDWType][C TDWType].
typedef SqlToCBulkBuilderFuncPtr SqlToCBulkBuilderTable[Support::TDW_TYPE_COUNT][Support::TDW_TYPE_COUNT];

// One per unit of Rows/: each writes the builders of its own cells.
#define SQLTOC_BULK_ROW(row) void Fill##row##BulkRows(SqlToCBulkBuilderTable& io_table);
#include "Bulk/SqlToCBulkRows.def"

// Receives an all-null table and fills it row unit by row unit.
void InitializeSqlToCBulkBuilderTable(SqlToCBulkBuilderTable& io_table);

}  // namespace DSI
}  // namespace Orlek
