// The builders of the text cells: narrow and wide text to the non-character SQL types.
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"
#include "Conversion/CToSql/CToSqlTextRules.h"

namespace Orlek
{
namespace Support
{

#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_INSTANTIATE_##family(cType, sqlType)
#define CTOSQL_INSTANTIATE_Text(cType, sqlType)                                                            \
    template AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder<cType, sqlType>(const SqlCTypeMetadata&, \
                                                                             const SqlTypeMetadata&);
#define CTOSQL_INSTANTIATE_TextCopy(cType, sqlType)
#define CTOSQL_INSTANTIATE_Binary(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
