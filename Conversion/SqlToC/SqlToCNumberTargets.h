// The C integer, bit and floating-point targets as the SQL-to-C number rules see them.
#pragma once

#include "Conversion/Common/SqlIntegerTargets.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>
#include <cstring>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class SqlCTypeMetadata;

// A C integer type as the SQL integer type of the same width and signedness,
// whose range and layout it shares. TDW_C_TINYINT, TDW_C_SHORT and TDW_C_LONG
// are signed, like their S twins.
struct CIntegerTarget
{
    int m_width;
    TDWType m_sqlTwin;
};

// The family of a C target that the number rules branch on, found when a rule is built rather
// than on every cell: an integer (with its SQL twin), a single-field interval (its code, else 0)
// or a multi-field interval.
struct NumberTargetKind
{
    explicit NumberTargetKind(TDWType in_cType);

    bool m_isInteger;
    CIntegerTarget m_integer;
    int m_intervalCode;
    bool m_isMultiFieldInterval;
};

// What the number rules take from the C metadata when they are built: the
// target, its wide encoding, the numeric precision and scale (the seconds
// precision for an interval) and the interval leading precision.
struct NumberTargetInputs
{
    NumberTargetInputs(TDWType in_targetType, const SqlCTypeMetadata& in_target);

    TDWType m_targetType;
    NumberTargetKind m_kind;
    EncodingType m_encoding;
    std::int16_t m_precision;
    std::int16_t m_scale;
    std::uint64_t m_leadingPrecision;
};

// A fixed-size value into the application's buffer; a length query writes nothing.
template <typename T>
void StoreIfTarget(T in_value, void* io_target)
{
    if (nullptr != io_target)
    {
        std::memcpy(io_target, &in_value, sizeof(in_value));
    }
}

// The in_size bytes of a value's image into a C BINARY buffer of
// io_targetLength bytes: whole, with io_targetLength becoming in_size, or
// 22003 with nothing written and the buffer length left as it is.
void StoreFixedImage(const void* in_image, std::int64_t in_size, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener);

// The image of a record that ends with a one-byte flag and the padding after
// it (intervals, GUID), stored as StoreFixedImage does, with the padding as
// zeros: those bytes were never set and must not reach the application.
void StoreFlaggedRecordImage(const void* in_record, std::int64_t in_size, void* io_target,
                             std::int64_t& io_targetLength, IConversionListener& io_listener);

// False for a C type that is no integer.
bool GetCIntegerTarget(TDWType in_cType, CIntegerTarget& out_target);

// Stores the integer, or posts 22003 by direction and stores nothing; a null
// target (a length query) is checked alike and never written.
bool StoreCInteger(const CIntegerTarget& in_target, SignedMagnitude in_value, void* io_target,
                   IConversionListener& io_listener);

// The seven multi-field intervals take no number: posts 22015 without a
// direction, writes nothing and returns true for them.
bool RefuseMultiFieldInterval(const NumberTargetKind& in_kind, IConversionListener& io_listener);

// An integer as the nearest double or float.
double IntegerToDouble(SignedMagnitude in_value);
float IntegerToFloat(SignedMagnitude in_value);

}  // namespace Support
}  // namespace Orlek
