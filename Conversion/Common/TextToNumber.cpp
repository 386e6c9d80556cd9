// Text read as integers, approximate and exact numbers, and bits.
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/Common/TextScanning.h"

#include "Support/ConversionResult.h"
#include "Support/ErrorException.h"
#include "Support/IConversionListener.h"
#include "Support/NumberConverter.h"
#include "Support/TDWExactNumericType.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Orlek
{
namespace Support
{

namespace
{

// Turns narrow text into integers, floating-point values, bits and exact decimals, and posts to
// the listener what could not be kept. The readers trim blanks and refuse empty text first, and
// look for infinity and NaN words before a full parse. Integers, exact numerics and bits other
// than a plain 0 or 1 pass through TDWExactNumericType, so range and fraction are judged on the
// decimal value. Approximate numbers go through NumberConverter instead.
const ConversionResult& OutOfRangeBySign(bool in_isNegative)
{
    return MAKE_NUMERIC_OUT_OF_RANGE(in_isNegative ? TCO_TOO_SMALL : TCO_TOO_LARGE);
}

// The out-of-range result of a special number text, or none for a finite one.
const ConversionResult* SpecialNumberOutOfRange(SpecialNumber in_special)
{
    // Gives a pointer so that one call both tests for a special number and supplies the result to
    // post. Null means the caller goes on parsing.
    switch (in_special)
    {
        case POSITIVE_INFINITY:
            return &MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE);
        case NEGATIVE_INFINITY:
            return &MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL);
        case NOT_A_NUMBER:
            return &MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID);
        default:
            return nullptr;
    }
}

// Reads a trimmed, non-special text as an exact decimal; false (posted) when
// it is no number.
bool ReadDecimal(const TrimmedText& in_text, TDWExactNumericType& out_value, IConversionListener& io_listener)
{
    if (!IsSignAlone(in_text))
    {
        out_value.Set(in_text.m_text, static_cast<std::size_t>(in_text.m_length), false);
        if (out_value.IsValid())
        {
            return true;
        }
    }
    io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
    return false;
}

// Picks the getter that matches T. The conditions are plain run-time ones, so each branch is
// compiled for each T and needs its cast. The last line serves std::uint64_t.
template <typename T>
T IntegerPart(const TDWExactNumericType& in_value, bool& out_overflow)
{
    if (std::is_same<T, std::int8_t>::value) return static_cast<T>(in_value.GetInt8(out_overflow));
    if (std::is_same<T, std::uint8_t>::value) return static_cast<T>(in_value.GetUInt8(out_overflow));
    if (std::is_same<T, std::int16_t>::value) return static_cast<T>(in_value.GetInt16(out_overflow));
    if (std::is_same<T, std::uint16_t>::value) return static_cast<T>(in_value.GetUInt16(out_overflow));
    if (std::is_same<T, std::int32_t>::value) return static_cast<T>(in_value.GetInt32(out_overflow));
    if (std::is_same<T, std::uint32_t>::value) return static_cast<T>(in_value.GetUInt32(out_overflow));
    if (std::is_same<T, std::int64_t>::value) return static_cast<T>(in_value.GetInt64(out_overflow));
    return static_cast<T>(in_value.GetUInt64(out_overflow));
}

// Posts what the integer reading of the value lost, in either error mode.
void PostIntegerFit(const TDWExactNumericType& in_value, bool in_isOverflow, bool in_isErrorMode,
                    IConversionListener& io_listener)
{
    // Overflow comes first and ends the method, so 300.5 read as std::int8_t posts only that it is
    // too large, not its lost fraction.
    if (in_isOverflow)
    {
        io_listener.Post(OutOfRangeBySign(!in_value.IsPositive()));
        return;
    }
    if (!in_value.HasFraction())
    {
        return;
    }
    if (in_isErrorMode)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    // The fraction is cut towards zero: 2.7 becomes 2, rounded down, and -2.7 becomes -2, rounded
    // up.
    io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(in_value.IsPositive() ? TCFT_ROUNDED_DOWN : TCFT_ROUNDED_UP));
}

// Copies bytes, so io_target needs no alignment for T. A null target or room smaller than T leaves
// the target untouched.
template <typename T>
void StoreSpecial(void* io_target, std::int64_t in_room, T in_value)
{
    if (nullptr != io_target && in_room >= static_cast<std::int64_t>(sizeof(T)))
    {
        std::memcpy(io_target, &in_value, sizeof(T));
    }
}

// Expects a special number, as NOT_SPECIAL would come out as NaN. Infinity and NaN keep their
// meaning through the cast to float.
void StoreSpecialNumber(SpecialNumber in_special, void* io_target, std::int64_t in_room, bool in_isDouble)
{
    const double value = (POSITIVE_INFINITY == in_special)   ? std::numeric_limits<double>::infinity()
                         : (NEGATIVE_INFINITY == in_special) ? -std::numeric_limits<double>::infinity()
                                                             : std::numeric_limits<double>::quiet_NaN();
    if (in_isDouble)
    {
        StoreSpecial(io_target, in_room, value);
    }
    else
    {
        StoreSpecial(io_target, in_room, static_cast<float>(value));
    }
}

}  // namespace

// out_value is left alone when the text is empty, special or no number. It is assigned before the
// fit is judged, so overflow and a lost fraction are posted after the store.
template <typename T>
void StringTypesConversion::StringToInteger(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                                            T& out_value, IConversionListener& io_listener)
{
    const TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // Infinity and NaN words count as out of range for an integer, not as invalid characters, so
    // this must come before ReadDecimal.
    if (const ConversionResult* special = SpecialNumberOutOfRange(FindSpecialNumber(text)))
    {
        io_listener.Post(*special);
        return;
    }
    TDWExactNumericType value;
    if (!ReadDecimal(text, value, io_listener))
    {
        return;
    }
    bool isOverflow = false;
    out_value = IntegerPart<T>(value, isOverflow);
    PostIntegerFit(value, isOverflow, in_isErrorMode, io_listener);
}

// The template's body is in this file, so other files can link only to the types instantiated
// here, those of ORLEK_TEXT_INTEGER_TYPES.
#define ORLEK_STRING_TO_INTEGER(T)                                                                    \
    template void StringTypesConversion::StringToInteger<T>(const char*, std::int64_t, bool, T&, \
                                                           IConversionListener&);
ORLEK_TEXT_INTEGER_TYPES(ORLEK_STRING_TO_INTEGER)
#undef ORLEK_STRING_TO_INTEGER

void StringTypesConversion::ConvertCharToApproxNum(const char* in_text, std::int64_t in_length, void* io_target,
                                                   std::int64_t& io_targetLength, IConversionListener& io_listener,
                                                   bool in_isDouble)
{
    // io_targetLength is read as the room in bytes and is not changed by this method.
    const TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // Unlike an integer, a floating-point target has values for infinity and NaN, so they are
    // stored and nothing is posted.
    const SpecialNumber special = FindSpecialNumber(text);
    if (NOT_SPECIAL != special)
    {
        StoreSpecialNumber(special, io_target, io_targetLength, in_isDouble);
        return;
    }
    double value = 0.0;
    try
    {
        value = NumberConverter::ConvertStringToType<double>(text.m_text, static_cast<std::size_t>(text.m_length),
                                                             true);
    }
    catch (const ErrorException&)
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    const bool isNegativeText = '-' == text.m_text[0];
    // min() is the smallest positive normal number, not the most negative one. For float it is
    // about 1.18e-38, so 1e-40 becomes 0 there but is kept for double.
    const double smallest = in_isDouble ? std::numeric_limits<double>::min() : std::numeric_limits<float>::min();
    const double largest = in_isDouble ? std::numeric_limits<double>::max() : std::numeric_limits<float>::max();
    // Below the smallest normal number the value is taken as zero.
    if (std::fabs(value) < smallest)
    {
        value = 0.0;
    }
    else if (!(std::fabs(value) <= largest) && !(in_isDouble && std::isnan(value)))
    {
        // The negated comparison is also true for NaN, which passes on only for double. For float,
        // 1e39 exceeds about 3.4e38 and is too large, and -1e39 is too small.
        io_listener.Post(OutOfRangeBySign(isNegativeText));
        return;
    }
    if (in_isDouble)
    {
        StoreSpecial(io_target, io_targetLength, value);
    }
    else
    {
        StoreSpecial(io_target, io_targetLength, static_cast<float>(value));
    }
}

void StringTypesConversion::ConvertCharToBit(const char* in_text, std::int64_t in_length, std::uint8_t& out_value,
                                             IConversionListener& io_listener)
{
    const TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // The two plain digits need no decimal parse. A text such as 1.0 takes the longer way below.
    if (1 == text.m_length && ('0' == text.m_text[0] || '1' == text.m_text[0]))
    {
        out_value = static_cast<std::uint8_t>(text.m_text[0] - '0');
        return;
    }
    if (NOT_SPECIAL != FindSpecialNumber(text))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    TDWExactNumericType value;
    if (ReadDecimal(text, value, io_listener))
    {
        NumericTypesConversion::ConvertNumToBit(value, out_value, io_listener);
    }
}

// Parses the text without fitting it to a precision or scale. The outputs are written only on
// success. out_first and out_last then point into the caller's text, so they last only as long as
// it does.
bool StringTypesConversion::DoConvertCharToSqlExactNumeric(const char* in_text, std::int64_t in_length,
                                                           TDWExactNumericType& out_value,
                                                           IConversionListener& io_listener, const char*& out_first,
                                                           const char*& out_last)
{
    const TrimmedText text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty() || IsSignAlone(text))
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    }
    if (const ConversionResult* special = SpecialNumberOutOfRange(FindSpecialNumber(text)))
    {
        io_listener.Post(*special);
        return false;
    }
    TDWExactNumericType value;
    try
    {
        value.Set(text.m_text, static_cast<std::size_t>(text.m_length), true);
    }
    catch (const ErrorException&)
    {
        // The reader marks a number with too many digits before it throws.
        io_listener.Post(value.IsValid() ? MAKE_INVALID_CHAR_VAL_FOR_CAST()
                                         : MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return false;
    }
    out_value = value;
    out_first = text.m_text;
    // Points at the last character, not past it: for " 12.5 " the trimmed length 4 gives out_first
    // + 3, the final 5. Empty text was refused above, so this cannot fall before out_first.
    out_last = text.m_text + text.m_length - 1;
    return true;
}

bool StringTypesConversion::ConvertCCharToSqlExactNumeric(const char* in_text, std::int64_t in_length,
                                                          std::int16_t in_precision, std::int16_t in_scale,
                                                          TDWExactNumericType& out_value,
                                                          IConversionListener& io_listener)
{
    TDWExactNumericType value;
    const char* first = nullptr;
    const char* last = nullptr;
    if (!DoConvertCharToSqlExactNumeric(in_text, in_length, value, io_listener, first, last))
    {
        return false;
    }
    bool isDropped = false;
    try
    {
        // A negative precision becomes 0 before the cast, since -1 would turn into 65535.
        value.Adjust(static_cast<std::uint16_t>(in_precision < 0 ? 0 : in_precision), in_scale, &isDropped);
    }
    catch (const ErrorException&)
    {
        // A throw and a set flag both mean that the value does not fit, so they share one
        // out-of-range post.
        isDropped = true;
    }
    if (isDropped)
    {
        io_listener.Post(OutOfRangeBySign(!value.IsPositive()));
        return false;
    }
    // Reached only when the value fits, so a refused text leaves out_value as it was.
    out_value = value;
    return true;
}

}  // namespace Support
}  // namespace Orlek
