// What every SQL-to-SQL converter shares: integers as sign and magnitude, the NULL frame and the text target.
#include "Conversion/SqlToSql/SqlToSqlFrame.h"

#include "Conversion/Common/AsciiText.h"
#include "Support/EncodingInfo.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

// Gives the converters common helpers for classifying number kinds, moving integers through a
// sign-and-magnitude form, and sizing and writing text. Integer helpers first map the kind to its
// SQL type and then call the shared integer functions. The test here relies on the integer kinds
// coming first in SqlValueKind, with SVK_UINT64 the last of them.
bool IsIntegerKind(SqlValueKind in_kind)
{
    return in_kind <= SVK_UINT64;
}

bool IsSignedKind(SqlValueKind in_kind)
{
    return SVK_INT8 == in_kind || SVK_INT16 == in_kind || SVK_INT32 == in_kind || SVK_INT64 == in_kind ||
           SVK_FLOAT == in_kind || SVK_DOUBLE == in_kind;
}

std::uint32_t GetNumberWidth(SqlValueKind in_kind)
{
    if (IsIntegerKind(in_kind))
    {
        return static_cast<std::uint32_t>(GetSqlIntegerWidth(GetIntegerSqlType(in_kind)));
    }
    if (SVK_EXACT == in_kind)
    {
        return sizeof(TDWExactNumericType);
    }
    return SVK_FLOAT == in_kind ? sizeof(float) : sizeof(double);
}

TDWType GetIntegerSqlType(SqlValueKind in_kind)
{
    // Indexed directly by the kind, so the order must match the enumerators of SqlValueKind. There
    // is no bounds check; callers must pass an integer kind.
    static const TDWType s_types[] = {TDW_SQL_STINYINT,  TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT,
                                      TDW_SQL_USMALLINT, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER,
                                      TDW_SQL_SBIGINT,   TDW_SQL_UBIGINT};
    return s_types[in_kind];
}

SignedMagnitude ReadInteger(SqlValueKind in_kind, const void* in_value)
{
    return ReadSqlInteger(GetIntegerSqlType(in_kind), in_value);
}

void WriteInteger(SqlValueKind in_kind, const SignedMagnitude& in_value, void* out_value)
{
    WriteSqlInteger(GetIntegerSqlType(in_kind), in_value, out_value);
}

bool FitsInteger(SqlValueKind in_kind, const SignedMagnitude& in_value,
                 TypeConversionOverflowSpecifier& out_direction)
{
    const SqlIntegerRange range = GetSqlIntegerRange(GetIntegerSqlType(in_kind));
    // Set even when the value fits, so it has meaning only after a false return. Each sign has its
    // own limit: for a signed 8-bit target, -128 fits but 128 is too large.
    out_direction = in_value.m_isNegative ? TCO_TOO_SMALL : TCO_TOO_LARGE;
    return in_value.m_magnitude <= (in_value.m_isNegative ? range.m_maxNegative : range.m_maxPositive);
}

std::uint8_t GetUnitSize(const SqlData& in_cell)
{
    const SqlTypeMetadata* metadata = in_cell.GetMetadata();
    return metadata->IsWideType() ? EncodingInfo::GetNumBytesInCodeUnit(metadata->GetEncoding()) : 1;
}

bool WriteTextTarget(const char* in_text, std::int64_t in_count, SqlData& io_target)
{
    const std::uint8_t unit = GetUnitSize(io_target);
    const std::int64_t bytes = in_count * unit;
    io_target.SetLength(static_cast<std::uint32_t>(bytes));
    // All or nothing: if the cell grants less than the whole text, nothing is written and the
    // converted length stays unset. No terminator is requested.
    if (io_target.GetLength() < bytes)
    {
        return false;
    }
    io_target.SetConvertedLength(bytes);
    if (0 == bytes)
    {
        return true;
    }
    const SqlTypeMetadata* metadata = io_target.GetMetadata();
    return WriteAsciiText(in_text, in_count, io_target.GetBuffer(), io_target.GetLength(),
                          metadata->IsWideType(), metadata->GetEncoding());
}

}  // namespace Support
}  // namespace Orlek
