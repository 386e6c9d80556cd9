/*
 * Answers questions about ODBC SQL type codes: which family a code belongs to, what it is called,
 * how wide its values are by default, and which verbose code, subcode or DBTYPE number goes with
 * it. Small family tests compare codes and broader ones join them. Names come from one switch,
 * which serves both the name-to-code map filled at construction and the lookup by code. Apart from
 * that map, results follow from the arguments alone. Unknown codes yield false, 0, a fallback name
 * or the code itself rather than an error.
 */
#include "Support/SqlDataTypeUtilities.h"

#include "Support/TypeNames.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWTypeNames.h"

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

namespace
{

// Returns a pointer to the shared name constant, or null for a code without a case, so callers can
// tell an unknown code from a known one. InitializeSqlTypeMap dereferences the result unchecked,
// while GetStringForSqlType tests it first.
const orlek_wstring* NameOfSqlType(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_CHAR:
            return &TN_CHAR;
        case SQL_VARCHAR:
            return &TN_VARCHAR;
        case SQL_LONGVARCHAR:
            return &TN_LONGVARCHAR;
        case SQL_WCHAR:
            return &TN_WCHAR;
        case SQL_WVARCHAR:
            return &TN_WVARCHAR;
        case SQL_WLONGVARCHAR:
            return &TN_WLONGVARCHAR;
        case SQL_BIT:
            return &TN_BIT;
        case SQL_TINYINT:
            return &TN_TINYINT;
        case SQL_BIGINT:
            return &TN_BIGINT;
        case SQL_BINARY:
            return &TN_BINARY;
        case SQL_VARBINARY:
            return &TN_VARBINARY;
        case SQL_LONGVARBINARY:
            return &TN_LONGVARBINARY;
        case SQL_NUMERIC:
            return &TN_NUMERIC;
        case SQL_DECIMAL:
            return &TN_DECIMAL;
        case SQL_INTEGER:
            return &TN_INTEGER;
        case SQL_SMALLINT:
            return &TN_SMALLINT;
        case SQL_FLOAT:
            return &TN_FLOAT;
        case SQL_REAL:
            return &TN_REAL;
        case SQL_DOUBLE:
            return &TN_DOUBLE;
        case SQL_DATE:
            return &TN_DATE;
        case SQL_TIME:
            return &TN_TIME;
        case SQL_TIMESTAMP:
            return &TN_TIMESTAMP;
        case SQL_TYPE_DATE:
            return &TN_TYPE_DATE;
        case SQL_TYPE_TIME:
            return &TN_TYPE_TIME;
        case SQL_TYPE_TIMESTAMP:
            return &TN_TYPE_TIMESTAMP;
        case SQL_INTERVAL_YEAR:
            return &TN_INTERVAL_YEAR;
        case SQL_INTERVAL_MONTH:
            return &TN_INTERVAL_MONTH;
        case SQL_INTERVAL_DAY:
            return &TN_INTERVAL_DAY;
        case SQL_INTERVAL_HOUR:
            return &TN_INTERVAL_HOUR;
        case SQL_INTERVAL_MINUTE:
            return &TN_INTERVAL_MINUTE;
        case SQL_INTERVAL_SECOND:
            return &TN_INTERVAL_SECOND;
        case SQL_INTERVAL_YEAR_TO_MONTH:
            return &TN_INTERVAL_YEAR_TO_MONTH;
        case SQL_INTERVAL_DAY_TO_HOUR:
            return &TN_INTERVAL_DAY_TO_HOUR;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return &TN_INTERVAL_DAY_TO_MINUTE;
        case SQL_INTERVAL_DAY_TO_SECOND:
            return &TN_INTERVAL_DAY_TO_SECOND;
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return &TN_INTERVAL_HOUR_TO_MINUTE;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return &TN_INTERVAL_HOUR_TO_SECOND;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return &TN_INTERVAL_MINUTE_TO_SECOND;
        case SQL_GUID:
            return &TN_GUID;
        default:
            return nullptr;
    }
}

}  // namespace

SqlDataTypeUtilities::SqlDataTypeUtilities()
{
    InitializeSqlTypeMap();
}

SqlDataTypeUtilities::~SqlDataTypeUtilities() {}

void SqlDataTypeUtilities::InitializeSqlTypeMap()
{
    // A code listed here must have a case in NameOfSqlType, because the loop below would otherwise
    // dereference null. A code added to the switch alone has a name but cannot be found by that
    // name in m_sqlTypeMap.
    static const int16_t s_codes[] = {SQL_BIGINT,
                                      SQL_BINARY,
                                      SQL_BIT,
                                      SQL_CHAR,
                                      SQL_DATE,
                                      SQL_DECIMAL,
                                      SQL_DOUBLE,
                                      SQL_FLOAT,
                                      SQL_GUID,
                                      SQL_INTEGER,
                                      SQL_INTERVAL_YEAR,
                                      SQL_INTERVAL_MONTH,
                                      SQL_INTERVAL_DAY,
                                      SQL_INTERVAL_HOUR,
                                      SQL_INTERVAL_MINUTE,
                                      SQL_INTERVAL_SECOND,
                                      SQL_INTERVAL_YEAR_TO_MONTH,
                                      SQL_INTERVAL_DAY_TO_HOUR,
                                      SQL_INTERVAL_DAY_TO_MINUTE,
                                      SQL_INTERVAL_DAY_TO_SECOND,
                                      SQL_INTERVAL_HOUR_TO_MINUTE,
                                      SQL_INTERVAL_HOUR_TO_SECOND,
                                      SQL_INTERVAL_MINUTE_TO_SECOND,
                                      SQL_LONGVARBINARY,
                                      SQL_LONGVARCHAR,
                                      SQL_NUMERIC,
                                      SQL_REAL,
                                      SQL_SMALLINT,
                                      SQL_TIME,
                                      SQL_TIMESTAMP,
                                      SQL_TINYINT,
                                      SQL_TYPE_DATE,
                                      SQL_TYPE_TIME,
                                      SQL_TYPE_TIMESTAMP,
                                      SQL_VARBINARY,
                                      SQL_VARCHAR,
                                      SQL_WCHAR,
                                      SQL_WLONGVARCHAR,
                                      SQL_WVARCHAR};
    for (int16_t code : s_codes)
    {
        // The name is the key, so two codes with the same name would leave only the later one in
        // the map. The order of the list matters only in that case.
        m_sqlTypeMap[*NameOfSqlType(code)] = code;
    }
}

bool SqlDataTypeUtilities::IsAnyCharacterType(int16_t in_sqlType)
{
    return IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

bool SqlDataTypeUtilities::IsApproximateNumericType(int16_t in_sqlType)
{
    return SQL_FLOAT == in_sqlType || SQL_REAL == in_sqlType || SQL_DOUBLE == in_sqlType;
}

bool SqlDataTypeUtilities::IsBinaryType(int16_t in_sqlType)
{
    return SQL_BINARY == in_sqlType || SQL_VARBINARY == in_sqlType || SQL_LONGVARBINARY == in_sqlType;
}

// Covers the narrow types only. IsAnyCharacterType takes in the wide ones as well.
bool SqlDataTypeUtilities::IsCharacterType(int16_t in_sqlType)
{
    return SQL_CHAR == in_sqlType || SQL_VARCHAR == in_sqlType || SQL_LONGVARCHAR == in_sqlType;
}

bool SqlDataTypeUtilities::IsCharacterOrBinaryType(int16_t in_sqlType)
{
    return IsBinaryType(in_sqlType) || IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

// Accepts both the SQL_DATE and the SQL_TYPE_DATE spelling. Times and timestamps get in through
// IsTimeType.
bool SqlDataTypeUtilities::IsDatetimeType(int16_t in_sqlType)
{
    return SQL_DATE == in_sqlType || SQL_TYPE_DATE == in_sqlType || IsTimeType(in_sqlType);
}

// Integer codes are left out although their values are exact; IsNumericType joins the two
// families.
bool SqlDataTypeUtilities::IsExactNumericType(int16_t in_sqlType)
{
    return SQL_NUMERIC == in_sqlType || SQL_DECIMAL == in_sqlType;
}

bool SqlDataTypeUtilities::IsIntegerType(int16_t in_sqlType)
{
    return SQL_TINYINT == in_sqlType || SQL_BIGINT == in_sqlType || SQL_INTEGER == in_sqlType ||
           SQL_SMALLINT == in_sqlType;
}

// The same IsIntervalCode test steers the DBTYPE, verbose type and interval code mappings below,
// so a change to it alters all of them together.
bool SqlDataTypeUtilities::IsIntervalType(int16_t in_sqlType)
{
    return IsIntervalCode(in_sqlType);
}

// Overlaps the character and binary families: SQL_WLONGVARCHAR is both a LOB and a wide character
// type, so callers must not treat the family tests as exclusive.
bool SqlDataTypeUtilities::IsLOBType(int16_t in_sqlType)
{
    return SQL_LONGVARCHAR == in_sqlType || SQL_LONGVARBINARY == in_sqlType || SQL_WLONGVARCHAR == in_sqlType;
}

bool SqlDataTypeUtilities::IsNumericType(int16_t in_sqlType)
{
    return IsApproximateNumericType(in_sqlType) || IsExactNumericType(in_sqlType) ||
           IsIntegerType(in_sqlType);
}

// Turns down whatever code it gets, so with this implementation the last term of IsSupportedType
// never adds a type.
bool SqlDataTypeUtilities::IsSupportedCustomType(int16_t)
{
    return false;
}

bool SqlDataTypeUtilities::IsSupportedType(int16_t in_sqlType)
{
    return IsCharacterOrBinaryType(in_sqlType) || IsNumericType(in_sqlType) || IsDatetimeType(in_sqlType) ||
           IsIntervalType(in_sqlType) || IsGUIDType(in_sqlType) || IsSupportedCustomType(in_sqlType);
}

// Covers types that carry a time of day, so SQL_TYPE_TIMESTAMP passes and SQL_TYPE_DATE does not.
bool SqlDataTypeUtilities::IsTimeType(int16_t in_sqlType)
{
    return SQL_TIME == in_sqlType || SQL_TIMESTAMP == in_sqlType || SQL_TYPE_TIME == in_sqlType ||
           SQL_TYPE_TIMESTAMP == in_sqlType;
}

bool SqlDataTypeUtilities::IsGUIDType(int16_t in_sqlType)
{
    return SQL_GUID == in_sqlType;
}

bool SqlDataTypeUtilities::IsWideCharacterType(int16_t in_sqlType)
{
    return SQL_WCHAR == in_sqlType || SQL_WVARCHAR == in_sqlType || SQL_WLONGVARCHAR == in_sqlType;
}

bool SqlDataTypeUtilities::IsSupportedCustomMetadataField(int16_t, int16_t)
{
    return false;
}

AttributeType SqlDataTypeUtilities::GetCustomMetadataFieldType(int16_t)
{
    return ATTR_UINT32;
}

// Gives a default size that knows nothing of a column's declared length or precision;
// SqlTypeMetadata::GetColumnSize takes those into account. Codes without a case, such as
// SQL_VARCHAR and SQL_NUMERIC, give 0.
uint32_t SqlDataTypeUtilities::GetColumnSizeForSqlType(int16_t in_sqlType, bool in_isUnsigned)
{
    switch (in_sqlType)
    {
        case SQL_INTEGER:
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return 10;
        case SQL_SMALLINT:
            return 5;
        case SQL_REAL:
            return 7;
        case SQL_DOUBLE:
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return 15;
        case SQL_BIGINT:
            // The largest unsigned 64-bit value, 18446744073709551615, has 20 digits; the largest
            // signed one, 9223372036854775807, has 19, and a sign is not counted.
            return in_isUnsigned ? 20 : 19;
        case SQL_TINYINT:
            return 3;
        case SQL_BIT:
            return 1;
        case SQL_GUID:
            return 36;
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return 2;
        // The forms with seconds assume 2 leading and 6 fraction digits, the defaults that
        // SqlTypeMetadataFactory sets: 2 + 1 for the point + 6 = 9. Day to second puts a space and
        // "hh:mm:ss" between them: 2 + 1 + 8 + 1 + 6 = 18. If those defaults change, these numbers
        // must follow.
        case SQL_INTERVAL_SECOND:
            return 9;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return 5;
        // Two day digits, a space and "hh:mm" give 2 + 1 + 5 = 8.
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return 8;
        case SQL_INTERVAL_DAY_TO_SECOND:
            return 18;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return 12;
        default:
            return 0;
    }
}

orlek_wstring SqlDataTypeUtilities::GetStringForSqlType(int16_t in_sqlType)
{
    const orlek_wstring* name = NameOfSqlType(in_sqlType);
    // An unknown code yields the same text whatever its value, so the text alone cannot identify
    // it.
    return name ? *name : TN_UNKNOWN;
}

orlek_wstring SqlDataTypeUtilities::GetStringForTDWType(TDWType in_type)
{
    // Relies on the order of the TDWType enumerators: a built-in type gets its own name only if it
    // lies from TDW_SQL_CHAR to TDW_SQL_GUID. TDW_SQL_CUSTOM is tested separately, and other
    // values take the name of TDW_SQL_NOTYPE.
    if ((in_type >= TDW_SQL_CHAR && in_type <= TDW_SQL_GUID) || TDW_SQL_CUSTOM == in_type)
    {
        return orlek_wstring(GetTDWTypeEnumeratorName(in_type));
    }
    return orlek_wstring(GetTDWTypeEnumeratorName(TDW_SQL_NOTYPE));
}

// The flag has the opposite sense to in_isUnsigned in GetColumnSizeForSqlType, so a caller that
// holds an unsigned flag must negate it. Only the four integer types look at it. A code without a
// mapping gives 0.
uint16_t SqlDataTypeUtilities::GetDBTYPEForSQLType(int16_t in_sqlType, bool in_isSigned)
{
    if (IsIntervalCode(in_sqlType))
    {
        // Relies on the ODBC numbering. The single fields from year to minute are 101 to 105 and
        // give 3. SQL_INTERVAL_SECOND is 106 and the multi-field intervals are 107 to 113, so they
        // give 129; that includes day to hour, 108, which has no seconds.
        return in_sqlType >= SQL_INTERVAL_SECOND ? 129 : 3;
    }
    switch (in_sqlType)
    {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            return 129;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return 130;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return 128;
        case SQL_NUMERIC:
            return 131;
        case SQL_DECIMAL:
            return 14;
        case SQL_INTEGER:
            return in_isSigned ? 3 : 19;
        case SQL_SMALLINT:
            return in_isSigned ? 2 : 18;
        case SQL_TINYINT:
            return in_isSigned ? 16 : 17;
        case SQL_BIGINT:
            return in_isSigned ? 20 : 21;
        case SQL_FLOAT:
        case SQL_REAL:
            return 4;
        case SQL_DOUBLE:
            return 5;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return 133;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return 134;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return 135;
        case SQL_GUID:
            return 72;
        case SQL_BIT:
            return 11;
        default:
            return 0;
    }
}

// Expects a concise code. In ODBC SQL_INTERVAL and SQL_TIME share the value 10, so passing in a
// result that is already verbose can turn SQL_INTERVAL into SQL_DATETIME.
int16_t SqlDataTypeUtilities::GetVerboseTypeFromConciseType(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            return SQL_DATETIME;
        default:
            return IsIntervalCode(in_sqlType) ? SQL_INTERVAL : in_sqlType;
    }
}

// Datetime and interval subcodes overlap: 1 stands for a date here but also for SQL_INTERVAL_YEAR.
// The result is therefore only clear together with the verbose type.
int16_t SqlDataTypeUtilities::GetIntervalCodeFromConciseType(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return 1;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return 2;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return 3;
        default:
            // ODBC numbers the concise interval codes as 100 plus the subcode, so
            // SQL_INTERVAL_DAY_TO_SECOND, 110, gives 10. A type without a subcode gives 0.
            return IsIntervalCode(in_sqlType) ? static_cast<int16_t>(in_sqlType - 100) : 0;
    }
}

}  // namespace Support
}  // namespace Orlek
