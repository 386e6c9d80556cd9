/*
 * Builds metadata for C type codes and fills it with the defaults of each type.
 * CreateNewSqlCTypeMetadata makes the object and passes it to ResetTypeDefaults, which can also be
 * called again on existing metadata. The defaults come from FindRow, which turns a code into a row
 * of values; the row's type then decides which category flags are set. Custom types get a chance
 * first in both methods, and the versions here decline them.
 */
#include "Support/SqlCTypeMetadataFactory.h"

#include "Support/SingletonWrapperT.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWErrors.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

namespace
{

// Defaults of one C type. FindRow fills it with brace lists that go by position, so reordering the
// fields would put values in the wrong place.
struct CTypeRow
{
    TDWType type;
    bool fixedLength;
    // A negative value tells ResetTypeDefaults to leave the size in the metadata alone.
    int64_t fixedSize;
    // Ends up in m_lengthOrIntervalPrecision, so for intervals it is the precision of the leading
    // field, 2 by default.
    uint64_t length;
    int16_t precision;
    int16_t scale;
    int32_t radix;
};

// Row of a standard C type code; false for a code without defaults.
bool FindRow(int16_t in_cType, CTypeRow& out_row)
{
    // Must follow the order of the interval codes, because the index is the code minus
    // SQL_INTERVAL_YEAR.
    static const TDWType s_intervals[] = {TDW_C_INTERVAL_YEAR,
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
    if (IsIntervalCode(in_cType))
    {
        // Only intervals that end in seconds have a fraction. Its 6 digits are used as both
        // precision and scale; the others get 0.
        const bool hasSeconds = SQL_INTERVAL_SECOND == in_cType || SQL_INTERVAL_DAY_TO_SECOND == in_cType ||
                                SQL_INTERVAL_HOUR_TO_SECOND == in_cType ||
                                SQL_INTERVAL_MINUTE_TO_SECOND == in_cType;
        const int16_t fraction = hasSeconds ? 6 : 0;
        // Code 112 gives index 11, TDW_C_INTERVAL_HOUR_TO_SECOND, with size 28, leading precision
        // 2 and fraction 6.
        out_row = {s_intervals[in_cType - SQL_INTERVAL_YEAR], true, 28, 2, fraction, fraction, 0};
        return true;
    }
    switch (in_cType)
    {
        case SQL_C_CHAR:
            out_row = {TDW_C_CHAR, false, 0, 1, 1, 0, 0};
            return true;
        case SQL_C_WCHAR:
            out_row = {TDW_C_WCHAR, false, 0, 0, 0, 0, 0};
            return true;
        case SQL_C_BINARY:
            out_row = {TDW_C_BINARY, false, 0, 1, 1, 0, 0};
            return true;
        case SQL_C_BIT:
            out_row = {TDW_C_BIT, true, 1, 0, 0, 0, 0};
            return true;
        case SQL_C_NUMERIC:
            // The ODBC numeric struct takes 19 bytes: precision, scale and sign at one byte each
            // and a 16-byte value, which holds up to 38 decimal digits.
            out_row = {TDW_C_NUMERIC, true, 19, 38, 38, 0, 10};
            return true;
        // A plain integer code shares the row of its signed form, in line with IsUnsigned in
        // SqlCDataTypeUtilities.
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            out_row = {TDW_C_STINYINT, true, 1, 0, 0, 0, 0};
            return true;
        case SQL_C_UTINYINT:
            out_row = {TDW_C_UTINYINT, true, 1, 0, 0, 0, 0};
            return true;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            out_row = {TDW_C_SSHORT, true, 2, 0, 0, 0, 0};
            return true;
        case SQL_C_USHORT:
            out_row = {TDW_C_USHORT, true, 2, 0, 0, 0, 0};
            return true;
        case SQL_C_SLONG:
        case SQL_C_LONG:
            out_row = {TDW_C_SLONG, true, 4, 0, 0, 0, 0};
            return true;
        case SQL_C_ULONG:
            out_row = {TDW_C_ULONG, true, 4, 0, 0, 0, 0};
            return true;
        case SQL_C_SBIGINT:
            out_row = {TDW_C_SBIGINT, true, 8, 0, 0, 0, 0};
            return true;
        case SQL_C_UBIGINT:
            out_row = {TDW_C_UBIGINT, true, 8, 0, 0, 0, 0};
            return true;
        case SQL_C_FLOAT:
            // With radix 2 the precision counts bits, here the 24 of a float's significand; a
            // double has 53.
            out_row = {TDW_C_FLOAT, true, 4, 24, 24, 0, 2};
            return true;
        case SQL_C_DOUBLE:
            out_row = {TDW_C_DOUBLE, true, 8, 53, 53, 0, 2};
            return true;
        // The older and newer date codes, 9 and 91, give the same row. Time and timestamp codes
        // are paired in the same way.
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE:
            out_row = {TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0};
            return true;
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME:
            out_row = {TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0};
            return true;
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
            // Six 2-byte fields and a 4-byte fraction make 16 bytes. The default is 6 fractional
            // digits.
            out_row = {TDW_C_TYPE_TIMESTAMP, true, 16, 0, 6, 6, 0};
            return true;
        // The fixed size of a GUID is left as it was: the row does not name one.
        case SQL_C_GUID:
            out_row = {TDW_C_GUID, false, -1, 16, 16, 0, 0};
            return true;
        case SQL_C_DEFAULT:
            out_row = {TDW_C_DEFAULT, false, 0, 0, 0, 0, 0};
            return true;
        default:
            // The row is left unset here, so the caller must not read it after false.
            return false;
    }
}

}  // namespace

SqlCTypeMetadataFactory::SqlCTypeMetadataFactory()
    : m_cCharEncoding(orlek_wstring::s_appCharEncoding), m_cDataTypeUtilities(nullptr)
{
}

SqlCTypeMetadataFactory::~SqlCTypeMetadataFactory() {}

bool SqlCTypeMetadataFactory::ResetCustomTypeDefaults(SqlCTypeMetadata*)
{
    // False makes ResetTypeDefaults carry on with the standard row.
    return false;
}

AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata(int16_t)
{
    // Reached only if the utilities report a custom code as supported. That answer and a real
    // creation method therefore have to be supplied together.
    TDWErrors::ThrowInvalidOperation("SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata", __FILE__,
                                     __LINE__);
}

AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewSqlCTypeMetadata(int16_t in_cType)
{
    SqlCDataTypeUtilities* utilities = SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
    // A high code that the utilities do not support goes on as a standard one. FindRow has no row
    // for it, so ResetTypeDefaults throws.
    if (in_cType >= FIRST_CUSTOM_TYPE_CODE && utilities->IsSupportedCustomType(in_cType))
    {
        return CreateNewCustomSqlCTypeMetadata(in_cType);
    }
    // The pointer owns the object before the defaults are applied, because ResetTypeDefaults can
    // throw.
    AutoPtr<SqlCTypeMetadata> metadata(
        new SqlCTypeMetadata(in_cType, utilities->RequiresPrecision(in_cType)));
    ResetTypeDefaults(metadata.Get());
    return metadata;
}

void SqlCTypeMetadataFactory::ResetTypeDefaults(SqlCTypeMetadata* io_typeMetadata)
{
    // The switch at the end only turns flags on, so flags left from earlier use have to be cleared
    // first.
    io_typeMetadata->ClearTypeFlags();
    if (ResetCustomTypeDefaults(io_typeMetadata))
    {
        return;
    }
    const int16_t cType = io_typeMetadata->GetCType();
    // Only SQL_C_CHAR follows the encoding held by this factory; the other types get the driver
    // manager's encoding.
    io_typeMetadata->m_encoding =
        (SQL_C_CHAR == cType) ? m_cCharEncoding : orlek_wstring::s_driverManagerEncoding;

    CTypeRow row;
    // The flags and the encoding have already changed when this throws, so the metadata is then
    // only partly reset.
    if (!FindRow(cType, row))
    {
        TDWErrors::ThrowInvalidArgument("io_typeMetadata", __FILE__, __LINE__);
    }
    io_typeMetadata->m_tdwType = row.type;
    io_typeMetadata->m_isFixedLength = row.fixedLength;
    if (row.fixedSize >= 0)
    {
        io_typeMetadata->m_fixedSize = row.fixedSize;
    }
    io_typeMetadata->m_lengthOrIntervalPrecision = row.length;
    io_typeMetadata->m_precision = row.precision;
    io_typeMetadata->m_scale = row.scale;
    io_typeMetadata->m_numPrecRadix = row.radix;

    // Goes by the row's type and not by the code, so codes that share a row also share their
    // flags.
    switch (row.type)
    {
        case TDW_C_CHAR:
            io_typeMetadata->m_isCharacter = true;
            break;
        case TDW_C_WCHAR:
            io_typeMetadata->m_isWideCharacter = true;
            break;
        case TDW_C_BINARY:
            io_typeMetadata->m_isBinary = true;
            break;
        case TDW_C_NUMERIC:
            io_typeMetadata->m_isExactNumeric = true;
            break;
        case TDW_C_FLOAT:
        case TDW_C_DOUBLE:
            io_typeMetadata->m_isApproximateNumeric = true;
            break;
        case TDW_C_STINYINT:
        case TDW_C_UTINYINT:
        case TDW_C_SSHORT:
        case TDW_C_USHORT:
        case TDW_C_SLONG:
        case TDW_C_ULONG:
        case TDW_C_SBIGINT:
        case TDW_C_UBIGINT:
            io_typeMetadata->m_isInteger = true;
            break;
        case TDW_C_TYPE_DATE:
            io_typeMetadata->m_isDatetime = true;
            break;
        case TDW_C_TYPE_TIME:
        case TDW_C_TYPE_TIMESTAMP:
            io_typeMetadata->m_isDatetime = true;
            io_typeMetadata->m_isTime = true;
            break;
        // Bit, GUID and default types arrive here along with the intervals, so the code's range
        // decides the flag.
        default:
            io_typeMetadata->m_isInterval = IsIntervalCode(cType);
            break;
    }
}

}  // namespace Support
}  // namespace Orlek
