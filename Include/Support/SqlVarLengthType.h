// Character and binary values in a buffer the value owns or one attached to it.
#pragma once

#include "Support/SqlData.h"

namespace Orlek
{
namespace Support
{

// A character or binary value in a buffer the object owns. The buffer grows by
// doubling and is kept between values; growing discards the old content, so
// callers set the length first and write the bytes afterwards.
class SqlVarLengthOwnedType : public SqlData
{
public:
    static const uint64_t MAX_INITIAL_CAPACITY = 256;
    static const uint64_t MAX_DOUBLING_LENGTH = 65535;

    explicit SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata);
    virtual ~SqlVarLengthOwnedType();

    virtual void* GetBuffer() override { return m_buffer; }
    virtual void SetLength(uint32_t in_length) override;
    virtual void AttachBuffer(uint8_t* in_buffer, uint32_t in_length) override;

    uint64_t GetCapacity() const { return m_capacity; }

private:
    uint64_t m_capacity;
    uint8_t* m_buffer;
};

// A character or binary value in a caller's memory that the object only points to.
class SqlVarLengthAttachedType : public SqlData
{
public:
    explicit SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata);
    virtual ~SqlVarLengthAttachedType();

    virtual void* GetBuffer() override { return m_buffer; }
    virtual void SetLength(uint32_t in_length) override;
    virtual void AttachBuffer(uint8_t* in_buffer, uint32_t in_length) override;

private:
    uint8_t* m_buffer;
};

}  // namespace Support
}  // namespace Orlek
