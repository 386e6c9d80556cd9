// What every SQL-to-SQL converter shares: integers as sign and magnitude, the NULL frame and the text target.
#include "Conversion/SqlToSql/SqlToSqlFrame.h"

#include "Conversion/Common/AsciiText.h"
#include "Support/EncodingInfo.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

template <typename T>
IntegerValue ReadAs(const void* in_value)
{
    T value;
    std::memcpy(&value, in_value, sizeof(T));
    if (value < 0)
    {
        // Through the unsigned twin, so the most negative value has a magnitude too.
        return IntegerValue{true, 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))};
    }
    return IntegerValue{false, static_cast<std::uint64_t>(value)};
}

template <typename T>
void WriteAs(const IntegerValue& in_value, void* out_value)
{
    const std::uint64_t bits = in_value.m_isNegative ? 0 - in_value.m_magnitude : in_value.m_magnitude;
    const T value = static_cast<T>(bits);
    std::memcpy(out_value, &value, sizeof(T));
}

}  // namespace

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
    switch (in_kind)
    {
        case SVK_INT8:
        case SVK_UINT8:
            return 1;
        case SVK_INT16:
        case SVK_UINT16:
            return 2;
        case SVK_INT32:
        case SVK_UINT32:
        case SVK_FLOAT:
            return 4;
        case SVK_EXACT:
            return sizeof(TDWExactNumericType);
        default:
            return 8;
    }
}

IntegerValue ReadInteger(SqlValueKind in_kind, const void* in_value)
{
    switch (in_kind)
    {
        case SVK_INT8:
            return ReadAs<std::int8_t>(in_value);
        case SVK_UINT8:
            return ReadAs<std::uint8_t>(in_value);
        case SVK_INT16:
            return ReadAs<std::int16_t>(in_value);
        case SVK_UINT16:
            return ReadAs<std::uint16_t>(in_value);
        case SVK_INT32:
            return ReadAs<std::int32_t>(in_value);
        case SVK_UINT32:
            return ReadAs<std::uint32_t>(in_value);
        case SVK_INT64:
            return ReadAs<std::int64_t>(in_value);
        default:
            return ReadAs<std::uint64_t>(in_value);
    }
}

std::int64_t GetIntegerLowest(SqlValueKind in_kind)
{
    switch (in_kind)
    {
        case SVK_INT8:
            return std::numeric_limits<std::int8_t>::lowest();
        case SVK_INT16:
            return std::numeric_limits<std::int16_t>::lowest();
        case SVK_INT32:
            return std::numeric_limits<std::int32_t>::lowest();
        case SVK_INT64:
            return std::numeric_limits<std::int64_t>::lowest();
        default:
            return 0;
    }
}

std::uint64_t GetIntegerHighest(SqlValueKind in_kind)
{
    switch (in_kind)
    {
        case SVK_INT8:
            return std::numeric_limits<std::int8_t>::max();
        case SVK_UINT8:
            return std::numeric_limits<std::uint8_t>::max();
        case SVK_INT16:
            return std::numeric_limits<std::int16_t>::max();
        case SVK_UINT16:
            return std::numeric_limits<std::uint16_t>::max();
        case SVK_INT32:
            return std::numeric_limits<std::int32_t>::max();
        case SVK_UINT32:
            return std::numeric_limits<std::uint32_t>::max();
        case SVK_INT64:
            return std::numeric_limits<std::int64_t>::max();
        default:
            return std::numeric_limits<std::uint64_t>::max();
    }
}

void WriteInteger(SqlValueKind in_kind, const IntegerValue& in_value, void* out_value)
{
    switch (in_kind)
    {
        case SVK_INT8:
        case SVK_UINT8:
            return WriteAs<std::uint8_t>(in_value, out_value);
        case SVK_INT16:
        case SVK_UINT16:
            return WriteAs<std::uint16_t>(in_value, out_value);
        case SVK_INT32:
        case SVK_UINT32:
            return WriteAs<std::uint32_t>(in_value, out_value);
        default:
            return WriteAs<std::uint64_t>(in_value, out_value);
    }
}

bool FitsInteger(SqlValueKind in_kind, const IntegerValue& in_value,
                 TypeConversionOverflowSpecifier& out_direction)
{
    if (in_value.m_isNegative)
    {
        out_direction = TCO_TOO_SMALL;
        return in_value.m_magnitude <= 0 - static_cast<std::uint64_t>(GetIntegerLowest(in_kind));
    }
    out_direction = TCO_TOO_LARGE;
    return in_value.m_magnitude <= GetIntegerHighest(in_kind);
}

bool BeginConversion(const SqlData& in_source, SqlData& io_target)
{
    if (in_source.IsNull())
    {
        io_target.SetNull(true);
        return false;
    }
    io_target.SetNull(false);
    return true;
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
