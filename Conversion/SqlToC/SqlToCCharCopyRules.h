// The rules of the cells from character SQL types to C CHAR and C WCHAR.
#pragma once

#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IWStreamConverter.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Source and target share an encoding of N-byte code units: a block copy, cut
// to the capacity with 01004. The whole source length is reported, so that
// SQLGetData in parts knows what is left. A negative source length other than
// the bulk sentinels counts as its magnitude in both text rules.
template <int N>
class CharToCharIdentEncCvtFunctor
{
public:
    CharToCharIdentEncCvtFunctor(std::int64_t in_capacity, EncodingType in_encoding)
        : m_capacity(in_capacity), m_encoding(in_encoding)
    {
    }

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

    std::int64_t GetCapacity() const { return m_capacity; }

private:
    std::int64_t m_capacity;
    EncodingType m_encoding;
};

// Source and target differ in encoding: the text is transcoded by a stream
// converter made on the first value and kept for every later one; the whole
// converted length is reported. Pure ASCII text between two ASCII-compatible
// encodings is the same bytes on both sides and is copied without it.
class CharToFromWCharCvtFunctor
{
public:
    CharToFromWCharCvtFunctor(EncodingType in_sourceEncoding, EncodingType in_targetEncoding);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    bool HasStreamConverter() const { return !m_converter.IsNull(); }
    const IWStreamConverter* GetStreamConverter() const { return m_converter.Get(); }
    EncodingType GetSourceEncoding() const { return m_sourceEncoding; }
    EncodingType GetTargetEncoding() const { return m_targetEncoding; }

private:
    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
    bool m_canCopyAscii;
    AutoPtr<IWStreamConverter> m_converter;
};

extern template class CharToCharIdentEncCvtFunctor<1>;
extern template class CharToCharIdentEncCvtFunctor<2>;
extern template class CharToCharIdentEncCvtFunctor<4>;
extern template class SqlToCConverter<CharToCharIdentEncCvtFunctor<1>>;
extern template class SqlToCConverter<CharToCharIdentEncCvtFunctor<2>>;
extern template class SqlToCConverter<CharToCharIdentEncCvtFunctor<4>>;
extern template class SqlToCConverter<CharToFromWCharCvtFunctor>;

}  // namespace Support
}  // namespace Orlek
