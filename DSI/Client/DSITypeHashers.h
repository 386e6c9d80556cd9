// Hashers of typed values: integers, exact numerics and the fixed-length value records.
#pragma once

#include "DSI/Client/DSIBinaryHasher.h"
#include "Support/MurmurHashUtility.h"
#include "Support/TDWExactNumericType.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Hashes exactly t_size bytes, so a value buffer can be passed with any length.
template <std::uint32_t t_size>
class IntegerTypeHasher : public DSIBinaryHasher
{
public:
    std::uint64_t Hash(const void* in_data, std::uint32_t /*in_length*/) override
    {
        return Support::MurmurHashUtility::Hash(in_data, t_size, m_seed);
    }
};

// Hashes the canonical key of an exact numeric value, so equal values hash equally.
class ExactNumericHasher : public DSIBinaryHasher
{
public:
    // A null pointer gives the seed itself.
    std::uint64_t Hash(const void* in_data, std::uint32_t /*in_length*/) override
    {
        if (nullptr == in_data)
        {
            return m_seed;
        }
        return static_cast<const Support::TDWExactNumericType*>(in_data)->Hash(m_seed);
    }
};

// Hashes the bytes of a value record that carry its value, as the record type decides.
template <typename T>
class FixedLenTypeHasher : public DSIBinaryHasher
{
public:
    std::uint64_t Hash(const void* in_data, std::uint32_t /*in_length*/) override
    {
        if (nullptr == in_data)
        {
            return m_seed;
        }
        const T* record = static_cast<const T*>(in_data);
        return record->Hash(static_cast<const std::uint8_t*>(in_data), m_seed);
    }
};

}  // namespace DSI
}  // namespace Orlek
