// SQL numbers written as narrow or wide text, through the shared integer, approximate and exact formatters.
#include "Conversion/SqlToSql/SqlToSqlNumberTextRules.h"

#include "Conversion/Common/ApproxNumTypesConversion.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// The conversions here write integers, approximate and exact numbers as text, in the width that
// the target's metadata asks for. Integers are formatted into a local buffer and copied to the
// target whole or not at all. Approximate numbers are formatted twice, once to measure and once to
// store, because their fraction may be cut to fit. Exact numbers are written straight into a
// target sized from their precision. The converter classes further down only choose the source
// kind and, for approximate numbers, whether a terminator follows.
AutoPtr<ConversionResult> ConvertIntegerToText(SqlValueKind in_sourceKind, SqlData& in_source,
                                               SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SignedMagnitude value = ReadInteger(in_sourceKind, in_source.GetBuffer());
    char text[PrimitiveTypesConversion::MAX_INTEGER_TEXT];
    // Sign and magnitude are passed separately, so the most negative 64-bit value needs no
    // negation that would overflow.
    const int count = PrimitiveTypesConversion::FormatInteger(value.m_isNegative, value.m_magnitude, text);
    // Counted in bytes and set before the write, so a target that is too short still learns the
    // full length: -120 in 2-byte units is 4 characters and 8 bytes.
    io_target.SetConvertedLength(count * GetUnitSize(io_target));
    if (!WriteTextTarget(text, count, io_target))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    return AutoPtr<ConversionResult>();
}

// Calls the shared approximate formatter for the target's width; a null
// target only measures the text.
void FormatApprox(double in_value, int in_digits, bool in_terminate, void* io_target, std::int64_t& io_length,
                  const SqlTypeMetadata& in_metadata, IConversionListener& io_listener)
{
    // Only the wide form needs the encoding, which decides the code units that are written.
    if (in_metadata.IsWideType())
    {
        ApproxNumTypesConversion::FormatToWChar(in_value, in_digits, in_terminate, io_target, io_length,
                                                in_metadata.GetEncoding(), io_listener);
        return;
    }
    ApproxNumTypesConversion::FormatToChar(in_value, in_digits, in_terminate, static_cast<char*>(io_target),
                                           io_length, io_listener);
}

// Only fraction digits are ever cut (01S07); a target that cannot hold the
// sign, the digits before the point and the exponent is 22003 and keeps
// nothing. The application-side form ends the text with a terminator.
AutoPtr<ConversionResult> ConvertApproxToText(double in_value, int in_digits, bool in_terminate,
                                              SqlData& io_target)
{
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const std::int64_t unit = GetUnitSize(io_target);
    SingleRowConversionListener listener;
    std::int64_t length = 0;
    // First pass, with a null target: it yields the length of the full text in bytes, without the
    // terminator.
    FormatApprox(in_value, in_digits, in_terminate, nullptr, length, metadata, listener);
    // Provisional: it stands if the second pass fails with 22003, and is replaced by the stored
    // length otherwise.
    io_target.SetConvertedLength(length);
    // The terminator is requested on top of the text: 6 bytes in 2-byte units ask for 8.
    io_target.SetLength(static_cast<std::uint32_t>(length + (in_terminate ? unit : 0)));
    // The granted length may be smaller than the requested one, so it is read back. The formatter
    // takes it as the available room and returns in it the bytes of text stored.
    std::int64_t stored = io_target.GetLength();
    FormatApprox(in_value, in_digits, in_terminate, io_target.GetBuffer(), stored, metadata, listener);
    AutoPtr<ConversionResult> result = listener.TakeResult();
    if (!result.IsNull() && CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState())
    {
        return result;
    }
    // Reached with the whole text or with fraction digits cut; both lengths shrink to what was
    // stored. The terminator counts in the cell's length but not in the converted length.
    io_target.SetConvertedLength(stored);
    io_target.SetLength(static_cast<std::uint32_t>(stored + (in_terminate ? unit : 0)));
    return result;
}

// Source is the SQL cell or the application value. The two reach their bytes differently, so the
// caller passes the value's address separately and the source itself serves only BeginConversion.
template <typename F, class Source>
AutoPtr<ConversionResult> ConvertApproxCell(const Source& in_source, const std::uint8_t* in_value,
                                            bool in_terminate, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    F value;
    // Copied bytewise because an application value may start at any offset and need not be aligned
    // for F.
    std::memcpy(&value, in_value, sizeof(value));
    // A float is reliable to fewer digits than a double. Widened to double, 0.1f would show as
    // 0.100000001490116 at 15 digits; 7 digits hide that noise.
    return ConvertApproxToText(value, sizeof(F) == sizeof(float) ? 7 : 15, in_terminate, io_target);
}

// The room always holds the whole text: the precision's digits, a sign, a
// leading zero and a point.
AutoPtr<ConversionResult> ConvertExactToText(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_source.GetBuffer());
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    // For precision 5 the longest text is like -0.12345: 8 characters, which is 5 + 3, or 16 bytes
    // in 2-byte units.
    io_target.SetLength(static_cast<std::uint32_t>((value.GetPrecision() + 3) * GetUnitSize(io_target)));
    // Goes in as the room available and comes back as the bytes written, which the two calls below
    // then use to shrink the target.
    std::int64_t length = io_target.GetLength();
    SingleRowConversionListener listener;
    if (metadata.IsWideType())
    {
        NumericTypesConversion::ConvertExactNumericToWChar(&value, in_source.GetLength(),
                                                           io_target.GetBuffer(), length,
                                                           metadata.GetEncoding(), listener, false);
    }
    else
    {
        NumericTypesConversion::ConvertExactNumericToChar(&value, in_source.GetLength(),
                                                          static_cast<char*>(io_target.GetBuffer()), length,
                                                          listener, false);
    }
    io_target.SetLength(static_cast<std::uint32_t>(length));
    io_target.SetConvertedLength(length);
    return listener.TakeResult();
}

}  // namespace

// The narrow and wide classes share one body, since ConvertExactToText takes the width from the
// target's metadata.
AutoPtr<ConversionResult> ExactNumToCharCvt::Convert(SqlData& in_source, SqlData& io_target)
{
    return ConvertExactToText(in_source, io_target);
}

AutoPtr<ConversionResult> ExactNumToWCharCvt::Convert(SqlData& in_source, SqlData& io_target)
{
    return ConvertExactToText(in_source, io_target);
}

// Signed, unsigned, narrow and wide forms are all the same conversion: the source kind tells
// ReadInteger how to read the sign, and the target supplies the width.
ORLEK_SQLTOSQL_BODY((typename S), NumToCharCvt, (S),
                    ConvertIntegerToText(SqlValueKindOf<S>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename S), NumToWCharCvt, (S),
                    ConvertIntegerToText(SqlValueKindOf<S>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename S), UNumToCharCvt, (S),
                    ConvertIntegerToText(SqlValueKindOf<S>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename S), UNumToWCharCvt, (S),
                    ConvertIntegerToText(SqlValueKindOf<S>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename F), ApproxNumToCharCvt, (F),
                    ConvertApproxCell<F>(in_source, static_cast<const std::uint8_t*>(in_source.GetBuffer()),
                                         false, io_target))

template <typename F>
AutoPtr<ConversionResult> ApproxNumToCharCvt<F>::Convert(SqlCData& in_source, SqlData& io_target)
{
    // An application value begins at the buffer's start plus its offset, and its text is
    // terminated; the SQL form above passes false instead.
    return ConvertApproxCell<F>(in_source, in_source.GetBuffer() + in_source.GetOffset(), true, io_target);
}

// Same body as the narrow class; FormatApprox picks the wide formatter from the target's metadata.
ORLEK_SQLTOSQL_BODY((typename F), ApproxNumToWCharCvt, (F),
                    ConvertApproxCell<F>(in_source, static_cast<const std::uint8_t*>(in_source.GetBuffer()),
                                         false, io_target))

template <typename F>
AutoPtr<ConversionResult> ApproxNumToWCharCvt<F>::Convert(SqlCData& in_source, SqlData& io_target)
{
    return ConvertApproxCell<F>(in_source, in_source.GetBuffer() + in_source.GetOffset(), true, io_target);
}

// Whole, for their application-side forms, which no cell reaches.
template class ApproxNumToCharCvt<float>;
template class ApproxNumToCharCvt<double>;
template class ApproxNumToWCharCvt<float>;
template class ApproxNumToWCharCvt<double>;

void InstantiateSqlToSqlNumberTextConverters()
{
// Defines how a block of the cell list expands, restricted to the number-to-text unit, so it must
// precede the include.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_NUMBER_TEXT, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
