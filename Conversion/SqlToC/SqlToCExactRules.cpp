// The rule of the cells from NUMERIC and DECIMAL to every C type they reach.
#include "Conversion/SqlToC/SqlToCExactRules.h"

#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{

namespace
{

// Converts one NUMERIC or DECIMAL value to the C type of its cell. The call operator takes integer
// targets first, then single-field intervals, then refuses multi-field ones, and switches on the C
// type for what is left. Fixed-size targets get their length before the conversion, so it is set
// even when the value overflows. Text and binary targets still need the incoming length as their
// room. An integer or floating-point overflow is reported as too large or too small by the sign of
// the source value.
TypeConversionOverflowSpecifier OverflowOf(const TDWExactNumericType& in_value)
{
    return OverflowBySign(!in_value.IsPositive());
}

void ConvertToChar(const TDWExactNumericType& in_value, char* io_target, std::int64_t& io_targetLength,
                   IConversionListener& io_listener)
{
    if (nullptr != io_target)
    {
        NumericTypesConversion::ConvertExactNumericToChar(&in_value, 0, io_target, io_targetLength,
                                                          io_listener, true);
        return;
    }
    // A length query gets the whole text's length whatever the room: the
    // scratch holds the text and its NUL, so nothing is cut or refused.
    std::vector<char> scratch(
        static_cast<std::size_t>(in_value.GetPrecision() + std::abs(in_value.GetScale()) + 4));
    // The scratch size goes in as the room and the text's length comes out. Precision 5 and scale
    // 2 give 5 + 2 + 4 = 11 bytes, where -123.45 needs 7 and a NUL.
    io_targetLength = static_cast<std::int64_t>(scratch.size());
    NumericTypesConversion::FormatExactNumeric(in_value, scratch.data(), io_targetLength, io_listener, true);
}

// The integer part, stored even when it overflows: 0, or the low-order bits of
// a positive value too large for an unsigned type.
void ConvertToInteger(const TDWExactNumericType& in_value, const CIntegerTarget& in_target, void* io_target,
                      IConversionListener& io_listener)
{
    bool isOverflow = false;
    // The getter's return type decides how many bytes are stored, so each case has to agree with
    // the m_width that the caller reported as the length.
    switch (in_target.m_sqlTwin)
    {
        case TDW_SQL_STINYINT:
            StoreIfTarget(in_value.GetInt8(isOverflow), io_target);
            break;
        case TDW_SQL_UTINYINT:
            StoreIfTarget(in_value.GetUInt8(isOverflow), io_target);
            break;
        case TDW_SQL_SSMALLINT:
            StoreIfTarget(in_value.GetInt16(isOverflow), io_target);
            break;
        case TDW_SQL_USMALLINT:
            StoreIfTarget(in_value.GetUInt16(isOverflow), io_target);
            break;
        case TDW_SQL_SINTEGER:
            StoreIfTarget(in_value.GetInt32(isOverflow), io_target);
            break;
        case TDW_SQL_UINTEGER:
            StoreIfTarget(in_value.GetUInt32(isOverflow), io_target);
            break;
        case TDW_SQL_SBIGINT:
            StoreIfTarget(in_value.GetInt64(isOverflow), io_target);
            break;
        // Takes the one integer kind not listed above, the unsigned 64-bit one.
        default:
            StoreIfTarget(in_value.GetUInt64(isOverflow), io_target);
            break;
    }
    if (isOverflow)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowOf(in_value)));
        // Leaving here keeps an overflow from posting a second problem: 300.5 to a signed 8-bit
        // target gives 22003 without 01S07.
        return;
    }
    if (in_value.HasFraction())
    {
        // The cut is toward zero, so its direction depends on the sign: 12.7 goes down to 12, but
        // -12.7 goes up to -12.
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(!in_value.IsPositive())));
    }
}

void ConvertToFloatingPoint(const TDWExactNumericType& in_value, bool in_isDouble, void* io_target,
                            IConversionListener& io_listener)
{
    bool isOverflow = false;
    if (in_isDouble)
    {
        const double value = in_value.GetDouble(isOverflow);
        // On overflow a plain zero is stored in place of whatever the getter returned, and the
        // error is posted afterwards. Digits lost to rounding post nothing.
        StoreIfTarget(isOverflow ? 0.0 : value, io_target);
    }
    else
    {
        const float value = in_value.GetSingle(isOverflow);
        StoreIfTarget(isOverflow ? 0.0f : value, io_target);
    }
    if (isOverflow)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowOf(in_value)));
    }
}

void ConvertToBit(const TDWExactNumericType& in_value, void* io_target, IConversionListener& io_listener)
{
    std::uint8_t scratch = 0;
    // The conversion writes through a reference, so a length query needs a byte to write to. The
    // value is still checked and its problems are posted.
    std::uint8_t& bit = (nullptr != io_target) ? *static_cast<std::uint8_t*>(io_target) : scratch;
    NumericTypesConversion::ConvertNumToBit(in_value, bit, io_listener);
}

// The record as it lies in memory, little-endian, padding as zeros.
void ConvertToBinary(const TDWExactNumericType& in_value, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener)
{
    // The room is compared before it is overwritten, and before the null test, so a length query
    // with less than 68 bytes of room is refused too.
    if (io_targetLength < ExactToCRule::IMAGE_SIZE)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    io_targetLength = ExactToCRule::IMAGE_SIZE;
    if (nullptr == io_target)
    {
        return;
    }
    // Starting from zeros settles the bytes that no copy below reaches: the unused magnitude
    // words, 62 to 63 and 66 to 67.
    std::uint8_t image[ExactToCRule::IMAGE_SIZE] = {};
    const std::int32_t exponent = in_value.GetExponent();
    const LargeInteger& magnitude = in_value.GetMagnitude();
    const std::uint16_t wordCount = magnitude.GetWordCount();
    const std::int8_t sign = in_value.GetSign();
    const std::uint8_t isInvalid = in_value.IsValid() ? 0 : 1;
    std::memcpy(image, &exponent, sizeof(exponent));
    // The words lie between the exponent and the word count, bytes 4 to 59, which is space for 14
    // words. The count must not exceed that; a one-word magnitude fills bytes 4 to 7.
    std::memcpy(image + 4, magnitude.GetWords(), wordCount * sizeof(std::uint32_t));
    std::memcpy(image + 60, &wordCount, sizeof(wordCount));
    std::memcpy(image + 64, &sign, sizeof(sign));
    // The flag is inverted: 0 marks a valid value and 1 an invalid one.
    image[65] = isInvalid;
    std::memcpy(io_target, image, sizeof(image));
}

}  // namespace

// The source type and its metadata are not used, because the value carries its own exponent and
// sign.
ExactToCRule::ExactToCRule(TDWType, TDWType in_targetType, const SqlTypeMetadata&,
                           const SqlCTypeMetadata& in_target)
    : m_target(in_targetType, in_target)
{
}

void ExactToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                              std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // The value is used in place and not copied, so the source must point at a live, aligned
    // TDWExactNumericType.
    const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_source);
    if (m_target.m_kind.m_isInteger)
    {
        const CIntegerTarget& integerTarget = m_target.m_kind.m_integer;
        io_targetLength = integerTarget.m_width;
        ConvertToInteger(value, integerTarget, io_target, io_listener);
        return;
    }
    // A code of 0 means that the target is no single-field interval, and control goes on to the
    // next test.
    if (const int code = m_target.m_kind.m_intervalCode)
    {
        io_targetLength = 28;
        NumericTypesConversion::ConvertExactNumToSingleFieldInterval(
            value, code, io_target, m_target.m_leadingPrecision, m_target.m_precision, io_listener);
        return;
    }
    // This has to come before the switch, whose default would otherwise write a multi-field
    // interval target as a binary image.
    if (RefuseMultiFieldInterval(m_target.m_kind, io_listener))
    {
        return;
    }
    switch (m_target.m_targetType)
    {
        case TDW_C_CHAR:
            ConvertToChar(value, static_cast<char*>(io_target), io_targetLength, io_listener);
            break;
        case TDW_C_WCHAR:
            NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, io_target, io_targetLength,
                                                               m_target.m_encoding, io_listener, true);
            break;
        case TDW_C_BIT:
            io_targetLength = 1;
            ConvertToBit(value, io_target, io_listener);
            break;
        case TDW_C_FLOAT:
        case TDW_C_DOUBLE:
            io_targetLength = TDW_C_DOUBLE == m_target.m_targetType ? 8 : 4;
            ConvertToFloatingPoint(value, TDW_C_DOUBLE == m_target.m_targetType, io_target, io_listener);
            break;
        case TDW_C_NUMERIC:
            // The size of SQL_NUMERIC_STRUCT: precision, scale and sign at one byte each, then 16
            // bytes of value.
            io_targetLength = 19;
            NumericTypesConversion::ConvertToExactNumeric(value, io_target, m_target.m_precision,
                                                          m_target.m_scale, io_listener);
            break;
        default:
            // The length is passed on untouched, since ConvertToBinary reads it as the room first.
            ConvertToBinary(value, io_target, io_targetLength, io_listener);
            break;
    }
}

template class SqlToCConverter<ExactToCRule>;

}  // namespace Support
}  // namespace Orlek
