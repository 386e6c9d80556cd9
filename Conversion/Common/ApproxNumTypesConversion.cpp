// Approximate numbers written as text, and into exact numbers and single-field intervals.
#include "Conversion/Common/ApproxNumTypesConversion.h"

#include "Conversion/Common/ResultDirections.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/NonFiniteValueStrings.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SupportExceptions.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWIntervals.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// The text of a finite value, and the characters that no cut may drop: the
// sign and the digits before the point, and in exponent form the exponent.
struct ApproxText
{
    // Holds the terminator too, which m_length does not count; the steps that shift the text move
    // it along.
    char m_text[48];
    std::int64_t m_length;
    // Where the fraction digits start and end (end == start: none).
    std::int64_t m_fractionStart;
    // In 12.5 the fraction starts at 3 and ends at 4; in 1.25e+020 it starts at 2 and ends at 4,
    // where the exponent begins.
    std::int64_t m_fractionEnd;
};

// The exponent as three digits: 1e+20 reads 1e+020.
void WidenExponent(ApproxText& io_text)
{
    // An 'e' four places from the end means a sign and just two exponent digits. A three-digit
    // exponent has its 'e' one place further left and is left alone.
    if (io_text.m_length >= 5 && 'e' == io_text.m_text[io_text.m_length - 4])
    {
        char* exponentDigits = io_text.m_text + io_text.m_length - 2;
        // Three bytes move: the two digits and the terminator. In 1e+20 the digits go from
        // positions 3 and 4 to 4 and 5, and the zero fills position 3.
        std::memmove(exponentDigits + 1, exponentDigits, 3);
        *exponentDigits = '0';
        ++io_text.m_length;
    }
}

// Writes the number, normalises its exponent and bare point, and records where the fraction lies.
// The exponent is widened first, so that the offsets taken afterwards describe the final text.
void BuildText(double in_value, int in_digits, ApproxText& out_text)
{
    out_text.m_length = modp_dtoa3(out_text.m_text, static_cast<std::uint16_t>(in_digits), in_value);
    WidenExponent(out_text);
    const char* exponent = static_cast<const char*>(std::memchr(out_text.m_text, 'e', out_text.m_length));
    // Without an exponent the mantissa runs to the end of the text.
    std::int64_t mantissaEnd = exponent ? exponent - out_text.m_text : out_text.m_length;
    const char* point = static_cast<const char*>(std::memchr(out_text.m_text, '.', mantissaEnd));
    // True when the point is the last character of the mantissa, as in 1.e+020, which becomes
    // 1e+020.
    if (point && point - out_text.m_text + 1 == mantissaEnd)
    {
        // A bare point: the text loses it.
        std::memmove(out_text.m_text + mantissaEnd - 1, out_text.m_text + mantissaEnd,
                     out_text.m_length - mantissaEnd + 1);
        --out_text.m_length;
        --mantissaEnd;
        point = nullptr;
    }
    // With no point both offsets equal the mantissa's end, so the fraction is empty and FitText
    // finds nothing to cut.
    out_text.m_fractionStart = point ? point - out_text.m_text + 1 : mantissaEnd;
    out_text.m_fractionEnd = mantissaEnd;
}

// Fits the text into in_room characters, cutting fraction digits only (and
// the point with the last of them). False when even that does not fit.
bool FitText(const ApproxText& in_text, std::int64_t in_room, char* out_text, std::int64_t& out_length)
{
    // The result is copied without a terminator; callers that need one add it themselves.
    if (in_text.m_length <= in_room)
    {
        std::memcpy(out_text, in_text.m_text, static_cast<std::size_t>(in_text.m_length));
        out_length = in_text.m_length;
        return true;
    }
    const std::int64_t fractionDigits = in_text.m_fractionEnd - in_text.m_fractionStart;
    // With a fraction the head stops before the point, so that the point can be dropped together
    // with the last digit.
    const std::int64_t headLength =
        fractionDigits > 0 ? in_text.m_fractionStart - 1 : in_text.m_fractionStart;
    // The tail is the exponent, or nothing in plain form. It is kept whole, since losing part of
    // it would change the size of the number.
    const std::int64_t tailLength = in_text.m_length - in_text.m_fractionEnd;
    if (headLength + tailLength > in_room)
    {
        return false;
    }
    // Room left for the point and some fraction digits.
    const std::int64_t keptDigits = in_room - headLength - tailLength - 1;
    std::int64_t length = headLength;
    std::memcpy(out_text, in_text.m_text, static_cast<std::size_t>(headLength));
    // For 123.456 and a room of 5, one digit is kept and the text is 123.4. With a room of 4 only
    // the point would fit, so the text is 123.
    if (keptDigits > 0)
    {
        std::memcpy(out_text + length, in_text.m_text + headLength, static_cast<std::size_t>(keptDigits + 1));
        length += keptDigits + 1;
    }
    // The exponent closes up behind the kept digits: 1.2345e+020 in a room of 8 becomes 1.2e+020.
    // Digits are cut, not rounded.
    std::memcpy(out_text + length, in_text.m_text + in_text.m_fractionEnd,
                static_cast<std::size_t>(tailLength));
    out_length = length + tailLength;
    return true;
}

// A null result means the value is finite, and the format methods use it as that test.
const char* SpecialText(double in_value)
{
    if (std::isnan(in_value))
    {
        return NAN_STR;
    }
    if (std::isinf(in_value))
    {
        return in_value > 0 ? POS_INF_STR : NEG_INF_STR;
    }
    return nullptr;
}

// Call it only for a NaN or an infinity: a finite value would get one of the infinity texts.
const orlek_wstring& SpecialWText(double in_value)
{
    if (std::isnan(in_value))
    {
        return NAN_WSTR;
    }
    return in_value > 0 ? POS_INF_WSTR : NEG_INF_WSTR;
}

// Fits the text of a finite value into in_room characters and posts what the
// fit costs. False after an error.
bool FitAndPost(double in_value, int in_digits, std::int64_t in_room, char* out_text,
                std::int64_t& out_length, std::int64_t& out_wholeLength, IConversionListener& io_listener)
{
    ApproxText text;
    BuildText(in_value, in_digits, text);
    // Set before the fit is tried, so the caller can report the full length after a failure too.
    out_wholeLength = text.m_length;
    // With a length of 0 and a terminator to store the room arrives as -1; it is treated as 0.
    if (!FitText(text, in_room < 0 ? 0 : in_room, out_text, out_length))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return false;
    }
    // A cut only drops fraction digits and so moves the value towards zero; the sign tells in
    // which direction that is.
    if (out_length < text.m_length)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_value < 0)));
    }
    return true;
}

// Gives the C++ type to read and the digits to print for a type code. Codes without a
// specialisation are read as double.
template <TDWType T>
struct ApproxSource
{
    typedef double Type;
    static const int DIGITS = 15;
};

// The C float is the 4-byte type, while TDW_SQL_FLOAT falls under the general case and is read as
// a double.
template <>
struct ApproxSource<TDW_C_FLOAT>
{
    typedef float Type;
    static const int DIGITS = 7;
};

template <>
struct ApproxSource<TDW_SQL_REAL>
{
    typedef float Type;
    static const int DIGITS = 7;
};

template <TDWType T>
double ReadApprox(const void* in_source)
{
    typename ApproxSource<T>::Type value;
    // Copying the bytes lets the source buffer have any alignment. A float is then widened to
    // double without loss.
    std::memcpy(&value, in_source, sizeof(value));
    return value;
}

}  // namespace

// On entry io_length is the target's size in bytes, on return the length of the text without its
// terminator. NaN and infinities take their own path, because their text has no fraction to cut.
void ApproxNumTypesConversion::FormatToChar(double in_value, int in_digits, bool in_terminate,
                                            char* io_target, std::int64_t& io_length,
                                            IConversionListener& io_listener)
{
    if (const char* special = SpecialText(in_value))
    {
        return ConvertSpecialToChar(special, io_target, io_length, io_listener, in_terminate);
    }
    const std::int64_t room = io_length - (in_terminate ? 1 : 0);
    // A null target asks for the length only: the full text is built and measured, and nothing is
    // posted.
    if (nullptr == io_target)
    {
        ApproxText text;
        BuildText(in_value, in_digits, text);
        io_length = text.m_length;
        return;
    }
    // The fit goes into a local buffer as large as the full text's, so a failed one leaves the
    // target untouched.
    char kept[48];
    std::int64_t keptLength = 0;
    std::int64_t wholeLength = 0;
    if (!FitAndPost(in_value, in_digits, room, kept, keptLength, wholeLength, io_listener))
    {
        io_length = wholeLength;
        return;
    }
    std::memcpy(io_target, kept, static_cast<std::size_t>(keptLength));
    if (in_terminate)
    {
        io_target[keptLength] = '\0';
    }
    // The terminated form reports the length before the cut, the other form what was stored. With
    // 123.456 in a 6-byte buffer the target holds 123.4, and the length is 7 or, without a
    // terminator and with a room of 5, 5.
    io_length = in_terminate ? wholeLength : keptLength;
}

// The wide counterpart of FormatToChar: the fit is done on narrow characters, and only the fitted
// text is converted to the target encoding.
void ApproxNumTypesConversion::FormatToWChar(double in_value, int in_digits, bool in_terminate,
                                             void* io_target, std::int64_t& io_length,
                                             EncodingType in_encoding, IConversionListener& io_listener)
{
    if (SpecialText(in_value))
    {
        return ConvertSpecialToWChar(SpecialWText(in_value), io_target, io_length, in_encoding, io_listener,
                                     in_terminate);
    }
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // The room is counted in code units, as FitText counts characters: 20 bytes of UTF-16 are 10
    // units, or 9 beside a terminator.
    const std::int64_t room = io_length / unit - (in_terminate ? 1 : 0);
    if (nullptr == io_target)
    {
        ApproxText text;
        BuildText(in_value, in_digits, text);
        io_length = text.m_length * unit;
        return;
    }
    char kept[48];
    std::int64_t keptLength = 0;
    std::int64_t wholeLength = 0;
    if (!FitAndPost(in_value, in_digits, room, kept, keptLength, wholeLength, io_listener))
    {
        io_length = wholeLength * unit;
        return;
    }
    // The string converter comes from the platform object, which must be set before a wide target
    // is written.
    ORLEK_ASSERT(Platform::s_platform);
    if (!Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(
            kept, keptLength, io_target, io_length, in_encoding, in_terminate))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    io_length = keptLength * unit;
}

// The type code fixes at compile time how the source is read and how many digits are printed; the
// source length is not needed.
template <TDWType T, bool t_terminate>
void ApproxNumTypesConversion::ConvertToChar(const void* in_source, std::int64_t, char* io_target,
                                             std::int64_t& io_length, IConversionListener& io_listener)
{
    FormatToChar(ReadApprox<T>(in_source), ApproxSource<T>::DIGITS, t_terminate, io_target, io_length,
                 io_listener);
}

template <TDWType T, bool t_terminate>
void ApproxNumTypesConversion::ConvertToWChar(const void* in_source, std::int64_t, void* io_target,
                                              std::int64_t& io_length, EncodingType in_encoding,
                                              IConversionListener& io_listener)
{
    FormatToWChar(ReadApprox<T>(in_source), ApproxSource<T>::DIGITS, t_terminate, io_target, io_length,
                  in_encoding, io_listener);
}

void ApproxNumTypesConversion::ConvertSpecialToChar(const char* in_text, char* io_target,
                                                    std::int64_t& io_length, IConversionListener& io_listener,
                                                    bool in_terminate)
{
    // The room has to be worked out before io_length is overwritten with the text's length.
    const std::int64_t room = io_length - (in_terminate ? 1 : 0);
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(in_text));
    io_length = length;
    if (nullptr == io_target)
    {
        return;
    }
    // A special text is stored whole or not at all, since a shortened one could no longer be read
    // as the same value.
    if (length > room)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // With a terminator one byte more is copied, the one that ends the source string.
    std::memcpy(io_target, in_text, static_cast<std::size_t>(length + (in_terminate ? 1 : 0)));
}

void ApproxNumTypesConversion::ConvertSpecialToWChar(const orlek_wstring& in_text, void* io_target,
                                                     std::int64_t& io_length, EncodingType in_encoding,
                                                     IConversionListener& io_listener, bool in_terminate)
{
    // The special texts are ASCII.
    const std::string text = in_text.GetAsAnsiString(ENC_UTF8);
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // Here the room is in bytes, unlike the code units of FormatToWChar, and so is the length it
    // is compared with.
    const std::int64_t room = io_length - (in_terminate ? unit : 0);
    const std::int64_t length = static_cast<std::int64_t>(text.size()) * unit;
    io_length = length;
    if (nullptr == io_target)
    {
        return;
    }
    ORLEK_ASSERT(Platform::s_platform);
    // Adding the terminator's unit back restores the size that came in, as io_length already holds
    // the text's length. The length test runs first, so text that is too long never reaches the
    // converter.
    if (length > room || !Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(
                             text.data(), static_cast<std::int64_t>(text.size()), io_target,
                             room + (in_terminate ? unit : 0), in_encoding, in_terminate))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

// Puts the whole part into the interval's only field and checks it against the leading precision.
// Every overflow returns before the target is written.
void ApproxNumTypesConversion::ConvertCApproxNumToSqlSingleFieldInterval(double in_value,
                                                                         std::uint64_t in_leadingPrecision,
                                                                         std::int16_t in_fractionPrecision,
                                                                         bool in_isSecond, void* io_target,
                                                                         IConversionListener& io_listener)
{
    // NaN has no sign to report, so its overflow carries no direction.
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return;
    }
    // Negative zero counts as positive, so it does not produce a negative interval.
    const bool isNegative = std::signbit(in_value) && 0 != in_value;
    const double magnitude = std::fabs(in_value);
    const double whole = std::trunc(magnitude);
    // The limit is tested before the cast, because casting a double too large for the integer is
    // undefined; infinities stop here as well. Then the digits count: 123 with a leading precision
    // of 2 overflows.
    if (!(whole < MAX_INTERVAL_LEADING) ||
        NumberConverter::GetNumberOfDigits(static_cast<std::uint32_t>(whole)) > in_leadingPrecision)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(isNegative)));
        return;
    }
    if (in_isSecond)
    {
        TDWSecondInterval& interval = *static_cast<TDWSecondInterval*>(io_target);
        interval.IsNegative = isNegative;
        interval.Second = static_cast<std::uint32_t>(whole);
        // Clamping to 0 through 9 keeps the scaled fraction below 1000000000, which fits 32 bits.
        // With a precision of 3, 12.25 gives 12 seconds and a fraction of 250.
        const int digits =
            in_fractionPrecision < 0 ? 0 : (in_fractionPrecision > 9 ? 9 : in_fractionPrecision);
        interval.Fraction = static_cast<std::uint32_t>((magnitude - whole) * std::pow(10.0, digits));
        return;
    }
    TDWSingleFieldInterval& interval = *static_cast<TDWSingleFieldInterval*>(io_target);
    interval.IsNegative = isNegative;
    interval.Value = static_cast<std::uint32_t>(whole);
    // The other fields have no place for a fraction: 12.7 stores 12 and posts the truncation.
    if (whole != magnitude)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

// Builds the number in a local, brings it to the wanted scale, checks the precision and only then
// assigns the target. An error returns before that assignment, while a truncation is posted after
// it.
template <typename T>
void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric(T in_value, TDWExactNumericType* io_target,
                                                             std::int64_t& out_length, std::int16_t in_scale,
                                                             std::int16_t in_precision,
                                                             IConversionListener& io_listener, bool in_round)
{
    ORLEK_ASSERT(io_target);
    // Set before any check, so the length is the record's size even when the conversion fails.
    out_length = sizeof(TDWExactNumericType);
    const bool isNegative = std::signbit(in_value) && 0 != in_value;
    // NaN and infinities are turned away before the assignment below, as an exact number cannot
    // hold them. An infinity still reports the side on which it overflows.
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    if (std::isinf(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
        return;
    }
    TDWExactNumericType value;
    bool isCut = false;
    try
    {
        value = in_value;
        // A value that already has the wanted scale is neither rounded nor cut.
        if (value.GetScale() != in_scale)
        {
            if (in_round)
            {
                value.Round(in_scale);
            }
            else
            {
                bool unreachable = false;
                // SetScale returns whether digits were lost and reports through its second
                // argument a scale it cannot reach. Rounding leaves isCut false, so it posts no
                // truncation.
                isCut = value.SetScale(in_scale, unreachable);
                if (unreachable)
                {
                    io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
                    return;
                }
            }
        }
    }
    catch (const SupportException&)
    {
        // A failure inside the exact number type becomes a posted overflow, so that a
        // SupportException from these steps does not reach the caller.
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
        return;
    }
    // Checked after the scaling, since changing the scale can change the number of digits.
    if (value.GetPrecision() > in_precision)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
        return;
    }
    *io_target = value;
    if (isCut)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

// The templates are defined in this source file, so each pair of type and terminator flag that
// other files use has to be instantiated here. ORLEK_APPROX_TEXT_TYPES supplies the pairs, and a
// new one belongs in that list.
#define ORLEK_APPROX_TEXT(T, terminate)                                         \
    template void ApproxNumTypesConversion::ConvertToChar<T, terminate>(        \
        const void*, std::int64_t, char*, std::int64_t&, IConversionListener&); \
    template void ApproxNumTypesConversion::ConvertToWChar<T, terminate>(       \
        const void*, std::int64_t, void*, std::int64_t&, EncodingType, IConversionListener&);
ORLEK_APPROX_TEXT_TYPES(ORLEK_APPROX_TEXT)
#undef ORLEK_APPROX_TEXT

template void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric<float>(float, TDWExactNumericType*,
                                                                             std::int64_t&, std::int16_t,
                                                                             std::int16_t,
                                                                             IConversionListener&, bool);
template void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric<double>(double, TDWExactNumericType*,
                                                                              std::int64_t&, std::int16_t,
                                                                              std::int16_t,
                                                                              IConversionListener&, bool);

}  // namespace Support
}  // namespace Orlek
