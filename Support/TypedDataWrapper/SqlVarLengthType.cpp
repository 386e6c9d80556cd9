/*
 * Holds variable-length values in two ways: one type allocates its own buffer, grows it on demand
 * and frees it, while the other only points at memory handed to it. Each throws an
 * invalid-operation error for the call that belongs to the other. The constructors assert that the
 * buffer ownership named in the metadata matches the type, so the two must be chosen together.
 */
#include "Support/SqlVarLengthType.h"

#include "Support/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <new>

namespace Orlek
{
namespace Support
{

SqlVarLengthOwnedType::SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata)
    : SqlData(in_metadata), m_capacity(0), m_buffer(nullptr)
{
    ORLEK_TDW_ASSERT(TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership());
    const uint64_t length = in_metadata->GetLengthOrIntervalPrecision();
    m_capacity = length < MAX_INITIAL_CAPACITY ? length : MAX_INITIAL_CAPACITY;
    // The buffer exists even at capacity 0.
    m_buffer = new uint8_t[m_capacity > 0 ? m_capacity : 1];
}

SqlVarLengthOwnedType::~SqlVarLengthOwnedType()
{
    delete[] m_buffer;
}

// Growing does not carry the old bytes over, so the value has to be written after this call.
void SqlVarLengthOwnedType::SetLength(uint32_t in_length)
{
    if (m_buffer && m_capacity >= in_length)
    {
        StoreLength(in_length);
        return;
    }
    uint64_t capacity = in_length;
    // Doubling starts from the current capacity: 100 becomes 400 for a request of 300. Longer
    // requests get exactly their own length.
    if (in_length <= MAX_DOUBLING_LENGTH)
    {
        capacity = m_capacity > 0 ? m_capacity : 1;
        while (capacity < in_length)
        {
            capacity *= 2;
        }
    }
    // Allocate before touching anything, so that a failure leaves the value as it was.
    uint8_t* buffer = new (std::nothrow) uint8_t[capacity];
    if (nullptr == buffer)
    {
        TDWErrors::ThrowSupport(SI_ERR_OUT_OF_MEMORY);
    }
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = capacity;
    StoreLength(in_length);
}

void SqlVarLengthOwnedType::AttachBuffer(uint8_t*, uint32_t)
{
    TDWErrors::ThrowInvalidOperation("AttachBuffer", __FILE__, __LINE__);
}

SqlVarLengthAttachedType::SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata)
    : SqlData(in_metadata), m_buffer(nullptr)
{
    ORLEK_TDW_ASSERT(TDW_BUFFER_ATTACHED == in_metadata->GetBufferOwnership());
}

SqlVarLengthAttachedType::~SqlVarLengthAttachedType() {}

void SqlVarLengthAttachedType::SetLength(uint32_t)
{
    TDWErrors::ThrowInvalidOperation("SetLength", __FILE__, __LINE__);
}

void SqlVarLengthAttachedType::AttachBuffer(uint8_t* in_buffer, uint32_t in_length)
{
    // The memory stays the caller's: the destructor does not free it, so it must outlive its use
    // here.
    m_buffer = in_buffer;
    StoreLength(in_length);
}

}  // namespace Support
}  // namespace Orlek
