#include "Support/TypedDataWrapper/TDWTypeNames.h"

namespace Orlek
{
namespace Support
{

const char* GetTDWTypeEnumeratorName(TDWType in_type)
{
    static const char* const s_names[TDW_TYPE_COUNT] = {
        "TDW_C_CHAR",
        "TDW_C_BIT",
        "TDW_C_WCHAR",
        "TDW_C_BINARY",
        "TDW_C_NUMERIC",
        "TDW_C_STINYINT",
        "TDW_C_UTINYINT",
        "TDW_C_TINYINT",
        "TDW_C_SBIGINT",
        "TDW_C_UBIGINT",
        "TDW_C_SSHORT",
        "TDW_C_USHORT",
        "TDW_C_SHORT",
        "TDW_C_SLONG",
        "TDW_C_ULONG",
        "TDW_C_LONG",
        "TDW_C_FLOAT",
        "TDW_C_DOUBLE",
        "TDW_C_TYPE_DATE",
        "TDW_C_TYPE_TIME",
        "TDW_C_TYPE_TIMESTAMP",
        "TDW_C_INTERVAL_DAY",
        "TDW_C_INTERVAL_DAY_TO_HOUR",
        "TDW_C_INTERVAL_DAY_TO_MINUTE",
        "TDW_C_INTERVAL_DAY_TO_SECOND",
        "TDW_C_INTERVAL_HOUR",
        "TDW_C_INTERVAL_HOUR_TO_MINUTE",
        "TDW_C_INTERVAL_HOUR_TO_SECOND",
        "TDW_C_INTERVAL_MINUTE",
        "TDW_C_INTERVAL_MINUTE_TO_SECOND",
        "TDW_C_INTERVAL_MONTH",
        "TDW_C_INTERVAL_SECOND",
        "TDW_C_INTERVAL_YEAR",
        "TDW_C_INTERVAL_YEAR_TO_MONTH",
        "TDW_C_GUID",
        "TDW_C_DEFAULT",
        "TDW_C_XML",
        "TDW_C_CUSTOM",
        "TDW_C_NOTYPE",
        "TDW_SQL_CHAR",
        "TDW_SQL_VARCHAR",
        "TDW_SQL_LONGVARCHAR",
        "TDW_SQL_WCHAR",
        "TDW_SQL_WVARCHAR",
        "TDW_SQL_WLONGVARCHAR",
        "TDW_SQL_BIT",
        "TDW_SQL_BINARY",
        "TDW_SQL_VARBINARY",
        "TDW_SQL_LONGVARBINARY",
        "TDW_SQL_NUMERIC",
        "TDW_SQL_DECIMAL",
        "TDW_SQL_STINYINT",
        "TDW_SQL_UTINYINT",
        "TDW_SQL_SSMALLINT",
        "TDW_SQL_USMALLINT",
        "TDW_SQL_SINTEGER",
        "TDW_SQL_UINTEGER",
        "TDW_SQL_SBIGINT",
        "TDW_SQL_UBIGINT",
        "TDW_SQL_REAL",
        "TDW_SQL_FLOAT",
        "TDW_SQL_DOUBLE",
        "TDW_SQL_TYPE_DATE",
        "TDW_SQL_TYPE_TIME",
        "TDW_SQL_TYPE_TIMESTAMP",
        "TDW_SQL_INTERVAL_DAY",
        "TDW_SQL_INTERVAL_DAY_TO_HOUR",
        "TDW_SQL_INTERVAL_DAY_TO_MINUTE",
        "TDW_SQL_INTERVAL_DAY_TO_SECOND",
        "TDW_SQL_INTERVAL_HOUR",
        "TDW_SQL_INTERVAL_HOUR_TO_MINUTE",
        "TDW_SQL_INTERVAL_HOUR_TO_SECOND",
        "TDW_SQL_INTERVAL_MINUTE",
        "TDW_SQL_INTERVAL_MINUTE_TO_SECOND",
        "TDW_SQL_INTERVAL_MONTH",
        "TDW_SQL_INTERVAL_SECOND",
        "TDW_SQL_INTERVAL_YEAR",
        "TDW_SQL_INTERVAL_YEAR_TO_MONTH",
        "TDW_SQL_GUID",
        "TDW_SQL_NOTYPE",
        "TDW_SQL_CUSTOM",
    };
    if (in_type < 0 || in_type >= TDW_TYPE_COUNT)
    {
        return nullptr;
    }
    return s_names[in_type];
}

}  // namespace Support
}  // namespace Orlek
