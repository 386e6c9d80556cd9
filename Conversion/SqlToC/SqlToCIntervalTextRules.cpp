// The rule of the cells from SQL intervals to C CHAR and C WCHAR: the literal without keyword or qualifier.
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

#include "Conversion/Common/CIntervalTypesConversion.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NullConversionListener.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>
#include <string>

namespace Orlek
{
namespace Support
{

namespace
{

// What a buffer of in_room characters takes of a literal of in_length.
enum LiteralFit
{
    LF_WHOLE,
    LF_CUT,
    LF_OUT_OF_RANGE
};

// A literal with seconds may lose its end once the buffer holds more than
// the sign and digits of its leading field; others go whole or not at all.
LiteralFit FitLiteral(std::int64_t in_length, std::int64_t in_room, bool in_hasSeconds,
                      std::uint64_t in_leadingPrecision)
{
    if (in_length + 1 <= in_room)
    {
        return LF_WHOLE;
    }
    if (in_hasSeconds && in_room > 0 && static_cast<std::uint64_t>(in_room) > in_leadingPrecision + 1)
    {
        return LF_CUT;
    }
    return LF_OUT_OF_RANGE;
}

[[noreturn]] void ThrowFieldTooWide()
{
    ORLEK_THROW(NumberConversionInvalidDataException(MSG_KEY("NumToStrConvFailed")));
}

// The sign and digits of the leading field take at most lp + 1 characters,
// every later field two digits and the fraction p digits; a record beyond
// that has no literal here.
void CheckFieldWidths(const IntervalShape& in_shape, const IntervalFields& in_value,
                      std::uint64_t in_leadingPrecision, std::int16_t in_precision)
{
    const std::uint64_t digits = GetFieldDigits(in_value.m_field[in_shape.m_first]);
    if (digits + (in_value.m_isNegative ? 1 : 0) > in_leadingPrecision + 1)
    {
        ThrowFieldTooWide();
    }
    for (int field = in_shape.m_first + 1; field <= in_shape.m_last; ++field)
    {
        if (in_value.m_field[field] >= 100)
        {
            ThrowFieldTooWide();
        }
    }
    if (in_shape.HasSeconds() && 0 != in_value.m_fraction &&
        GetFieldDigits(in_value.m_fraction) > static_cast<std::uint64_t>(in_precision < 0 ? 0 : in_precision))
    {
        ThrowFieldTooWide();
    }
}

// The literal as the parameter side writes an application interval of the
// same kind; the leading precision it is given admits the digits checked above.
std::string BuildLiteral(TDWType in_sqlType, const IntervalFields& in_value,
                         std::uint64_t in_leadingPrecision, std::int16_t in_precision)
{
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    CheckFieldWidths(shape, in_value, in_leadingPrecision, in_precision);
    const TDWType cType = GetCIntervalOfSqlInterval(in_sqlType);
    SQL_INTERVAL_STRUCT structure;
    WriteCInterval(cType, in_value, &structure);
    const std::uint64_t digits = GetFieldDigits(in_value.m_field[shape.m_first]);
    std::string text;
    NullConversionListener ignored;
    if (!CIntervalTypesConversion::ConvertCIntervalToAnsiCharArray(
            cType, structure, digits > in_leadingPrecision ? digits : in_leadingPrecision,
            shape.HasSeconds() ? in_precision : 0, text, ignored))
    {
        ThrowFieldTooWide();
    }
    return text;
}

void PostFit(LiteralFit in_fit, bool in_isNegative, IConversionListener& io_listener)
{
    if (LF_CUT == in_fit)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_isNegative)));
    }
    else if (LF_OUT_OF_RANGE == in_fit)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

}  // namespace

void IntervalToCRule::ConvertToText(const IntervalFields& in_value, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    const bool hasSeconds = GetIntervalShape(m_sourceType).HasSeconds();
    const std::string literal =
        BuildLiteral(m_sourceType, in_value, m_sourceLeadingPrecision, m_sourcePrecision);
    const std::int64_t length = static_cast<std::int64_t>(literal.size());
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_targetLength);
    const LiteralFit narrowFit = FitLiteral(length, room, hasSeconds, m_sourceLeadingPrecision);
    const std::int64_t narrowLength = LF_CUT == narrowFit ? room - 1 : length;
    if (TDW_C_CHAR == m_targetType)
    {
        io_targetLength = narrowLength;
        if (nullptr != io_target && LF_OUT_OF_RANGE != narrowFit)
        {
            std::memcpy(io_target, literal.data(), static_cast<std::size_t>(narrowLength));
            static_cast<char*>(io_target)[narrowLength] = '\0';
        }
        PostFit(narrowFit, in_value.m_isNegative, io_listener);
        return;
    }
    // Wide: the narrow step's text, one code unit a character, goes whole or
    // not at all; its length is what the narrow step reports, in code units.
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    io_targetLength = narrowLength * unit;
    if ((narrowLength + 1) * unit <= room)
    {
        if (nullptr != io_target)
        {
            ORLEK_ASSERT(Platform::s_platform);
            Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(
                literal.data(), narrowLength, io_target, room, m_encoding, true);
        }
        PostFit(narrowFit, in_value.m_isNegative, io_listener);
        return;
    }
    // Written nowhere, a literal with seconds still counts as cut while the
    // room holds more than the code units of its leading field and sign.
    const bool isCut = hasSeconds && static_cast<std::uint64_t>(room) >
                                         (m_sourceLeadingPrecision + 1) * static_cast<std::uint64_t>(unit);
    PostFit(isCut ? LF_CUT : LF_OUT_OF_RANGE, in_value.m_isNegative, io_listener);
}

}  // namespace Support
}  // namespace Orlek
