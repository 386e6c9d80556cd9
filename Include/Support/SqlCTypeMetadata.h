/*
 * Describes one application-side buffer type: its code, sizes, precision and scale, added to what
 * TypeMetadata keeps. SqlCTypeMetadataFactory is a friend and can write the fields that have no
 * setter here, such as the type code and the fixed size. The length and the precision each have a
 * default flag that is stored apart from the value.
 */
#pragma once

#include "Support/TypeMetadata.h"

namespace Orlek
{
namespace Support
{

// An application (C) type as the application binds it.
class SqlCTypeMetadata : public TypeMetadata
{
public:
    SqlCTypeMetadata(int16_t in_cType, bool in_requiresPrecision);
    virtual ~SqlCTypeMetadata();

    virtual void CheckValidity() const override;

    // Leaves m_isLengthDefault as it was, so a caller setting an explicit length also calls
    // SetLengthOrIntervalPrecisionOverridden.
    void SetLengthOrIntervalPrecision(uint64_t in_length) { m_lengthOrIntervalPrecision = in_length; }
    void SetPrecision(int16_t in_precision) { m_precision = in_precision; }
    void SetScale(int16_t in_scale) { m_scale = in_scale; }

    bool IsLengthOrIntervalPrecisionDefault() const { return m_isLengthDefault; }
    bool IsPrecisionDefault() const { return m_isPrecisionDefault; }
    // Goes one way: no public inline member turns the flag back to true.
    void SetLengthOrIntervalPrecisionOverridden() { m_isLengthDefault = false; }
    void SetPrecisionOverridden() { m_isPrecisionDefault = false; }

    int16_t GetCType() const { return m_cType; }
    int64_t GetFixedSize() const { return m_fixedSize; }
    uint64_t GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
    int16_t GetPrecision() const { return m_precision; }
    int16_t GetScale() const { return m_scale; }
    bool IsFixedLength() const { return m_isFixedLength; }
    bool RequiresPrecision() const { return m_requiresPrecision; }

    // The size of the application's buffer: the fixed size for fixed-length
    // types, the octet length the descriptor set otherwise.
    int64_t GetBufferLength() const { return m_isFixedLength ? m_fixedSize : GetOctetLength(); }

private:
    friend class SqlCTypeMetadataFactory;

    int16_t m_cType;
    // GetBufferLength answers this only while m_isFixedLength is true.
    int64_t m_fixedSize;
    uint64_t m_lengthOrIntervalPrecision;
    int16_t m_precision;
    int16_t m_scale;
    bool m_isFixedLength;
    bool m_requiresPrecision;
    bool m_isLengthDefault;
    bool m_isPrecisionDefault;
};

}  // namespace Support
}  // namespace Orlek
