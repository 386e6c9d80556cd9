// The rule of the cells from the eight integer SQL types to every C type they reach.
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <cstring>
#include <type_traits>

namespace Orlek
{
namespace Support
{

namespace
{

// The value alone: its type's width is wanted by the raw image only, not by every cell.
struct IntegerValue
{
    // Keeping sign and magnitude apart lets one type cover signed and unsigned 64-bit sources
    // alike.
    SignedMagnitude m_value;
};

IntegerValue ReadInteger(TDWType in_sourceType, const void* in_source)
{
    // The SQL type tells how many bytes to read and whether they are signed, so it has to match
    // what the buffer really holds.
    return IntegerValue{ReadSqlInteger(in_sourceType, in_source)};
}

void ConvertToBit(const IntegerValue& in_value, void* io_target, IConversionListener& io_listener)
{
    // Just 0 and 1 fit a bit: 2 posts too large here and -1 posts too small below. Both leave the
    // target unwritten, and both are checked before the null test, so a length query reports them
    // as well.
    if (!in_value.m_value.m_isNegative && in_value.m_value.m_magnitude >= 2)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    if (in_value.m_value.m_isNegative)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    if (nullptr != io_target)
    {
        *static_cast<std::uint8_t*>(io_target) = static_cast<std::uint8_t>(in_value.m_value.m_magnitude);
    }
}

void ConvertToNumeric(const IntegerValue& in_value, void* io_target, std::int16_t in_precision,
                      std::int16_t in_scale, IConversionListener& io_listener)
{
    // The magnitude is unsigned, so the sign travels as a separate argument: -5 is built from 5
    // and -1. Going through an exact value lets integers share the precision and scale handling of
    // NUMERIC sources.
    const TDWExactNumericType value = in_value.m_value.m_isNegative
                                          ? TDWExactNumericType(in_value.m_value.m_magnitude, 0, -1)
                                          : TDWExactNumericType(in_value.m_value.m_magnitude, 0, 1);
    NumericTypesConversion::ConvertToExactNumeric(value, io_target, in_precision, in_scale, io_listener);
}

}  // namespace

// The source type is kept because each call needs it to read the value, and the raw image needs it
// again for the width.
IntegerToCRule::IntegerToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata&,
                               const SqlCTypeMetadata& in_target)
    : m_sourceType(in_sourceType), m_target(in_targetType, in_target)
{
}

void IntegerToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // Read once for all targets; the raw image in the default case goes back to in_source itself.
    const IntegerValue value = ReadInteger(m_sourceType, in_source);
    if (m_target.m_kind.m_isInteger)
    {
        const CIntegerTarget& integerTarget = m_target.m_kind.m_integer;
        // Set before the store, so the length is that of the C type even when the value does not
        // fit.
        io_targetLength = integerTarget.m_width;
        StoreCInteger(integerTarget, value.m_value, io_target, io_listener);
        return;
    }
    if (const int code = m_target.m_kind.m_intervalCode)
    {
        io_targetLength = 28;
        // No fractional precision is passed, unlike for exact sources, since an integer has no
        // fraction of a second to keep.
        NumericTypesConversion::ConvertIntToSingleFieldInterval(value.m_value.m_isNegative,
                                                                value.m_value.m_magnitude, code, io_target,
                                                                m_target.m_leadingPrecision, io_listener);
        return;
    }
    // Multi-field intervals must be turned away before the switch, or its default would copy the
    // raw integer into them.
    if (RefuseMultiFieldInterval(m_target.m_kind, io_listener))
    {
        return;
    }
    switch (m_target.m_targetType)
    {
        case TDW_C_CHAR:
            // The text branches receive io_targetLength still holding the application's room.
            PrimitiveTypesConversion::ConvertIntToChar(value.m_value.m_isNegative, value.m_value.m_magnitude,
                                                       static_cast<char*>(io_target), io_targetLength,
                                                       io_listener);
            break;
        case TDW_C_WCHAR:
            PrimitiveTypesConversion::ConvertIntToWChar(value.m_value.m_isNegative, value.m_value.m_magnitude,
                                                        io_target, io_targetLength, m_target.m_encoding,
                                                        io_listener);
            break;
        case TDW_C_BIT:
            io_targetLength = 1;
            ConvertToBit(value, io_target, io_listener);
            break;
        case TDW_C_FLOAT:
            io_targetLength = 4;
            // The listener is not involved, so rounding goes unreported: 16777217 has no exact
            // float, yet nothing is posted.
            StoreIfTarget(IntegerToFloat(value.m_value), io_target);
            break;
        case TDW_C_DOUBLE:
            io_targetLength = 8;
            // A double holds integers exactly up to 2^53; larger magnitudes may be rounded, again
            // without a warning.
            StoreIfTarget(IntegerToDouble(value.m_value), io_target);
            break;
        case TDW_C_NUMERIC:
            io_targetLength = 19;
            ConvertToNumeric(value, io_target, m_target.m_precision, m_target.m_scale, io_listener);
            break;
        default:
            // Copies the source's own bytes and not the value read above, so the width follows the
            // SQL type: an SINTEGER gives 4 bytes. The incoming length is the room for them.
            StoreFixedImage(in_source, GetSqlIntegerWidth(m_sourceType), io_target, io_targetLength, io_listener);
            break;
    }
}

// Matches the extern declaration in the header; without it the converter's members would be
// undefined at link time.
template class SqlToCConverter<IntegerToCRule>;

}  // namespace Support
}  // namespace Orlek
