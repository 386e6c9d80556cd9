/*
 * Creates the data cell that fits the type in the given metadata. A custom method is asked first;
 * if it returns null, a switch on the type picks the storage class. Character and binary types get
 * a variable-length cell, chosen by who owns the buffer, and the other types get a fixed-length
 * cell around one C++ value type. A type outside the switch raises an error.
 */
#include "Support/SqlDataFactory.h"

#include "Support/SqlFixedLengthType.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <string>

namespace Orlek
{
namespace Support
{

SqlDataFactory::SqlDataFactory() {}

SqlDataFactory::~SqlDataFactory() {}

SqlData* SqlDataFactory::CreateNewCustomSqlData(SqlTypeMetadata*)
{
    // Null sends CreateNewSqlData on to the built-in types.
    return nullptr;
}

SqlData* SqlDataFactory::CreateNewSqlData(SqlTypeMetadata* in_metadata)
{
    SqlData* custom = CreateNewCustomSqlData(in_metadata);
    if (custom)
    {
        return custom;
    }
    // The metadata is read without a null check, so callers must pass a valid pointer.
    const TDWType type = in_metadata->GetTDWType();
    switch (type)
    {
        case TDW_SQL_CHAR:
        case TDW_SQL_VARCHAR:
        case TDW_SQL_LONGVARCHAR:
        case TDW_SQL_WCHAR:
        case TDW_SQL_WVARCHAR:
        case TDW_SQL_WLONGVARCHAR:
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        case TDW_SQL_LONGVARBINARY:
            // Only TDW_BUFFER_OWNED selects the owning cell. Another ownership value gives the
            // attached one, which works on a buffer from outside.
            if (TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership())
            {
                return new SqlVarLengthOwnedType(in_metadata);
            }
            return new SqlVarLengthAttachedType(in_metadata);
        // Signed and unsigned integers have separate types here, so the sign is part of the
        // storage choice and cannot be changed in the metadata alone afterwards.
        case TDW_SQL_STINYINT:
            return new SqlFixedLengthType<int8_t>(in_metadata);
        // A bit is stored in a whole unsigned byte, like an unsigned tinyint.
        case TDW_SQL_UTINYINT:
        case TDW_SQL_BIT:
            return new SqlFixedLengthType<uint8_t>(in_metadata);
        case TDW_SQL_SSMALLINT:
            return new SqlFixedLengthType<int16_t>(in_metadata);
        case TDW_SQL_USMALLINT:
            return new SqlFixedLengthType<uint16_t>(in_metadata);
        case TDW_SQL_SINTEGER:
            return new SqlFixedLengthType<int32_t>(in_metadata);
        case TDW_SQL_UINTEGER:
            return new SqlFixedLengthType<uint32_t>(in_metadata);
        case TDW_SQL_SBIGINT:
            return new SqlFixedLengthType<int64_t>(in_metadata);
        case TDW_SQL_UBIGINT:
            return new SqlFixedLengthType<uint64_t>(in_metadata);
        case TDW_SQL_REAL:
            return new SqlFixedLengthType<float>(in_metadata);
        // FLOAT is double precision in ODBC, so it shares the storage of DOUBLE; only REAL uses a
        // C++ float.
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return new SqlFixedLengthType<double>(in_metadata);
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return new SqlFixedLengthType<TDWExactNumericType>(in_metadata);
        case TDW_SQL_TYPE_DATE:
            return new SqlFixedLengthType<TDWDate>(in_metadata);
        case TDW_SQL_TYPE_TIME:
            return new SqlFixedLengthType<TDWTime>(in_metadata);
        case TDW_SQL_TYPE_TIMESTAMP:
            return new SqlFixedLengthType<TDWTimestamp>(in_metadata);
        case TDW_SQL_GUID:
            return new SqlFixedLengthType<TDWGuid>(in_metadata);
        // These five share one value type, so the metadata has to tell a year interval from a
        // minute interval.
        case TDW_SQL_INTERVAL_YEAR:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
            return new SqlFixedLengthType<TDWSingleFieldInterval>(in_metadata);
        case TDW_SQL_INTERVAL_SECOND:
            return new SqlFixedLengthType<TDWSecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return new SqlFixedLengthType<TDWYearMonthInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return new SqlFixedLengthType<TDWDayHourInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return new SqlFixedLengthType<TDWDayMinuteInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return new SqlFixedLengthType<TDWDaySecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return new SqlFixedLengthType<TDWHourMinuteInterval>(in_metadata);
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return new SqlFixedLengthType<TDWHourSecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return new SqlFixedLengthType<TDWMinuteSecondInterval>(in_metadata);
        default:
            // The message carries the number of the type. There is no return after the switch, so
            // this call must not come back.
            TDWErrors::ThrowSupport(SI_ERR_INVALID_SQL_TDW_TYPE, {std::to_string(static_cast<int>(type))});
    }
}

}  // namespace Support
}  // namespace Orlek
