// Parameter sources: how the data source reads and describes one parameter through an IPD record.
#include "ODBC/Descriptor/ImplParamSource.h"

#include "DSI/DSIException.h"
#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Lets the data source read a parameter, and during population describe it, without touching the
// descriptor record itself. A source works on the caller's record or on a private copy chosen at
// construction. Plain type properties are read straight from the record's metadata, while flags
// and directions go through GetField and SetField, whose errors are turned into callback errors.
// The populating source adds the setters and refuses requests for values, since no execution has
// supplied them yet. Its type should be set first, because later setters branch on it.
[[noreturn]] void ThrowNotRecognised()
{
    ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("DescFieldNotRecg")));
}

[[noreturn]] void ThrowDuringPopulate()
{
    ORLEK_THROW(DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("CannotQueryParmSrcDuringPopulate")));
}

}  // namespace

void ThrowAsCallbackException(const Support::ErrorException& in_exception)
{
    // The callback error takes over only component, key, row and column. Message parameters or
    // finished text would be lost in the conversion, so the record must not raise errors that
    // carry them on these paths.
    ORLEK_ASSERT(!in_exception.HasMessageParams() && !in_exception.HasPreformattedMessage());
    throw DSI::CallbackException(in_exception.GetComponentId(), in_exception.GetMessageKeyOrText(),
                                 in_exception.GetRowNumber(), in_exception.GetColumnNumber());
}

// The binding flag is taken from the record first, so HasBindingChanged keeps reporting the state
// at construction even after the record's flag is cleared. Without a copy the record is borrowed
// and must outlive this source.
ImplParamSource::ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_isCopy)
    : m_ipdRecord(in_record), m_hasBindingChanged(in_record->HasBindingChanged())
{
    if (!in_isCopy)
    {
        return;
    }
    m_ownedRecord.Attach(new ImplParamDescriptorRecord(*in_record));
    // From here on reads and writes go to the copy; m_ownedRecord keeps it alive as long as the
    // source.
    m_ipdRecord = m_ownedRecord.Get();
    // The flag is cleared on the copy, not on the caller's record. An input/output parameter keeps
    // it as it was.
    if (SQL_PARAM_INPUT_OUTPUT != m_ipdRecord->GetParameterType())
    {
        m_ipdRecord->SetBindingChanged(false);
    }
}

// For fields that GetField writes as 16 bits. A 32-bit field such as case sensitivity would write
// past value and needs ReadInt32Field. No warning listener or length is needed for a number.
std::int16_t ImplParamSource::ReadInt16Field(std::int16_t in_fieldId)
{
    std::int16_t value = 0;
    try
    {
        m_ipdRecord->GetField(nullptr, in_fieldId, &value, 0, nullptr, false);
    }
    catch (const Support::ErrorException& e)
    {
        // Does not return, so the value below is reached only after a successful read.
        ThrowAsCallbackException(e);
    }
    return value;
}

std::int32_t ImplParamSource::ReadInt32Field(std::int16_t in_fieldId)
{
    std::int32_t value = 0;
    try
    {
        m_ipdRecord->GetField(nullptr, in_fieldId, &value, 0, nullptr, false);
    }
    catch (const Support::ErrorException& e)
    {
        ThrowAsCallbackException(e);
    }
    return value;
}

// Passes length 0, so it suits the fixed-width fields and not the name, whose length SetField does
// use. in_value must have the width SetField reads for that field.
void ImplParamSource::WriteField(std::int16_t in_fieldId, void* in_value)
{
    try
    {
        m_ipdRecord->SetField(in_fieldId, in_value, 0);
    }
    catch (const Support::ErrorException& e)
    {
        ThrowAsCallbackException(e);
    }
}

// Reads the same metadata slot as GetLength. The SQL type tells which meaning the number has.
std::int32_t ImplParamSource::GetIntervalPrecision()
{
    return static_cast<std::int32_t>(m_ipdRecord->GetMetadata()->GetLengthOrIntervalPrecision());
}

std::uint32_t ImplParamSource::GetLength()
{
    return static_cast<std::uint32_t>(m_ipdRecord->GetMetadata()->GetLengthOrIntervalPrecision());
}

// Derives the size from the current length for character and binary types instead of using the
// stored octet length. A wide length of 10 gives 20, a narrow or binary one gives 10; an INTEGER
// falls through to the stored value.
std::uint32_t ImplParamSource::GetOctetLength()
{
    const Support::SqlTypeMetadata& metadata = *m_ipdRecord->GetMetadata();
    if (metadata.IsWideCharacterType())
    {
        return GetLength() * 2;
    }
    if (metadata.IsCharacterType() || metadata.IsBinaryType())
    {
        return GetLength();
    }
    return static_cast<std::uint32_t>(metadata.GetOctetLength());
}

Support::orlek_wstring ImplParamSource::GetName()
{
    return m_ipdRecord->GetName();
}

std::int16_t ImplParamSource::GetNumPrecRadix()
{
    return static_cast<std::int16_t>(m_ipdRecord->GetMetadata()->GetNumPrecRadix());
}

DSI::DSIParameterType ImplParamSource::GetParameterType()
{
    // Read as a field and checked here, because the record's own GetParameterType aborts on a bad
    // direction where the data source should get an error.
    const std::int16_t type = ReadInt16Field(SQL_DESC_PARAMETER_TYPE);
    if ((SQL_PARAM_INPUT != type) && (SQL_PARAM_INPUT_OUTPUT != type) && (SQL_PARAM_OUTPUT != type))
    {
        ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("InvalidParameterType")));
    }
    return static_cast<DSI::DSIParameterType>(type);
}

std::int16_t ImplParamSource::GetPrecision()
{
    return m_ipdRecord->GetMetadata()->GetPrecision();
}

std::int16_t ImplParamSource::GetScale()
{
    return m_ipdRecord->GetMetadata()->GetScale();
}

Support::EncodingType ImplParamSource::GetEncoding()
{
    return m_ipdRecord->GetMetadata()->GetEncoding();
}

std::int16_t ImplParamSource::GetSqlType()
{
    return m_ipdRecord->GetMetadata()->GetSqlType();
}

DSI::DSINullable ImplParamSource::IsNullable()
{
    const std::int16_t nullable = ReadInt16Field(SQL_DESC_NULLABLE);
    // The valid range is 0 (no nulls) to 2 (unknown). The check comes before the cast so that the
    // enum cannot receive another number.
    if ((nullable < SQL_NO_NULLS) || (nullable > SQL_NULLABLE_UNKNOWN))
    {
        ThrowNotRecognised();
    }
    return static_cast<DSI::DSINullable>(nullable);
}

bool ImplParamSource::IsUnsigned()
{
    return m_ipdRecord->GetMetadata()->IsUnsigned();
}

std::uint16_t ImplParamSource::GetParameterNumber()
{
    return m_ipdRecord->GetRecordNumber();
}

bool ImplParamSource::IsCaseSensitive()
{
    const std::int32_t value = ReadInt32Field(SQL_DESC_CASE_SENSITIVE);
    // SetField stores this number unchecked, so a value such as 2 is caught here and not quietly
    // taken as true.
    if ((0 != value) && (1 != value))
    {
        ThrowNotRecognised();
    }
    return 1 == value;
}

bool ImplParamSource::IsUnnamed()
{
    const std::int16_t value = ReadInt16Field(SQL_DESC_UNNAMED);
    if ((SQL_NAMED != value) && (SQL_UNNAMED != value))
    {
        ThrowNotRecognised();
    }
    return SQL_UNNAMED == value;
}

Support::SqlTypeMetadata* ImplParamSource::GetMetadata() const
{
    return m_ipdRecord->GetMetadata();
}

// Gives the same object as GetMetadata: a parameter source has one type, and changes made through
// either pointer show in both.
Support::SqlTypeMetadata* ImplParamSource::GetDataSourceType() const
{
    return m_ipdRecord->GetMetadata();
}

AutoPopulateParamSource::AutoPopulateParamSource(ImplParamDescriptorRecord* in_record)
    : ImplParamSource(in_record, false)
{
    // Runs after the base constructor has saved the flag; the other order would make
    // HasBindingChanged report false every time. Setters that go through WriteField raise the
    // record's flag again.
    in_record->SetBindingChanged(false);
}

void AutoPopulateParamSource::SetCaseSensitive(bool in_isCaseSensitive)
{
    // The local is 32 bits wide because SetField reads that many for this field.
    std::int32_t value = in_isCaseSensitive ? 1 : 0;
    WriteField(SQL_DESC_CASE_SENSITIVE, &value);
}

// Goes past SetField, so the precision is not mirrored and the record's binding flag is not
// raised. The length, precision, scale and encoding setters work the same way.
void AutoPopulateParamSource::SetIntervalPrecision(std::int32_t in_precision)
{
    m_ipdRecord->GetMetadata()->SetLengthOrIntervalPrecision(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(in_precision)));
}

// Keeps the octet length in step: 10 gives 10 for binary and 20 for text in a two-byte encoding.
// Type and encoding must already be set, as both are read here; other types keep their octet
// length.
void AutoPopulateParamSource::SetLength(std::uint32_t in_length)
{
    Support::SqlTypeMetadata& metadata = *m_ipdRecord->GetMetadata();
    metadata.SetLengthOrIntervalPrecision(in_length);
    if (metadata.IsBinaryType())
    {
        metadata.SetOctetLength(in_length);
    }
    else if (metadata.IsAnyCharacterType())
    {
        // Widened to 64 bits before multiplying, so a large 32-bit length cannot overflow.
        metadata.SetOctetLength(static_cast<std::int64_t>(in_length) *
                                Support::EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding()));
    }
}

void AutoPopulateParamSource::SetName(const Support::orlek_wstring& in_name)
{
    // Stores the name only. Whether the parameter counts as named is set separately through
    // SetUnnamed.
    m_ipdRecord->SetName(in_name);
}

void AutoPopulateParamSource::SetParameterType(DSI::DSIParameterType in_type)
{
    std::int16_t value = 0;
    switch (static_cast<std::int32_t>(in_type))
    {
        case SQL_PARAM_INPUT:
            value = SQL_PARAM_INPUT;
            break;
        case SQL_PARAM_INPUT_OUTPUT:
            value = SQL_PARAM_INPUT_OUTPUT;
            break;
        case SQL_PARAM_OUTPUT:
        // ODBC descriptors know no return value direction, so a procedure's return value (5) is
        // stored as an output parameter (4).
        case SQL_RETURN_VALUE:
            value = SQL_PARAM_OUTPUT;
            break;
        default:
            ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("InvalidParameterType")));
    }
    WriteField(SQL_DESC_PARAMETER_TYPE, &value);
}

void AutoPopulateParamSource::SetPrecision(std::int16_t in_precision)
{
    m_ipdRecord->GetMetadata()->SetPrecision(in_precision);
}

void AutoPopulateParamSource::SetScale(std::int16_t in_scale)
{
    m_ipdRecord->GetMetadata()->SetScale(in_scale);
}

void AutoPopulateParamSource::SetEncoding(Support::EncodingType in_encoding)
{
    m_ipdRecord->GetMetadata()->SetEncoding(in_encoding);
}

void AutoPopulateParamSource::SetNullable(DSI::DSINullable in_nullable)
{
    // A value other than the two definite answers is stored as unknown, so IsNullable later finds
    // a number inside its range.
    std::int16_t value = ((DSI::DSI_NO_NULLS == in_nullable) || (DSI::DSI_NULLABLE == in_nullable))
                             ? static_cast<std::int16_t>(in_nullable)
                             : static_cast<std::int16_t>(SQL_NULLABLE_UNKNOWN);
    WriteField(SQL_DESC_NULLABLE, &value);
}

// Ends in SetConciseType, which applies the type's defaults, so lengths, precision and scale are
// to be set after this call.
void AutoPopulateParamSource::SetSQLType(std::int16_t in_sqlType)
{
    WriteField(SQL_DESC_CONCISE_TYPE, &in_sqlType);
}

void AutoPopulateParamSource::SetUnnamed(bool in_isUnnamed)
{
    std::int16_t value = in_isUnnamed ? SQL_UNNAMED : SQL_NAMED;
    WriteField(SQL_DESC_UNNAMED, &value);
}

void AutoPopulateParamSource::SetUnsigned(bool in_isUnsigned)
{
    std::int16_t value = in_isUnsigned ? SQL_TRUE : SQL_FALSE;
    WriteField(SQL_DESC_UNSIGNED, &value);
}

Support::SqlData* AutoPopulateParamSource::GetSqlDataForOutput()
{
    ThrowDuringPopulate();
}

// Uses its own message key, since the question of pushed values is open at this stage and not
// merely badly timed.
bool AutoPopulateParamSource::IsPushedValue()
{
    ORLEK_THROW(DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("PushValueStatusUnknown")));
}

bool AutoPopulateParamSource::IsNull()
{
    ThrowDuringPopulate();
}

bool AutoPopulateParamSource::IsInputDefaultValue()
{
    ThrowDuringPopulate();
}

const void* AutoPopulateParamSource::GetInputData(std::uint32_t&)
{
    ThrowDuringPopulate();
}

Support::SqlData* AutoPopulateParamSource::GetInputSqlData()
{
    ThrowDuringPopulate();
}

const Support::AttributeData* AutoPopulateParamSource::GetCustomField(std::int16_t) const
{
    throw DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("CannotQueryParmSrcDuringPopulate"));
}

void AutoPopulateParamSource::SetCustomField(std::int16_t in_fieldId, Support::AttributeData* in_value) const
{
    // Takes ownership of the raw pointer, so the caller must not delete it afterwards. The method
    // can be const because it changes the record behind the pointer and not the source itself.
    Support::AutoPtr<Support::AttributeData> value(in_value);
    m_ipdRecord->SetCustomField(in_fieldId, value);
}

}  // namespace ODBC
}  // namespace Orlek
