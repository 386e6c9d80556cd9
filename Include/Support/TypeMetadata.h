#pragma once

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace Support
{

// The identifiers of a metadata's custom fields and the type of each.
typedef std::map<int16_t, AttributeType> CustomFieldMap;

// What SQL and C type metadata have in common: the type, radix, octet length,
// encoding and the ten type-class flags.
class TypeMetadata
{
public:
    virtual ~TypeMetadata();

    // Throws when the fields contradict each other.
    virtual void CheckValidity() const = 0;

    // Custom fields: the base supports none and throws.
    virtual void SetField(int16_t in_fieldId, AutoPtr<AttributeData> in_value);
    virtual const AttributeData* GetField(int16_t in_fieldId) const;
    virtual const CustomFieldMap& GetCustomFields() const;

    TDWType GetTDWType() const { return m_tdwType; }
    int32_t GetNumPrecRadix() const { return m_numPrecRadix; }
    int64_t GetOctetLength() const { return m_octetLength; }
    void SetOctetLength(int64_t in_octetLength) { m_octetLength = in_octetLength; }
    EncodingType GetEncoding() const { return m_encoding; }
    void SetEncoding(EncodingType in_encoding) { m_encoding = in_encoding; }

    bool IsApproximateNumericType() const { return m_isApproximateNumeric; }
    bool IsBinaryType() const { return m_isBinary; }
    bool IsCharacterType() const { return m_isCharacter; }
    bool IsDatetimeType() const { return m_isDatetime; }
    bool IsExactNumericType() const { return m_isExactNumeric; }
    bool IsIntegerType() const { return m_isInteger; }
    bool IsIntervalType() const { return m_isInterval; }
    bool IsLOBType() const { return m_isLOB; }
    bool IsTimeType() const { return m_isTime; }
    bool IsWideCharacterType() const { return m_isWideCharacter; }
    bool IsAnyCharacterType() const { return m_isCharacter || m_isWideCharacter; }

    void ClearTypeFlags();

protected:
    TypeMetadata();
    TypeMetadata(const TypeMetadata&) = default;
    TypeMetadata& operator=(const TypeMetadata&) = default;

    TDWType m_tdwType;
    int32_t m_numPrecRadix;
    int64_t m_octetLength;
    EncodingType m_encoding;
    bool m_isApproximateNumeric;
    bool m_isBinary;
    bool m_isCharacter;
    bool m_isDatetime;
    bool m_isExactNumeric;
    bool m_isInteger;
    bool m_isInterval;
    bool m_isLOB;
    bool m_isTime;
    bool m_isWideCharacter;
};

}  // namespace Support
}  // namespace Orlek
