// The C integer, bit and floating-point targets as the SQL-to-C number rules see them.
#include "Conversion/SqlToC/SqlToCNumberTargets.h"

#include "Conversion/Common/IntervalStructFields.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCTypeMetadata.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Describes the C side of a number conversion and stores into it. NumberTargetInputs gathers the
// target's settings and builds a NumberTargetKind, which sorts the C type into integer,
// single-field or multi-field interval. GetCIntegerTarget pairs a C integer with its byte width
// and an SQL type, through which StoreCInteger does its range check. The image functions read
// io_targetLength as the room on entry and set it to the size on success. Values arrive as sign
// and magnitude, and a negative magnitude may be at most 2^63 to become a signed number here.
std::int64_t AsSigned(SignedMagnitude in_value)
{
    // Two's complement: the 64-bit minimum's magnitude wraps onto itself.
    const std::uint64_t bits = in_value.m_isNegative ? (0 - in_value.m_magnitude) : in_value.m_magnitude;
    std::int64_t value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

NumberTargetKind::NumberTargetKind(TDWType in_cType)
    : m_isInteger(false),
      m_integer{0, TDW_SQL_STINYINT},
      m_intervalCode(GetSingleFieldIntervalCode(in_cType)),
      m_isMultiFieldInterval(IsMultiFieldCInterval(in_cType))
{
    // Runs in the body, once m_integer has its initial value, because it writes that member. For
    // other C types it leaves m_integer at width 0, so m_integer means something only while
    // m_isInteger is true.
    m_isInteger = GetCIntegerTarget(in_cType, m_integer);
}

NumberTargetInputs::NumberTargetInputs(TDWType in_targetType, const SqlCTypeMetadata& in_target)
    : m_targetType(in_targetType),
      m_kind(in_targetType),
      m_encoding(in_target.GetEncoding()),
      m_precision(in_target.GetPrecision()),
      m_scale(in_target.GetScale()),
      m_leadingPrecision(in_target.GetLengthOrIntervalPrecision())
{
}

void StoreFixedImage(const void* in_image, std::int64_t in_size, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener)
{
    // The image goes whole or not at all: 8 bytes into a room of 4 post out of range, and both the
    // buffer and the length stay as they were.
    if (io_targetLength < in_size)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    io_targetLength = in_size;
    if (nullptr != io_target)
    {
        std::memcpy(io_target, in_image, static_cast<std::size_t>(in_size));
    }
}

void StoreFlaggedRecordImage(const void* in_record, std::int64_t in_size, void* io_target,
                             std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    // The flag sits on the last 4-byte boundary; the 3 bytes after it are padding.
    const std::int64_t PADDING = 3;
    std::uint8_t image[32] = {};
    ORLEK_ASSERT((in_size > PADDING) && (in_size <= static_cast<std::int64_t>(sizeof(image))));
    // Copies up to and including the flag and leaves the padding zero, so stray record bytes do
    // not reach the application. With a size of 12, bytes 0 to 8 are copied and 9 to 11 are 0.
    std::memcpy(image, in_record, static_cast<std::size_t>(in_size - PADDING));
    StoreFixedImage(image, in_size, io_target, io_targetLength, io_listener);
}

bool GetCIntegerTarget(TDWType in_cType, CIntegerTarget& out_target)
{
    switch (in_cType)
    {
        case TDW_C_STINYINT:
        case TDW_C_TINYINT:
            out_target = CIntegerTarget{1, TDW_SQL_STINYINT};
            return true;
        case TDW_C_UTINYINT:
            out_target = CIntegerTarget{1, TDW_SQL_UTINYINT};
            return true;
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            out_target = CIntegerTarget{2, TDW_SQL_SSMALLINT};
            return true;
        case TDW_C_USHORT:
            out_target = CIntegerTarget{2, TDW_SQL_USMALLINT};
            return true;
        case TDW_C_SLONG:
        case TDW_C_LONG:
            out_target = CIntegerTarget{4, TDW_SQL_SINTEGER};
            return true;
        case TDW_C_ULONG:
            out_target = CIntegerTarget{4, TDW_SQL_UINTEGER};
            return true;
        case TDW_C_SBIGINT:
            out_target = CIntegerTarget{8, TDW_SQL_SBIGINT};
            return true;
        case TDW_C_UBIGINT:
            out_target = CIntegerTarget{8, TDW_SQL_UBIGINT};
            return true;
        default:
            // Leaves out_target untouched, which the NumberTargetKind constructor relies on.
            return false;
    }
}

bool StoreCInteger(const CIntegerTarget& in_target, SignedMagnitude in_value, void* io_target,
                   IConversionListener& io_listener)
{
    // Without a target the value still goes through the range check and its messages; the 8
    // scratch bytes hold the widest C integer.
    std::uint64_t scratch = 0;
    return StoreSqlInteger(in_target.m_sqlTwin, in_value, (nullptr != io_target) ? io_target : &scratch,
                           io_listener);
}

bool RefuseMultiFieldInterval(const NumberTargetKind& in_kind, IConversionListener& io_listener)
{
    if (!in_kind.m_isMultiFieldInterval)
    {
        return false;
    }
    // A true result means the refusal is already posted, so the caller has nothing left to
    // convert.
    io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
    return true;
}

double IntegerToDouble(SignedMagnitude in_value)
{
    // Only negatives go through the signed form, since a positive magnitude may exceed the signed
    // maximum. A negative zero comes out as plain 0.0.
    return in_value.m_isNegative ? static_cast<double>(AsSigned(in_value))
                                 : static_cast<double>(in_value.m_magnitude);
}

float IntegerToFloat(SignedMagnitude in_value)
{
    // Converts straight from the integer, because going through double could round twice.
    return in_value.m_isNegative ? static_cast<float>(AsSigned(in_value))
                                 : static_cast<float>(in_value.m_magnitude);
}

}  // namespace Support
}  // namespace Orlek
