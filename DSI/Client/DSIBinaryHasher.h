// Hashers over raw bytes, with or without the trailing blanks of a text.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IHasher.h"
#include "Support/RightTrimmer.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Hashes the given bytes with the given length; the base of every column hasher.
class DSIBinaryHasher : public Support::IHasher
{
public:
    DSIBinaryHasher() : m_seed(0) {}

    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;

    void Seed(std::uint32_t in_seed) override { m_seed = in_seed; }

protected:
    std::uint32_t m_seed;
};

// Hashes a text without its trailing blanks and tabs, so that texts the binary
// collation calls equal hash equally.
class DSIBinaryHasherWithRightTrimmer : public DSIBinaryHasher
{
public:
    // ENC_INVALID is a programming error.
    explicit DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding);

    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;

private:
    Support::AutoPtr<Support::RightTrimmer> m_trimmer;
};

}  // namespace DSI
}  // namespace Orlek
