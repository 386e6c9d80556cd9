#include "Support/ConverterTables.h"

// The SQL-to-SQL builder table: the cells for converting values between SQL types.
// No pair is registered yet, so the converter factory reports every pair as
// unsupported.

namespace Orlek
{
namespace Support
{

void InitializeSqlToSqlConverterTable(SqlToSqlBuilderTable&) {}

}  // namespace Support
}  // namespace Orlek
