// The builders of the binary cells: application bytes to every SQL type.
#include "Conversion/CToSql/CToSqlBinaryRules.h"
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_INSTANTIATE_##family(cType, sqlType)
#define CTOSQL_INSTANTIATE_Binary(cType, sqlType)                                                          \
    template AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder<cType, sqlType>(const SqlCTypeMetadata&, \
                                                                             const SqlTypeMetadata&);
#define CTOSQL_INSTANTIATE_Text(cType, sqlType)
#define CTOSQL_INSTANTIATE_TextCopy(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
