#include "Support/ConverterTables.h"

// Until the conversion libraries supply their tables, every pair is unsupported.
// These definitions are weak, so the libraries' own definitions take their place;
// this unit goes away once all three tables are provided.

namespace Orlek
{
namespace Support
{

__attribute__((weak)) void InitializeSqlToCConverterTable(SqlToCBuilderTable&) {}

__attribute__((weak)) void InitializeSqlToSqlConverterTable(SqlToSqlBuilderTable&) {}

__attribute__((weak)) void InitializeCToSqlConverterTable(CToSqlBuilderTable&) {}

}  // namespace Support
}  // namespace Orlek
