// The rule of the cells from application bytes (SQL_C_BINARY) to every SQL type.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The bytes pass unchanged into character and binary values, and into a
// fixed-size value only as its exact byte image.
class BinaryToSqlRule
{
public:
    BinaryToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    // Character and binary targets: the column's capacity, but never more
    // than the bytes given; fixed-size targets: the value size.
    std::uint64_t GetCapacity(std::int64_t in_sourceLength) const;

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    // The bytes a fixed-size target takes as its image: the value size, but
    // 10 for TIME, whose image has no padding.
    std::uint32_t GetImageLength() const;

private:
    TDWType m_targetType;
    // Bytes a character or binary value may hold; unused for fixed-size targets.
    std::uint64_t m_capacity;
    std::uint32_t m_valueSize;
};

template <TDWType S>
struct CToSqlRuleSelector<TDW_C_BINARY, S>
{
    typedef BinaryToSqlRule Type;
};

extern template class CToSqlConverter<BinaryToSqlRule>;

}  // namespace Support
}  // namespace Orlek
