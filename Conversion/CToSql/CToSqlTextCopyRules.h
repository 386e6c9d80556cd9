// The rules of the cells from narrow or wide text to the SQL character types.
#pragma once

#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IWStreamConverter.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The byte capacity of a character column: its size in characters times the
// bytes the longest code point takes in its encoding. A column of declared
// size 0 has no declared size: its capacity has no bound.
std::uint64_t CharacterColumnCapacity(const SqlTypeMetadata& in_sqlMetadata);

// The encoding of the application's text in a character cell.
EncodingType ApplicationTextEncoding(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

// Text copied unchanged between two buffers of the same encoding.
class IdenticalTextRule
{
public:
    IdenticalTextRule(const SqlTypeMetadata& in_sqlMetadata, std::uint8_t in_unitSize);

    // Only what the text needs: a long column does not make every value large.
    std::uint64_t GetCapacity(std::int64_t in_sourceLength) const;

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    std::uint64_t GetByteCapacity() const { return m_capacity; }

private:
    std::uint64_t m_capacity;
    EncodingType m_encoding;
    std::uint8_t m_unitSize;
};

// N: the bytes of one code unit of the shared encoding (1, 2 or 4).
template <int N>
class CToSqlIdentEncodingFunctor : public IdenticalTextRule
{
public:
    CToSqlIdentEncodingFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMetadata)
        : IdenticalTextRule(in_sqlMetadata, N)
    {
    }
};

// Text transcoded from the application's encoding into the column's.
class CToSqlDiffEncodingFunctor
{
public:
    CToSqlDiffEncodingFunctor(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    // The most the converted text can take, bounded by the column, and one
    // code unit more for the terminator the stream converter writes.
    std::uint64_t GetCapacity(std::int64_t in_sourceLength) const;

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    std::uint64_t GetByteCapacity() const { return m_capacity; }
    const IWStreamConverter* GetStreamConverter() const { return m_converter.Get(); }

private:
    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
    std::uint64_t m_capacity;
    AutoPtr<IWStreamConverter> m_converter;
};

extern template class CToSqlConverter<CToSqlIdentEncodingFunctor<1>>;
extern template class CToSqlConverter<CToSqlIdentEncodingFunctor<2>>;
extern template class CToSqlConverter<CToSqlIdentEncodingFunctor<4>>;
extern template class CToSqlConverter<CToSqlDiffEncodingFunctor>;

}  // namespace Support
}  // namespace Orlek
