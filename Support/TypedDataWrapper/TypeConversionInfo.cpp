/*
 * Translates between ODBC type codes, the internal TDWType kinds and printable names, and answers
 * whether a conversion between an SQL and a C type exists. Two arrays filled once during
 * construction map SQL and C codes to kinds, while the reverse mapping and the default C types
 * come from the shared type table. The conversion checks first turn both codes into kinds, then
 * ask the converter factory. Custom codes bypass the arrays and go to the utility classes or the
 * factory, which are either passed in or taken from the process-wide singletons.
 */
#include "Support/TypeConversionInfo.h"

#include "Support/SingletonWrapperT.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TypeNames.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWErrors.h"
#include "Support/TypedDataWrapper/TDWTypeNames.h"

#include <string>

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

// Built during static initialisation, so the default constructor only sets null pointers and fills
// the maps; the singletons are first fetched when a getter below needs them.
TypeConversionInfo TypeConversionInfo::s_instance;

namespace
{

// Entries of the kinds table that have no code or no default C type.
const int16_t NO_ODBC_CODE = 0;
// Shares its value with the "no kind" marker, so GetCDefaultType can treat a table row holding it
// as an error.
const TDWType NO_DEFAULT_C_TYPE = TDW_SQL_NOTYPE;

// Error parameters are passed as narrow strings; UTF-8 keeps characters outside ASCII intact.
std::string ToAnsi(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

}  // namespace

TypeConversionInfo::TypeConversionInfo()
    : m_converterFactory(nullptr), m_cTypeUtilities(nullptr), m_sqlTypeUtilities(nullptr)
{
    FillMaps();
}

// Each pointer may be null independently of the others: the matching getter then falls back to the
// singleton. The objects are used through the stored pointers, so they must outlive this one.
TypeConversionInfo::TypeConversionInfo(SqlCDataTypeUtilities* in_cTypeUtilities,
                                       SqlDataTypeUtilities* in_sqlTypeUtilities,
                                       SqlConverterFactory* in_converterFactory)
    : m_converterFactory(in_converterFactory),
      m_cTypeUtilities(in_cTypeUtilities),
      m_sqlTypeUtilities(in_sqlTypeUtilities)
{
    FillMaps();
}

void TypeConversionInfo::FillMaps()
{
    // Every slot is preset first, because lookups read TDW_SQL_NOTYPE as "unknown code" and the
    // assignments below leave gaps.
    for (int32_t i = 0; i < CODE_COUNT; ++i)
    {
        m_sqlCodeMap[i] = TDW_SQL_NOTYPE;
        m_cCodeMap[i] = TDW_SQL_NOTYPE;
    }
    // Codes can be negative, so the smallest one, MIN_CODE, lands in slot 0. Neither lambda checks
    // the range: a code added below must lie between MIN_CODE and MAX_CODE or it writes outside
    // the array.
    auto sql = [this](int32_t in_code, TDWType in_type) { m_sqlCodeMap[in_code - MIN_CODE] = in_type; };
    auto c = [this](int32_t in_code, TDWType in_type) { m_cCodeMap[in_code - MIN_CODE] = in_type; };

    sql(SQL_CHAR, TDW_SQL_CHAR);
    sql(SQL_VARCHAR, TDW_SQL_VARCHAR);
    sql(SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR);
    sql(SQL_WCHAR, TDW_SQL_WCHAR);
    sql(SQL_WVARCHAR, TDW_SQL_WVARCHAR);
    sql(SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR);
    sql(SQL_BIT, TDW_SQL_BIT);
    sql(SQL_BINARY, TDW_SQL_BINARY);
    sql(SQL_VARBINARY, TDW_SQL_VARBINARY);
    sql(SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY);
    sql(SQL_NUMERIC, TDW_SQL_NUMERIC);
    sql(SQL_DECIMAL, TDW_SQL_DECIMAL);
    // The plain SQL tinyint becomes the unsigned kind, whereas smallint, integer and bigint become
    // signed ones.
    sql(SQL_TINYINT, TDW_SQL_UTINYINT);
    sql(SQL_SMALLINT, TDW_SQL_SSMALLINT);
    sql(SQL_INTEGER, TDW_SQL_SINTEGER);
    sql(SQL_BIGINT, TDW_SQL_SBIGINT);
    sql(SQL_REAL, TDW_SQL_REAL);
    sql(SQL_FLOAT, TDW_SQL_FLOAT);
    sql(SQL_DOUBLE, TDW_SQL_DOUBLE);
    sql(SQL_GUID, TDW_SQL_GUID);
    // Date, time and timestamp each have two codes, the older and the newer ODBC form. Both lead
    // to one kind, so the original code can't be recovered from the kind.
    sql(SQL_TYPE_DATE, TDW_SQL_TYPE_DATE);
    sql(SQL_DATE, TDW_SQL_TYPE_DATE);
    sql(SQL_TYPE_TIME, TDW_SQL_TYPE_TIME);
    sql(SQL_TIME, TDW_SQL_TYPE_TIME);
    sql(SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP);
    sql(SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP);

    c(SQL_C_CHAR, TDW_C_CHAR);
    c(SQL_C_WCHAR, TDW_C_WCHAR);
    c(SQL_C_BIT, TDW_C_BIT);
    c(SQL_C_BINARY, TDW_C_BINARY);
    c(SQL_C_NUMERIC, TDW_C_NUMERIC);
    c(SQL_C_STINYINT, TDW_C_STINYINT);
    c(SQL_C_UTINYINT, TDW_C_UTINYINT);
    // The C codes without a stated sign follow the SQL side: tinyint is unsigned, short and long
    // are signed.
    c(SQL_C_TINYINT, TDW_C_UTINYINT);
    c(SQL_C_SSHORT, TDW_C_SSHORT);
    c(SQL_C_SHORT, TDW_C_SSHORT);
    c(SQL_C_USHORT, TDW_C_USHORT);
    c(SQL_C_SLONG, TDW_C_SLONG);
    c(SQL_C_LONG, TDW_C_SLONG);
    c(SQL_C_ULONG, TDW_C_ULONG);
    c(SQL_C_SBIGINT, TDW_C_SBIGINT);
    c(SQL_C_UBIGINT, TDW_C_UBIGINT);
    c(SQL_C_FLOAT, TDW_C_FLOAT);
    c(SQL_C_DOUBLE, TDW_C_DOUBLE);
    c(SQL_C_TYPE_DATE, TDW_C_TYPE_DATE);
    c(SQL_C_DATE, TDW_C_TYPE_DATE);
    c(SQL_C_TYPE_TIME, TDW_C_TYPE_TIME);
    c(SQL_C_TIME, TDW_C_TYPE_TIME);
    c(SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP);
    c(SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP);
    c(SQL_C_GUID, TDW_C_GUID);
    // Having a kind of its own makes the default code pass IsSupportedCType; the conversion checks
    // handle it before any lookup.
    c(SQL_C_DEFAULT, TDW_C_DEFAULT);

    // The order must follow the consecutive ODBC interval codes, since the loop below pairs entry
    // i with SQL_INTERVAL_YEAR + i. The C array after it needs the same order.
    static const TDWType s_sqlIntervals[] = {TDW_SQL_INTERVAL_YEAR,
                                             TDW_SQL_INTERVAL_MONTH,
                                             TDW_SQL_INTERVAL_DAY,
                                             TDW_SQL_INTERVAL_HOUR,
                                             TDW_SQL_INTERVAL_MINUTE,
                                             TDW_SQL_INTERVAL_SECOND,
                                             TDW_SQL_INTERVAL_YEAR_TO_MONTH,
                                             TDW_SQL_INTERVAL_DAY_TO_HOUR,
                                             TDW_SQL_INTERVAL_DAY_TO_MINUTE,
                                             TDW_SQL_INTERVAL_DAY_TO_SECOND,
                                             TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                                             TDW_SQL_INTERVAL_HOUR_TO_SECOND,
                                             TDW_SQL_INTERVAL_MINUTE_TO_SECOND};
    static const TDWType s_cIntervals[] = {TDW_C_INTERVAL_YEAR,
                                           TDW_C_INTERVAL_MONTH,
                                           TDW_C_INTERVAL_DAY,
                                           TDW_C_INTERVAL_HOUR,
                                           TDW_C_INTERVAL_MINUTE,
                                           TDW_C_INTERVAL_SECOND,
                                           TDW_C_INTERVAL_YEAR_TO_MONTH,
                                           TDW_C_INTERVAL_DAY_TO_HOUR,
                                           TDW_C_INTERVAL_DAY_TO_MINUTE,
                                           TDW_C_INTERVAL_DAY_TO_SECOND,
                                           TDW_C_INTERVAL_HOUR_TO_MINUTE,
                                           TDW_C_INTERVAL_HOUR_TO_SECOND,
                                           TDW_C_INTERVAL_MINUTE_TO_SECOND};
    // SQL and C intervals share the same codes, so one loop fills both maps. For i = 7 the code is
    // SQL_INTERVAL_YEAR + 7, the day-to-hour interval, and both arrays hold that kind at index 7.
    // The bound is the length of both arrays and has to change with them.
    for (int32_t i = 0; i < 13; ++i)
    {
        sql(SQL_INTERVAL_YEAR + i, s_sqlIntervals[i]);
        c(SQL_INTERVAL_YEAR + i, s_cIntervals[i]);
    }
}

SqlConverterFactory& TypeConversionInfo::GetConverterFactory() const
{
    return m_converterFactory ? *m_converterFactory : *SingletonWrapperT<SqlConverterFactory>::GetInstance();
}

SqlCDataTypeUtilities& TypeConversionInfo::GetCTypeUtilities() const
{
    return m_cTypeUtilities ? *m_cTypeUtilities : *SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
}

SqlDataTypeUtilities& TypeConversionInfo::GetSqlTypeUtilities() const
{
    return m_sqlTypeUtilities ? *m_sqlTypeUtilities : *SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
}

// A code outside the array gives TDW_SQL_NOTYPE, the same answer as an unmapped code inside it, so
// callers that must tell the two apart have to test the range themselves.
TDWType TypeConversionInfo::SqlEntry(int16_t in_sqlType) const
{
    return (in_sqlType >= MIN_CODE && in_sqlType <= MAX_CODE) ? m_sqlCodeMap[in_sqlType - MIN_CODE]
                                                              : TDW_SQL_NOTYPE;
}

TDWType TypeConversionInfo::CEntry(int16_t in_cType) const
{
    return (in_cType >= MIN_CODE && in_cType <= MAX_CODE) ? m_cCodeMap[in_cType - MIN_CODE] : TDW_SQL_NOTYPE;
}

bool TypeConversionInfo::IsSupportedSQLType(int16_t in_sqlType) const
{
    // Within this span the map alone decides, and the utilities are not asked.
    if (in_sqlType >= SQL_GUID && in_sqlType <= MAX_CODE)
    {
        return TDW_SQL_NOTYPE != SqlEntry(in_sqlType);
    }
    // Codes below SQL_GUID or in the custom range are left to the utilities given at construction,
    // or the singleton if there were none.
    if (in_sqlType < SQL_GUID || in_sqlType >= FIRST_CUSTOM_TYPE_CODE)
    {
        return GetSqlTypeUtilities().IsSupportedCustomType(in_sqlType);
    }
    // What remains are codes above MAX_CODE but below the first custom code; these are put to the
    // singleton even when other utilities were passed in.
    return SingletonWrapperT<SqlDataTypeUtilities>::GetInstance()->IsSupportedCustomType(in_sqlType);
}

// Codes between MAX_CODE and the first custom code fall through to CEntry, whose range check makes
// them unsupported.
bool TypeConversionInfo::IsSupportedCType(int16_t in_cType) const
{
    if (in_cType >= FIRST_CUSTOM_TYPE_CODE)
    {
        return GetCTypeUtilities().IsSupportedCustomType(in_cType);
    }
    return TDW_SQL_NOTYPE != CEntry(in_cType);
}

// Doesn't throw: an unknown or custom code comes back as TDW_SQL_NOTYPE. KnownSqlEntry is the
// throwing counterpart.
TDWType TypeConversionInfo::GetTDWTypeForSqlType(int16_t in_sqlType) const
{
    return SqlEntry(in_sqlType);
}

TDWType TypeConversionInfo::GetTDWTypeForCType(int16_t in_cType) const
{
    return CEntry(in_cType);
}

TDWType TypeConversionInfo::GetCDefaultType(TDWType in_srcTDWType) const
{
    static const TDWType s_defaults[TDW_TYPE_COUNT] = {
// clang-format off
#define TDW_TYPE(Type, OdbcCode, DefaultCType) DefaultCType,
#include "Support/TDWTypeTable.h"
// clang-format on
    };
    // The two range tests must come before the array read. A kind that is valid but has no default
    // C type is rejected in the same way as one outside the enumeration.
    if (in_srcTDWType < 0 || in_srcTDWType >= TDW_TYPE_COUNT || NO_DEFAULT_C_TYPE == s_defaults[in_srcTDWType])
    {
        TDWErrors::ThrowInvalidArgument("in_srcTDWType", __FILE__, __LINE__);
    }
    return s_defaults[in_srcTDWType];
}

// Works without an instance, as it reads only the generated table. A kind outside the enumeration
// yields NO_ODBC_CODE instead of an exception, unlike GetCDefaultType.
int16_t TypeConversionInfo::GetSqlTypeForTDWType(TDWType in_type)
{
    static const int16_t s_codes[TDW_TYPE_COUNT] = {
// clang-format off
#define TDW_TYPE(Type, OdbcCode, DefaultCType) OdbcCode,
#include "Support/TDWTypeTable.h"
// clang-format on
    };
    if (in_type < 0 || in_type >= TDW_TYPE_COUNT)
    {
        return NO_ODBC_CODE;
    }
    return s_codes[in_type];
}

// Picks the name by kind: built from the enumerator's text for standard kinds, asked from the
// utilities or the metadata for custom ones. The metadata must not be null, and its kind must
// match its real class, because the casts below are unchecked.
orlek_wstring TypeConversionInfo::GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const
{
    const TDWType type = in_metadata->GetTDWType();
    // Relies on the standard C kinds being contiguous in the enumeration. The added 6 skips
    // "TDW_C_", so TDW_C_CHAR becomes "SQL_C_CHAR".
    if (type >= TDW_C_CHAR && type <= TDW_C_XML)
    {
        // "SQL_C_" and the enumerator's name after "TDW_C_".
        return orlek_wstring(std::string("SQL_C_") + (GetTDWTypeEnumeratorName(type) + 6));
    }
    if (TDW_C_CUSTOM == type)
    {
        const SqlCTypeMetadata* cMetadata = static_cast<const SqlCTypeMetadata*>(in_metadata);
        return GetCTypeUtilities().GetStringForCType(cMetadata->GetCType());
    }
    if (type >= TDW_SQL_CHAR && type <= TDW_SQL_GUID)
    {
        // ODBC has one SQL name for both signs of an integer type, so these kinds can't use their
        // enumerator text: TDW_SQL_UINTEGER would give "SQL_UINTEGER" instead of "SQL_INTEGER".
        // For the others the added 8 skips "TDW_SQL_", turning TDW_SQL_VARCHAR into "SQL_VARCHAR".
        switch (type)
        {
            case TDW_SQL_STINYINT:
            case TDW_SQL_UTINYINT:
                return TN_TINYINT;
            case TDW_SQL_SSMALLINT:
            case TDW_SQL_USMALLINT:
                return TN_SMALLINT;
            case TDW_SQL_SINTEGER:
            case TDW_SQL_UINTEGER:
                return TN_INTEGER;
            case TDW_SQL_SBIGINT:
            case TDW_SQL_UBIGINT:
                return TN_BIGINT;
            default:
                break;
        }
        // The remaining SQL enumerators are named like their type names.
        return orlek_wstring(std::string("SQL_") + (GetTDWTypeEnumeratorName(type) + 8));
    }
    if (TDW_SQL_NOTYPE == type)
    {
        const SqlTypeMetadata* sqlMetadata = static_cast<const SqlTypeMetadata*>(in_metadata);
        // A nonzero user data type marks a type that has no kind but does carry its own name.
        if (0 != sqlMetadata->GetUserDataType())
        {
            return sqlMetadata->GetTypeName();
        }
        return orlek_wstring("SQL_NOTYPE");
    }
    if (TDW_SQL_CUSTOM == type)
    {
        const SqlTypeMetadata* sqlMetadata = static_cast<const SqlTypeMetadata*>(in_metadata);
        return GetSqlTypeUtilities().GetStringForSqlType(sqlMetadata->GetSqlType());
    }
    return TN_UNKNOWN;
}

// Used where an unmapped code is an error. The exception carries both the name and the number, so
// the code can be identified even if the name says little.
TDWType TypeConversionInfo::KnownSqlEntry(int16_t in_sqlType) const
{
    const TDWType sqlType = SqlEntry(in_sqlType);
    if (TDW_SQL_NOTYPE == sqlType)
    {
        TDWErrors::ThrowSupport(
            SI_ERR_TDW_SQL_TYPE_NOT_FOUND,
            {ToAnsi(GetSqlTypeUtilities().GetStringForSqlType(in_sqlType)), std::to_string(in_sqlType)});
    }
    return sqlType;
}

TDWType TypeConversionInfo::KnownCEntry(int16_t in_cType) const
{
    const TDWType cType = CEntry(in_cType);
    if (TDW_SQL_NOTYPE == cType)
    {
        TDWErrors::ThrowSupport(
            SI_ERR_TDW_C_TYPE_NOT_FOUND,
            {ToAnsi(GetCTypeUtilities().GetStringForCType(in_cType)), std::to_string(in_cType)});
    }
    return cType;
}

// Accepts the default C type at once, then decides by the SQL code: outside the map the answer is
// true without asking the factory, inside it the kind must be known or KnownSqlEntry throws. A
// true result is therefore no proof that a builder is registered.
bool TypeConversionInfo::CanConvertSqlToC(int16_t in_sqlType, int16_t in_cType) const
{
    if (SQL_C_DEFAULT == in_cType)
    {
        return true;
    }
    if (in_sqlType < MIN_CODE || in_sqlType > MAX_CODE)
    {
        return true;
    }
    const TDWType sqlType = KnownSqlEntry(in_sqlType);
    // Custom C types have no kind, so the factory receives the raw code; this test must precede
    // the C map lookup.
    if (in_cType >= FIRST_CUSTOM_TYPE_CODE)
    {
        return GetConverterFactory().CanConvertSqlToCustomCType(sqlType, in_cType);
    }
    ORLEK_ASSERT(in_cType >= MIN_CODE && in_cType <= MAX_CODE);
    // KnownCEntry repeats the range check through CEntry, so a code out of range ends in an
    // exception, not in a read outside the map.
    const TDWType cType = KnownCEntry(in_cType);
    return GetConverterFactory().HasBuilder(sqlType, cType);
}

bool TypeConversionInfo::CanConvertCToSql(int16_t in_cType, int16_t in_sqlType) const
{
    if (SQL_C_DEFAULT == in_cType)
    {
        return true;
    }
    // Tested ahead of the lookup so that the default code, which has no SQL kind, is reported as a
    // bad parameter and not as a type that wasn't found. With a default C type the method has
    // already returned true.
    if (SQL_C_DEFAULT == in_sqlType)
    {
        TDWErrors::ThrowSupport(SI_ERR_INVALID_PARAM_SQL_DATA_TYPE);
    }
    if (in_sqlType < MIN_CODE || in_sqlType > MAX_CODE)
    {
        return true;
    }
    const TDWType sqlType = KnownSqlEntry(in_sqlType);
    if (in_cType >= FIRST_CUSTOM_TYPE_CODE)
    {
        return GetConverterFactory().CanConvertCustomCTypeToSql(in_cType, sqlType);
    }
    ORLEK_ASSERT(in_cType >= MIN_CODE && in_cType <= MAX_CODE);
    const TDWType cType = KnownCEntry(in_cType);
    // HasBuilder takes the source kind first, so the arguments are swapped compared with
    // CanConvertSqlToC.
    return GetConverterFactory().HasBuilder(cType, sqlType);
}

}  // namespace Support
}  // namespace Orlek
