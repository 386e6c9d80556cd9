// Application bytes copied into character and binary values or taken as a value's byte image.
#include "Conversion/CToSql/CToSqlBinaryRules.h"

#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

// Copies application bytes into a SQL value in one of two ways, chosen by m_valueSize. Zero marks
// a character or binary target, which takes as many bytes as the source has if they fit; any other
// size demands a source of exactly the image length. GetCapacity tells the room a value needs, and
// the call operator then fills it or posts to the listener.
template class CToSqlConverter<BinaryToSqlRule>;

namespace
{

// The TIME image: hour, minute and second as 16-bit fields, then the 32-bit
// fraction right after them, without the record's padding.
const std::uint32_t TIME_IMAGE_LENGTH = 10;

// Character lengths count code units, so a length of 10 with two-byte units gives 20 bytes.
std::uint64_t ColumnCapacity(const SqlTypeMetadata& in_sqlMetadata)
{
    const std::uint64_t length = in_sqlMetadata.GetLengthOrIntervalPrecision();
    if (in_sqlMetadata.IsAnyCharacterType())
    {
        return length * EncodingInfo::GetNumBytesInCodeUnit(in_sqlMetadata.GetEncoding());
    }
    return length;
}

void ReadTimeImage(const std::uint8_t* in_image, TDWTime& out_time)
{
    std::memcpy(&out_time.Hour, in_image, 2);
    std::memcpy(&out_time.Minute, in_image + 2, 2);
    std::memcpy(&out_time.Second, in_image + 4, 2);
    std::memcpy(&out_time.Fraction, in_image + 6, 4);
}

}  // namespace

BinaryToSqlRule::BinaryToSqlRule(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMetadata)
    : m_targetType(in_sqlMetadata.GetTDWType()),
      m_capacity(ColumnCapacity(in_sqlMetadata)),
      m_valueSize(CToSqlValueSize(in_sqlMetadata.GetTDWType()))
{
}

std::uint32_t BinaryToSqlRule::GetImageLength() const
{
    return TDW_SQL_TYPE_TIME == m_targetType ? TIME_IMAGE_LENGTH : m_valueSize;
}

// With a column of 20 bytes, 5 source bytes need 5 and 30 need 20; the latter is then refused as
// truncation by the call operator. A negative length counts as zero.
std::uint64_t BinaryToSqlRule::GetCapacity(std::int64_t in_sourceLength) const
{
    if (0 != m_valueSize)
    {
        return m_valueSize;
    }
    const std::uint64_t sourceLength = in_sourceLength > 0 ? static_cast<std::uint64_t>(in_sourceLength) : 0;
    return m_capacity < sourceLength ? m_capacity : sourceLength;
}

void BinaryToSqlRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                 std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    const std::int64_t sourceLength = in_sourceLength > 0 ? in_sourceLength : 0;
    // io_targetLength comes in as the room and goes out as the bytes copied; on truncation nothing
    // is copied.
    if (0 == m_valueSize)
    {
        // The value was sized to the capacity when the bytes are more.
        if (io_targetLength < sourceLength)
        {
            io_listener.Post(MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        io_targetLength = sourceLength;
        std::memcpy(io_target, in_source, static_cast<std::size_t>(sourceLength));
        return;
    }
    io_targetLength = m_valueSize;
    // A shorter source would be read past its end by the copies below, and a longer one is refused
    // rather than cut.
    if (sourceLength != static_cast<std::int64_t>(GetImageLength()))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // TIME is read field by field, as copying m_valueSize bytes would take the record's padding
    // from a source that has none.
    if (TDW_SQL_TYPE_TIME == m_targetType)
    {
        ReadTimeImage(static_cast<const std::uint8_t*>(in_source), *static_cast<TDWTime*>(io_target));
        return;
    }
    std::memcpy(io_target, in_source, m_valueSize);
}

}  // namespace Support
}  // namespace Orlek
