// One record of the implementation parameter descriptor: a parameter's SQL type, direction and name.
#pragma once

#include "ODBC/Descriptor/DescriptorRecord.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IWarningListener;
class SqlTypeMetadata;
}  // namespace Support

namespace ODBC
{

// The SQL type lives in a type metadata object that the parameter sources
// hand to the data source and the converters.
class ImplParamDescriptorRecord : public DescriptorRecord
{
public:
    ImplParamDescriptorRecord(DSI::IConnection& in_connection, std::uint16_t in_recNumber);
    // Clones the type metadata; the parameter sources work on such copies.
    ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other);
    ~ImplParamDescriptorRecord() override;

    bool IsLegalGeneralType(std::int16_t in_type) override;
    bool SetConciseType(std::int16_t in_conciseType) override;

    // in_value points at a value of the field's width, or is the string itself.
    void SetField(std::int16_t in_fieldId, void* in_value, std::int32_t in_bufferLength);
    void GetField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* out_value,
                  std::int32_t in_bufferLength, std::int32_t* out_length, bool in_isLengthInChars);
    static bool IsSupportedField(std::int16_t in_fieldId);

    const Support::orlek_wstring& GetName() const { return m_name; }
    void SetName(const Support::orlek_wstring& in_name) { m_name = in_name; }
    std::uint16_t GetRecordNumber() const { return m_recNumber; }
    // 1, 2 or 4; anything else is a broken invariant.
    std::int16_t GetParameterType() const;
    void SetBindingChanged(bool in_isChanged) { m_hasBindingChanged = in_isChanged; }
    bool HasBindingChanged() const { return m_hasBindingChanged; }
    Support::SqlTypeMetadata* GetMetadata() const { return m_metadata.Get(); }

    const Support::AttributeData* GetCustomField(std::int16_t in_fieldId) const;
    void SetCustomField(std::int16_t in_fieldId, Support::AutoPtr<Support::AttributeData> in_value);
    void SetCustomField(std::int16_t in_fieldId, void* in_value, std::int32_t in_bufferLength);
    void GetCustomField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId, void* out_value,
                        std::int32_t in_bufferLength, std::int32_t* out_length, bool in_isLengthInChars);

private:
    void SetLengthField(void* in_value);
    void SetPrecisionField(void* in_value);

    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    std::int16_t m_parameterType;
    std::int16_t m_nullable;
    std::int32_t m_caseSensitive;
    Support::orlek_wstring m_name;
    std::int16_t m_unnamed;
    std::uint16_t m_recNumber;
    bool m_hasBindingChanged;
    std::int32_t m_odbcVersion;
};

}  // namespace ODBC
}  // namespace Orlek
