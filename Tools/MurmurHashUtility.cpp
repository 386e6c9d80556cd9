/*
 * Hashes a byte range to 64 bits with the x64 128-bit form of MurmurHash3, returning the first
 * half of its result. Full 16-byte blocks feed two lanes that mix into each other, the remaining 0
 * to 15 bytes are folded in next, and the length and a final mix finish the value. Bytes are read
 * as little-endian, so the result doesn't depend on the host's byte order.
 */
#include "Support/MurmurHashUtility.h"

#include <cstring>

namespace
{
// in_bits must stay between 1 and 63, since a shift by 64 is undefined.
inline std::uint64_t Rotl64(std::uint64_t in_value, int in_bits)
{
    return (in_value << in_bits) | (in_value >> (64 - in_bits));
}

inline std::uint64_t Fmix64(std::uint64_t in_key)
{
    in_key ^= in_key >> 33;
    in_key *= 0xff51afd7ed558ccdULL;
    in_key ^= in_key >> 33;
    in_key *= 0xc4ceb9fe1a85ec53ULL;
    in_key ^= in_key >> 33;
    return in_key;
}

// Little-endian read that does not depend on the address's alignment.
inline std::uint64_t ReadLittleEndian64(const unsigned char* in_bytes)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | in_bytes[i];
    }
    return value;
}
}  // namespace

namespace Orlek
{
namespace Support
{
std::uint64_t MurmurHashUtility::Hash(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed)
{
    // Null data yields the bare seed, whatever the length says.
    if (nullptr == in_data)
    {
        return in_seed;
    }
    const unsigned char* data = static_cast<const unsigned char*>(in_data);
    const std::uint32_t blockCount = in_length / 16;
    std::uint64_t h1 = in_seed;
    std::uint64_t h2 = in_seed;
    const std::uint64_t c1 = 0x87c37b91114253d5ULL;
    const std::uint64_t c2 = 0x4cf5ad432745937fULL;

    for (std::uint32_t i = 0; i < blockCount; ++i)
    {
        std::uint64_t k1 = ReadLittleEndian64(data + i * 16);
        std::uint64_t k2 = ReadLittleEndian64(data + i * 16 + 8);

        k1 *= c1;
        k1 = Rotl64(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = Rotl64(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;

        k2 *= c2;
        k2 = Rotl64(k2, 33);
        k2 *= c1;
        h2 ^= k2;
        h2 = Rotl64(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }

    const unsigned char* tail = data + blockCount * 16;
    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;
    // A length of 27 leaves 11 bytes: tail bytes 8 to 10 go to k2 and bytes 0 to 7 to k1. With 8
    // or fewer, the k2 step is skipped.
    const std::uint32_t rest = in_length & 15;
    for (std::uint32_t i = rest; i > 8; --i)
    {
        k2 ^= static_cast<std::uint64_t>(tail[i - 1]) << ((i - 9) * 8);
    }
    if (rest > 8)
    {
        k2 *= c2;
        k2 = Rotl64(k2, 33);
        k2 *= c1;
        h2 ^= k2;
    }
    for (std::uint32_t i = rest < 8 ? rest : 8; i > 0; --i)
    {
        k1 ^= static_cast<std::uint64_t>(tail[i - 1]) << ((i - 1) * 8);
    }
    if (rest > 0)
    {
        k1 *= c1;
        k1 = Rotl64(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }

    h1 ^= in_length;
    h2 ^= in_length;
    // The lanes are added together before and after the final mix, so the returned h1 depends on
    // both.
    h1 += h2;
    h2 += h1;
    h1 = Fmix64(h1);
    h2 = Fmix64(h2);
    h1 += h2;
    return h1;
}

}  // namespace Support
}  // namespace Orlek
