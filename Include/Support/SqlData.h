#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

class SqlTypeMetadata;

// One SQL value with the metadata that describes it. The metadata is not owned
// and must outlive the value. On cache lines of its own: a column's value is
// written on every read of a cell, and the values of two statements read on
// two threads must not share a line.
class alignas(64) SqlData
{
public:
    explicit SqlData(SqlTypeMetadata* in_metadata);
    virtual ~SqlData();

    SqlData(const SqlData&) = delete;
    SqlData& operator=(const SqlData&) = delete;

    virtual void* GetBuffer() = 0;
    const void* GetBuffer() const { return const_cast<SqlData*>(this)->GetBuffer(); }

    // Fixed-length values keep their length.
    virtual void SetLength(uint32_t in_length);
    // Only attached buffers accept a caller's memory.
    virtual void AttachBuffer(uint8_t* in_buffer, uint32_t in_length);

    SqlTypeMetadata* GetMetadata() const { return m_metadata; }
    uint32_t GetLength() const { return m_length; }
    int64_t GetConvertedLength() const { return m_convertedLength; }
    void SetConvertedLength(int64_t in_length) { m_convertedLength = in_length; }
    bool IsNull() const { return m_isNull; }
    void SetNull(bool in_isNull) { m_isNull = in_isNull; }

protected:
    void StoreLength(uint32_t in_length) { m_length = in_length; }

private:
    SqlTypeMetadata* m_metadata;
    uint32_t m_length;
    int64_t m_convertedLength;
    bool m_isNull;
};

}  // namespace Support
}  // namespace Orlek
