/*
 * Classifies ODBC C type codes and turns them into names. The predicates compare the code with
 * fixed lists or, for intervals, with a range, and keep no state. ChangeSignedness goes further
 * and weighs a C type against a SQL type to decide whether the C type settles the sign of an
 * integer. The custom type methods give the answers for a library without custom types.
 */
#include "Support/SqlCDataTypeUtilities.h"

#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"

#include <string>

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

SqlCDataTypeUtilities::SqlCDataTypeUtilities() {}

SqlCDataTypeUtilities::~SqlCDataTypeUtilities() {}

bool SqlCDataTypeUtilities::IsCharacterOrBinaryType(int16_t in_cType)
{
    return SQL_C_CHAR == in_cType || SQL_C_WCHAR == in_cType || SQL_C_BINARY == in_cType;
}

bool SqlCDataTypeUtilities::IsApproximateNumericType(int16_t in_cType)
{
    return SQL_C_FLOAT == in_cType || SQL_C_DOUBLE == in_cType;
}

// The codes in OdbcTypeCodes.h have no C counterpart to SQL_DECIMAL, so numeric is the one exact
// type.
bool SqlCDataTypeUtilities::IsExactNumericType(int16_t in_cType)
{
    return SQL_C_NUMERIC == in_cType;
}

bool SqlCDataTypeUtilities::IsDatetimeType(int16_t in_cType)
{
    return SQL_C_TYPE_DATE == in_cType || SQL_C_TYPE_TIME == in_cType || IsTimeType(in_cType);
}

// Covers the signed, unsigned and plain codes of each integer width. SQL_C_BIT takes the default
// branch and does not count as an integer.
bool SqlCDataTypeUtilities::IsIntegerType(int16_t in_cType)
{
    switch (in_cType)
    {
        case SQL_C_UTINYINT:
        case SQL_C_UBIGINT:
        case SQL_C_STINYINT:
        case SQL_C_SBIGINT:
        case SQL_C_ULONG:
        case SQL_C_USHORT:
        case SQL_C_SLONG:
        case SQL_C_SSHORT:
        case SQL_C_TINYINT:
        case SQL_C_LONG:
        case SQL_C_SHORT:
            return true;
        default:
            return false;
    }
}

bool SqlCDataTypeUtilities::IsIntervalType(int16_t in_cType)
{
    return IsIntervalCode(in_cType);
}

// With this answer the metadata factory sends codes from FIRST_CUSTOM_TYPE_CODE upwards down the
// same path as standard ones.
bool SqlCDataTypeUtilities::IsSupportedCustomType(int16_t)
{
    return false;
}

bool SqlCDataTypeUtilities::IsSupportedCustomMetadataField(int16_t, int16_t)
{
    return false;
}

AttributeType SqlCDataTypeUtilities::GetCustomMetadataFieldType(int16_t)
{
    return ATTR_UINT32;
}

// True for types with a time of day, so timestamps are included and pure dates are not. Both the
// older codes (10, 11) and the newer ones (92, 93) match.
bool SqlCDataTypeUtilities::IsTimeType(int16_t in_cType)
{
    return SQL_C_TIME == in_cType || SQL_C_TIMESTAMP == in_cType || SQL_C_TYPE_TIME == in_cType ||
           SQL_C_TYPE_TIMESTAMP == in_cType;
}

orlek_wstring SqlCDataTypeUtilities::GetStringForCType(int16_t in_cType)
{
    // Indexed by the code minus SQL_INTERVAL_YEAR, so the names must stay in the order of the
    // codes. Code 110 gives index 9, which is SQL_C_INTERVAL_DAY_TO_SECOND.
    static const char* const s_intervalNames[] = {"SQL_C_INTERVAL_YEAR",
                                                  "SQL_C_INTERVAL_MONTH",
                                                  "SQL_C_INTERVAL_DAY",
                                                  "SQL_C_INTERVAL_HOUR",
                                                  "SQL_C_INTERVAL_MINUTE",
                                                  "SQL_C_INTERVAL_SECOND",
                                                  "SQL_C_INTERVAL_YEAR_TO_MONTH",
                                                  "SQL_C_INTERVAL_DAY_TO_HOUR",
                                                  "SQL_C_INTERVAL_DAY_TO_MINUTE",
                                                  "SQL_C_INTERVAL_DAY_TO_SECOND",
                                                  "SQL_C_INTERVAL_HOUR_TO_MINUTE",
                                                  "SQL_C_INTERVAL_HOUR_TO_SECOND",
                                                  "SQL_C_INTERVAL_MINUTE_TO_SECOND"};
    // This range test keeps the index within the thirteen names.
    if (IsIntervalCode(in_cType))
    {
        return orlek_wstring(s_intervalNames[in_cType - SQL_INTERVAL_YEAR]);
    }
    const char* name = nullptr;
    switch (in_cType)
    {
        case SQL_C_CHAR:
            name = "SQL_C_CHAR";
            break;
        case SQL_C_WCHAR:
            name = "SQL_C_WCHAR";
            break;
        case SQL_C_BINARY:
            name = "SQL_C_BINARY";
            break;
        case SQL_C_BIT:
            name = "SQL_C_BIT";
            break;
        case SQL_C_TINYINT:
            name = "SQL_C_TINYINT";
            break;
        case SQL_C_STINYINT:
            name = "SQL_C_STINYINT";
            break;
        case SQL_C_UTINYINT:
            name = "SQL_C_UTINYINT";
            break;
        case SQL_C_SHORT:
            name = "SQL_C_SHORT";
            break;
        case SQL_C_SSHORT:
            name = "SQL_C_SSHORT";
            break;
        case SQL_C_USHORT:
            name = "SQL_C_USHORT";
            break;
        case SQL_C_LONG:
            name = "SQL_C_LONG";
            break;
        case SQL_C_SLONG:
            name = "SQL_C_SLONG";
            break;
        case SQL_C_ULONG:
            name = "SQL_C_ULONG";
            break;
        case SQL_C_SBIGINT:
            name = "SQL_C_SBIGINT";
            break;
        case SQL_C_UBIGINT:
            name = "SQL_C_UBIGINT";
            break;
        case SQL_C_NUMERIC:
            name = "SQL_C_NUMERIC";
            break;
        case SQL_C_FLOAT:
            name = "SQL_C_FLOAT";
            break;
        case SQL_C_DOUBLE:
            name = "SQL_C_DOUBLE";
            break;
        case SQL_C_DATE:
            name = "SQL_C_DATE";
            break;
        case SQL_C_TIME:
            name = "SQL_C_TIME";
            break;
        case SQL_C_TIMESTAMP:
            name = "SQL_C_TIMESTAMP";
            break;
        case SQL_C_TYPE_DATE:
            name = "SQL_C_TYPE_DATE";
            break;
        case SQL_C_TYPE_TIME:
            name = "SQL_C_TYPE_TIME";
            break;
        case SQL_C_TYPE_TIMESTAMP:
            name = "SQL_C_TYPE_TIMESTAMP";
            break;
        default:
            break;
    }
    if (name)
    {
        return orlek_wstring(name);
    }
    // A code without a name is shown as its decimal number, so 1234 becomes the text 1234 and the
    // result is not empty.
    return orlek_wstring(std::to_string(in_cType));
}

// Lists the types that do not need a precision; a code missing from the list answers true. That
// covers numeric, floating point, time and interval types, and also unknown codes, so a new type
// without a precision has to be added here.
bool SqlCDataTypeUtilities::RequiresPrecision(int16_t in_cType)
{
    switch (in_cType)
    {
        case SQL_C_UTINYINT:
        case SQL_C_UBIGINT:
        case SQL_C_STINYINT:
        case SQL_C_SBIGINT:
        case SQL_C_ULONG:
        case SQL_C_USHORT:
        case SQL_C_SLONG:
        case SQL_C_SSHORT:
        case SQL_C_WCHAR:
        case SQL_C_TINYINT:
        case SQL_C_BINARY:
        case SQL_C_CHAR:
        case SQL_C_LONG:
        case SQL_C_SHORT:
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE:
        case SQL_C_DEFAULT:
            return false;
        default:
            return true;
    }
}

// The plain codes SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG are not listed and so count as signed.
// ChangeSignedness asks this method about them and follows its answer.
bool SqlCDataTypeUtilities::IsUnsigned(int16_t in_cType)
{
    return SQL_C_UTINYINT == in_cType || SQL_C_UBIGINT == in_cType || SQL_C_ULONG == in_cType ||
           SQL_C_USHORT == in_cType;
}

// Returns true when the C type settles the sign, with the answer in io_isUnsigned. After false, do
// not count on the old value of io_isUnsigned: the SQL_C_LONG and SQL_C_SHORT cases write it
// before they decide.
bool SqlCDataTypeUtilities::ChangeSignedness(const SqlCTypeMetadata& in_cMetadata,
                                             const SqlTypeMetadata& in_sqlMetadata, bool& io_isUnsigned)
{
    const int16_t cType = in_cMetadata.GetCType();
    const int16_t sqlType = in_sqlMetadata.GetSqlType();
    switch (cType)
    {
        // An unsigned C type settles the sign whatever the SQL type is.
        case SQL_C_UTINYINT:
        case SQL_C_UBIGINT:
        case SQL_C_ULONG:
        case SQL_C_USHORT:
            io_isUnsigned = true;
            return true;
        case SQL_C_STINYINT:
            io_isUnsigned = false;
            return true;
        // Among integer types, a signed C type settles the sign only if the SQL type is at least
        // as wide. A wider C type can hold both the signed and the unsigned values of the column,
        // so the sign stays open: SQL_C_SBIGINT with SQL_INTEGER returns false.
        case SQL_C_SBIGINT:
            if (SQL_BIGINT == sqlType)
            {
                io_isUnsigned = false;
                return true;
            }
            return false;
        case SQL_C_SLONG:
            if (SQL_BIGINT == sqlType || SQL_INTEGER == sqlType)
            {
                io_isUnsigned = false;
                return true;
            }
            return false;
        // Of the SQL integer types only SQL_TINYINT is narrower than two bytes, so it is the one
        // exception.
        case SQL_C_SSHORT:
            if (SQL_TINYINT == sqlType)
            {
                return false;
            }
            io_isUnsigned = false;
            return true;
        case SQL_C_TINYINT:
            io_isUnsigned = IsUnsigned(SQL_C_TINYINT);
            return true;
        // IsUnsigned gives false for this code, so the result matches SQL_C_SLONG: true for
        // SQL_BIGINT and SQL_INTEGER, false for SQL_SMALLINT.
        case SQL_C_LONG:
            io_isUnsigned = IsUnsigned(SQL_C_LONG);
            return io_isUnsigned || SQL_BIGINT == sqlType || SQL_INTEGER == sqlType;
        case SQL_C_SHORT:
            io_isUnsigned = IsUnsigned(SQL_C_SHORT);
            return io_isUnsigned || SQL_TINYINT != sqlType;
        default:
            return false;
    }
}

}  // namespace Support
}  // namespace Orlek
