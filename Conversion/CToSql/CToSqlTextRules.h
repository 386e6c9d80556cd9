// The rule of the cells from narrow or wide text to the non-character SQL types.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Parses the parameter's text into the SQL value, in error mode: a cut
// fraction or time part fails the parameter. Wide text is first narrowed to
// one byte per code unit.
class TextToSqlRule
{
public:
    TextToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    // The value size of a fixed-size target; for a binary one the smaller of
    // the column length and the bytes the hexadecimal text can give.
    std::uint64_t GetCapacity(std::int64_t in_sourceLength) const;

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    TDWType GetTargetType() const { return m_targetType; }

private:
    void ParseNarrow(const char* in_text, std::int64_t in_length, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener) const;

    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_sourceEncoding;
    std::int16_t m_precision;
    std::int16_t m_scale;
    std::uint64_t m_sqlLength;
};

template <TDWType S>
struct CToSqlRuleSelector<TDW_C_CHAR, S>
{
    typedef TextToSqlRule Type;
};

template <TDWType S>
struct CToSqlRuleSelector<TDW_C_WCHAR, S>
{
    typedef TextToSqlRule Type;
};

extern template class CToSqlConverter<TextToSqlRule>;

}  // namespace Support
}  // namespace Orlek
