#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
class MurmurHashUtility
{
public:
    // The first 64-bit word of MurmurHash3_x64_128; a null pointer gives the seed.
    static std::uint64_t Hash(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed);
};

}  // namespace Support
}  // namespace Orlek
