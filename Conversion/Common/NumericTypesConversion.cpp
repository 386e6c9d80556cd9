// Exact numbers written as text, and numbers read as bits.
#include "Conversion/Common/NumericTypesConversion.h"

#include "Conversion/Common/ResultDirections.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWIntervals.h"

#include <sqltypes.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Orlek
{
namespace Support
{

namespace
{

// The characters the sign and the digits before the point need: a negative
// scale's trailing zeros count, since no cut may drop them.
std::int64_t RequiredRoom(const TDWExactNumericType& in_value)
{
    const std::int64_t precision = in_value.GetPrecision();
    const std::int64_t scale = in_value.GetScale();
    // Precision less scale gives the digits before the point: -123.45 with precision 5 and scale 2
    // needs 3, and the sign makes it 4. When the scale reaches the precision no such digit is
    // left, and only the sign counts.
    std::int64_t room = scale < 0 ? precision : (precision > scale ? precision - scale : 0);
    return room + (in_value.IsPositive() ? 0 : 1);
}

// Zero: "0" by default, else the point and one zero per fraction digit.
std::int64_t FormatZero(std::int16_t in_scale, char* in_target, std::int64_t in_room, std::int64_t in_nul,
                        IConversionListener& io_listener)
{
    // At least one character must fit besides the NUL. The -1 tells FormatExactNumeric to leave
    // the caller's length as it was.
    if (0 == in_room || (1 == in_room && 1 == in_nul))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return -1;
    }
    const bool truncateZero = ConversionUtilities::s_numstringTruncateZero;
    const std::int64_t available = in_room - in_nul;
    std::int64_t written = 0;
    // With room for just one character the zero is written even when leading zeros are switched
    // off, since a lone point would not be a number.
    if (truncateZero || ConversionUtilities::s_keepNumstringLeadingZero || in_scale <= 0 || 1 == available)
    {
        in_target[written++] = '0';
    }
    bool isCut = false;
    if (in_scale > 0 && !truncateZero)
    {
        // Runs once more than the scale, the first pass writing the point: scale 2 gives "0.00",
        // or ".00" without the leading zero.
        for (std::int64_t i = 0; i <= in_scale; ++i)
        {
            if (written == available)
            {
                isCut = true;
                break;
            }
            in_target[written++] = (0 == i) ? '.' : '0';
        }
    }
    if (1 == in_nul)
    {
        in_target[written] = '\0';
    }
    if (isCut)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    return written;
}

// Bytes of the magnitude that a precision selects: at most 16, all 16 for a
// precision the table does not know.
std::int16_t MagnitudeBytes(std::int16_t in_precision)
{
    const std::int16_t bytes = TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(in_precision);
    // The cap keeps the count within the 16 bytes of a SQL_NUMERIC_STRUCT's val array.
    return (bytes < 0 || bytes > 16) ? 16 : bytes;
}

// The integer part's magnitude as an interval's leading field: at most nine
// digits and at most in_leadingPrecision; false when it does not fit.
bool LeadingFieldOf(const TDWExactNumericType& in_value, std::int64_t in_leadingPrecision,
                    std::uint32_t& out_field)
{
    bool overflow = false;
    const std::int64_t whole = in_value.GetInt64(overflow);
    // Negating after the cast to unsigned also works for the most negative 64-bit value, whose
    // magnitude 2^63 has no signed form.
    const std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    // Tested before the cast to 32 bits, which would otherwise cut a large magnitude down to one
    // that seems to fit.
    if (overflow || magnitude >= MAX_INTERVAL_LEADING)
    {
        return false;
    }
    out_field = static_cast<std::uint32_t>(magnitude);
    // The field is already stored when this is false, as for 123 with a precision of 2, so callers
    // may use it only after true.
    return NumberConverter::GetNumberOfDigits(out_field) <= in_leadingPrecision;
}

}  // namespace

void NumericTypesConversion::ConvertNumToBit(const TDWExactNumericType& in_value, std::uint8_t& out_value,
                                             IConversionListener& io_listener)
{
    if (in_value.IsZero() || in_value == 1)
    {
        out_value = in_value.IsZero() ? 0 : 1;
        return;
    }
    // Comes before the upper test, so -0.5 is too small instead of being cut to 0. Neither range
    // error touches out_value.
    if (!in_value.IsPositive())
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    if (in_value >= 2)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    // Only values strictly between 0 and 1 or between 1 and 2 get here, so a fraction is certain
    // to be lost: 0.5 stores 0 and 1.5 stores 1, and both post.
    out_value = in_value < 1 ? 0 : 1;
    io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
}

std::int64_t NumericTypesConversion::FormatExactNumeric(const TDWExactNumericType& in_value, char* in_target,
                                                        std::int64_t& io_length,
                                                        IConversionListener& io_listener, bool in_terminate)
{
    const std::int64_t room = io_length;
    const std::int64_t nul = in_terminate ? 1 : 0;
    // Zero has its own path because its text depends on the scale and on the number-string
    // settings.
    if (in_value.IsZero())
    {
        const std::int64_t written = FormatZero(in_value.GetScale(), in_target, room, nul, io_listener);
        if (written >= 0)
        {
            io_length = written;
        }
        return written < 0 ? 0 : written;
    }
    // Checked before any text is made, so a refusal leaves both the target and io_length
    // untouched. With a NUL, -123.45 needs at least 4 + 1 = 5 bytes.
    if (RequiredRoom(in_value) + nul > room)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return 0;
    }
    std::int32_t length = 0;
    std::unique_ptr<char[]> text(
        in_value.ToCharArray(length, ConversionUtilities::s_keepNumstringLeadingZero));
    std::int64_t kept = length;
    // Only fraction digits can be lost here, since the test above has made room for the sign and
    // the integer digits. With 6 bytes and a NUL, "-123.45" is first cut to "-123." and then loses
    // the point.
    if (length + nul > room)
    {
        kept = room - nul;
        // A cut text never ends with the point.
        if (kept > 0 && '.' == text[kept - 1])
        {
            --kept;
        }
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    std::memcpy(in_target, text.get(), static_cast<std::size_t>(kept));
    if (in_terminate)
    {
        in_target[kept] = '\0';
    }
    // The whole length goes to the caller so that it can offer enough room next time, while the
    // return value counts what was stored: 7 and 4 for "-123.45" in 6 bytes.
    io_length = length;
    return kept;
}

void NumericTypesConversion::ConvertExactNumericToChar(const TDWExactNumericType* in_value, std::int64_t,
                                                       char* in_target, std::int64_t& io_length,
                                                       IConversionListener& io_listener, bool in_terminate)
{
    ORLEK_ASSERT(in_value);
    ORLEK_ASSERT(in_target);
    // The stored count is dropped, so the caller learns of a cut only from the listener and from
    // io_length.
    FormatExactNumeric(*in_value, in_target, io_length, io_listener, in_terminate);
}

void NumericTypesConversion::ConvertExactNumericToWChar(const TDWExactNumericType* in_value, std::int64_t,
                                                        void* in_target, std::int64_t& io_length,
                                                        EncodingType in_encoding,
                                                        IConversionListener& io_listener, bool in_terminate)
{
    ORLEK_ASSERT(in_value);
    // Saved first because io_length is overwritten below; a negative length counts as room of the
    // same size.
    const std::int64_t room = io_length < 0 ? -io_length : io_length;
    // Room for every character of the text and its NUL, so this never posts.
    std::vector<char> scratch(static_cast<std::size_t>(in_value->GetPrecision()) + 4);
    std::int64_t textLength = static_cast<std::int64_t>(scratch.size());
    FormatExactNumeric(*in_value, scratch.data(), textLength, io_listener, in_terminate);
    // Set before the null test, so a length query gets its answer. The NUL is not counted: 7
    // characters in two-byte units report 14.
    io_length = textLength * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (nullptr == in_target)
    {
        return;
    }
    ORLEK_ASSERT(Platform::s_platform);
    // The converter receives the room in bytes but the text length in characters. When it fails,
    // io_length still holds the size the text needs.
    if (!Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(
            scratch.data(), textLength, in_target, room, in_encoding, in_terminate))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

}  // namespace Support
}  // namespace Orlek

namespace Orlek
{
namespace Support
{

bool NumericTypesConversion::ConvertCExactNumericToSqlDecimal(
    const tagSQL_NUMERIC_STRUCT* in_source, std::int16_t in_cPrecision, std::int16_t in_cScale,
    TDWExactNumericType* out_target, std::int64_t& out_targetLength, std::int16_t in_targetScale,
    std::int16_t, IConversionListener& io_listener)
{
    ORLEK_ASSERT(in_source);
    ORLEK_ASSERT(out_target);
    out_targetLength = sizeof(TDWExactNumericType);
    // Only 1 means positive, as ODBC defines the sign; any other value is taken as negative.
    const bool isPositive = 1 == in_source->sign;
    out_target->Set(in_source->val, MagnitudeBytes(in_cPrecision), isPositive, in_cScale, true);
    // With equal scales no digit can be dropped, so the rescaling and its checks are skipped.
    if (out_target->GetScale() == in_targetScale)
    {
        return false;
    }
    bool unreachable = false;
    // Going from scale 3 to scale 2, 1.230 passes, while 1.234 loses its 4 and is reported as out
    // of range instead of as a truncation.
    const bool isCut = out_target->SetScale(in_targetScale, unreachable);
    if (isCut || unreachable)
    {
        // OverflowBySign takes a flag for negative, hence the negation.
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(!isPositive)));
        return true;
    }
    return false;
}

void NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(TDWExactNumericType in_value,
                                                                 TDWSingleFieldInterval* out_target,
                                                                 std::int64_t& out_targetLength,
                                                                 std::int16_t in_leadingPrecision,
                                                                 IConversionListener& io_listener)
{
    ORLEK_ASSERT(out_target);
    out_targetLength = sizeof(TDWSingleFieldInterval);
    const bool isNegative = !in_value.IsPositive();
    // Stored before the range test, so the sign is set even when the field overflows and Value is
    // left unwritten.
    out_target->IsNegative = isNegative;
    std::uint32_t field = 0;
    if (!LeadingFieldOf(in_value, in_leadingPrecision, field))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(isNegative)));
        return;
    }
    out_target->Value = field;
    // The magnitude is already cut toward zero: with a leading precision of 2, -3.7 stores 3 with
    // the negative flag and posts, while 123 has overflowed above.
    if (in_value.HasFraction())
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

void NumericTypesConversion::ConvertCNumToSqlSecondInterval(
    const tagSQL_NUMERIC_STRUCT* in_source, TDWSecondInterval* out_target, std::int64_t& out_targetLength,
    std::uint64_t in_leadingPrecision, std::int16_t in_fractionPrecision, IConversionListener& io_listener)
{
    ORLEK_ASSERT(in_source);
    // The structure is read with its own precision and scale, then takes the same path as a value
    // already read, so both give the same result.
    ConvertExactNumToSqlSecondInterval(TDWExactNumericType(*in_source), out_target, out_targetLength,
                                       in_leadingPrecision, in_fractionPrecision, io_listener);
}

void NumericTypesConversion::ConvertExactNumToSqlSecondInterval(
    const TDWExactNumericType& in_value, TDWSecondInterval* out_target, std::int64_t& out_targetLength,
    std::uint64_t in_leadingPrecision, std::int16_t in_fractionPrecision, IConversionListener& io_listener)
{
    ORLEK_ASSERT(out_target);
    out_targetLength = sizeof(TDWSecondInterval);
    const bool isNegative = !in_value.IsPositive();
    out_target->IsNegative = isNegative;
    std::uint32_t seconds = 0;
    // Limited before the cast to signed, where a huge unsigned precision could turn negative and
    // make every value overflow. Nine loses nothing, as LeadingFieldOf accepts no more digits
    // anyway.
    const std::int64_t leading = in_leadingPrecision > 9 ? 9 : static_cast<std::int64_t>(in_leadingPrecision);
    if (!LeadingFieldOf(in_value, leading, seconds))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(isNegative)));
        return;
    }
    out_target->Second = seconds;
    // Cleared first so that the early return for a value without fraction digits leaves a defined
    // 0.
    out_target->Fraction = 0;
    if (in_value.GetScale() <= 0)
    {
        return;
    }
    bool isCut = false;
    bool overflow = false;
    // A negative precision becomes 0, because the cast to unsigned would turn -1 into 65535
    // digits.
    const std::uint16_t digits =
        in_fractionPrecision > 0 ? static_cast<std::uint16_t>(in_fractionPrecision) : 0;
    out_target->Fraction = in_value.GetFraction(isCut, overflow, digits);
    // Posted after both fields are stored, so the cut value stays in the target: 12.345 with two
    // fraction digits loses its 5 and posts by sign, while 12.340 loses only a zero.
    if (isCut)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

}  // namespace Support
}  // namespace Orlek
