// The SQL-to-C builder table: the cells for converting fetched values into application buffers.
#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Support/ConverterTables.h"

namespace Orlek
{
namespace Support
{

void InitializeSqlToCConverterTable(SqlToCBuilderTable& io_table)
{
#define SQLTOC_CELL(family, sqlType, cType) io_table[sqlType][cType] = SQLTOC_BUILDER_##family(sqlType, cType);
#define SQLTOC_BUILDER_TextCopy(sqlType, cType) &SqlToCIdentCharCvtBuilder
#define SQLTOC_BUILDER_CharNumber(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_Exact(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_Integer(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_Approx(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_DateTime(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_BitBinary(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_CharDateTime(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_IntervalSingle(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_IntervalMulti(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#define SQLTOC_BUILDER_CharInterval(sqlType, cType) &SqlToCDefaultBuilder<sqlType, cType>::Builder
#include "Conversion/SqlToC/SqlToCCells.def"
#undef SQLTOC_BUILDER_TextCopy
#undef SQLTOC_BUILDER_CharNumber
#undef SQLTOC_BUILDER_Exact
#undef SQLTOC_BUILDER_Integer
#undef SQLTOC_BUILDER_Approx
#undef SQLTOC_BUILDER_DateTime
#undef SQLTOC_BUILDER_BitBinary
#undef SQLTOC_BUILDER_CharDateTime
#undef SQLTOC_BUILDER_IntervalSingle
#undef SQLTOC_BUILDER_IntervalMulti
#undef SQLTOC_BUILDER_CharInterval
}

}  // namespace Support
}  // namespace Orlek
