// The implementation parameter descriptor: the SQL side of every parameter, described by the application or
// the data source.
#pragma once

#include "DSI/IParameters.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"

#include <memory>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IQueryExecutor;
}  // namespace DSI

namespace ODBC
{

class ExecuteParamSource;
class PushParamSource;
class Statement;

// Record 0 stays empty: there is no bookmark parameter. The data source
// describes parameters through it while a prepared query is populated, and
// revises what the application described before an execution.
class ImplParamDescriptor : public Descriptor, public DSI::IParameterManager, public DSI::IParameterModifier
{
public:
    ImplParamDescriptor(void* in_handle, Support::ILogger* in_log, Statement* in_statement);

    bool IsOfAsynchronousRun() override;
    bool IsImplementation() const override { return true; }
    ~ImplParamDescriptor() override;

    void GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber, std::int16_t in_fieldId,
                  void* out_value, std::int32_t in_bufferLength, std::int32_t* out_length,
                  bool in_isLengthInChars) override;
    void SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                  std::int32_t in_bufferLength) override;
    bool DynamicHasRecord(std::uint16_t in_recNumber) override;
    void DropRecord(std::uint16_t in_recNumber) override;
    void SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                      std::int32_t in_bufferLength) override;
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

    DSI::IParameterSource* RegisterParameter(std::uint16_t in_parameterNumber) override;
    DSI::IParameterSource* GetParameter(std::uint16_t in_parameterNumber) override;

    // 07009 past the end: an IPD read is an error there, not SQL_NO_DATA.
    ImplParamDescriptorRecord* GetRecordOrDefault(std::uint16_t in_recNumber);
    ImplParamDescriptorRecord* FindOrCreateRecord(std::uint16_t in_recNumber);
    // Null for an empty slot or past the end.
    ImplParamDescriptorRecord* FindRecord(std::uint16_t in_recNumber);
    void DropRecords();
    void CheckSequentialRecords(std::uint16_t in_count);
    void PopulateParameters(DSI::IQueryExecutor* in_executor);
    // Owned by the caller; the record must exist.
    ExecuteParamSource* MakeNewExecuteParamSource(std::uint16_t in_recNumber, bool in_isInput);
    PushParamSource* MakeNewPushParamSource(std::uint16_t in_recNumber);
    void UpdateParameters(DSI::IQueryExecutor* in_executor);

    Statement& GetStatement() { return m_statement; }

private:
    bool IsOfTaskBeside() override;
    bool HasRecordSlot(std::uint16_t in_recNumber) const { return in_recNumber < m_records.size(); }
    void RejectBookmark(std::uint16_t in_recNumber) const;
    bool IsCustomField(std::uint16_t in_recNumber, std::int16_t in_fieldId);
    DSI::IParameterSource* AddSource(ImplParamDescriptorRecord* in_record);
    void FinishParameters();
    // The copy's work on an emptied descriptor; CopyDesc puts the old records back when it throws.
    void CopyRecordsFrom(Descriptor* in_source);
    void CopyOptionalField(Descriptor* in_source, std::uint16_t in_recNumber, std::int16_t in_fieldId);
    void CopyName(Descriptor* in_source, std::uint16_t in_recNumber);

    std::vector<std::unique_ptr<ImplParamDescriptorRecord>> m_records;
    ImplParamDescriptorRecord m_defaultRecord;
    bool m_isPopulating;
    std::vector<std::unique_ptr<DSI::IParameterSource>> m_parameterSources;
    Statement& m_statement;
};

}  // namespace ODBC
}  // namespace Orlek
