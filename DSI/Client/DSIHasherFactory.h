// Chooses the hasher of a result column from its type.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IHasher;
}

namespace DSI
{
class IColumn;

class DSIHasherFactory
{
public:
    // The caller owns the result; a column of a user data type gets none.
    static Support::IHasher* CreateHasher(const IColumn& in_column, std::uint32_t in_seed);
};

}  // namespace DSI
}  // namespace Orlek
