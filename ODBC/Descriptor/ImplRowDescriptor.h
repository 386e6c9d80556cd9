// The implementation row descriptor: the current result's columns, read field by field on demand.
#pragma once

#include "ODBC/Descriptor/Descriptor.h"

namespace Orlek
{
namespace DSI
{
class IColumn;
class IColumns;
}  // namespace DSI

namespace ODBC
{

class Statement;

// Keeps no records: every field is computed from the DSI column it
// describes. The column list belongs to the executor or result and must stay
// valid while it is installed; the statement's lock guards it.
class ImplRowDescriptor : public Descriptor
{
public:
    ImplRowDescriptor(void* in_handle, Support::ILogger* in_log, Statement* in_statement);

    bool IsOfAsynchronousRun() override;
    bool IsImplementation() const override { return true; }
    Support::CriticalSection* GetStatementLock() override;

    void GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber, std::int16_t in_fieldId,
                  void* out_value, std::int32_t in_bufferLength, std::int32_t* out_length,
                  bool in_isLengthInChars) override;
    void SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                  std::int32_t in_bufferLength) override;
    bool DynamicHasRecord(std::uint16_t in_recNumber) override { return HasRecord(in_recNumber); }
    void CopyDesc(Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber, SQLWCHAR* out_name,
                   std::int16_t in_bufferLength, std::int16_t* out_nameLength, std::int16_t* out_type,
                   std::int16_t* out_subType, std::int64_t* out_length, std::int16_t* out_precision,
                   std::int16_t* out_scale, std::int16_t* out_nullable) override;
    void SetRecord(std::uint16_t in_recNumber, std::int16_t in_type, std::int16_t in_subType,
                   std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale, void* in_data,
                   std::int64_t* in_stringLength, std::int64_t* in_indicator) override;
    void RejectReadOnlyField(std::int16_t in_fieldId) override;
    bool IsSupportedHeaderField(std::int16_t in_fieldId) override;

    // A null list describes a result without columns.
    void PopulateRecords(DSI::IColumns* in_columns);
    void Reset();
    bool IsPopulated() const { return m_isPopulated; }
    bool HasRecord(std::uint16_t in_recNumber) const;
    // SQL_NO_DATA beyond the column count.
    DSI::IColumn* GetColumn(std::uint16_t in_recNumber);
    void GetRecordField(Support::IWarningListener* in_warnings, DSI::IColumn* in_column,
                        std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                        std::int32_t* out_length, bool in_isLengthInChars);

private:
    bool IsOfTaskBeside() override;
    void CheckPopulated() const;
    void CheckRecordNumber(std::uint16_t in_recNumber);
    std::int64_t GetTransferOctetLength(DSI::IColumn& in_column);

    DSI::IColumns* m_columns;
    bool m_isPopulated;
    Statement* m_statement;
};

}  // namespace ODBC
}  // namespace Orlek
