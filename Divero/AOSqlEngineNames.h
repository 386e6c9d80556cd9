// Names of ODBC scalar functions, SQL type names and interval units that escape rewriting and type mapping
// compare with.
#pragma once

// Constant-initialised character arrays, so no unit's static initialiser can
// see one of them unbuilt.
namespace Orlek
{
namespace SQLEngine
{
// Scalar functions.
constexpr const char SE_ASCII_STR[] = "ASCII";
constexpr const char SE_LCASE_STR[] = "LCASE";
constexpr const char SE_LEFT_STR[] = "LEFT";
// Has two rows in the function table, one without and one with a start position.
constexpr const char SE_LOCATE_STR[] = "LOCATE";
constexpr const char SE_REPEAT_STR[] = "REPEAT";
constexpr const char SE_RIGHT_STR[] = "RIGHT";
constexpr const char SE_SOUNDEX_STR[] = "SOUNDEX";
// Rewritten as a repeated ' ' literal, under the same count limit as REPEAT.
constexpr const char SE_SPACE_STR[] = "SPACE";
constexpr const char SE_SUBSTRING_STR[] = "SUBSTRING";
constexpr const char SE_UCASE_STR[] = "UCASE";
constexpr const char SE_CURDATE_STR[] = "CURDATE";
constexpr const char SE_CURTIME_STR[] = "CURTIME";
constexpr const char SE_CURRENT_DATE_STR[] = "CURRENT_DATE";
constexpr const char SE_CURRENT_TIME_STR[] = "CURRENT_TIME";
constexpr const char SE_CURRENT_TIMESTAMP_STR[] = "CURRENT_TIMESTAMP";
constexpr const char SE_DAYNAME_STR[] = "DAYNAME";
constexpr const char SE_DAYOFMONTH_STR[] = "DAYOFMONTH";
constexpr const char SE_DAYOFWEEK_STR[] = "DAYOFWEEK";
constexpr const char SE_DAYOFYEAR_STR[] = "DAYOFYEAR";
constexpr const char SE_EXTRACT_STR[] = "EXTRACT";
constexpr const char SE_MONTHNAME_STR[] = "MONTHNAME";
// Not looked up as a function: it is the field that the EXTRACT rewriting looks for at the start
// of its argument.
constexpr const char SE_SECOND_STR[] = "SECOND";
constexpr const char SE_TIMESTAMPADD_STR[] = "TIMESTAMPADD";
constexpr const char SE_TIMESTAMPDIFF_STR[] = "TIMESTAMPDIFF";
// Refused whatever its arguments, like ASCII and SOUNDEX.
constexpr const char SE_WEEK_ISO_STR[] = "WEEK_ISO";
constexpr const char SE_COT_STR[] = "COT";
// Becomes LN, since the LOG of ODBC is the natural logarithm.
constexpr const char SE_LOG_STR[] = "LOG";
constexpr const char SE_RAND_STR[] = "RAND";
constexpr const char SE_TRUNCATE_STR[] = "TRUNCATE";
// Compared in two places that expect opposite argument orders: the function table has the
// expression first, the bare form the type.
constexpr const char SE_CONVERT_STR[] = "CONVERT";
constexpr const char SE_CAST_STR[] = "CAST";
// The scalar function that becomes CHR; the type name is SE_CHAR_STR.
constexpr const char SE_CHARFN_STR[] = "CHAR";
// The string function with four arguments, not the INSERT statement.
constexpr const char SE_INSERT_SCALAR_STR[] = "INSERT";

// Literal keywords.
constexpr const char SE_SQL92_DATE_STR[] = "DATE";
// Written in front of the parts of a time literal, so it must stay a keyword Divero accepts.
constexpr const char SE_SQL92_TIME_STR[] = "TIME";
constexpr const char SE_SQL92_TIMESTAMP_STR[] = "TIMESTAMP";

// ODBC SQL type names.
constexpr const char SE_CHAR_STR[] = "SQL_CHAR";
// These type names keep their SQL_ prefix because they are compared as a whole.
constexpr const char SE_WCHAR_STR[] = "SQL_WCHAR";
constexpr const char SE_VARCHAR_STR[] = "SQL_VARCHAR";
constexpr const char SE_WVARCHAR_STR[] = "SQL_WVARCHAR";
constexpr const char SE_DECIMAL_STR[] = "SQL_DECIMAL";

// Interval units of TIMESTAMPADD and TIMESTAMPDIFF.
constexpr const char SE_SCALAR_INTERVAL_FRACTION[] = "SQL_TSI_FRAC_SECOND";
// Mapped to Divero units by a table in AOReplacer.cpp; a unit added here needs a row there.
constexpr const char SE_SCALAR_INTERVAL_SECOND[] = "SQL_TSI_SECOND";
constexpr const char SE_SCALAR_INTERVAL_MINUTE[] = "SQL_TSI_MINUTE";
constexpr const char SE_SCALAR_INTERVAL_HOUR[] = "SQL_TSI_HOUR";
constexpr const char SE_SCALAR_INTERVAL_DAY[] = "SQL_TSI_DAY";
constexpr const char SE_SCALAR_INTERVAL_WEEK[] = "SQL_TSI_WEEK";
constexpr const char SE_SCALAR_INTERVAL_MONTH[] = "SQL_TSI_MONTH";
constexpr const char SE_SCALAR_INTERVAL_QUARTER[] = "SQL_TSI_QUARTER";
constexpr const char SE_SCALAR_INTERVAL_YEAR[] = "SQL_TSI_YEAR";
}  // namespace SQLEngine
}  // namespace Orlek
