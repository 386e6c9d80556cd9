// The ODBC type codes the typed-value library knows, without the ODBC headers.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
namespace OdbcCodes
{

const int16_t SQL_UNKNOWN_TYPE = 0;
const int16_t SQL_CHAR = 1;
const int16_t SQL_NUMERIC = 2;
const int16_t SQL_DECIMAL = 3;
const int16_t SQL_INTEGER = 4;
const int16_t SQL_SMALLINT = 5;
const int16_t SQL_FLOAT = 6;
const int16_t SQL_REAL = 7;
const int16_t SQL_DOUBLE = 8;
// SQL_DATETIME and SQL_DATE are both 9, and SQL_INTERVAL and SQL_TIME are both 10. A switch cannot
// list both names of a pair, because duplicate case labels do not compile.
const int16_t SQL_DATETIME = 9;
const int16_t SQL_DATE = 9;
const int16_t SQL_INTERVAL = 10;
const int16_t SQL_TIME = 10;
const int16_t SQL_TIMESTAMP = 11;
const int16_t SQL_VARCHAR = 12;
const int16_t SQL_TYPE_DATE = 91;
const int16_t SQL_TYPE_TIME = 92;
const int16_t SQL_TYPE_TIMESTAMP = 93;
const int16_t SQL_LONGVARCHAR = -1;
const int16_t SQL_BINARY = -2;
const int16_t SQL_VARBINARY = -3;
const int16_t SQL_LONGVARBINARY = -4;
const int16_t SQL_BIGINT = -5;
const int16_t SQL_TINYINT = -6;
const int16_t SQL_BIT = -7;
const int16_t SQL_WCHAR = -8;
const int16_t SQL_WVARCHAR = -9;
const int16_t SQL_WLONGVARCHAR = -10;
const int16_t SQL_GUID = -11;

// The interval codes run from 101 to 113 without a gap. IsIntervalCode tests only the two ends,
// and lookup arrays are indexed by the code minus SQL_INTERVAL_YEAR, so neither the order nor the
// values may change.
const int16_t SQL_INTERVAL_YEAR = 101;
const int16_t SQL_INTERVAL_MONTH = 102;
const int16_t SQL_INTERVAL_DAY = 103;
const int16_t SQL_INTERVAL_HOUR = 104;
const int16_t SQL_INTERVAL_MINUTE = 105;
const int16_t SQL_INTERVAL_SECOND = 106;
const int16_t SQL_INTERVAL_YEAR_TO_MONTH = 107;
const int16_t SQL_INTERVAL_DAY_TO_HOUR = 108;
const int16_t SQL_INTERVAL_DAY_TO_MINUTE = 109;
const int16_t SQL_INTERVAL_DAY_TO_SECOND = 110;
const int16_t SQL_INTERVAL_HOUR_TO_MINUTE = 111;
const int16_t SQL_INTERVAL_HOUR_TO_SECOND = 112;
const int16_t SQL_INTERVAL_MINUTE_TO_SECOND = 113;

// C codes reuse numbers of the SQL codes: 4 is both SQL_INTEGER and SQL_C_LONG. A bare number does
// not tell which family it belongs to, so the caller has to know.
const int16_t SQL_C_CHAR = 1;
const int16_t SQL_C_NUMERIC = 2;
const int16_t SQL_C_LONG = 4;
const int16_t SQL_C_SHORT = 5;
const int16_t SQL_C_FLOAT = 7;
const int16_t SQL_C_DOUBLE = 8;
const int16_t SQL_C_DATE = 9;
const int16_t SQL_C_TIME = 10;
const int16_t SQL_C_TIMESTAMP = 11;
const int16_t SQL_C_TYPE_DATE = 91;
const int16_t SQL_C_TYPE_TIME = 92;
const int16_t SQL_C_TYPE_TIMESTAMP = 93;
const int16_t SQL_C_DEFAULT = 99;
const int16_t SQL_C_BINARY = -2;
const int16_t SQL_C_TINYINT = -6;
const int16_t SQL_C_BIT = -7;
const int16_t SQL_C_WCHAR = -8;
const int16_t SQL_C_GUID = -11;
const int16_t SQL_C_SSHORT = -15;
const int16_t SQL_C_SLONG = -16;
const int16_t SQL_C_USHORT = -17;
const int16_t SQL_C_ULONG = -18;
const int16_t SQL_C_SBIGINT = -25;
const int16_t SQL_C_STINYINT = -26;
const int16_t SQL_C_UBIGINT = -27;
const int16_t SQL_C_UTINYINT = -28;

// Driver-defined type codes start here.
const int32_t FIRST_CUSTOM_TYPE_CODE = 0x4000;

// Both ends count: 101 and 113 are intervals, 100 and 114 are not. The wider parameter takes any
// int16_t code without changing its value.
inline bool IsIntervalCode(int32_t in_code)
{
    return in_code >= SQL_INTERVAL_YEAR && in_code <= SQL_INTERVAL_MINUTE_TO_SECOND;
}

}  // namespace OdbcCodes
}  // namespace Support
}  // namespace Orlek
