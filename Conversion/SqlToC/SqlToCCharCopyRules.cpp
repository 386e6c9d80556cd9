// The rules and the builder of the cells from character SQL types to C CHAR and C WCHAR.
#include "Conversion/SqlToC/SqlToCCharCopyRules.h"

#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Text cells to C CHAR and C WCHAR are served by two functors, and the builder at the end picks
// one by comparing the column's encoding with the target's. Equal encodings get a block copy
// specialised on the code unit size; different ones get a transcoder that first scans each value
// for bytes it may copy unchanged. The copy takes its capacity from the builder, while the
// transcoder reads it from io_targetLength on entry and overwrites that with the converted length.
// The transcoder also keeps a stream converter between calls, so its call operator is not const.
bool IsPureAscii(const void* in_text, std::int64_t in_length)
{
    // The bytes are read as unsigned because a signed 0xE9 would be -23 and pass the test below,
    // while here it is 233 and is caught.
    const std::uint8_t* text = static_cast<const std::uint8_t*>(in_text);
    for (std::int64_t i = 0; i < in_length; ++i)
    {
        if (text[i] >= 0x80)
        {
            return false;
        }
    }
    // Empty text ends up here too, without in_text being read, so it counts as ASCII.
    return true;
}

}  // namespace

template <int N>
void CharToCharIdentEncCvtFunctor<N>::operator()(const void* in_source, std::int64_t in_sourceLength,
                                                 void* io_target, std::int64_t& io_targetLength,
                                                 IConversionListener& io_listener) const
{
    StringTypesConversion::CharIdenticalHelper<N>(
        in_source, PrimitiveTypesConversion::GetBufferRoom(in_sourceLength), io_target, io_targetLength,
        m_capacity, m_encoding, io_listener);
}

// The copy needs both encodings to be ASCII-compatible, as one alone would leave bytes that the
// other side reads differently. The answer depends on the column and not on the value, so it is
// settled once here.
CharToFromWCharCvtFunctor::CharToFromWCharCvtFunctor(EncodingType in_sourceEncoding,
                                                     EncodingType in_targetEncoding)
    : m_sourceEncoding(in_sourceEncoding),
      m_targetEncoding(in_targetEncoding),
      m_canCopyAscii(EncodingInfo::IsAsciiCompatible(in_sourceEncoding) &&
                     EncodingInfo::IsAsciiCompatible(in_targetEncoding))
{
}

void CharToFromWCharCvtFunctor::operator()(const void* in_source, std::int64_t in_sourceLength,
                                           void* io_target, std::int64_t& io_targetLength,
                                           IConversionListener& io_listener)
{
    // The capacity is saved first because io_targetLength is also the output and is overwritten on
    // both paths below.
    const std::int64_t capacity = io_targetLength;
    const std::int64_t sourceLength = PrimitiveTypesConversion::GetBufferRoom(in_sourceLength);
    if (m_canCopyAscii && IsPureAscii(in_source, sourceLength))
    {
        // This path leaves m_converter untouched, so a column whose values are all ASCII never
        // gets a stream converter from here.
        StringTypesConversion::CopyIdenticalText(in_source, sourceLength, io_target, io_targetLength,
                                                 capacity, 1, m_targetEncoding, io_listener);
        return;
    }
    // Without room for a terminator nothing is stored, yet the value is cut,
    // an empty one too; its whole length is still counted.
    const bool hasNoRoom =
        nullptr != io_target && capacity < EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding);
    std::int64_t total = 0;
    // With a target of 2-byte units and a capacity of 1, hasNoRoom is true: a null target is
    // passed, total still receives the length, and the truncation is posted below. A caller's own
    // null target leaves hasNoRoom false, so a length query gets no such warning here.
    StringTypesConversion::ConvertCharHelper(in_source, sourceLength, m_sourceEncoding,
                                             hasNoRoom ? nullptr : io_target, capacity, m_targetEncoding,
                                             nullptr, &total, true, m_converter, io_listener);
    io_targetLength = total;
    if (hasNoRoom)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
}

AutoPtr<ISqlToCConverter> SqlToCIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                    const SqlCTypeMetadata& in_target)
{
    // The first constructor argument goes to the converter and the rest to its functor. The
    // copying functor therefore needs the length a second time as its capacity, and the
    // transcoding one does not.
    const std::int64_t length = GetSqlToCTargetLength(in_target);
    const EncodingType sourceEncoding = in_source.GetEncoding();
    const EncodingType targetEncoding = in_target.GetEncoding();
    if (sourceEncoding != targetEncoding)
    {
        return AutoPtr<ISqlToCConverter>(
            new SqlToCConverter<CharToFromWCharCvtFunctor>(length, sourceEncoding, targetEncoding));
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(sourceEncoding))
    {
        case 1:
            return AutoPtr<ISqlToCConverter>(
                new SqlToCConverter<CharToCharIdentEncCvtFunctor<1>>(length, length, sourceEncoding));
        case 2:
            return AutoPtr<ISqlToCConverter>(
                new SqlToCConverter<CharToCharIdentEncCvtFunctor<2>>(length, length, sourceEncoding));
        // Any unit size other than 1 or 2 is copied as 4-byte units.
        default:
            return AutoPtr<ISqlToCConverter>(
                new SqlToCConverter<CharToCharIdentEncCvtFunctor<4>>(length, length, sourceEncoding));
    }
}

// The header declares these seven instantiations extern, so other files rely on the definitions
// here; a new unit size needs a line in both places.
template class CharToCharIdentEncCvtFunctor<1>;
template class CharToCharIdentEncCvtFunctor<2>;
template class CharToCharIdentEncCvtFunctor<4>;
template class SqlToCConverter<CharToCharIdentEncCvtFunctor<1>>;
template class SqlToCConverter<CharToCharIdentEncCvtFunctor<2>>;
template class SqlToCConverter<CharToCharIdentEncCvtFunctor<4>>;
template class SqlToCConverter<CharToFromWCharCvtFunctor>;

}  // namespace Support
}  // namespace Orlek
