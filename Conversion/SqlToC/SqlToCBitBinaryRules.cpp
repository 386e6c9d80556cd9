// The rules of the cells from BIT, the binary types and GUID to the C types they reach.
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"

#include "Conversion/Common/BinaryTypesConversion.h"
#include "Conversion/Common/GuidTypesConversion.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TDWGuid.h"
#include "Support/orlek_wstring.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Byte sizes reported to the application for the fixed-size targets, and the size of a GUID cell.
// The cell is read as 20 bytes, of which the first 16 are what a GUID structure target receives.
const std::int64_t INTERVAL_SIZE = 28;
const std::int64_t NUMERIC_SIZE = 19;
const std::int64_t GUID_TEXT_LENGTH = 36;
const std::int64_t GUID_VALUE_SIZE = 20;
const std::int64_t GUID_STRUCT_SIZE = 16;

// Builds the number in a local structure and copies its 19 bytes, so the target needs no
// alignment. The structure is zeroed first, because only the lowest byte of the little-endian
// value is set afterwards; sign 1 means positive.
void BitToNumeric(std::uint8_t in_bit, void* io_target)
{
    if (nullptr == io_target)
    {
        return;
    }
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0, sizeof(numeric));
    numeric.precision = 1;
    numeric.scale = 0;
    numeric.sign = 1;
    numeric.val[0] = in_bit;
    std::memcpy(io_target, &numeric, NUMERIC_SIZE);
}

// Types the structure as a positive interval before the digit check, so an overflow leaves it
// typed but without the field value. The digits are those of the byte itself: 1 fits a leading
// precision of 1, and a leading precision of 0 refuses it.
void BitToSingleFieldInterval(std::uint8_t in_bit, int in_code, std::uint64_t in_leadingPrecision,
                              void* io_target, IConversionListener& io_listener)
{
    StartSingleFieldInterval(io_target, in_code, false);
    if (NumberConverter::GetNumberOfDigits(in_bit) > in_leadingPrecision)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_LARGE));
        return;
    }
    SetSingleFieldValue(io_target, in_code, in_bit);
}

}  // namespace

BitToCRule::BitToCRule(TDWType, TDWType in_targetType, const SqlTypeMetadata&,
                       const SqlCTypeMetadata& in_target)
    : m_targetType(in_targetType),
      m_kind(in_targetType),
      m_encoding(orlek_wstring::s_driverManagerEncoding),
      m_leadingPrecision(in_target.GetLengthOrIntervalPrecision())
{
}

// Writes one digit and a terminator, or refuses. Each branch saves the buffer size before it
// overwrites io_targetLength with the length of the digit, so that length is reported for a null
// target and after a refusal too.
void BitToCRule::ConvertToText(std::uint8_t in_bit, void* io_target, std::int64_t& io_targetLength,
                               IConversionListener& io_listener) const
{
    const char digit = 0 != in_bit ? '1' : '0';
    if (TDW_C_CHAR == m_targetType)
    {
        const std::int64_t room = io_targetLength;
        io_targetLength = 1;
        // A length query only asks for the length.
        if (nullptr == io_target)
        {
            return;
        }
        // One place for the digit and one for the terminator. Unlike the wide branch, a refusal
        // leaves the buffer as it was.
        if (room < 2)
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
            return;
        }
        static_cast<char*>(io_target)[0] = digit;
        static_cast<char*>(io_target)[1] = '\0';
        return;
    }
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_targetLength);
    io_targetLength = unit;
    if (nullptr == io_target)
    {
        return;
    }
    // A buffer without room for the digit and its terminator reads as empty.
    if (room < 2 * unit)
    {
        // Clears just the bytes the buffer has: with 2-byte units 4 are needed, so a buffer of 3
        // bytes gets three zeros.
        std::memset(io_target, 0, static_cast<std::size_t>(room));
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    ORLEK_ASSERT(Platform::s_platform);
    // The digit is a single character without a terminator, so its length of 1 is passed along.
    Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(&digit, 1, io_target, room,
                                                                        m_encoding, true);
}

// Reads one byte and picks the target group in the same order as the approximate rule: text,
// integers, single-field intervals, refused multi-field intervals, then the rest by type. The byte
// is not reduced to 0 or 1 here, so a stored 7 becomes the text "1" but the integer 7.
void BitToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                            std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    const std::uint8_t bit = *static_cast<const std::uint8_t*>(in_source);
    if (TDW_C_CHAR == m_targetType || TDW_C_WCHAR == m_targetType)
    {
        ConvertToText(bit, io_target, io_targetLength, io_listener);
        return;
    }
    if (m_kind.m_isInteger)
    {
        const CIntegerTarget& integerTarget = m_kind.m_integer;
        io_targetLength = integerTarget.m_width;
        // A byte has no sign, so the magnitude is always passed as non-negative; the narrowing to
        // the target's width is left to the shared store.
        StoreCInteger(integerTarget, SignedMagnitude{false, bit}, io_target, io_listener);
        return;
    }
    if (const int code = m_kind.m_intervalCode)
    {
        io_targetLength = INTERVAL_SIZE;
        BitToSingleFieldInterval(bit, code, m_leadingPrecision, io_target, io_listener);
        return;
    }
    if (RefuseMultiFieldInterval(m_kind, io_listener))
    {
        return;
    }
    switch (m_targetType)
    {
        case TDW_C_FLOAT:
            io_targetLength = 4;
            StoreIfTarget(static_cast<float>(bit), io_target);
            break;
        case TDW_C_DOUBLE:
            io_targetLength = 8;
            StoreIfTarget(static_cast<double>(bit), io_target);
            break;
        case TDW_C_NUMERIC:
            io_targetLength = NUMERIC_SIZE;
            BitToNumeric(bit, io_target);
            break;
        case TDW_C_BINARY:
            // The order matters: the call needs the buffer size that io_targetLength still holds,
            // and only afterwards is it set to the one byte of the value.
            StoreFixedImage(&bit, 1, io_target, io_targetLength, io_listener);
            io_targetLength = 1;
            break;
        default:
            io_targetLength = 1;
            StoreIfTarget(bit, io_target);
            break;
    }
}

BinaryToCRule::BinaryToCRule(TDWType, TDWType in_targetType, const SqlTypeMetadata&, const SqlCTypeMetadata&)
    : m_targetType(in_targetType), m_encoding(orlek_wstring::s_driverManagerEncoding)
{
}

// The only rule here that uses the source length, as binary values vary in size. All three
// branches hand the buffer size in io_targetLength to the shared conversions, which also report
// the length; the encoding matters only for wide text.
void BinaryToCRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                               std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    switch (m_targetType)
    {
        case TDW_C_CHAR:
            BinaryTypesConversion::ConvertToChar(in_source, in_sourceLength, static_cast<char*>(io_target),
                                                 io_targetLength, io_listener);
            break;
        case TDW_C_WCHAR:
            BinaryTypesConversion::ConvertToWChar(in_source, in_sourceLength, io_target, io_targetLength,
                                                  m_encoding, io_listener);
            break;
        default:
            VariableTypesConversion::ConvertSqlToCIdent(in_source, in_sourceLength, io_target,
                                                        io_targetLength, io_listener);
            break;
    }
}

GuidToCRule::GuidToCRule(TDWType, TDWType in_targetType, const SqlTypeMetadata&, const SqlCTypeMetadata&)
    : m_targetType(in_targetType), m_encoding(orlek_wstring::s_driverManagerEncoding)
{
}

void GuidToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                             std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // Copied into a local object, because the text conversions work on a TDWGuid and the cell may
    // not be aligned for one. The two binary targets below copy from the cell itself.
    TDWGuid guid;
    std::memcpy(static_cast<void*>(&guid), in_source, GUID_VALUE_SIZE);
    switch (m_targetType)
    {
        case TDW_C_CHAR:
            // The text has 36 characters plus a terminator, so 37 is the smallest size accepted. A
            // GUID is not cut, since part of it would identify nothing.
            if (io_targetLength <= GUID_TEXT_LENGTH)
            {
                io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
                return;
            }
            io_targetLength = GUID_TEXT_LENGTH;
            if (nullptr != io_target)
            {
                guid.ToCharArray(static_cast<char*>(io_target), true);
            }
            break;
        case TDW_C_WCHAR:
            GuidTypesConversion::ConvertGuidToWChar(guid, io_target, io_targetLength, m_encoding,
                                                    io_listener);
            break;
        case TDW_C_BINARY:
            // C BINARY takes the whole 20-byte cell, while the structure target below takes only
            // its first 16 bytes.
            StoreFlaggedRecordImage(in_source, GUID_VALUE_SIZE, io_target, io_targetLength, io_listener);
            break;
        default:
            // A structure target has a fixed size, so the incoming buffer size is not checked, and
            // a null target gets the length alone.
            io_targetLength = GUID_STRUCT_SIZE;
            if (nullptr != io_target)
            {
                std::memcpy(io_target, in_source, GUID_STRUCT_SIZE);
            }
            break;
    }
}

// These match the extern declarations in the header: the three converters are generated once,
// here, and a new rule declared there needs its own line.
template class SqlToCConverter<BitToCRule>;
template class SqlToCConverter<BinaryToCRule>;
template class SqlToCConverter<GuidToCRule>;

}  // namespace Support
}  // namespace Orlek
