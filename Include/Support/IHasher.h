// The hash of one value as it lies in its value buffer, with a caller's seed.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Made per request and owned by the requester; meant for one user at a time.
class IHasher
{
public:
    virtual ~IHasher() {}

    // The whole 64-bit hash word; the length is in bytes.
    virtual std::uint64_t Hash(const void* in_data, std::uint32_t in_length) = 0;

    // Every following hash uses this seed.
    virtual void Seed(std::uint32_t in_seed) = 0;
};

}  // namespace Support
}  // namespace Orlek
