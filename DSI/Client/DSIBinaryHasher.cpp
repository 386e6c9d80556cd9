// Hashers over raw bytes, with or without the trailing blanks of a text.
#include "DSI/Client/DSIBinaryHasher.h"

#include "Support/MurmurHashUtility.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

std::uint64_t DSIBinaryHasher::Hash(const void* in_data, std::uint32_t in_length)
{
    // The result depends on the seed as well as the bytes, so hashes are comparable only between
    // hashers seeded alike.
    return Support::MurmurHashUtility::Hash(in_data, in_length, m_seed);
}

namespace
{

// Returns its argument so that the check can run inside the initializer list, before the trimmer
// is created.
Support::EncodingType CheckedEncoding(Support::EncodingType in_encoding)
{
    if (Support::ENC_INVALID == in_encoding)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "in_encoding != ENC_INVALID");
    }
    return in_encoding;
}

}  // namespace

DSIBinaryHasherWithRightTrimmer::DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding)
    : m_trimmer(Support::RightTrimmer::CreateRightTrimmer(CheckedEncoding(in_encoding)))
{
}

std::uint64_t DSIBinaryHasherWithRightTrimmer::Hash(const void* in_data, std::uint32_t in_length)
{
    // Null data bypasses the trimmer, which would have to read the bytes, and goes to the base
    // hash with its length unchanged.
    if (nullptr == in_data)
    {
        return DSIBinaryHasher::Hash(in_data, in_length);
    }
    const Support::RightTrimmer::TrimmedView trimmed =
        m_trimmer->RightTrim(static_cast<const std::uint8_t*>(in_data), in_length);
    // Hashes the trimmed length as well, so the removed blanks leave no trace.
    return DSIBinaryHasher::Hash(trimmed.m_data, trimmed.m_length);
}

}  // namespace DSI
}  // namespace Orlek
