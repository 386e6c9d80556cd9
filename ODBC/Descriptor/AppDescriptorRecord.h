// One record of an application descriptor: a C type and the application's buffers.
#pragma once

#include "ODBC/Descriptor/DescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/SqlCData.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IWarningListener;
}  // namespace Support

namespace ODBC
{

class AppDescriptor;

// The C type and buffer geometry live in a C value cell that the converters
// read and write directly; the cell comes from and returns to the DSI
// connection's pool.
class AppDescriptorRecord : public DescriptorRecord
{
public:
    AppDescriptorRecord(DSI::IConnection& in_connection, AppDescriptor* in_owner, std::uint16_t in_recNumber);
    ~AppDescriptorRecord() override;

    bool IsLegalGeneralType(std::int16_t in_type) override;
    bool SetConciseType(std::int16_t in_conciseType) override;

    // in_value points at a value of the field's width; pointer fields are in_value itself.
    void SetField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* in_value,
                  std::int32_t in_bufferLength);
    void GetField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* out_value,
                  std::int32_t in_bufferLength, std::int32_t* out_length, bool in_isLengthInChars);
    void SetCustomField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* in_value,
                        std::int32_t in_bufferLength);
    void GetCustomField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* out_value,
                        std::int32_t in_bufferLength, std::int32_t* out_length, bool in_isLengthInChars);

    static bool IsSupportedField(std::int16_t in_fieldId);

    // Positions the record on a 1-based row of the application's arrays.
    void SetOffset(std::uint64_t in_row, std::uint64_t in_bindType, std::int64_t in_bindOffset);

    Support::SqlCData* GetData() const { return m_data.Get(); }
    std::int64_t* GetIndicatorPtr() const { return m_indicatorPtr; }
    std::int64_t* GetOctetLengthPtr() const { return m_octetLengthPtr; }
    std::int64_t GetRowOffset() const { return m_rowOffset; }
    void SetRowOffset(std::int64_t in_rowOffset) { m_rowOffset = in_rowOffset; }
    // This row's length or indicator value; null when the pointer is not set. Asked for every
    // bound cell, so they are inline.
    std::int64_t* GetRowIndicator() const { return AtRow(m_indicatorPtr); }
    std::int64_t* GetRowOctetLength() const { return AtRow(m_octetLengthPtr); }
    std::int64_t GetLengthStep() const { return m_lengthStep; }
    void SetLengthStep(std::int64_t in_step) { m_lengthStep = in_step; }
    std::int64_t GetDataStep() const { return m_dataStep; }
    void SetDataStep(std::int64_t in_step) { m_dataStep = in_step; }
    std::uint16_t GetRecordNumber() const { return m_recNumber; }
    bool IsBound() const { return nullptr != m_data->GetBuffer(); }

private:
    std::int64_t* AtRow(std::int64_t* in_pointer) const
    {
        return (nullptr == in_pointer)
                   ? nullptr
                   : reinterpret_cast<std::int64_t*>(reinterpret_cast<std::uint8_t*>(in_pointer) + m_rowOffset);
    }
    void CountChange(bool in_isChanged);
    // A cursor fetches into the records that have a buffer: one that gained or lost its buffer is a
    // change of the descriptor's generation, though no converter changes.
    void CountBindingChange(bool in_wasBound);
    void Unbind() { m_data->SetBuffer(nullptr); }
    bool SetNumericField(std::int16_t in_fieldId, void* in_value);

    Support::AutoPtr<Support::SqlCData> m_data;
    std::int64_t* m_indicatorPtr;
    std::int64_t* m_octetLengthPtr;
    std::int64_t m_rowOffset;
    std::int64_t m_lengthStep;
    std::int64_t m_dataStep;
    AppDescriptor* m_owner;
    std::uint16_t m_recNumber;
};

}  // namespace ODBC
}  // namespace Orlek
