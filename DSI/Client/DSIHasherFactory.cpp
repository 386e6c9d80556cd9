// Chooses the hasher of a result column from its type.
#include "DSI/Client/DSIHasherFactory.h"

#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/DSITypeHashers.h"
#include "DSI/Client/ICollation.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

namespace Orlek
{
namespace DSI
{

namespace
{

// Covers the six narrow and wide character types. They are split off because their hasher depends
// on the column's collation and encoding, not on the type alone.
bool IsCharacterTDWType(Support::TDWType in_type)
{
    using namespace Support;
    return (TDW_SQL_CHAR == in_type) || (TDW_SQL_VARCHAR == in_type) || (TDW_SQL_LONGVARCHAR == in_type) ||
           (TDW_SQL_WCHAR == in_type) || (TDW_SQL_WVARCHAR == in_type) || (TDW_SQL_WLONGVARCHAR == in_type);
}

Support::IHasher* CreateCharacterHasher(const IColumn& in_column, const Support::SqlTypeMetadata& in_metadata)
{
    // The collation is lent by the column: it keeps its reference.
    ICollation* collation = in_column.GetCollation();
    // A column without a collation falls back to the right-trimming byte hasher, which is told the
    // encoding just as a collation's hasher is.
    if (nullptr == collation)
    {
        return new DSIBinaryHasherWithRightTrimmer(in_metadata.GetEncoding());
    }
    return collation->CreateHasher(in_metadata.GetEncoding());
}

// Chooses by type alone. Character types must be taken out beforehand: here they would match no
// case and end at the raw-byte hasher, bypassing their collation.
Support::IHasher* CreateTypedHasher(Support::TDWType in_type)
{
    using namespace Support;
    switch (in_type)
    {
        // Signed and unsigned types of one size share a hasher; the template argument is the width
        // in bytes, 1, 2, 4 or 8.
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return new IntegerTypeHasher<1u>();
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return new IntegerTypeHasher<2u>();
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
            return new IntegerTypeHasher<4u>();
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
            return new IntegerTypeHasher<8u>();
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return new ExactNumericHasher();
        case TDW_SQL_TYPE_DATE:
            return new FixedLenTypeHasher<TDWDate>();
        case TDW_SQL_TYPE_TIME:
            return new FixedLenTypeHasher<TDWTime>();
        case TDW_SQL_TYPE_TIMESTAMP:
            return new FixedLenTypeHasher<TDWTimestamp>();
        // These five single-field intervals share one struct; SECOND has its own, so it needs a
        // separate case.
        case TDW_SQL_INTERVAL_YEAR:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
            return new FixedLenTypeHasher<TDWSingleFieldInterval>();
        case TDW_SQL_INTERVAL_SECOND:
            return new FixedLenTypeHasher<TDWSecondInterval>();
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return new FixedLenTypeHasher<TDWYearMonthInterval>();
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return new FixedLenTypeHasher<TDWDayHourInterval>();
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return new FixedLenTypeHasher<TDWDayMinuteInterval>();
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return new FixedLenTypeHasher<TDWDaySecondInterval>();
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return new FixedLenTypeHasher<TDWHourMinuteInterval>();
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return new FixedLenTypeHasher<TDWHourSecondInterval>();
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return new FixedLenTypeHasher<TDWMinuteSecondInterval>();
        case TDW_SQL_GUID:
            return new FixedLenTypeHasher<TDWGuid>();
        default:
            // Binary, floating point, no type and custom types hash as raw bytes.
            return new DSIBinaryHasher();
    }
}

}  // namespace

// Rules out user data types, splits character types from the rest, then seeds the hasher. For
// example, a TDW_SQL_SINTEGER column gets IntegerTypeHasher<4u>, and a TDW_SQL_VARCHAR column
// without a collation gets the right-trimming hasher.
Support::IHasher* DSIHasherFactory::CreateHasher(const IColumn& in_column, std::uint32_t in_seed)
{
    const Support::SqlTypeMetadata* metadata = in_column.GetMetadata();
    // Tested before the TDW type, so a user data type gets no hasher even if its TDW type has one.
    // Callers must expect null.
    if (0 != metadata->GetUserDataType())
    {
        return nullptr;
    }
    // Held by the smart pointer so that the hasher is freed if Seed throws.
    Support::AutoPtr<Support::IHasher> hasher(IsCharacterTDWType(metadata->GetTDWType())
                                                  ? CreateCharacterHasher(in_column, *metadata)
                                                  : CreateTypedHasher(metadata->GetTDWType()));
    hasher->Seed(in_seed);
    // Hands ownership to the caller; without Detach the hasher would be deleted on return.
    return hasher.Detach();
}

}  // namespace DSI
}  // namespace Orlek
