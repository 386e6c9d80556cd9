// C integers and C NUMERIC written as SQL character text.
#include "Conversion/CToSql/CToSqlExactToTextRules.h"

#include "Conversion/Common/NumericTypesConversion.h"
#include "Support/EncodingInfo.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

// Writes an application integer or C NUMERIC as decimal text into a SQL character column. The
// constructor works out once how many bytes the text may take, from the column's declared size and
// the longest text of the C type. The frame uses that figure to size the buffer, and the call uses
// it again as the limit of the write. Every source type is first read into one exact numeric
// value, so a single formatting path serves them all.
template class CToSqlConverter<ExactNumericToTextRule>;

namespace
{

// T decides the sign as well as the size: the byte 0xFF is -1 as std::int8_t and 255 as
// std::uint8_t. The copy avoids reading through a pointer that may not be aligned.
template <typename T>
TDWExactNumericType ReadInteger(const void* in_source)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    return TDWExactNumericType(value);
}

TDWExactNumericType ReadValue(TDWType in_cType, const void* in_source)
{
    switch (in_cType)
    {
        // The codes that do not state a sign, here and below, are read as signed.
        case TDW_C_STINYINT:
        case TDW_C_TINYINT:
            return ReadInteger<std::int8_t>(in_source);
        case TDW_C_UTINYINT:
            return ReadInteger<std::uint8_t>(in_source);
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            return ReadInteger<std::int16_t>(in_source);
        case TDW_C_USHORT:
            return ReadInteger<std::uint16_t>(in_source);
        case TDW_C_SLONG:
        case TDW_C_LONG:
            return ReadInteger<std::int32_t>(in_source);
        case TDW_C_ULONG:
            return ReadInteger<std::uint32_t>(in_source);
        case TDW_C_SBIGINT:
            return ReadInteger<std::int64_t>(in_source);
        case TDW_C_UBIGINT:
            return ReadInteger<std::uint64_t>(in_source);
        default:
        {
            SQL_NUMERIC_STRUCT value;
            std::memcpy(&value, in_source, sizeof(value));
            return TDWExactNumericType(value);
        }
    }
}

// A column of declared size 0 has no declared size: the type's cap bounds the text.
std::int64_t Smaller(std::uint64_t in_declared, std::int64_t in_cap)
{
    // With a cap of 11, a declared size of 5 gives 5, and 0 or 20 gives 11. The comparison is
    // unsigned, so a huge declared size cannot turn negative and slip under the cap.
    return (0 == in_declared || in_declared > static_cast<std::uint64_t>(in_cap)) ? in_cap
                                                                                 : static_cast<std::int64_t>(in_declared);
}

}  // namespace

std::int64_t ExactNumericToTextRule::GetNarrowCap(TDWType in_cType)
{
    switch (in_cType)
    {
        // The caps follow the longest value of the type: 255 takes 3 characters, -128 takes 4 and
        // -32768 takes 6.
        case TDW_C_UTINYINT:
            return 3;
        case TDW_C_STINYINT:
        case TDW_C_TINYINT:
            return 4;
        case TDW_C_USHORT:
            return 5;
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            return 6;
        case TDW_C_ULONG:
            return 10;
        case TDW_C_SLONG:
        case TDW_C_LONG:
            return 11;
        // Both need 20: the lowest signed value has 19 digits and a sign, the highest unsigned
        // value has 20 digits.
        case TDW_C_SBIGINT:
        case TDW_C_UBIGINT:
            return 20;
        default:
            return 136;
    }
}

ExactNumericToTextRule::ExactNumericToTextRule(const SqlCTypeMetadata& in_cMetadata,
                                               const SqlTypeMetadata& in_sqlMetadata)
    : m_sourceType(in_cMetadata.GetTDWType()),
      m_isWide(in_sqlMetadata.IsWideCharacterType()),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_room(0)
{
    const std::int64_t cap = GetNarrowCap(m_sourceType);
    const std::uint64_t declared = in_sqlMetadata.GetLengthOrIntervalPrecision();
    // Sizes are counted in characters and the room in bytes. A 32-bit signed source and a column
    // of size 5 give 5 bytes narrow, or 10 wide with two-byte code units; with no declared size
    // they give 11 and 24.
    m_room = m_isWide ? Smaller(declared, cap + 1) * EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding)
                      : Smaller(declared, cap);
}

void ExactNumericToTextRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                        std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    const TDWExactNumericType value = ReadValue(m_sourceType, in_source);
    // Replaces the buffer length handed in, so the text is held to the column's room even if the
    // buffer is larger.
    io_targetLength = m_room;
    if (m_isWide)
    {
        NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, io_target, io_targetLength, m_targetEncoding,
                                                           io_listener, false);
        return;
    }
    const std::int64_t kept = NumericTypesConversion::FormatExactNumeric(value, static_cast<char*>(io_target),
                                                                         io_targetLength, io_listener, false);
    // After a cut the value carries the characters kept, not the whole text.
    if (io_targetLength > kept)
    {
        io_targetLength = -kept;
    }
}

}  // namespace Support
}  // namespace Orlek
