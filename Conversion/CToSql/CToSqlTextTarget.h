// The room of the character values that the non-text rules produce.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

class SqlTypeMetadata;

// The bytes a character target may take: at most in_narrowLimit characters in
// a narrow column, in_wideLimit code units of its encoding in a wide one, and
// never more than the column's declared length.
std::uint64_t CToSqlTextCapacity(const SqlTypeMetadata& in_sqlMetadata, std::uint64_t in_narrowLimit,
                                 std::uint64_t in_wideLimit);

// The same with one limit for both kinds of column.
inline std::uint64_t CToSqlTextCapacity(const SqlTypeMetadata& in_sqlMetadata, std::uint64_t in_limit)
{
    return CToSqlTextCapacity(in_sqlMetadata, in_limit, in_limit);
}

}  // namespace Support
}  // namespace Orlek
