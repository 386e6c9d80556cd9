// Type names and literal texts shared across the system.
#pragma once

#include "Support/NonFiniteValueStrings.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{

// Names of types and literal texts used throughout the system. They are built
// when the library loads; a static initialiser of another unit must not read them.

extern const orlek_wstring SINGLE_QUOTE_WSTR;
// A const object at namespace scope has internal linkage by default. The extern here makes all
// users share one object, and the defining unit must see these declarations or repeat extern, or
// linking fails.
extern const orlek_wstring BINARY_LITERAL_PREFIX_WSTR;
extern const orlek_wstring CP_LENGTH;
extern const orlek_wstring CP_MAX_LENGTH;
extern const orlek_wstring CP_PREC_SCALE;
extern const orlek_wstring CP_PRECISION;
// Stands ahead of the group below, so the "SQL_" prefix rule given there does not cover it. The
// LTN_ group has no counterpart.
extern const orlek_wstring TN_UNKNOWN;

// "SQL_" followed by the type.
extern const orlek_wstring TN_BIGINT;
// The four integer types have a single name each in this group, whatever their sign; the LTN_
// group splits each of them in two.
extern const orlek_wstring TN_BINARY;
extern const orlek_wstring TN_BIT;
extern const orlek_wstring TN_CHAR;
extern const orlek_wstring TN_DATE;
extern const orlek_wstring TN_DECIMAL;
extern const orlek_wstring TN_DOUBLE;
// In ODBC, SQL_FLOAT is a double-precision type like SQL_DOUBLE, and SQL_REAL is the
// single-precision one, so this name must not be paired with a C float.
extern const orlek_wstring TN_FLOAT;
extern const orlek_wstring TN_GUID;
extern const orlek_wstring TN_INTEGER;
// The thirteen interval names run alphabetically, not in the order of the ODBC codes, where year
// and month come first. A name therefore cannot be found by offsetting from a type code.
extern const orlek_wstring TN_INTERVAL_DAY;
extern const orlek_wstring TN_INTERVAL_DAY_TO_HOUR;
extern const orlek_wstring TN_INTERVAL_DAY_TO_MINUTE;
extern const orlek_wstring TN_INTERVAL_DAY_TO_SECOND;
extern const orlek_wstring TN_INTERVAL_HOUR;
extern const orlek_wstring TN_INTERVAL_HOUR_TO_MINUTE;
extern const orlek_wstring TN_INTERVAL_HOUR_TO_SECOND;
extern const orlek_wstring TN_INTERVAL_MINUTE;
extern const orlek_wstring TN_INTERVAL_MINUTE_TO_SECOND;
extern const orlek_wstring TN_INTERVAL_MONTH;
extern const orlek_wstring TN_INTERVAL_SECOND;
extern const orlek_wstring TN_INTERVAL_YEAR;
extern const orlek_wstring TN_INTERVAL_YEAR_TO_MONTH;
extern const orlek_wstring TN_LONGVARBINARY;
extern const orlek_wstring TN_LONGVARCHAR;
extern const orlek_wstring TN_NUMERIC;
extern const orlek_wstring TN_REAL;
extern const orlek_wstring TN_SMALLINT;
extern const orlek_wstring TN_TIME;
extern const orlek_wstring TN_TIMESTAMP;
extern const orlek_wstring TN_TINYINT;
// ODBC 3 gave date, time and timestamp new codes: SQL_DATE is 9 and SQL_TYPE_DATE is 91. Both
// spellings are kept as separate names, so choose by the code at hand.
extern const orlek_wstring TN_TYPE_DATE;
extern const orlek_wstring TN_TYPE_TIME;
extern const orlek_wstring TN_TYPE_TIMESTAMP;
extern const orlek_wstring TN_VARBINARY;
extern const orlek_wstring TN_VARCHAR;
extern const orlek_wstring TN_WCHAR;
extern const orlek_wstring TN_WLONGVARCHAR;
extern const orlek_wstring TN_WVARCHAR;

// Local type names; the integer types come in signed and unsigned pairs.
extern const orlek_wstring LTN_SBIGINT;
// Choosing between the halves of a pair needs the column's signedness, which the SQL type code
// alone does not carry: SQL_BIGINT is -5 for both.
extern const orlek_wstring LTN_UBIGINT;
extern const orlek_wstring LTN_BINARY;
extern const orlek_wstring LTN_BIT;
extern const orlek_wstring LTN_CHAR;
extern const orlek_wstring LTN_DECIMAL;
extern const orlek_wstring LTN_DOUBLE;
extern const orlek_wstring LTN_FLOAT;
extern const orlek_wstring LTN_GUID;
extern const orlek_wstring LTN_SINTEGER;
extern const orlek_wstring LTN_UINTEGER;
extern const orlek_wstring LTN_INTERVAL_DAY;
extern const orlek_wstring LTN_INTERVAL_DAY_TO_HOUR;
extern const orlek_wstring LTN_INTERVAL_DAY_TO_MINUTE;
extern const orlek_wstring LTN_INTERVAL_DAY_TO_SECOND;
extern const orlek_wstring LTN_INTERVAL_HOUR;
extern const orlek_wstring LTN_INTERVAL_HOUR_TO_MINUTE;
extern const orlek_wstring LTN_INTERVAL_HOUR_TO_SECOND;
extern const orlek_wstring LTN_INTERVAL_MINUTE;
extern const orlek_wstring LTN_INTERVAL_MINUTE_TO_SECOND;
extern const orlek_wstring LTN_INTERVAL_MONTH;
extern const orlek_wstring LTN_INTERVAL_SECOND;
extern const orlek_wstring LTN_INTERVAL_YEAR;
extern const orlek_wstring LTN_INTERVAL_YEAR_TO_MONTH;
extern const orlek_wstring LTN_LONGVARBINARY;
extern const orlek_wstring LTN_LONGVARCHAR;
extern const orlek_wstring LTN_NUMERIC;
extern const orlek_wstring LTN_REAL;
extern const orlek_wstring LTN_SSMALLINT;
extern const orlek_wstring LTN_USMALLINT;
extern const orlek_wstring LTN_STINYINT;
extern const orlek_wstring LTN_UTINYINT;
// The date and time names sit here rather than after the bit and character names as in the TN_
// group, so the two lists do not run in parallel and must be matched by name.
extern const orlek_wstring LTN_DATE;
extern const orlek_wstring LTN_TIME;
extern const orlek_wstring LTN_TIMESTAMP;
extern const orlek_wstring LTN_TYPE_DATE;
extern const orlek_wstring LTN_TYPE_TIME;
extern const orlek_wstring LTN_TYPE_TIMESTAMP;
extern const orlek_wstring LTN_VARBINARY;
extern const orlek_wstring LTN_VARCHAR;
extern const orlek_wstring LTN_WCHAR;
extern const orlek_wstring LTN_WLONGVARCHAR;
extern const orlek_wstring LTN_WVARCHAR;

}  // namespace Support
}  // namespace Orlek
