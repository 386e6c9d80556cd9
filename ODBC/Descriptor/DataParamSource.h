// Parameter sources that carry a value: the ones an execution reads and writes, and one pushed chunk.
#pragma once

#include "ODBC/Descriptor/ImplParamSource.h"
#include "Support/AutoPtr.h"
#include "Support/SqlData.h"

namespace Orlek
{
namespace ODBC
{

// The description stays fixed while the value moves: every setter of the
// description is refused.
class DataParamSource : public ImplParamSource
{
public:
    DataParamSource(ImplParamDescriptorRecord* in_record, bool in_isCopy);

    void SetCaseSensitive(bool in_isCaseSensitive) override;
    void SetIntervalPrecision(std::int32_t in_precision) override;
    void SetLength(std::uint32_t in_length) override;
    void SetName(const Support::orlek_wstring& in_name) override;
    void SetParameterType(DSI::DSIParameterType in_type) override;
    void SetPrecision(std::int16_t in_precision) override;
    void SetScale(std::int16_t in_scale) override;
    void SetEncoding(Support::EncodingType in_encoding) override;
    void SetNullable(DSI::DSINullable in_nullable) override;
    void SetSQLType(std::int16_t in_sqlType) override;
    void SetUnnamed(bool in_isUnnamed) override;
    void SetUnsigned(bool in_isUnsigned) override;
    bool IsNull() override { return m_sqlData->IsNull(); }
    bool IsInputDefaultValue() override { return m_isInputDefaultValue; }
    const Support::AttributeData* GetCustomField(std::int16_t in_fieldId) const override;
    void SetCustomField(std::int16_t in_fieldId, Support::AttributeData* in_value) const override;

    // The value cell, filled from the application's buffers or a pushed piece.
    Support::SqlData* GetSqlData() { return m_sqlData.Get(); }
    void SetInputDefaultValue(bool in_isDefault) { m_isInputDefaultValue = in_isDefault; }

protected:
    Support::AutoPtr<Support::SqlData> m_sqlData;
    bool m_isInputDefaultValue;
};

// One parameter of the running execution: an input value to read or an output value to write.
class ExecuteParamSource : public DataParamSource
{
public:
    ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput, bool in_isCopy);

    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override { return m_isPushedValue; }
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;

    void SetPushedValue(bool in_isPushed) { m_isPushedValue = in_isPushed; }
    bool WasSqlDataForOutputRequested() const { return m_sqlDataForOutputRequested; }
    // After a set's outputs were written: the next set starts as the first
    // did, NULL and not asked for, so no value leaks into a set the data
    // source left alone.
    void ClearOutput()
    {
        m_sqlData->SetNull(true);
        m_sqlDataForOutputRequested = false;
    }

private:
    void CheckReadable();

    bool m_isInput;
    bool m_isPushedValue;
    bool m_sqlDataForOutputRequested;
};

// One chunk of a value sent at execution time; lives for one push.
class PushParamSource : public DataParamSource
{
public:
    explicit PushParamSource(ImplParamDescriptorRecord* in_record);

    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;
};

}  // namespace ODBC
}  // namespace Orlek
