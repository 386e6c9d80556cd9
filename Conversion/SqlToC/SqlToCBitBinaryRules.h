// The rules of the cells from BIT, the binary types and GUID to the C types they reach.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The wide text of these rows is in the driver manager's encoding as it is
// when the converter is built, whatever the descriptor record names.

// One byte: the texts read every byte but 0 as 1, the numbers take its value,
// C NUMERIC is always precision 1, scale 0. Multi-field intervals take no
// bit (22015).
class BitToCRule
{
public:
    BitToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
               const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    void ConvertToText(std::uint8_t in_bit, void* io_target, std::int64_t& io_targetLength,
                       IConversionListener& io_listener) const;

    TDWType m_targetType;
    NumberTargetKind m_kind;
    EncodingType m_encoding;
    std::uint64_t m_leadingPrecision;
};

// Bytes as hexadecimal text, or copied into C BINARY; cuts are 01004.
class BinaryToCRule
{
public:
    BinaryToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                  const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    TDWType m_targetType;
    EncodingType m_encoding;
};

// A GUID whole or not at all: a buffer too short is 22003 with nothing
// written and its length reported.
class GuidToCRule
{
public:
    GuidToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    TDWType m_targetType;
    EncodingType m_encoding;
};

#define SQLTOC_BIT_BINARY_RULE(sqlType, rule) \
    template <TDWType D>                      \
    struct SqlToCRuleSelector<sqlType, D>     \
    {                                         \
        typedef rule Type;                    \
    };
SQLTOC_BIT_BINARY_RULE(TDW_SQL_BIT, BitToCRule)
SQLTOC_BIT_BINARY_RULE(TDW_SQL_BINARY, BinaryToCRule)
SQLTOC_BIT_BINARY_RULE(TDW_SQL_VARBINARY, BinaryToCRule)
SQLTOC_BIT_BINARY_RULE(TDW_SQL_LONGVARBINARY, BinaryToCRule)
SQLTOC_BIT_BINARY_RULE(TDW_SQL_GUID, GuidToCRule)
#undef SQLTOC_BIT_BINARY_RULE

extern template class SqlToCConverter<BitToCRule>;
extern template class SqlToCConverter<BinaryToCRule>;
extern template class SqlToCConverter<GuidToCRule>;

}  // namespace Support
}  // namespace Orlek
