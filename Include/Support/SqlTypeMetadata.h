/*
 * Describes one SQL type: its type codes, sizes, precision and scale, signedness, literal texts
 * and buffer ownership. Many attributes have inline setters that store one field, while scale,
 * precision, length and signedness are set by functions defined out of line. The size getters,
 * SetScale, SetPrecision and Clone are virtual, so a subclass can replace them.
 * SqlTypeMetadataFactory and SqlTypeMetadataFields are friends and can also write fields without a
 * setter, such as m_dataSourceType.
 */
#pragma once

#include "Support/TypeMetadata.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{

class SqlTypeMetadataFactory;

// One SQL type as ODBC describes a column or a parameter.
class SqlTypeMetadata : public TypeMetadata
{
public:
    explicit SqlTypeMetadata(SqlTypeMetadataFactory* in_factory);
    virtual ~SqlTypeMetadata();

    virtual void CheckValidity() const override;

    // in_length: the length the caller holds for a character or binary value.
    virtual uint32_t GetColumnSize(uint32_t in_length) const;
    virtual uint32_t GetDisplaySize(uint32_t in_length) const;
    // Virtual like SetPrecision, so a call through a base pointer reaches a subclass's version; a
    // friend that writes m_scale directly bypasses it.
    virtual void SetScale(int16_t in_scale);
    virtual void SetPrecision(int16_t in_precision);
    // Code outside the hierarchy copies through this, as the copy constructor is protected. A
    // subclass with fields of its own must override it, because the base version knows nothing of
    // them.
    virtual SqlTypeMetadata* Clone() const;

    void SetLengthOrIntervalPrecision(uint64_t in_length);
    void SetIsUnsigned(bool in_isUnsigned);

    // Has no plain getter as its counterpart: callers read the size through the virtual
    // GetColumnSize, which also takes a length.
    void SetColumnSize(uint32_t in_columnSize) { m_columnSize = in_columnSize; }
    void SetDisplaySize(uint32_t in_displaySize) { m_displaySize = in_displaySize; }
    // Changes this code alone. After setting SQL_TYPE_DATE (91), GetVerboseType still answers its
    // earlier value until SetVerboseType stores SQL_DATETIME (9); the interval code and sizes need
    // the same care.
    void SetSqlType(int16_t in_sqlType) { m_sqlType = in_sqlType; }
    void SetUserDataType(uint16_t in_userDataType) { m_userDataType = in_userDataType; }
    void SetVerboseType(int16_t in_verboseType) { m_verboseType = in_verboseType; }
    void SetIntervalCode(int16_t in_intervalCode) { m_intervalCode = in_intervalCode; }
    void SetBufferOwnership(TDWBufferOwnership in_ownership) { m_bufferOwnership = in_ownership; }
    void SetIsFixedPrecScale(bool in_isFixed) { m_isFixedPrecScale = in_isFixed; }
    void SetIsWideType(bool in_isWide) { m_isWideType = in_isWide; }
    void SetCreateParams(const orlek_wstring& in_text) { m_createParams = in_text; }
    void SetLiteralPrefix(const orlek_wstring& in_text) { m_literalPrefix = in_text; }
    void SetLiteralSuffix(const orlek_wstring& in_text) { m_literalSuffix = in_text; }
    void SetLocalTypeName(const orlek_wstring& in_text) { m_localTypeName = in_text; }
    void SetTypeName(const orlek_wstring& in_text) { m_typeName = in_text; }

    SqlTypeMetadataFactory* GetFactory() const { return m_factory; }
    int16_t GetDataSourceType() const { return m_dataSourceType; }
    int16_t GetSqlType() const { return m_sqlType; }
    uint16_t GetUserDataType() const { return m_userDataType; }
    int16_t GetVerboseType() const { return m_verboseType; }
    int16_t GetDataTypeVersion() const { return m_dataTypeVersion; }
    int16_t GetIntervalCode() const { return m_intervalCode; }
    uint64_t GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
    int16_t GetScale() const { return m_scale; }
    int16_t GetPrecision() const { return m_precision; }
    // The text getters return references into this object: a kept reference shows what a later
    // setter stores and must not outlive the object.
    const orlek_wstring& GetCreateParams() const { return m_createParams; }
    const orlek_wstring& GetLiteralPrefix() const { return m_literalPrefix; }
    const orlek_wstring& GetLiteralSuffix() const { return m_literalSuffix; }
    const orlek_wstring& GetLocalTypeName() const { return m_localTypeName; }
    const orlek_wstring& GetTypeName() const { return m_typeName; }
    TDWBufferOwnership GetBufferOwnership() const { return m_bufferOwnership; }
    bool IsFixedPrecScale() const { return m_isFixedPrecScale; }
    bool IsUnsigned() const { return m_isUnsigned; }
    bool IsWideType() const { return m_isWideType; }

protected:
    // Copies member by member, so the copy points to the same factory as its source. Being
    // protected, it keeps outside code from slicing a subclass object.
    SqlTypeMetadata(const SqlTypeMetadata&) = default;

private:
    friend class SqlTypeMetadataFactory;
    friend struct SqlTypeMetadataFields;

    SqlTypeMetadataFactory* m_factory;
    uint32_t m_columnSize;
    uint32_t m_displaySize;
    int16_t m_dataSourceType;
    int16_t m_sqlType;
    uint16_t m_userDataType;
    int16_t m_verboseType;
    int16_t m_dataTypeVersion;
    int16_t m_intervalCode;
    uint64_t m_lengthOrIntervalPrecision;
    int16_t m_scale;
    int16_t m_precision;
    orlek_wstring m_createParams;
    orlek_wstring m_literalPrefix;
    orlek_wstring m_literalSuffix;
    orlek_wstring m_localTypeName;
    orlek_wstring m_typeName;
    TDWBufferOwnership m_bufferOwnership;
    bool m_isFixedPrecScale;
    bool m_isUnsigned;
    bool m_isWideType;
};

}  // namespace Support
}  // namespace Orlek
