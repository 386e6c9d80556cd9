// The rule of the cells from character SQL types to C integers, floating point, NUMERIC and BIT.
#include "Conversion/SqlToC/SqlToCCharNumberRules.h"

#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/SqlToC/SqlToCCharacterText.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Parsed into a copy of what the target holds, so that a length query posts
// alike and text that is no number leaves the target as it was; the parser
// stores a value that overflowed, as the application is to receive it.
template <typename T>
void ParseInteger(const char* in_text, std::int64_t in_length, void* io_target,
                  IConversionListener& io_listener)
{
    // On a length query nothing replaces this zero, and the parser still has a real variable to
    // write to.
    T value = 0;
    if (nullptr != io_target)
    {
        // memcpy is used in both directions because the application's buffer need not be aligned
        // for T. If the target holds 7 and the text is refused, 7 is read here and the same 7 is
        // written back below.
        std::memcpy(&value, io_target, sizeof(value));
    }
    StringTypesConversion::StringToInteger<T>(in_text, in_length, false, value, io_listener);
    if (nullptr != io_target)
    {
        std::memcpy(io_target, &value, sizeof(value));
    }
}

// Works in two stages: the text is parsed into an exact number of the driver's own type, which is
// then fitted to the target's precision and scale. If the first stage returns false the second is
// skipped, so io_target is not touched; both stages post to the same listener.
void ParseNumeric(const char* in_text, std::int64_t in_length, void* io_target, std::int16_t in_precision,
                  std::int16_t in_scale, IConversionListener& io_listener)
{
    TDWExactNumericType value;
    // The parser requires these two output pointers; their values are not used afterwards.
    const char* first = nullptr;
    const char* last = nullptr;
    if (StringTypesConversion::DoConvertCharToSqlExactNumeric(in_text, in_length, value, io_listener, first,
                                                              last))
    {
        NumericTypesConversion::ConvertToExactNumeric(value, io_target, in_precision, in_scale, io_listener);
    }
}

void ParseBit(const char* in_text, std::int64_t in_length, void* io_target, IConversionListener& io_listener)
{
    std::uint8_t scratch = 0;
    // The parser wants a reference, which a null target cannot supply, so a length query is parsed
    // into scratch. Otherwise the reference is the application's byte itself and the parser writes
    // in place, with no copy back as in ParseInteger.
    std::uint8_t& bit = (nullptr != io_target) ? *static_cast<std::uint8_t*>(io_target) : scratch;
    StringTypesConversion::ConvertCharToBit(in_text, in_length, bit, io_listener);
}

}  // namespace

// Precision and scale come from the application's target and matter for NUMERIC alone; the other
// targets ignore them.
CharToNumberRule::CharToNumberRule(TDWType in_sourceType, TDWType in_targetType,
                                   const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
    : m_targetType(in_targetType),
      m_isWide(IsWideCharacterType(in_sourceType)),
      m_sourceEncoding(in_source.GetEncoding()),
      m_precision(in_target.GetPrecision()),
      m_scale(in_target.GetScale())
{
}

void CharToNumberRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                  std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // This object must stay in scope until ConvertNarrow returns, as the pointer from GetText is
    // used throughout that call.
    const CharacterValueText text(in_source, in_sourceLength, m_isWide, m_sourceEncoding);
    if (!text.IsValid())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    ConvertNarrow(text.GetText(), text.GetLength(), io_target, io_targetLength, io_listener);
}

void CharToNumberRule::ConvertNarrow(const char* in_text, std::int64_t in_length, void* io_target,
                                     std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // Each case pairs a reported length with a parser type of the same size, and the two must be
    // changed together: ParseInteger copies sizeof(T) bytes whatever length is reported.
    switch (m_targetType)
    {
        case TDW_C_STINYINT:
        // The C types without a sign in their name share the case of the signed type, here and for
        // SHORT and LONG, so the text "200" is out of range for TDW_C_TINYINT but fits
        // TDW_C_UTINYINT.
        case TDW_C_TINYINT:
            io_targetLength = 1;
            ParseInteger<std::int8_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_UTINYINT:
            io_targetLength = 1;
            ParseInteger<std::uint8_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            io_targetLength = 2;
            ParseInteger<std::int16_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_USHORT:
            io_targetLength = 2;
            ParseInteger<std::uint16_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_SLONG:
        case TDW_C_LONG:
            io_targetLength = 4;
            ParseInteger<std::int32_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_ULONG:
            io_targetLength = 4;
            ParseInteger<std::uint32_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_SBIGINT:
            io_targetLength = 8;
            ParseInteger<std::int64_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_UBIGINT:
            io_targetLength = 8;
            ParseInteger<std::uint64_t>(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_FLOAT:
        case TDW_C_DOUBLE:
            // Set before the call because the parser receives io_targetLength too. The same
            // comparison gives the size and the flag that selects double, so 8 goes with true and
            // 4 with false.
            io_targetLength = TDW_C_DOUBLE == m_targetType ? 8 : 4;
            StringTypesConversion::ConvertCharToApproxNum(in_text, in_length, io_target, io_targetLength,
                                                          io_listener, TDW_C_DOUBLE == m_targetType);
            break;
        case TDW_C_NUMERIC:
            // SQL_NUMERIC_STRUCT takes 19 bytes: one each for precision, scale and sign, then 16
            // for the value.
            io_targetLength = 19;
            ParseNumeric(in_text, in_length, io_target, m_precision, m_scale, io_listener);
            break;
        // BIT lands here, and so would any other target without a case above. A new numeric target
        // therefore needs its own case, or its text would be parsed as a bit and reported as 1
        // byte long.
        default:
            io_targetLength = 1;
            ParseBit(in_text, in_length, io_target, io_listener);
            break;
    }
}

// Matches the extern declaration in the header, so the converter over this rule is compiled once,
// here.
template class SqlToCConverter<CharToNumberRule>;

}  // namespace Support
}  // namespace Orlek
