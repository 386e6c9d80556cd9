// Parameter sources: how the data source reads and describes one parameter through an IPD record.
#pragma once

#include "DSI/IParameters.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"

namespace Orlek
{
namespace ODBC
{

// A record's refusal as the data source must see it: a callback error with the same key.
[[noreturn]] void ThrowAsCallbackException(const Support::ErrorException& in_exception);

// The metadata reads every kind shares; the record is the IPD's own or a private copy.
class ImplParamSource : public DSI::IParameterSource
{
public:
    ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_isCopy);

    std::int32_t GetIntervalPrecision() override;
    std::uint32_t GetLength() override;
    Support::orlek_wstring GetName() override;
    std::int16_t GetNumPrecRadix() override;
    DSI::DSIParameterType GetParameterType() override;
    std::int16_t GetPrecision() override;
    std::int16_t GetScale() override;
    Support::EncodingType GetEncoding() override;
    std::int16_t GetSqlType() override;
    DSI::DSINullable IsNullable() override;
    bool IsUnsigned() override;
    std::uint16_t GetParameterNumber() override;
    bool IsCaseSensitive() override;
    bool IsUnnamed() override;
    Support::SqlTypeMetadata* GetMetadata() const override;
    std::uint32_t GetOctetLength() override;
    Support::SqlTypeMetadata* GetDataSourceType() const override;
    bool HasBindingChanged() override { return m_hasBindingChanged; }

    ImplParamDescriptorRecord* GetIpdRecord() const { return m_ipdRecord; }

protected:
    // Record errors reach the data source as callback errors with the same key.
    std::int16_t ReadInt16Field(std::int16_t in_fieldId);
    std::int32_t ReadInt32Field(std::int16_t in_fieldId);
    void WriteField(std::int16_t in_fieldId, void* in_value);

    ImplParamDescriptorRecord* m_ipdRecord;
    Support::AutoPtr<ImplParamDescriptorRecord> m_ownedRecord;
    bool m_hasBindingChanged;
};

// Handed to the data source while it describes a prepared query's parameters into the IPD.
class AutoPopulateParamSource : public ImplParamSource
{
public:
    explicit AutoPopulateParamSource(ImplParamDescriptorRecord* in_record);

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
    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    bool IsNull() override;
    bool IsInputDefaultValue() override;
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;
    const Support::AttributeData* GetCustomField(std::int16_t in_fieldId) const override;
    void SetCustomField(std::int16_t in_fieldId, Support::AttributeData* in_value) const override;
};

}  // namespace ODBC
}  // namespace Orlek
