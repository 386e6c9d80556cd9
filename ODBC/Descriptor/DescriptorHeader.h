// The header fields every descriptor holds.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Not locked by itself: the owning descriptor's lock covers it. The bind type
// is kept 64 bits wide although applications exchange it as 32 bits.
class DescriptorHeader
{
public:
    DescriptorHeader();

    // in_value points at the field's value; pointer fields are in_value itself.
    void SetField(std::int16_t in_fieldId, void* in_value);
    // Null outputs are skipped.
    void GetField(std::int16_t in_fieldId, void* out_value, std::int32_t* out_length) const;

    std::int16_t GetCount() const { return m_count; }
    void SetCount(std::int16_t in_count) { m_count = in_count; }
    std::int16_t GetAllocType() const { return m_allocType; }
    void SetAllocType(std::int16_t in_allocType) { m_allocType = in_allocType; }
    std::uint64_t GetArraySize() const { return m_arraySize; }
    void SetArraySize(std::uint64_t in_size) { m_arraySize = in_size; }
    void* GetArrayStatusPtr() const { return m_arrayStatusPtr; }
    void* GetBindOffsetPtr() const { return m_bindOffsetPtr; }
    std::uint64_t GetBindType() const { return m_bindType; }
    void* GetRowsProcessedPtr() const { return m_rowsProcessedPtr; }

private:
    std::int16_t m_allocType;
    void* m_arrayStatusPtr;
    std::int16_t m_count;
    std::uint64_t m_arraySize;
    void* m_bindOffsetPtr;
    std::uint64_t m_bindType;
    void* m_rowsProcessedPtr;
};

}  // namespace ODBC
}  // namespace Orlek
