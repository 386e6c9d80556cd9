// One record of an application descriptor: a C type and the application's buffers.
#include "ODBC/Descriptor/AppDescriptorRecord.h"

#include "DSI/IConnection.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Keeps one application descriptor record: a C type with its metadata, held in a pooled data
// object, and the application's data, length and indicator pointers. Writes go through SetField or
// SetCustomField and are compared with the old value before it is overwritten, so that the owning
// descriptor hears only of real differences. Two signals go to that owner: a per-record change
// count when the type description changes, and a generation step when the record becomes bound or
// unbound. Writing a descriptive field drops the binding, so the data pointer has to be set after
// such fields. At run time SetOffset moves the record to a row without touching the stored
// pointers.
bool IsNumericClass(const Support::SqlCTypeMetadata& in_metadata)
{
    return in_metadata.IsApproximateNumericType() || in_metadata.IsExactNumericType();
}

}  // namespace

// The data object is borrowed from the connection's pool and goes back there in the destructor, so
// the connection has to outlive the record. in_owner may be null; changes to such a record are
// then counted nowhere.
AppDescriptorRecord::AppDescriptorRecord(DSI::IConnection& in_connection, AppDescriptor* in_owner,
                                         std::uint16_t in_recNumber)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT, 0),
      m_data(in_connection.GetSqlCDataPool()->Get(SQL_C_DEFAULT)),
      m_indicatorPtr(nullptr),
      m_octetLengthPtr(nullptr),
      m_rowOffset(0),
      m_lengthStep(0),
      m_dataStep(0),
      m_owner(in_owner),
      m_recNumber(in_recNumber)
{
}

AppDescriptorRecord::~AppDescriptorRecord()
{
    m_connection.GetSqlCDataPool()->Release(m_data);
}

// A code outside the list is legal only when the type utilities know it as a custom type.
bool AppDescriptorRecord::IsLegalGeneralType(std::int16_t in_type)
{
    switch (in_type)
    {
        case SQL_C_UTINYINT:
        case SQL_C_UBIGINT:
        case SQL_C_STINYINT:
        case SQL_C_SBIGINT:
        case SQL_C_ULONG:
        case SQL_C_USHORT:
        case SQL_C_SLONG:
        case SQL_C_SSHORT:
        case SQL_C_GUID:
        case SQL_C_WCHAR:
        case SQL_C_BIT:
        case SQL_C_TINYINT:
        case SQL_C_BINARY:
        case SQL_C_CHAR:
        case SQL_C_NUMERIC:
        case SQL_C_LONG:
        case SQL_C_SHORT:
        case SQL_C_FLOAT:
        case SQL_C_DOUBLE:
        case SQL_C_DEFAULT:
            return true;
        default:
            return m_cTypeUtilities->IsSupportedCustomType(in_type);
    }
}

// Returns whether the C type differs from the one before, for the caller to pass to CountChange.
// An illegal type throws before anything is modified, so the record keeps its old type.
bool AppDescriptorRecord::SetConciseType(std::int16_t in_conciseType)
{
    if (!IsLegalConciseType(in_conciseType))
    {
        ORLEK_THROW(InvalidCTypeException(MSG_KEY("IllegalDescConciseType")));
    }
    // Compared before SetSqlCType, which replaces the value being compared.
    const bool isChanged = m_data->GetMetadata()->GetCType() != in_conciseType;
    m_data->SetSqlCType(in_conciseType);
    // Keeps the general type and interval code in step with the concise type; SetNumericField
    // relies on m_type to recognise an interval.
    SetTypeAndIntervalCode(in_conciseType);
    return isChanged;
}

// True does not mean that the field can be written: SQL_DESC_NUM_PREC_RADIX is listed and GetField
// reads it, but SetField has no case for it and ends in the throw of SetNumericField.
bool AppDescriptorRecord::IsSupportedField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        case SQL_DESC_NUM_PREC_RADIX:
        case SQL_DESC_TYPE:
        case SQL_DESC_LENGTH:
        case SQL_DESC_OCTET_LENGTH_PTR:
        case SQL_DESC_PRECISION:
        case SQL_DESC_SCALE:
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        case SQL_DESC_INDICATOR_PTR:
        case SQL_DESC_DATA_PTR:
        case SQL_DESC_OCTET_LENGTH:
            return true;
        default:
            return false;
    }
}

// A higher change count tells the cursor that a converter it kept for this record number no longer
// fits, so an equal value must not be counted or converters would be rebuilt for nothing.
void AppDescriptorRecord::CountChange(bool in_isChanged)
{
    if (in_isChanged && (nullptr != m_owner))
    {
        m_owner->IncrementChangeCount(m_recNumber);
    }
}

// Call it after the change, with the IsBound answer taken before it. Only a flip counts: if the
// record was bound and still is, the generation stays as it was.
void AppDescriptorRecord::CountBindingChange(bool in_wasBound)
{
    if ((in_wasBound != IsBound()) && (nullptr != m_owner))
    {
        m_owner->IncrementGeneration();
    }
}

// The fields that describe the C type; each unbinds the record.
bool AppDescriptorRecord::SetNumericField(std::int16_t in_fieldId, void* in_value)
{
    Support::SqlCTypeMetadata& metadata = *m_data->GetMetadata();
    // Selects which metadata values mirror each other. For an interval, precision and scale are
    // written together and the length slot stands apart as the interval precision; for other
    // types, length and precision are written together. Precision 6 therefore gives precision 6
    // and scale 6 on an interval, but precision 6 and length 6 on a numeric.
    const bool isInterval = SQL_INTERVAL == m_type;
    switch (in_fieldId)
    {
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        {
            const std::int32_t value = ReadFieldValue<std::int32_t>(in_value);
            // Writing the value that is already there still counts as a change while it is only
            // the default, because the call turns it into an overridden one. The test has to come
            // before the override mark is set.
            bool isChanged = (metadata.GetLengthOrIntervalPrecision() != static_cast<std::uint64_t>(value)) ||
                             metadata.IsLengthOrIntervalPrecisionDefault();
            metadata.SetLengthOrIntervalPrecision(
                static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
            metadata.SetLengthOrIntervalPrecisionOverridden();
            if (!isInterval)
            {
                isChanged = isChanged || (metadata.GetPrecision() != static_cast<std::int16_t>(value));
                metadata.SetPrecision(static_cast<std::int16_t>(value));
            }
            return isChanged;
        }
        case SQL_DESC_LENGTH:
        {
            const std::uint64_t value = ReadFieldValue<std::uint64_t>(in_value);
            bool isChanged = metadata.GetLengthOrIntervalPrecision() != value;
            metadata.SetLengthOrIntervalPrecision(value);
            if (!isInterval)
            {
                isChanged = isChanged || (metadata.GetPrecision() != static_cast<std::int16_t>(value));
                // Precision has 16 bits, so a length of 70000 is kept whole in the length slot
                // while precision gets 4464. GetField reads the length slot for types that are not
                // numeric.
                metadata.SetPrecision(static_cast<std::int16_t>(value));
            }
            return isChanged;
        }
        case SQL_DESC_PRECISION:
        {
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            // As with the interval precision, replacing a default by an equal explicit value is a
            // change.
            bool isChanged = (metadata.GetPrecision() != value) || metadata.IsPrecisionDefault();
            metadata.SetPrecision(value);
            metadata.SetPrecisionOverridden();
            if (isInterval)
            {
                isChanged = isChanged || (metadata.GetScale() != value);
                metadata.SetScale(value);
            }
            else
            {
                // Widened through a signed type, so that a negative precision gives the same
                // 64-bit pattern here as in the comparison and in GetField.
                const std::uint64_t length = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
                isChanged = isChanged || (metadata.GetLengthOrIntervalPrecision() != length);
                metadata.SetLengthOrIntervalPrecision(length);
            }
            return isChanged;
        }
        case SQL_DESC_SCALE:
        {
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            bool isChanged = metadata.GetScale() != value;
            metadata.SetScale(value);
            if (isInterval)
            {
                isChanged = isChanged || (metadata.GetPrecision() != value);
                metadata.SetPrecision(value);
            }
            return isChanged;
        }
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        {
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            const bool isChanged = m_intervalCode != value;
            // Only the code is stored; the C type in the metadata is not derived again from it.
            m_intervalCode = value;
            return isChanged;
        }
        case SQL_DESC_OCTET_LENGTH:
        {
            const std::int64_t value = ReadFieldValue<std::int64_t>(in_value);
            const bool isChanged = metadata.GetOctetLength() != value;
            metadata.SetOctetLength(value);
            return isChanged;
        }
        default:
            // Thrown before SetField reaches Unbind, so an unknown field leaves the binding as it
            // was.
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

// Fields fall into three groups. Type and encoding changes raise the change count, pointer fields
// take in_value itself as the value, and the remaining fields go to SetNumericField and unbind the
// record. The buffer length is ignored because each field has a fixed size.
void AppDescriptorRecord::SetField(Support::IWarningListener*, std::int16_t in_fieldId, void* in_value,
                                   std::int32_t)
{
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
            CountChange(SetConciseType(ReadFieldValue<std::int16_t>(in_value)));
            return;
        case SQL_DESC_TYPE:
        {
            const std::int16_t oldConciseType = m_data->GetMetadata()->GetCType();
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            SetType(value);
            // The new general type is compared with the old concise type. The two are equal for a
            // type such as SQL_C_CHAR, but SQL_DATETIME (9) never equals a concise date type (91),
            // so setting it counts as a change even if the resulting type is the same.
            CountChange(value != oldConciseType);
            return;
        }
        case SQL_DESC_ENCODING:
        {
            const std::uint32_t value = ReadFieldValue<std::uint32_t>(in_value);
            // Checked on the raw number before the cast, so a value above the limit never reaches
            // the metadata as an encoding.
            if (value > MAX_DESC_ENCODING)
            {
                ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                                    MSG_KEY("InvalidEncodingType")));
            }
            const Support::EncodingType encoding = static_cast<Support::EncodingType>(value);
            // Has to precede SetEncoding, or old and new would always be equal.
            CountChange(m_data->GetMetadata()->GetEncoding() != encoding);
            m_data->GetMetadata()->SetEncoding(encoding);
            return;
        }
        case SQL_DESC_OCTET_LENGTH_PTR:
            // Neither the change count nor the generation moves for this pointer or for the
            // indicator pointer, so code that holds a copy of either gets no signal from here.
            m_octetLengthPtr = static_cast<std::int64_t*>(in_value);
            return;
        case SQL_DESC_INDICATOR_PTR:
            m_indicatorPtr = static_cast<std::int64_t*>(in_value);
            return;
        case SQL_DESC_DATA_PTR:
        {
            // Runs before the buffer is replaced, so a throw leaves the former binding in place.
            // It runs for a null pointer too.
            CheckConsistency(m_data->GetMetadata()->GetCType(), m_data->GetMetadata());
            const bool wasBound = IsBound();
            m_data->SetBuffer(static_cast<std::uint8_t*>(in_value));
            CountBindingChange(wasBound);
            return;
        }
        default:
        {
            const bool wasBound = IsBound();
            const bool isChanged = SetNumericField(in_fieldId, in_value);
            // The type description no longer matches what the buffer was bound for, so the
            // application has to set the data pointer again. wasBound is read earlier because this
            // call ends the binding.
            Unbind();
            CountBindingChange(wasBound);
            CountChange(isChanged);
            return;
        }
    }
}

// Reads back the slot that holds the value for the current type class, which may differ from the
// slot named by the field. A numeric with precision 10 reports 10 for SQL_DESC_LENGTH as well,
// whatever its length slot holds.
void AppDescriptorRecord::GetField(Support::IWarningListener*, std::int16_t in_fieldId, void* out_value,
                                   std::int32_t, std::int32_t* out_length, bool)
{
    const Support::SqlCTypeMetadata& metadata = *m_data->GetMetadata();
    const bool isNumeric = IsNumericClass(metadata);
    // These types have a precision of their own; for the others, such as character and binary,
    // SQL_DESC_PRECISION answers with the low 16 bits of the length.
    const bool isTyped = isNumeric || metadata.IsDatetimeType() || metadata.IsIntervalType();
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
            WriteFieldValue<std::int16_t>(metadata.GetCType(), out_value, out_length);
            return;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            WriteFieldValue<std::int32_t>(
                isNumeric ? metadata.GetPrecision()
                          : static_cast<std::int32_t>(metadata.GetLengthOrIntervalPrecision()),
                out_value, out_length);
            return;
        case SQL_DESC_NUM_PREC_RADIX:
            WriteFieldValue<std::int32_t>(metadata.GetNumPrecRadix(), out_value, out_length);
            return;
        case SQL_DESC_TYPE:
            WriteFieldValue<std::int16_t>(m_type, out_value, out_length);
            return;
        case SQL_DESC_LENGTH:
            WriteFieldValue<std::uint64_t>(
                isNumeric ? static_cast<std::uint64_t>(static_cast<std::int64_t>(metadata.GetPrecision()))
                          : metadata.GetLengthOrIntervalPrecision(),
                out_value, out_length);
            return;
        case SQL_DESC_OCTET_LENGTH_PTR:
            WriteFieldValue<void*>(m_octetLengthPtr, out_value, out_length);
            return;
        case SQL_DESC_PRECISION:
            WriteFieldValue<std::int16_t>(
                isTyped ? metadata.GetPrecision()
                        : static_cast<std::int16_t>(metadata.GetLengthOrIntervalPrecision()),
                out_value, out_length);
            return;
        case SQL_DESC_SCALE:
            // Datetime and interval types report their precision as the scale, in line with the
            // mirrored writes for intervals.
            WriteFieldValue<std::int16_t>((metadata.IsDatetimeType() || metadata.IsIntervalType())
                                              ? metadata.GetPrecision()
                                              : metadata.GetScale(),
                                          out_value, out_length);
            return;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            WriteFieldValue<std::int16_t>(m_intervalCode, out_value, out_length);
            return;
        case SQL_DESC_INDICATOR_PTR:
            WriteFieldValue<void*>(m_indicatorPtr, out_value, out_length);
            return;
        case SQL_DESC_DATA_PTR:
            WriteFieldValue<void*>(m_data->GetBuffer(), out_value, out_length);
            return;
        case SQL_DESC_OCTET_LENGTH:
            WriteFieldValue<std::int64_t>(metadata.GetOctetLength(), out_value, out_length);
            return;
        case SQL_DESC_ENCODING:
            WriteFieldValue<std::int32_t>(static_cast<std::int32_t>(metadata.GetEncoding()), out_value,
                                          out_length);
            return;
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

// The new value is built with the data type the utilities give for this field. Unlike the fields
// handled by SetNumericField, a custom field does not unbind the record here.
void AppDescriptorRecord::SetCustomField(Support::IWarningListener*, std::int16_t in_fieldId, void* in_value,
                                         std::int32_t in_bufferLength)
{
    Support::AutoPtr<Support::AttributeData> value(Attributes::MakeNewAttrData(
        in_value, m_cTypeUtilities->GetCustomMetadataFieldType(in_fieldId), in_bufferLength));
    const Support::AttributeData* old = DescriptorHelper::FindCustomField(*m_data->GetMetadata(), in_fieldId);
    // A field not set before counts as changed. The comparison must precede SetField, which
    // replaces the stored value that old points to.
    const bool isChanged = (nullptr == old) || !(*old == *value);
    m_data->GetMetadata()->SetField(in_fieldId, value);
    CountChange(isChanged);
}

void AppDescriptorRecord::GetCustomField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId,
                                         void* out_value, std::int32_t in_bufferLength,
                                         std::int32_t* out_length, bool in_isLengthInChars)
{
    ORLEK_ASSERT(!in_isLengthInChars);
    const Support::AttributeData* value =
        DescriptorHelper::FindCustomField(*m_data->GetMetadata(), in_fieldId);
    // A custom field that was never set has no default to report, so reading it is an error.
    if (nullptr == value)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescFieldIdent")));
    }
    Attributes::ExtractAttrData(in_warnings, *value, in_bufferLength, out_value, out_length);
}

// Rows count from 1, so the first row gets the bind offset alone. The offsets are computed afresh
// from the arguments, so rows may be visited in any order.
void AppDescriptorRecord::SetOffset(std::uint64_t in_row, std::uint64_t in_bindType,
                                    std::int64_t in_bindOffset)
{
    // With row 0 the subtraction below would wrap and the offsets would land one element before
    // the application's buffers.
    if (0 == in_row)
    {
        ::orlek_abort(__func__, "Descriptor/AppDescriptorRecord", __LINE__, "Assertion Failed: %s",
                      "in_row > 0");
    }
    const std::int64_t rowsBefore = static_cast<std::int64_t>(in_row - 1);
    if (SQL_BIND_BY_COLUMN == in_bindType)
    {
        const Support::SqlCTypeMetadata& metadata = *m_data->GetMetadata();
        // Data elements lie one fixed size apart, or one octet length apart for types of variable
        // length, so the octet length must be set before rows beyond the first are addressed.
        const std::int64_t elementSize =
            metadata.IsFixedLength() ? metadata.GetFixedSize() : metadata.GetOctetLength();
        // Lengths and indicators form their own arrays of 8-byte entries. For row 3, bind offset
        // 16 and a 4-byte type, this gives 16 + 2 * 8 = 32, while the data offset is 16 + 2 * 4 =
        // 24.
        m_rowOffset = in_bindOffset + rowsBefore * static_cast<std::int64_t>(sizeof(std::int64_t));
        m_data->SetOffset(in_bindOffset + rowsBefore * elementSize);
        return;
    }
    // With row-wise binding the bind type is the size of one row structure, so data, length and
    // indicator move by the same amount: row 3 with offset 16 and 40-byte rows gives 16 + 2 * 40 =
    // 96 for all of them.
    m_rowOffset = in_bindOffset + rowsBefore * static_cast<std::int64_t>(in_bindType);
    m_data->SetOffset(m_rowOffset);
}

}  // namespace ODBC
}  // namespace Orlek
