/*
 * Builds SqlTypeMetadata objects for SQL type codes and resets existing ones to a type's defaults.
 * Creation, defaults and sign changes are each offered to a custom hook first and fall back to the
 * standard path when the hook declines, as the hooks here do. The standard path runs through
 * SetupStandardMetadata, which clears the old type flags, picks a row by code and finishes with
 * the fields common to the rows. Within a row the TDW type comes before the precision, because the
 * metadata's setters check values against the type.
 */
#include "Support/SqlTypeMetadataFactory.h"

#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TypeNames.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWErrors.h"
#include "Support/orlek_wstring.h"

#include <memory>
#include <string>

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

namespace
{

// Uses the shared instance; a new object would fill its name map again at each construction.
SqlDataTypeUtilities& GetSqlUtilities()
{
    return *SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
}

// Passes both the name and the number. For a code without a name the text is just the fallback, so
// the number is what identifies it.
[[noreturn]] void ThrowInvalidSqlType(int16_t in_sqlType)
{
    TDWErrors::ThrowSupport(SI_ERR_INVALID_SQL_TYPE,
                            {GetSqlUtilities().GetStringForSqlType(in_sqlType).GetAsAnsiString(ENC_UTF8),
                             std::to_string(in_sqlType)});
}

// Holds references only, so an instance must not outlive the strings it was built from. It is
// meant to be built in the call to SetTexts and dropped afterwards. The members are filled by
// position, and five strings of one type can be swapped without a compile error.
struct Texts
{
    const orlek_wstring& typeName;
    const orlek_wstring& localTypeName;
    const orlek_wstring& createParams;
    const orlek_wstring& prefix;
    const orlek_wstring& suffix;
};

void SetTexts(SqlTypeMetadata* io_metadata, const Texts& in_texts)
{
    io_metadata->SetTypeName(in_texts.typeName);
    io_metadata->SetLocalTypeName(in_texts.localTypeName);
    io_metadata->SetCreateParams(in_texts.createParams);
    io_metadata->SetLiteralPrefix(in_texts.prefix);
    io_metadata->SetLiteralSuffix(in_texts.suffix);
}

// The type name without its "SQL_" prefix.
orlek_wstring ShortName(const orlek_wstring& in_typeName)
{
    // Names without the prefix pass through unchanged, so a name that was already shortened can be
    // given again: "SQL_DECIMAL" becomes "DECIMAL" and then stays "DECIMAL".
    if (in_typeName.StartsWith(orlek_wstring("SQL_")))
    {
        return in_typeName.Substr(4);
    }
    return in_typeName;
}

}  // namespace

// Sets the fields this factory owns on a metadata; a friend of SqlTypeMetadata.
struct SqlTypeMetadataFields
{
    static void SetTDWType(SqlTypeMetadata* io_metadata, TDWType in_type)
    {
        io_metadata->m_tdwType = in_type;
    }
    static void SetRadix(SqlTypeMetadata* io_metadata, int32_t in_radix)
    {
        io_metadata->m_numPrecRadix = in_radix;
    }
    static void SetEncoding(SqlTypeMetadata* io_metadata, EncodingType in_encoding)
    {
        io_metadata->m_encoding = in_encoding;
    }
    static void SetUnsignedFlag(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
    {
        io_metadata->m_isUnsigned = in_isUnsigned;
    }
    // Ten adjacent bool parameters must keep the same order as the arguments in SetClass, since
    // the compiler cannot notice a swap. All ten flags are written at once, so none survives from
    // an earlier type.
    static void SetFlags(SqlTypeMetadata* io_metadata, bool in_character, bool in_wide, bool in_binary,
                         bool in_lob, bool in_exact, bool in_approximate, bool in_integer, bool in_datetime,
                         bool in_time, bool in_interval)
    {
        io_metadata->m_isCharacter = in_character;
        io_metadata->m_isWideCharacter = in_wide;
        io_metadata->m_isBinary = in_binary;
        io_metadata->m_isLOB = in_lob;
        io_metadata->m_isExactNumeric = in_exact;
        io_metadata->m_isApproximateNumeric = in_approximate;
        io_metadata->m_isInteger = in_integer;
        io_metadata->m_isDatetime = in_datetime;
        io_metadata->m_isTime = in_time;
        io_metadata->m_isInterval = in_interval;
    }
};

namespace
{

// The struct stands outside the unnamed namespaces because the friend declaration in
// SqlTypeMetadata has to name it; a struct of that name inside an unnamed namespace would be a
// different type without access.
typedef SqlTypeMetadataFields F;

// A type has exactly one class, which SetClass expands into flags. The LOB classes set the LOB
// flag on top of their family's flag. CLASS_TIME sets both the time and the datetime flag and
// serves times and timestamps, while CLASS_DATETIME is left for plain dates. CLASS_NONE, used for
// bits, GUIDs and the unknown type, sets no flag.
enum TypeClass
{
    CLASS_NONE,
    CLASS_CHARACTER,
    CLASS_CHARACTER_LOB,
    CLASS_WIDE,
    CLASS_WIDE_LOB,
    CLASS_BINARY,
    CLASS_BINARY_LOB,
    CLASS_EXACT,
    CLASS_APPROXIMATE,
    CLASS_INTEGER,
    CLASS_DATETIME,
    CLASS_TIME,
    CLASS_INTERVAL
};

void SetClass(SqlTypeMetadata* io_metadata, TypeClass in_class)
{
    F::SetFlags(io_metadata, CLASS_CHARACTER == in_class || CLASS_CHARACTER_LOB == in_class,
                CLASS_WIDE == in_class || CLASS_WIDE_LOB == in_class,
                CLASS_BINARY == in_class || CLASS_BINARY_LOB == in_class,
                CLASS_CHARACTER_LOB == in_class || CLASS_WIDE_LOB == in_class || CLASS_BINARY_LOB == in_class,
                CLASS_EXACT == in_class, CLASS_APPROXIMATE == in_class, CLASS_INTEGER == in_class,
                CLASS_DATETIME == in_class || CLASS_TIME == in_class, CLASS_TIME == in_class,
                CLASS_INTERVAL == in_class);
}

// Must be called with an interval code. The default branch stands for
// SQL_INTERVAL_MINUTE_TO_SECOND, so a new interval type needs a case of its own.
TDWType IntervalTDWType(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_INTERVAL_YEAR:
            return TDW_SQL_INTERVAL_YEAR;
        case SQL_INTERVAL_MONTH:
            return TDW_SQL_INTERVAL_MONTH;
        case SQL_INTERVAL_DAY:
            return TDW_SQL_INTERVAL_DAY;
        case SQL_INTERVAL_HOUR:
            return TDW_SQL_INTERVAL_HOUR;
        case SQL_INTERVAL_MINUTE:
            return TDW_SQL_INTERVAL_MINUTE;
        case SQL_INTERVAL_SECOND:
            return TDW_SQL_INTERVAL_SECOND;
        case SQL_INTERVAL_YEAR_TO_MONTH:
            return TDW_SQL_INTERVAL_YEAR_TO_MONTH;
        case SQL_INTERVAL_DAY_TO_HOUR:
            return TDW_SQL_INTERVAL_DAY_TO_HOUR;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return TDW_SQL_INTERVAL_DAY_TO_MINUTE;
        case SQL_INTERVAL_DAY_TO_SECOND:
            return TDW_SQL_INTERVAL_DAY_TO_SECOND;
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return TDW_SQL_INTERVAL_HOUR_TO_MINUTE;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return TDW_SQL_INTERVAL_HOUR_TO_SECOND;
        default:
            return TDW_SQL_INTERVAL_MINUTE_TO_SECOND;
    }
}

// Decides whether a type may use the buffer ownership asked for by the caller; see the end of
// SetupStandardMetadata.
bool IsCharacterOrBinaryCode(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return true;
        default:
            return false;
    }
}

bool IsWideCode(int16_t in_sqlType)
{
    return SQL_WCHAR == in_sqlType || SQL_WVARCHAR == in_sqlType || SQL_WLONGVARCHAR == in_sqlType;
}

}  // namespace

// Takes the encodings from the static settings of orlek_wstring, so those should be set before a
// factory is created.
SqlTypeMetadataFactory::SqlTypeMetadataFactory()
    : m_databaseCharEncoding(orlek_wstring::s_databaseCharEncoding),
      m_databaseWCharEncoding(orlek_wstring::s_databaseWCharEncoding)
{
}

SqlTypeMetadataFactory::~SqlTypeMetadataFactory() {}

// Null means that the code is not a custom type, and CreateNewSqlTypeMetadata then builds a
// standard one.
SqlTypeMetadata* SqlTypeMetadataFactory::CreateNewCustomSqlTypeMetadata(int16_t, bool, TDWBufferOwnership)
{
    return nullptr;
}

// False means that nothing was done, and SetTypeDefaults then applies the standard defaults.
bool SqlTypeMetadataFactory::SetCustomTypeDefaults(int16_t, SqlTypeMetadata*)
{
    return false;
}

bool SqlTypeMetadataFactory::SetCustomTypeSign(SqlTypeMetadata*, bool)
{
    return false;
}

// The result is used as the unsigned flag, so SQL_TINYINT defaults to unsigned and the other
// integer types to signed.
bool SqlTypeMetadataFactory::GetStandardSignednessDefaults(int16_t in_sqlType)
{
    return SQL_TINYINT == in_sqlType;
}

// The caller owns the result. Standard metadata keeps a pointer to this factory for later sign
// changes, so the factory has to live at least as long.
SqlTypeMetadata* SqlTypeMetadataFactory::CreateNewSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned,
                                                                  TDWBufferOwnership in_ownership)
{
    SqlTypeMetadata* custom = CreateNewCustomSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership);
    if (custom)
    {
        // A custom object is returned as the hook built it; none of the standard setup is applied.
        return custom;
    }
    // The unique_ptr frees the object if SetupStandardMetadata throws, as it does for an unknown
    // code. Ownership passes to the caller only after setup has succeeded.
    std::unique_ptr<SqlTypeMetadata> metadata(new SqlTypeMetadata(this));
    SetupStandardMetadata(metadata.get(), in_sqlType, in_isUnsigned, in_ownership);
    return metadata.release();
}

void SqlTypeMetadataFactory::SetTypeDefaults(int16_t in_sqlType, SqlTypeMetadata* io_metadata)
{
    if (!SetCustomTypeDefaults(in_sqlType, io_metadata))
    {
        SetStandardTypeDefaults(in_sqlType, io_metadata);
    }
}

void SqlTypeMetadataFactory::SetTypeSign(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
{
    // With an unchanged sign nothing is written, so a display size or local type name set by the
    // caller is kept.
    if (io_metadata->IsUnsigned() == in_isUnsigned)
    {
        return;
    }
    if (!SetCustomTypeSign(io_metadata, in_isUnsigned))
    {
        SetStandardTypeSign(io_metadata, in_isUnsigned);
    }
}

// Selects by the SQL type stored in the metadata, so SetSqlType must have run before. For types
// other than the four integers only the flag changes.
void SqlTypeMetadataFactory::SetStandardTypeSign(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
{
    F::SetUnsignedFlag(io_metadata, in_isUnsigned);
    switch (io_metadata->GetSqlType())
    {
        case SQL_TINYINT:
            F::SetTDWType(io_metadata, in_isUnsigned ? TDW_SQL_UTINYINT : TDW_SQL_STINYINT);
            // The signed form needs a place for the minus sign: 255 takes 3 characters and -128
            // takes 4. The cases for SQL_SMALLINT and SQL_INTEGER follow the same rule with 65535
            // and -32768, and 4294967295 and -2147483648.
            io_metadata->SetDisplaySize(in_isUnsigned ? 3 : 4);
            io_metadata->SetLocalTypeName(in_isUnsigned ? LTN_UTINYINT : LTN_STINYINT);
            break;
        case SQL_SMALLINT:
            F::SetTDWType(io_metadata, in_isUnsigned ? TDW_SQL_USMALLINT : TDW_SQL_SSMALLINT);
            io_metadata->SetDisplaySize(in_isUnsigned ? 5 : 6);
            io_metadata->SetLocalTypeName(in_isUnsigned ? LTN_USMALLINT : LTN_SSMALLINT);
            break;
        case SQL_INTEGER:
            F::SetTDWType(io_metadata, in_isUnsigned ? TDW_SQL_UINTEGER : TDW_SQL_SINTEGER);
            io_metadata->SetDisplaySize(in_isUnsigned ? 10 : 11);
            io_metadata->SetLocalTypeName(in_isUnsigned ? LTN_UINTEGER : LTN_SINTEGER);
            break;
        case SQL_BIGINT:
            F::SetTDWType(io_metadata, in_isUnsigned ? TDW_SQL_UBIGINT : TDW_SQL_SBIGINT);
            // Here the digit count itself depends on the sign, so column size and precision
            // change. The display size does not: -9223372036854775808 and 18446744073709551615
            // both take 20 characters, which SetupStandardMetadata stores.
            io_metadata->SetColumnSize(in_isUnsigned ? 20 : 19);
            io_metadata->SetPrecision(in_isUnsigned ? 20 : 19);
            io_metadata->SetLocalTypeName(in_isUnsigned ? LTN_UBIGINT : LTN_SBIGINT);
            break;
        default:
            break;
    }
}

void SqlTypeMetadataFactory::SetupDecimalNumericMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType)
{
    const bool isNumeric = SQL_NUMERIC == in_sqlType;
    // Comes before SetPrecision, which reads the TDW type. If a metadata that described a time
    // still had its old type at that point, the precision of 38 would exceed the limit of 9 for
    // fractions of seconds and throw.
    F::SetTDWType(io_metadata, isNumeric ? TDW_SQL_NUMERIC : TDW_SQL_DECIMAL);
    SetTexts(io_metadata, {isNumeric ? TN_NUMERIC : TN_DECIMAL, isNumeric ? LTN_NUMERIC : LTN_DECIMAL,
                           CP_PREC_SCALE, EMPTY_WSTR, EMPTY_WSTR});
    // Equals precision + 2, the rule SqlTypeMetadata::SetPrecision applies to exact numerics. It
    // is set by hand because the exact numeric flag is only set at the end of this method. Later
    // calls keep the two in step, so precision 10 gives 12.
    io_metadata->SetOctetLength(40);
    io_metadata->SetLengthOrIntervalPrecision(38);
    io_metadata->SetPrecision(38);
    F::SetRadix(io_metadata, 10);
    F::SetUnsignedFlag(io_metadata, false);
    SetClass(io_metadata, CLASS_EXACT);
}

void SqlTypeMetadataFactory::SetupDoubleFloatMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType)
{
    const bool isFloat = SQL_FLOAT == in_sqlType;
    F::SetTDWType(io_metadata, isFloat ? TDW_SQL_FLOAT : TDW_SQL_DOUBLE);
    SetTexts(io_metadata, {isFloat ? TN_FLOAT : TN_DOUBLE, isFloat ? LTN_FLOAT : LTN_DOUBLE, EMPTY_WSTR,
                           EMPTY_WSTR, EMPTY_WSTR});
    // The column size counts decimal digits, while the precision of 53 counts binary digits, which
    // is why the radix is 2. The display size of 24 fits -1.7976931348623157E+308.
    io_metadata->SetColumnSize(15);
    io_metadata->SetDisplaySize(24);
    io_metadata->SetOctetLength(8);
    io_metadata->SetLengthOrIntervalPrecision(24);
    io_metadata->SetPrecision(53);
    F::SetRadix(io_metadata, 2);
    F::SetUnsignedFlag(io_metadata, false);
    SetClass(io_metadata, CLASS_APPROXIMATE);
}

void SqlTypeMetadataFactory::SetupNoSecondIntervalMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType)
{
    F::SetTDWType(io_metadata, IntervalTDWType(in_sqlType));
    // Kept in a local variable because both names refer to it while SetTexts runs.
    const orlek_wstring name = ShortName(GetSqlUtilities().GetStringForSqlType(in_sqlType));
    SetTexts(io_metadata, {name, name, CP_PRECISION, EMPTY_WSTR, EMPTY_WSTR});
    io_metadata->SetOctetLength(34);
    // Two leading digits and no fraction. No column size is stored, since the metadata computes
    // it: day to hour gives 2 + 3 = 5.
    io_metadata->SetLengthOrIntervalPrecision(2);
    io_metadata->SetPrecision(0);
    F::SetRadix(io_metadata, 0);
    SetClass(io_metadata, CLASS_INTERVAL);
}

// Reuses the setup without seconds and then replaces its fraction precision of 0.
void SqlTypeMetadataFactory::SetupSecondIntervalMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType)
{
    SetupNoSecondIntervalMetadata(io_metadata, in_sqlType);
    // The flags are already set here, so the precision goes through the interval check.
    io_metadata->SetPrecision(6);
}

// Also runs on metadata that already describes another type, so each row must set what its type
// depends on. The code is checked only in the switch, so when an unknown code throws, the first
// fields have already been overwritten.
void SqlTypeMetadataFactory::SetupStandardMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType,
                                                   bool in_isUnsigned, TDWBufferOwnership in_ownership)
{
    SqlDataTypeUtilities& utilities = GetSqlUtilities();
    io_metadata->SetSqlType(in_sqlType);
    io_metadata->SetVerboseType(in_sqlType);
    io_metadata->SetUserDataType(0);
    // Must come before the rows set lengths and precisions. With the interval flag left over from
    // an earlier type, the length of 38 for SQL_NUMERIC would be judged as an interval precision
    // above 9 and throw.
    io_metadata->ClearTypeFlags();
    // A starting value for types that have no sign. The integer rows replace it with the requested
    // sign, and the exact and approximate numeric rows set it to false.
    F::SetUnsignedFlag(io_metadata, true);
    io_metadata->SetIntervalCode(utilities.GetIntervalCodeFromConciseType(in_sqlType));

    auto setCharacterRow = [io_metadata](TDWType in_type, const orlek_wstring& in_name,
                                         const orlek_wstring& in_createParams, const orlek_wstring& in_prefix,
                                         const orlek_wstring& in_suffix, uint64_t in_length,
                                         TypeClass in_class)
    {
        F::SetTDWType(io_metadata, in_type);
        SetTexts(io_metadata, {in_name, in_name, in_createParams, in_prefix, in_suffix});
        io_metadata->SetLengthOrIntervalPrecision(in_length);
        io_metadata->SetPrecision(static_cast<int16_t>(in_length));
        F::SetRadix(io_metadata, 0);
        SetClass(io_metadata, in_class);
    };
    auto setIntegerRow = [io_metadata, in_isUnsigned](const orlek_wstring& in_name, uint32_t in_columnSize,
                                                      int64_t in_octetLength, uint64_t in_length)
    {
        // Calls the sign method directly rather than SetTypeSign. The flag was set to true above,
        // so SetTypeSign would see no change for an unsigned type and return without setting the
        // TDW type and local name.
        SetStandardTypeSign(io_metadata, in_isUnsigned);
        io_metadata->SetTypeName(in_name);
        io_metadata->SetCreateParams(EMPTY_WSTR);
        io_metadata->SetLiteralPrefix(EMPTY_WSTR);
        io_metadata->SetLiteralSuffix(EMPTY_WSTR);
        // A size of 0 means that SetStandardTypeSign has already stored one that depends on the
        // sign, as it does for SQL_BIGINT.
        if (in_columnSize)
        {
            io_metadata->SetColumnSize(in_columnSize);
        }
        io_metadata->SetOctetLength(in_octetLength);
        io_metadata->SetLengthOrIntervalPrecision(in_length);
        F::SetRadix(io_metadata, 10);
        SetClass(io_metadata, CLASS_INTEGER);
    };
    auto setDatetimeRow = [io_metadata](TDWType in_type, const orlek_wstring& in_name, int64_t in_octetLength,
                                        uint64_t in_length, int16_t in_precision, TypeClass in_class)
    {
        F::SetTDWType(io_metadata, in_type);
        SetTexts(io_metadata, {in_name, in_name, EMPTY_WSTR, SINGLE_QUOTE_WSTR, SINGLE_QUOTE_WSTR});
        io_metadata->SetOctetLength(in_octetLength);
        io_metadata->SetLengthOrIntervalPrecision(in_length);
        io_metadata->SetPrecision(in_precision);
        F::SetRadix(io_metadata, 0);
        SetClass(io_metadata, in_class);
        // Replaces the concise code stored at the start, because dates, times and timestamps share
        // one verbose type.
        io_metadata->SetVerboseType(SQL_DATETIME);
    };

    switch (in_sqlType)
    {
        case SQL_CHAR:
            setCharacterRow(TDW_SQL_CHAR, LTN_CHAR, CP_LENGTH, SINGLE_QUOTE_WSTR, SINGLE_QUOTE_WSTR, 1,
                            CLASS_CHARACTER);
            break;
        case SQL_VARCHAR:
            setCharacterRow(TDW_SQL_VARCHAR, LTN_VARCHAR, CP_LENGTH, SINGLE_QUOTE_WSTR, SINGLE_QUOTE_WSTR, 1,
                            CLASS_CHARACTER);
            break;
        case SQL_LONGVARCHAR:
            setCharacterRow(TDW_SQL_LONGVARCHAR, LTN_LONGVARCHAR, CP_LENGTH, SINGLE_QUOTE_WSTR,
                            SINGLE_QUOTE_WSTR, 1, CLASS_CHARACTER_LOB);
            break;
        case SQL_WCHAR:
            setCharacterRow(TDW_SQL_WCHAR, LTN_WCHAR, CP_MAX_LENGTH, SINGLE_QUOTE_WSTR, SINGLE_QUOTE_WSTR, 0,
                            CLASS_WIDE);
            break;
        case SQL_WVARCHAR:
            setCharacterRow(TDW_SQL_WVARCHAR, LTN_WVARCHAR, CP_LENGTH, SINGLE_QUOTE_WSTR, SINGLE_QUOTE_WSTR,
                            0, CLASS_WIDE);
            break;
        case SQL_WLONGVARCHAR:
            setCharacterRow(TDW_SQL_WLONGVARCHAR, LTN_WLONGVARCHAR, CP_LENGTH, SINGLE_QUOTE_WSTR,
                            SINGLE_QUOTE_WSTR, 0, CLASS_WIDE_LOB);
            break;
        case SQL_BINARY:
            setCharacterRow(TDW_SQL_BINARY, LTN_BINARY, CP_LENGTH, BINARY_LITERAL_PREFIX_WSTR, EMPTY_WSTR, 1,
                            CLASS_BINARY);
            break;
        case SQL_VARBINARY:
            setCharacterRow(TDW_SQL_VARBINARY, LTN_VARBINARY, CP_LENGTH, BINARY_LITERAL_PREFIX_WSTR,
                            EMPTY_WSTR, 1, CLASS_BINARY);
            break;
        case SQL_LONGVARBINARY:
            setCharacterRow(TDW_SQL_LONGVARBINARY, LTN_LONGVARBINARY, CP_LENGTH, BINARY_LITERAL_PREFIX_WSTR,
                            EMPTY_WSTR, 1, CLASS_BINARY_LOB);
            break;
        case SQL_BIT:
            // Borrows the character row for its common fields, but CLASS_NONE keeps the type out
            // of the character family. The metadata therefore returns stored sizes for it, which
            // are set next.
            setCharacterRow(TDW_SQL_BIT, LTN_BIT, EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR, 1, CLASS_NONE);
            io_metadata->SetColumnSize(1);
            io_metadata->SetDisplaySize(1);
            io_metadata->SetOctetLength(1);
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            SetupDecimalNumericMetadata(io_metadata, in_sqlType);
            break;
        case SQL_TINYINT:
            // Drops the four characters of the "SQL_" prefix. Only the type name is given here,
            // since the local name depends on the sign.
            setIntegerRow(TN_TINYINT.Substr(4), 3, 1, 3);
            io_metadata->SetPrecision(3);
            break;
        case SQL_SMALLINT:
            setIntegerRow(TN_SMALLINT.Substr(4), 5, 2, 5);
            io_metadata->SetPrecision(5);
            break;
        case SQL_INTEGER:
            setIntegerRow(TN_INTEGER.Substr(4), 10, 4, 10);
            io_metadata->SetPrecision(10);
            break;
        case SQL_BIGINT:
            // Passes no column size and sets no precision afterwards, so the values of 19 or 20
            // chosen by sign remain.
            setIntegerRow(TN_BIGINT.Substr(4), 0, 20, 19);
            io_metadata->SetDisplaySize(20);
            break;
        case SQL_REAL:
            F::SetTDWType(io_metadata, TDW_SQL_REAL);
            SetTexts(io_metadata, {LTN_REAL, LTN_REAL, EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR});
            io_metadata->SetColumnSize(7);
            io_metadata->SetDisplaySize(14);
            io_metadata->SetOctetLength(4);
            io_metadata->SetLengthOrIntervalPrecision(14);
            // Counted in binary digits, in line with the radix of 2; the column size of 7 counts
            // decimal digits.
            io_metadata->SetPrecision(24);
            F::SetRadix(io_metadata, 2);
            F::SetUnsignedFlag(io_metadata, false);
            SetClass(io_metadata, CLASS_APPROXIMATE);
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            SetupDoubleFloatMetadata(io_metadata, in_sqlType);
            break;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            // Both date codes share one TDW type and differ only in their names. The time and
            // timestamp cases work the same way.
            setDatetimeRow(TDW_SQL_TYPE_DATE, SQL_DATE == in_sqlType ? LTN_DATE : LTN_TYPE_DATE, 6, 10, 0,
                           CLASS_DATETIME);
            // "yyyy-mm-dd" takes 10 characters. Dates need stored sizes, whereas times and
            // timestamps have theirs computed from the precision by the metadata.
            io_metadata->SetColumnSize(10);
            io_metadata->SetDisplaySize(10);
            break;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            setDatetimeRow(TDW_SQL_TYPE_TIME, SQL_TIME == in_sqlType ? LTN_TIME : LTN_TYPE_TIME, 6, 8, 0,
                           CLASS_TIME);
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            // The length of 26 agrees with the column size computed for the default precision of
            // 6: 20 + 6.
            setDatetimeRow(TDW_SQL_TYPE_TIMESTAMP,
                           SQL_TIMESTAMP == in_sqlType ? LTN_TIMESTAMP : LTN_TYPE_TIMESTAMP, 16, 26, 6,
                           CLASS_TIME);
            break;
        case SQL_GUID:
            F::SetTDWType(io_metadata, TDW_SQL_GUID);
            SetTexts(io_metadata, {LTN_GUID, LTN_GUID, EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR});
            // The text form has 32 hexadecimal digits and 4 hyphens, while the value itself takes
            // 16 bytes.
            io_metadata->SetColumnSize(36);
            io_metadata->SetDisplaySize(36);
            io_metadata->SetOctetLength(16);
            io_metadata->SetLengthOrIntervalPrecision(36);
            io_metadata->SetPrecision(16);
            F::SetRadix(io_metadata, 0);
            SetClass(io_metadata, CLASS_NONE);
            break;
        case SQL_INTERVAL_SECOND:
        case SQL_INTERVAL_DAY_TO_SECOND:
        case SQL_INTERVAL_HOUR_TO_SECOND:
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            SetupSecondIntervalMetadata(io_metadata, in_sqlType);
            break;
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_DAY_TO_MINUTE:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            SetupNoSecondIntervalMetadata(io_metadata, in_sqlType);
            break;
        // The unknown type is accepted as a valid code and described as TDW_SQL_NOTYPE, instead of
        // being rejected like codes without a case.
        case SQL_UNKNOWN_TYPE:
            F::SetTDWType(io_metadata, TDW_SQL_NOTYPE);
            SetTexts(io_metadata, {EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR, EMPTY_WSTR});
            io_metadata->SetLengthOrIntervalPrecision(1);
            io_metadata->SetPrecision(1);
            F::SetRadix(io_metadata, 0);
            SetClass(io_metadata, CLASS_NONE);
            break;
        default:
            ThrowInvalidSqlType(in_sqlType);
    }

    // Some rows store the full TN_ name and others a short one; this brings them to one form.
    // Local type names are not touched.
    io_metadata->SetTypeName(ShortName(io_metadata->GetTypeName()));
    io_metadata->SetIsFixedPrecScale(false);
    io_metadata->SetScale(0);
    const bool isWide = IsWideCode(in_sqlType);
    F::SetEncoding(io_metadata, isWide ? m_databaseWCharEncoding : m_databaseCharEncoding);
    io_metadata->SetIsWideType(isWide);
    // Only character and binary types follow the caller's choice. For a type such as SQL_INTEGER
    // the request is ignored and the buffer is owned.
    io_metadata->SetBufferOwnership(IsCharacterOrBinaryCode(in_sqlType) ? in_ownership : TDW_BUFFER_OWNED);
}

// Resets the metadata to a type's defaults but puts back some of the old length, precision and
// scale, depending on the type.
void SqlTypeMetadataFactory::SetStandardTypeDefaults(int16_t in_sqlType, SqlTypeMetadata* io_metadata)
{
    // Read before the setup below, which overwrites all three.
    const uint64_t length = io_metadata->GetLengthOrIntervalPrecision();
    const int16_t scale = io_metadata->GetScale();
    const int16_t precision = io_metadata->GetPrecision();

    // The ownership is read before the call changes it, so it survives a change between character
    // or binary types. After a change to a type such as SQL_INTEGER it is owned, and it stays so
    // on later changes.
    SetupStandardMetadata(io_metadata, in_sqlType, GetStandardSignednessDefaults(in_sqlType),
                          io_metadata->GetBufferOwnership());

    switch (in_sqlType)
    {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Keeps none of the old values: precision 38 and scale 0 from the setup stand.
            break;
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_BIT:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            // The old values replace the defaults. A metadata with length 50 and precision 50 that
            // becomes SQL_WVARCHAR first gets 0 and 0 and then 50 and 50 again. When it becomes
            // SQL_VARCHAR, handled in the next group, it ends with 1 and 1.
            io_metadata->SetLengthOrIntervalPrecision(length);
            io_metadata->SetPrecision(precision);
            io_metadata->SetScale(scale);
            break;
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_GUID:
            io_metadata->SetScale(scale);
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            // Precision and scale keep the defaults, so a timestamp returns to 6 fraction digits
            // whatever was set before.
            io_metadata->SetLengthOrIntervalPrecision(length);
            break;
        default:
            if (IsIntervalCode(in_sqlType))
            {
                // The leading precision of 2 and the default fraction precision stay in force. The
                // old length is not put back; one above 9 would be rejected for an interval.
                io_metadata->SetScale(scale);
                break;
            }
            // SQL_UNKNOWN_TYPE ends here, since the setup accepts it but this switch has no case
            // for it. Other unknown codes have already thrown inside the setup.
            ThrowInvalidSqlType(in_sqlType);
    }
}

}  // namespace Support
}  // namespace Orlek
