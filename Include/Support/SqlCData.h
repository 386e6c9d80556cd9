#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/SqlCTypeMetadata.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{

class SqlCTypeMetadataFactory;

// One application (C) value as ODBC binds it: a pointer into the application's
// memory, an offset and lengths, and the cell's own metadata. On cache lines of
// its own, as SqlData: every read of a cell writes its lengths.
class alignas(64) SqlCData
{
public:
    SqlCData(SqlCTypeMetadataFactory* in_factory, int16_t in_cType);
    ~SqlCData();

    SqlCData(const SqlCData&) = delete;
    SqlCData& operator=(const SqlCData&) = delete;

    // Re-targets the cell: no buffer, not null, no offset; the data length stays.
    void SetSqlCType(int16_t in_cType);

    void DetachBuffer() { m_buffer = nullptr; }

    SqlCTypeMetadata* GetMetadata() const { return m_metadata.Get(); }
    uint8_t* GetBuffer() const { return m_buffer; }
    void SetBuffer(uint8_t* in_buffer) { m_buffer = in_buffer; }
    int64_t GetDataLength() const { return m_dataLength; }
    void SetDataLength(int64_t in_length) { m_dataLength = in_length; }
    int64_t GetOffset() const { return m_offset; }
    void SetOffset(int64_t in_offset) { m_offset = in_offset; }
    int64_t GetConvertedLength() const { return m_convertedLength; }
    void SetConvertedLength(int64_t in_length) { m_convertedLength = in_length; }
    bool IsNull() const { return m_isNull; }
    void SetNull(bool in_isNull) { m_isNull = in_isNull; }
    bool HasBuffer() const { return m_hasBuffer; }
    void SetHasBuffer(bool in_hasBuffer) { m_hasBuffer = in_hasBuffer; }

private:
    AutoPtr<SqlCTypeMetadata> m_metadata;
    uint8_t* m_buffer;
    int64_t m_dataLength;
    int64_t m_offset;
    int64_t m_convertedLength;
    bool m_isNull;
    bool m_hasBuffer;
    SqlCTypeMetadataFactory* m_factory;
};

// Recycles C value cells and their metadata: the last released cell is handed
// out first. Get and Release may be called from several threads.
class SqlCDataPool
{
public:
    // Binds the pool to the process-wide C type metadata factory.
    SqlCDataPool();
    explicit SqlCDataPool(SqlCTypeMetadataFactory* in_factory);
    ~SqlCDataPool();

    SqlCDataPool(const SqlCDataPool&) = delete;
    SqlCDataPool& operator=(const SqlCDataPool&) = delete;

    AutoPtr<SqlCData> Get(int16_t in_cType);
    // Takes the cell back for a later Get; never throws.
    void Release(AutoPtr<SqlCData>& io_data);

    // The process-wide pool, created by the data-store layer at start-up.
    static SqlCDataPool* s_poolInstance;

private:
    std::vector<SqlCData*> m_freeCells;
    CriticalSection m_lock{LockRank::C_DATA};
    SqlCTypeMetadataFactory* m_factory;
};

}  // namespace Support
}  // namespace Orlek
