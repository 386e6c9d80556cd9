/*
 * Defines the shared text constants for types: literal pieces, parameter names, full SQL type
 * names and a second set without the "SQL_" prefix. TypeConversionInfo returns some of them
 * directly and assembles other names itself, so the spellings here must agree with its results. A
 * namespace-scope const is private to its unit unless declared extern earlier, which is why the
 * header has to come first.
 */
#include "Support/TypeNames.h"

namespace Orlek
{
namespace Support
{

const orlek_wstring SINGLE_QUOTE_WSTR("'");
// Only the prefix, in lower case; the single quote above is a separate constant.
const orlek_wstring BINARY_LITERAL_PREFIX_WSTR("0x");
const orlek_wstring CP_LENGTH("length");
const orlek_wstring CP_MAX_LENGTH("max length");
// One string naming two parameters, joined by a comma without a space; CP_PRECISION is the form
// for precision alone.
const orlek_wstring CP_PREC_SCALE("precision,scale");
const orlek_wstring CP_PRECISION("precision");
// GetNameStringForTypeMetadata returns this for a kind that none of its branches handles. It has
// no "SQL_" prefix, unlike the type names below.
const orlek_wstring TN_UNKNOWN("UNKNOWN");

// These names carry no sign: the signed and unsigned bigint kinds both come out as this one, and
// tinyint, smallint and integer work the same way.
const orlek_wstring TN_BIGINT("SQL_BIGINT");
const orlek_wstring TN_BINARY("SQL_BINARY");
const orlek_wstring TN_BIT("SQL_BIT");
const orlek_wstring TN_CHAR("SQL_CHAR");
// The short date, time and timestamp names exist beside the "TYPE_" forms further down.
// TypeConversionInfo maps both codes of such a pair to one kind, but the texts stay distinct.
const orlek_wstring TN_DATE("SQL_DATE");
const orlek_wstring TN_DECIMAL("SQL_DECIMAL");
const orlek_wstring TN_DOUBLE("SQL_DOUBLE");
const orlek_wstring TN_FLOAT("SQL_FLOAT");
const orlek_wstring TN_GUID("SQL_GUID");
const orlek_wstring TN_INTEGER("SQL_INTEGER");
// The interval names are sorted alphabetically, not by ODBC code, so their order here is no model
// for the arrays in FillMaps.
const orlek_wstring TN_INTERVAL_DAY("SQL_INTERVAL_DAY");
const orlek_wstring TN_INTERVAL_DAY_TO_HOUR("SQL_INTERVAL_DAY_TO_HOUR");
const orlek_wstring TN_INTERVAL_DAY_TO_MINUTE("SQL_INTERVAL_DAY_TO_MINUTE");
const orlek_wstring TN_INTERVAL_DAY_TO_SECOND("SQL_INTERVAL_DAY_TO_SECOND");
const orlek_wstring TN_INTERVAL_HOUR("SQL_INTERVAL_HOUR");
const orlek_wstring TN_INTERVAL_HOUR_TO_MINUTE("SQL_INTERVAL_HOUR_TO_MINUTE");
const orlek_wstring TN_INTERVAL_HOUR_TO_SECOND("SQL_INTERVAL_HOUR_TO_SECOND");
const orlek_wstring TN_INTERVAL_MINUTE("SQL_INTERVAL_MINUTE");
const orlek_wstring TN_INTERVAL_MINUTE_TO_SECOND("SQL_INTERVAL_MINUTE_TO_SECOND");
const orlek_wstring TN_INTERVAL_MONTH("SQL_INTERVAL_MONTH");
const orlek_wstring TN_INTERVAL_SECOND("SQL_INTERVAL_SECOND");
const orlek_wstring TN_INTERVAL_YEAR("SQL_INTERVAL_YEAR");
const orlek_wstring TN_INTERVAL_YEAR_TO_MONTH("SQL_INTERVAL_YEAR_TO_MONTH");
const orlek_wstring TN_LONGVARBINARY("SQL_LONGVARBINARY");
const orlek_wstring TN_LONGVARCHAR("SQL_LONGVARCHAR");
const orlek_wstring TN_NUMERIC("SQL_NUMERIC");
const orlek_wstring TN_REAL("SQL_REAL");
const orlek_wstring TN_SMALLINT("SQL_SMALLINT");
const orlek_wstring TN_TIME("SQL_TIME");
const orlek_wstring TN_TIMESTAMP("SQL_TIMESTAMP");
const orlek_wstring TN_TINYINT("SQL_TINYINT");
const orlek_wstring TN_TYPE_DATE("SQL_TYPE_DATE");
const orlek_wstring TN_TYPE_TIME("SQL_TYPE_TIME");
const orlek_wstring TN_TYPE_TIMESTAMP("SQL_TYPE_TIMESTAMP");
const orlek_wstring TN_VARBINARY("SQL_VARBINARY");
const orlek_wstring TN_VARCHAR("SQL_VARCHAR");
const orlek_wstring TN_WCHAR("SQL_WCHAR");
const orlek_wstring TN_WLONGVARCHAR("SQL_WLONGVARCHAR");
const orlek_wstring TN_WVARCHAR("SQL_WVARCHAR");

// In this set the integer names keep their sign, so bigint, integer, smallint and tinyint each
// have two entries. The text is what follows "TDW_SQL_" in the enumerator: TDW_SQL_SBIGINT
// corresponds to "SBIGINT", while its full name above is "SQL_BIGINT".
const orlek_wstring LTN_SBIGINT("SBIGINT");
const orlek_wstring LTN_UBIGINT("UBIGINT");
const orlek_wstring LTN_BINARY("BINARY");
const orlek_wstring LTN_BIT("BIT");
const orlek_wstring LTN_CHAR("CHAR");
const orlek_wstring LTN_DECIMAL("DECIMAL");
const orlek_wstring LTN_DOUBLE("DOUBLE");
const orlek_wstring LTN_FLOAT("FLOAT");
const orlek_wstring LTN_GUID("GUID");
const orlek_wstring LTN_SINTEGER("SINTEGER");
const orlek_wstring LTN_UINTEGER("UINTEGER");
const orlek_wstring LTN_INTERVAL_DAY("INTERVAL_DAY");
const orlek_wstring LTN_INTERVAL_DAY_TO_HOUR("INTERVAL_DAY_TO_HOUR");
const orlek_wstring LTN_INTERVAL_DAY_TO_MINUTE("INTERVAL_DAY_TO_MINUTE");
const orlek_wstring LTN_INTERVAL_DAY_TO_SECOND("INTERVAL_DAY_TO_SECOND");
const orlek_wstring LTN_INTERVAL_HOUR("INTERVAL_HOUR");
const orlek_wstring LTN_INTERVAL_HOUR_TO_MINUTE("INTERVAL_HOUR_TO_MINUTE");
const orlek_wstring LTN_INTERVAL_HOUR_TO_SECOND("INTERVAL_HOUR_TO_SECOND");
const orlek_wstring LTN_INTERVAL_MINUTE("INTERVAL_MINUTE");
const orlek_wstring LTN_INTERVAL_MINUTE_TO_SECOND("INTERVAL_MINUTE_TO_SECOND");
const orlek_wstring LTN_INTERVAL_MONTH("INTERVAL_MONTH");
const orlek_wstring LTN_INTERVAL_SECOND("INTERVAL_SECOND");
const orlek_wstring LTN_INTERVAL_YEAR("INTERVAL_YEAR");
const orlek_wstring LTN_INTERVAL_YEAR_TO_MONTH("INTERVAL_YEAR_TO_MONTH");
const orlek_wstring LTN_LONGVARBINARY("LONGVARBINARY");
const orlek_wstring LTN_LONGVARCHAR("LONGVARCHAR");
const orlek_wstring LTN_NUMERIC("NUMERIC");
const orlek_wstring LTN_REAL("REAL");
const orlek_wstring LTN_SSMALLINT("SSMALLINT");
const orlek_wstring LTN_USMALLINT("USMALLINT");
const orlek_wstring LTN_STINYINT("STINYINT");
const orlek_wstring LTN_UTINYINT("UTINYINT");
// Here too the short and the "TYPE_" spellings are separate texts and can't be swapped for one
// another.
const orlek_wstring LTN_DATE("DATE");
const orlek_wstring LTN_TIME("TIME");
const orlek_wstring LTN_TIMESTAMP("TIMESTAMP");
const orlek_wstring LTN_TYPE_DATE("TYPE_DATE");
const orlek_wstring LTN_TYPE_TIME("TYPE_TIME");
const orlek_wstring LTN_TYPE_TIMESTAMP("TYPE_TIMESTAMP");
const orlek_wstring LTN_VARBINARY("VARBINARY");
const orlek_wstring LTN_VARCHAR("VARCHAR");
const orlek_wstring LTN_WCHAR("WCHAR");
const orlek_wstring LTN_WLONGVARCHAR("WLONGVARCHAR");
const orlek_wstring LTN_WVARCHAR("WVARCHAR");

}  // namespace Support
}  // namespace Orlek
