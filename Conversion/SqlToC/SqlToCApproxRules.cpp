// The rule of the cells from REAL, FLOAT and DOUBLE to every C type they reach.
#include "Conversion/SqlToC/SqlToCApproxRules.h"

#include "Conversion/Common/ApproxNumTypesConversion.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NullConversionListener.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/NonFiniteValueStrings.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <sql.h>
#include <sqltypes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// Largest magnitude that the interval cells accept, nine digits. The comparison uses the value
// before its cut, so 999999999.5 is already an overflow.
const double INTERVAL_FIELD_MAX = 999999999.0;

// The value as it lies in the SQL cell; a REAL is widened exactly.
struct ApproxValue
{
    // Always a double, also for a REAL, so the checks need only one comparison type.
    double m_value;
    // Kept because widening hides the source's width. It selects 7 or 15 text digits, binary32
    // scaling of the seconds' fraction and the float constructor for NUMERIC.
    bool m_isReal;
};

// Only REAL is read as 4 bytes; FLOAT and DOUBLE both take the 8-byte path. The bytes are copied
// with memcpy, so the cell needs no particular alignment.
ApproxValue ReadApprox(TDWType in_sourceType, const void* in_source)
{
    if (TDW_SQL_REAL == in_sourceType)
    {
        float value;
        std::memcpy(&value, in_source, sizeof(value));
        return ApproxValue{value, true};
    }
    double value;
    std::memcpy(&value, in_source, sizeof(value));
    return ApproxValue{value, false};
}

// Accepts values from 0 up to but not including 2 and stores 0 or 1. For example 1.5 stores 1 and
// posts the truncation, 2.0 is too large and -0.5 is too small, not cut to 0. Negative zero
// passes, since it is not less than 0.0.
void ConvertToBit(double in_value, void* io_target, IConversionListener& io_listener)
{
    // NaN must be caught first: every ordered comparison with it is false, so it would pass both
    // range checks and be stored as 0.
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    if (in_value >= 2.0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    if (in_value < 0.0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    // The value is stored before the truncation is posted, because a cut is a result with a
    // diagnostic, while the refusals above return without storing.
    StoreIfTarget(static_cast<std::uint8_t>(in_value >= 1.0 ? 1 : 0), io_target);
    if (0.0 != in_value && 1.0 != in_value)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    }
}

// Compared with the value before it is cut, so that 127.5 is above a signed
// byte; the bounds are exact in long double, 2^63 - 1 and 2^64 - 1 included.
void ConvertToInteger(double in_value, const CIntegerTarget& in_target, void* io_target,
                      IConversionListener& io_listener)
{
    // The range checks below are false for NaN, and converting NaN to an integer type is
    // undefined, so it has to leave here.
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    const SqlIntegerRange range = GetSqlIntegerRange(in_target.m_sqlTwin);
    const long double value = in_value;
    if (value > static_cast<long double>(range.m_maxPositive))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    // The negative limit is held as a magnitude, hence the minus sign. With a limit of 128, -128.0
    // passes and -128.5 is refused, although its cut value would fit.
    if (value < -static_cast<long double>(range.m_maxNegative))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    // The cut value is handed on as sign and magnitude, so that both -2^63 and values above 2^63 -
    // 1 fit the same structure. For example -12.75 gives whole = -12, a negative sign and
    // magnitude 12, and then posts the truncation.
    const double whole = std::trunc(in_value);
    const bool isNegative = whole < 0.0;
    const SignedMagnitude cut{isNegative, static_cast<std::uint64_t>(isNegative ? -whole : whole)};
    StoreCInteger(in_target, cut, io_target, io_listener);
    if (whole != in_value)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

// Beyond the binary32 range the target holds the infinity of the value's sign.
void ConvertToFloat(const ApproxValue& in_value, void* io_target, IConversionListener& io_listener)
{
    const double largest = std::numeric_limits<float>::max();
    // The check comes before the cast because casting a finite double outside the float range is
    // undefined. An infinity is excluded, so it reaches the plain store without a diagnostic, and
    // NaN also gets there because its comparison is false. A REAL skips the check, having come
    // from a float.
    if (!in_value.m_isReal && std::fabs(in_value.m_value) > largest && !std::isinf(in_value.m_value))
    {
        const bool isNegative = in_value.m_value < 0.0;
        StoreIfTarget(
            isNegative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity(),
            io_target);
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
        return;
    }
    StoreIfTarget(static_cast<float>(in_value.m_value), io_target);
}

void ConvertToNumeric(const ApproxValue& in_value, void* io_target, std::int16_t in_precision,
                      std::int16_t in_scale, IConversionListener& io_listener)
{
    if (std::isnan(in_value.m_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    if (std::isinf(in_value.m_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(in_value.m_value < 0.0)));
        return;
    }
    // A REAL is narrowed back to float, which loses nothing since it was widened exactly, so that
    // the exact number is built by the float constructor and not from the double. NaN and the
    // infinities have returned above, so only finite values are built here.
    const TDWExactNumericType value = in_value.m_isReal
                                          ? TDWExactNumericType(static_cast<float>(in_value.m_value))
                                          : TDWExactNumericType(in_value.m_value);
    NumericTypesConversion::ConvertToExactNumeric(value, io_target, in_precision, in_scale, io_listener);
}

// The seconds' fraction in units of 10^-digits, cut; a REAL is scaled in
// binary32. True when digits beyond those kept were not zero.
bool SecondFraction(const ApproxValue& in_value, double in_magnitude, double in_whole, std::int16_t in_digits,
                    std::uint32_t& out_fraction)
{
    // Beyond nine digits the fraction no longer fits its field.
    const int digits = in_digits < 0 ? 0 : (in_digits > 9 ? 9 : in_digits);
    if (in_value.m_isReal)
    {
        // Worked example: 2.75 with one digit gives 0.75 * 10 = 7.5, so the fraction is 7 and the
        // result is true. With two digits it gives 75 and false.
        const float product = (static_cast<float>(in_magnitude) - static_cast<float>(in_whole)) *
                              std::pow(10.0f, static_cast<float>(digits));
        out_fraction = static_cast<std::uint32_t>(product);
        return product > static_cast<float>(out_fraction);
    }
    // The same steps in double for FLOAT and DOUBLE. The whole part is subtracted first, so the
    // product stays within what nine digits need and fits 32 bits.
    const double product = (in_magnitude - in_whole) * std::pow(10.0, digits);
    out_fraction = static_cast<std::uint32_t>(product);
    return product > static_cast<double>(out_fraction);
}

// The whole structure is typed and signed before the checks, and keeps that
// after an overflow. NaN has no field value and leaves it untouched.
void ConvertToSingleFieldInterval(const ApproxValue& in_value, int in_code, void* io_target,
                                  std::uint64_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                                  IConversionListener& io_listener)
{
    if (std::isnan(in_value.m_value))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return;
    }
    // The sign is taken from the value before the cut, so -0.5 gives a negative interval although
    // its whole part is 0.
    const bool isNegative = in_value.m_value < 0.0;
    const double magnitude = std::fabs(in_value.m_value);
    StartSingleFieldInterval(io_target, in_code, isNegative);
    const double whole = std::trunc(magnitude);
    // The order of the two tests matters: the first one stops infinities and huge values before
    // the cast to an integer, which would be undefined for them. The second counts the digits of
    // the whole part only. With a leading precision of 2, 99.9 passes as 99, while 100 has three
    // digits and overflows.
    if (magnitude > INTERVAL_FIELD_MAX ||
        NumberConverter::GetNumberOfDigits(static_cast<unsigned long long>(whole)) > in_leadingPrecision)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(isNegative)));
        return;
    }
    SetSingleFieldValue(io_target, in_code, static_cast<std::uint32_t>(whole));
    bool isCut = whole != magnitude;
    // Only the seconds field has a fraction to hold the remainder, so there the earlier isCut is
    // replaced: a fraction that fits is no loss. For example 5.25 with seconds precision 2 stores
    // 5 and 25 without a diagnostic; with precision 1 it stores 5 and 2 and posts the truncation.
    if (SQL_IS_SECOND == in_code)
    {
        std::uint32_t fraction = 0;
        isCut = SecondFraction(in_value, magnitude, whole, in_secondsPrecision, fraction);
        SetIntervalFraction(io_target, fraction);
    }
    if (isCut)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

// The whole text of a finite value, as every direction writes it (7
// significant digits for REAL, 15 for the others), and the characters that no
// cut may drop: the sign, the digits before the point and an exponent.
struct ApproxText
{
    char m_text[48];
    std::int64_t m_length;
    std::int64_t m_requiredLength;
    bool m_isScientific;
};

// Formats once into the local buffer and measures the result, so the narrow and the wide writer
// cut the same text by the same rule. The value must be finite; both writers handle NaN and the
// infinities before they call this.
ApproxText BuildApproxText(const ApproxValue& in_value)
{
    ApproxText text;
    // The length goes in as the size of the buffer and comes out as the number of characters.
    text.m_length = sizeof(text.m_text);
    // Diagnostics of this formatting do not reach the application's listener; the writers post
    // their own once they know what was kept.
    NullConversionListener ignored;
    ApproxNumTypesConversion::FormatToChar(in_value.m_value, in_value.m_isReal ? 7 : 15, false, text.m_text,
                                           text.m_length, ignored);
    const char* start = text.m_text;
    const char* end = start + text.m_length;
    // Without an exponent the search yields end, and without a point the second search yields
    // exponent, so the sum below also holds for plain digits. A text "123.456" needs 3 characters.
    // A text "-1.2345e+10" needs 2 for "-1" and 4 for "e+10", 6 in all.
    const char* exponent = std::find(start, end, 'e');
    const char* point = std::find(start, exponent, '.');
    text.m_isScientific = exponent != end;
    text.m_requiredLength = (point - start) + (end - exponent);
    return text;
}

// How many characters of the text fit in in_room: whole when it can, else its
// mantissa cut in the fraction. A fixed text may end with its point, as a
// reader of the cut text expects; an exponent never follows a bare point.
// Negative when not even the required characters fit.
std::int64_t KeptLength(const ApproxText& in_text, std::int64_t in_room)
{
    // Examples: "123.456" in a room of 5 keeps 5 as "123.4", in 4 it keeps "123." and in 2 it is
    // refused. The 11 characters of "-1.2345e+10" in a room of 8 keep 8 as "-1.2e+10", but in 7
    // only the required 6 as "-1e+10", since the one spare place would hold a bare point.
    if (in_text.m_length <= in_room)
    {
        return in_text.m_length;
    }
    if (in_text.m_requiredLength > in_room)
    {
        return -1;
    }
    if (!in_text.m_isScientific)
    {
        return in_room;
    }
    // Room for the point and at least one fraction digit, or for neither.
    return (in_room - in_text.m_requiredLength >= 2) ? in_room : in_text.m_requiredLength;
}

// The kept characters: the head, then the exponent after a cut mantissa.
std::int64_t CopyKept(const ApproxText& in_text, std::int64_t in_kept, char* out_text)
{
    // A fixed text is cut simply by copying fewer characters. in_kept must be a non-negative
    // result of KeptLength, because it becomes an unsigned size, and the caller adds the
    // terminator.
    if (!in_text.m_isScientific || in_kept == in_text.m_length)
    {
        std::memcpy(out_text, in_text.m_text, static_cast<std::size_t>(in_kept));
        return in_kept;
    }
    const char* exponent = std::find(in_text.m_text, in_text.m_text + in_text.m_length, 'e');
    const std::int64_t tail = in_text.m_text + in_text.m_length - exponent;
    // For "-1.2345e+10" with 8 kept, the tail is 4 characters long: "-1.2" is copied first and
    // "e+10" is placed directly behind it.
    std::memcpy(out_text, in_text.m_text, static_cast<std::size_t>(in_kept - tail));
    std::memcpy(out_text + in_kept - tail, exponent, static_cast<std::size_t>(tail));
    return in_kept;
}

bool IsSpecial(double in_value)
{
    return std::isnan(in_value) || std::isinf(in_value);
}

// Only meaningful after IsSpecial. NaN is tested first because the comparison with 0 is false for
// it and would select the negative infinity text.
const char* SpecialText(double in_value)
{
    return std::isnan(in_value) ? NAN_STR : (in_value > 0 ? POS_INF_STR : NEG_INF_STR);
}

// C CHAR: the whole text's length is reported, also after a cut.
void WriteApproxText(const ApproxValue& in_value, char* io_target, std::int64_t& io_length,
                     IConversionListener& io_listener)
{
    if (IsSpecial(in_value.m_value))
    {
        ApproxNumTypesConversion::ConvertSpecialToChar(SpecialText(in_value.m_value), io_target, io_length,
                                                       io_listener, true);
        return;
    }
    const ApproxText text = BuildApproxText(in_value);
    // io_length arrives as the buffer size and leaves as the text length, so the room, less one
    // place for the terminator, must be taken before it is overwritten. A size of 0 gives a room
    // of -1, which KeptLength refuses.
    const std::int64_t room = io_length - 1;
    io_length = text.m_length;
    // A null target is a length query: the whole length is already set and no diagnostic is
    // posted.
    if (nullptr == io_target)
    {
        return;
    }
    const std::int64_t kept = KeptLength(text, room);
    if (kept < 0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // With a buffer of 6, "123.456" is written as "123.4" and the terminator, 7 is reported and
    // the truncation is posted.
    io_target[CopyKept(text, kept, io_target)] = '\0';
    if (kept < text.m_length)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_value.m_value < 0.0)));
    }
}

// C WCHAR: after a cut the bytes written are reported.
void WriteApproxWideText(const ApproxValue& in_value, void* io_target, std::int64_t& io_length,
                         EncodingType in_encoding, IConversionListener& io_listener)
{
    if (IsSpecial(in_value.m_value))
    {
        const orlek_wstring& special = std::isnan(in_value.m_value) ? NAN_WSTR
                                       : (in_value.m_value > 0)     ? POS_INF_WSTR
                                                                    : NEG_INF_WSTR;
        ApproxNumTypesConversion::ConvertSpecialToWChar(special, io_target, io_length, in_encoding,
                                                        io_listener, true);
        return;
    }
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // Read before io_length is replaced by the length of the text, for the same reason as in the
    // narrow writer. This value is in bytes, while KeptLength counts characters.
    const std::int64_t capacity = PrimitiveTypesConversion::GetBufferRoom(io_length);
    const ApproxText text = BuildApproxText(in_value);
    io_length = text.m_length * unit;
    if (nullptr == io_target)
    {
        return;
    }
    // One code unit is held back for the terminator. With 2-byte units and 12 bytes there is room
    // for 5 characters, so "123.456" is kept as "123.4".
    const std::int64_t kept = KeptLength(text, capacity / unit - 1);
    if (kept < 0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // As large as the text it is cut from, so any kept length fits. It has no terminator; its
    // length is passed to the converter explicitly.
    char ascii[48];
    CopyKept(text, kept, ascii);
    ORLEK_ASSERT(Platform::s_platform);
    Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(ascii, kept, io_target, capacity,
                                                                        in_encoding, true);
    // Replaces the whole length set above: in the example, 10 bytes are reported and not 14. A
    // refusal returns earlier and leaves the whole length.
    io_length = kept * unit;
    if (kept < text.m_length)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_value.m_value < 0.0)));
    }
}

}  // namespace

ApproxToCRule::ApproxToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata&,
                             const SqlCTypeMetadata& in_target)
    : m_sourceType(in_sourceType), m_target(in_targetType, in_target)
{
}

void ApproxToCRule::ConvertToText(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                                  IConversionListener& io_listener) const
{
    const ApproxValue value = ReadApprox(m_sourceType, in_source);
    if (TDW_C_CHAR == m_target.m_targetType)
    {
        WriteApproxText(value, static_cast<char*>(io_target), io_targetLength, io_listener);
    }
    else
    {
        WriteApproxWideText(value, io_target, io_targetLength, m_target.m_encoding, io_listener);
    }
}

// Tries the target groups in turn: text, integers, single-field intervals, refused multi-field
// intervals, then the rest by type. On entry io_targetLength is the size of the buffer, on return
// the length of the value. Fixed-size targets overwrite it before converting, so the length is
// reported even when the value is then refused; text and the raw image still need the incoming
// size.
void ApproxToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                               std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    if (TDW_C_CHAR == m_target.m_targetType || TDW_C_WCHAR == m_target.m_targetType)
    {
        ConvertToText(in_source, io_target, io_targetLength, io_listener);
        return;
    }
    const ApproxValue value = ReadApprox(m_sourceType, in_source);
    if (m_target.m_kind.m_isInteger)
    {
        const CIntegerTarget& integerTarget = m_target.m_kind.m_integer;
        io_targetLength = integerTarget.m_width;
        ConvertToInteger(value.m_value, integerTarget, io_target, io_listener);
        return;
    }
    // A code of 0 means that the target is not a single-field interval.
    if (const int code = m_target.m_kind.m_intervalCode)
    {
        io_targetLength = 28;
        // The target's precision is used here as the number of digits of the seconds' fraction;
        // the NUMERIC case below reads the same member as the number's precision.
        ConvertToSingleFieldInterval(value, code, io_target, m_target.m_leadingPrecision,
                                     m_target.m_precision, io_listener);
        return;
    }
    if (RefuseMultiFieldInterval(m_target.m_kind, io_listener))
    {
        return;
    }
    switch (m_target.m_targetType)
    {
        case TDW_C_BIT:
            io_targetLength = 1;
            ConvertToBit(value.m_value, io_target, io_listener);
            break;
        case TDW_C_FLOAT:
            io_targetLength = 4;
            ConvertToFloat(value, io_target, io_listener);
            break;
        case TDW_C_DOUBLE:
            io_targetLength = 8;
            StoreIfTarget(value.m_value, io_target);
            break;
        case TDW_C_NUMERIC:
            io_targetLength = 19;
            ConvertToNumeric(value, io_target, m_target.m_precision, m_target.m_scale, io_listener);
            break;
        default:
            // Other targets receive the source's bytes unconverted, 4 for REAL and 8 otherwise.
            // io_targetLength has not been changed up to here, so the call still gets the buffer
            // size.
            StoreFixedImage(in_source, value.m_isReal ? 4 : 8, io_target, io_targetLength, io_listener);
            break;
    }
}

// The header declares this instantiation extern, so files that include it rely on the code
// generated here; without this line they would not link.
template class SqlToCConverter<ApproxToCRule>;

}  // namespace Support
}  // namespace Orlek
