// One record of the implementation parameter descriptor: a parameter's SQL type, direction and name.
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"

#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Holds one parameter's description and keeps its overlapping ODBC fields in agreement. SetField
// and GetField switch on the field identifier: type, length, precision and scale go to a type
// metadata object, while direction, name and nullability stay in members. The inherited verbose
// type, m_type, decides how a length, precision or scale is mirrored into its neighbours, so the
// type has to be set before the sizes that belong to it. Writes through SetField also raise the
// binding flag that the parameter sources read and clear. Custom fields bypass both switches and
// go to the metadata by identifier.
std::int32_t ReadOdbcVersion(DSI::IConnection& in_connection)
{
    const Support::AttributeValue version =
        in_connection.GetParentEnvironment()->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
    // An environment without a version property is treated as ODBC 3.
    return (nullptr == version) ? SQL_OV_ODBC3 : version->GetInt32Value();
}

// Expects the verbose type: SQL_DATETIME (9) gives true, while the concise SQL_TYPE_TIMESTAMP (93)
// gives false. That is why the callers pass m_type and not the metadata's SQL type.
bool IsDatetimeOrInterval(std::int16_t in_type)
{
    return (SQL_DATETIME == in_type) || (SQL_INTERVAL == in_type);
}

}  // namespace

// Starts as a nullable, unnamed input parameter with SQL type 0, and with the binding flag raised
// so that the first source built on it reports a change. The ODBC version is read once here, so a
// later change in the environment does not reach this record.
ImplParamDescriptorRecord::ImplParamDescriptorRecord(DSI::IConnection& in_connection,
                                                     std::uint16_t in_recNumber)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT, 0),
      m_metadata(in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(0, false)),
      m_parameterType(SQL_PARAM_INPUT),
      m_nullable(SQL_NULLABLE),
      m_caseSensitive(0),
      m_unnamed(SQL_UNNAMED),
      m_recNumber(in_recNumber),
      m_hasBindingChanged(true),
      m_odbcVersion(ReadOdbcVersion(in_connection))
{
}

// Clone gives the copy its own type object, so setting a length or precision on one record leaves
// the other alone. The binding flag is carried over as it stands; whoever makes the copy decides
// whether to clear it.
ImplParamDescriptorRecord::ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other)
    : DescriptorRecord(in_other),
      m_metadata(in_other.m_metadata->Clone()),
      m_parameterType(in_other.m_parameterType),
      m_nullable(in_other.m_nullable),
      m_caseSensitive(in_other.m_caseSensitive),
      m_name(in_other.m_name),
      m_unnamed(in_other.m_unnamed),
      m_recNumber(in_other.m_recNumber),
      m_hasBindingChanged(in_other.m_hasBindingChanged),
      m_odbcVersion(in_other.m_odbcVersion)
{
}

ImplParamDescriptorRecord::~ImplParamDescriptorRecord() {}

// Datetime and interval codes are not in this list, neither the verbose 9 and 10 nor concise ones
// such as 93, so they answer false here.
bool ImplParamDescriptorRecord::IsLegalGeneralType(std::int16_t in_type)
{
    switch (in_type)
    {
        case SQL_GUID:
        case SQL_WLONGVARCHAR:
        case SQL_WVARCHAR:
        case SQL_WCHAR:
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_LONGVARBINARY:
        case SQL_VARBINARY:
        case SQL_BINARY:
        case SQL_LONGVARCHAR:
        case SQL_CHAR:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_VARCHAR:
            return true;
        default:
            return false;
    }
}

// Returns whether the SQL type differs from the one held before. The type's defaults are applied
// even when it does not, so repeating the current type returns false and still runs the defaults
// over the metadata.
bool ImplParamDescriptorRecord::SetConciseType(std::int16_t in_conciseType)
{
    // The check comes before the metadata is touched, so a refused type leaves the record's type
    // as it was.
    if (!IsLegalConciseType(in_conciseType))
    {
        ORLEK_THROW(InvalidSQLTypeException(MSG_KEY("IllegalDescConciseType")));
    }
    // Has to be compared before the defaults call below, which works on the same metadata object;
    // afterwards the old type would no longer be there to compare with.
    const bool isChanged = m_metadata->GetSqlType() != in_conciseType;
    m_connection.GetSqlTypeMetadataFactory()->SetTypeDefaults(in_conciseType, m_metadata.Get());
    // Brings the inherited verbose type and interval code in line with the metadata. In ODBC terms
    // SQL_TYPE_TIMESTAMP (93) is verbose type 9 with code 3. Without this step the length,
    // precision and scale setters would choose their branch by the previous type.
    SetTypeAndIntervalCode(in_conciseType);
    return isChanged;
}

// SetField and GetField do not cover the same set. The type names, the radix and the fixed
// precision flag have no case in SetField, so writing them ends in its default branch.
// SQL_DESC_DATA_PTR is the reverse: SetField takes it, but it is not listed here.
bool ImplParamDescriptorRecord::IsSupportedField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
        case SQL_DESC_UNSIGNED:
        case SQL_DESC_FIXED_PREC_SCALE:
        case SQL_DESC_CASE_SENSITIVE:
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        case SQL_DESC_LOCAL_TYPE_NAME:
        case SQL_DESC_NUM_PREC_RADIX:
        case SQL_DESC_PARAMETER_TYPE:
        case SQL_DESC_TYPE:
        case SQL_DESC_LENGTH:
        case SQL_DESC_PRECISION:
        case SQL_DESC_SCALE:
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        case SQL_DESC_NULLABLE:
        case SQL_DESC_NAME:
        case SQL_DESC_UNNAMED:
        case SQL_DESC_OCTET_LENGTH:
            return true;
        default:
            return false;
    }
}

std::int16_t ImplParamDescriptorRecord::GetParameterType() const
{
    // SetField refuses other directions before storing them, so a different value here means a
    // broken record and stops the process instead of raising an error the caller could handle.
    if ((SQL_PARAM_INPUT != m_parameterType) && (SQL_PARAM_INPUT_OUTPUT != m_parameterType) &&
        (SQL_PARAM_OUTPUT != m_parameterType))
    {
        ::orlek_abort(__func__, "Descriptor/ImplParamDescriptorRecord", __LINE__, "Invalid parameter type %d",
                      static_cast<int>(m_parameterType));
    }
    return m_parameterType;
}

// Stores a length and keeps the precision equal to it where the two are one notion. For a VARCHAR
// a length of 50 sets both the length and the precision to 50; for a FLOAT or a datetime type the
// precision stays as it was.
void ImplParamDescriptorRecord::SetLengthField(void* in_value)
{
    const std::uint64_t value = ReadFieldValue<std::uint64_t>(in_value);
    // For an interval the shared length slot holds the interval precision, so the length goes to
    // the column size and does not overwrite it.
    if (SQL_INTERVAL == m_type)
    {
        m_metadata->SetColumnSize(static_cast<std::uint32_t>(value));
    }
    else
    {
        m_metadata->SetLengthOrIntervalPrecision(value);
    }
    if (!IsDatetimeOrInterval(m_type) && !m_metadata->IsApproximateNumericType())
    {
        m_metadata->SetPrecision(static_cast<std::int16_t>(value));
    }
}

// The counterpart of SetLengthField: for exact numeric, character and binary types a precision is
// also the length, so 10 for a DECIMAL sets both to 10.
void ImplParamDescriptorRecord::SetPrecisionField(void* in_value)
{
    // Approximate types keep the precision they have; the request is dropped without an error, and
    // in_value is not read.
    if (m_metadata->IsApproximateNumericType())
    {
        return;
    }
    const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
    m_metadata->SetPrecision(value);
    // Datetime and interval types use precision and scale for the same number, the fractional
    // seconds digits: 6 sets both to 6. The length slot is left alone because an interval keeps
    // its own precision there.
    if (IsDatetimeOrInterval(m_type))
    {
        m_metadata->SetScale(value);
    }
    else
    {
        // The step through a signed 64-bit value spells out the sign extension: -1 becomes the
        // largest unsigned 64-bit number.
        m_metadata->SetLengthOrIntervalPrecision(
            static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
    }
}

// Each case reads in_value at a fixed width, so a caller must point at a variable of exactly that
// size: 16 bits for the parameter type, 32 for case sensitivity, 64 for the octet length.
// in_bufferLength matters for the name alone.
void ImplParamDescriptorRecord::SetField(std::int16_t in_fieldId, void* in_value,
                                         std::int32_t in_bufferLength)
{
    // Raised before the field is looked at, so a write that is then refused still leaves the
    // record marked as changed.
    m_hasBindingChanged = true;
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
            SetConciseType(ReadFieldValue<std::int16_t>(in_value));
            return;
        case SQL_DESC_TYPE:
        {
            // 9, 10 and 11 are also the ODBC 2 date, time and timestamp codes.
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            // A code accepted as concise, for instance SQL_VARCHAR (12), which is the same number
            // in both forms, takes the concise path and so gets its type defaults. What remains is
            // handled as a verbose type by the base class.
            if (IsLegalConciseType(value))
            {
                SetConciseType(value);
            }
            else
            {
                SetType(value);
            }
            return;
        }
        case SQL_DESC_UNSIGNED:
            // Exactly 1 means unsigned; a different nonzero value is stored as signed.
            m_metadata->SetIsUnsigned(SQL_TRUE == ReadFieldValue<std::int16_t>(in_value));
            return;
        case SQL_DESC_CASE_SENSITIVE:
            // Stored unchecked. The range test comes later, when a parameter source reads the
            // field and accepts 0 or 1.
            m_caseSensitive = ReadFieldValue<std::int32_t>(in_value);
            return;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        {
            const std::int32_t value = ReadFieldValue<std::int32_t>(in_value);
            m_metadata->SetLengthOrIntervalPrecision(
                static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
            // Keeps the precision in step, because GetField answers this field from the precision
            // for exact numeric types.
            if (!IsDatetimeOrInterval(m_type) && !m_metadata->IsApproximateNumericType())
            {
                m_metadata->SetPrecision(static_cast<std::int16_t>(value));
            }
            return;
        }
        case SQL_DESC_PARAMETER_TYPE:
        {
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            const bool isStream =
                (SQL_PARAM_INPUT_OUTPUT_STREAM == value) || (SQL_PARAM_OUTPUT_STREAM == value);
            // The trace merely explains the refusal to an application that declared ODBC 3.80
            // (380), where stream directions exist. The test below rejects them for every version.
            if (isStream && (m_odbcVersion >= static_cast<std::int32_t>(SQL_OV_ODBC3_80)))
            {
                ORLEK_TRACE(3, "%s", "Stream parameters not supported YET");
            }
            if ((SQL_PARAM_INPUT != value) && (SQL_PARAM_INPUT_OUTPUT != value) &&
                (SQL_PARAM_OUTPUT != value))
            {
                ORLEK_TRACE(1, "InvalidParameterType: %d", static_cast<int>(value));
                ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_PARAM_TYPE, Support::ODBC_ERROR,
                                                    MSG_KEY("InvalidParameterType")));
            }
            m_parameterType = value;
            return;
        }
        case SQL_DESC_LENGTH:
            SetLengthField(in_value);
            return;
        case SQL_DESC_PRECISION:
            SetPrecisionField(in_value);
            return;
        case SQL_DESC_SCALE:
        {
            const std::int16_t value = ReadFieldValue<std::int16_t>(in_value);
            m_metadata->SetScale(value);
            // The mirror of SetPrecisionField. GetField reports the scale of these types from the
            // precision, so setting the scale alone would not be visible there.
            if (IsDatetimeOrInterval(m_type))
            {
                m_metadata->SetPrecision(value);
            }
            return;
        }
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            m_intervalCode = ReadFieldValue<std::int16_t>(in_value);
            return;
        case SQL_DESC_NULLABLE:
            m_nullable = ReadFieldValue<std::int16_t>(in_value);
            return;
        case SQL_DESC_DATA_PTR:
            // No pointer is stored. Setting the data pointer is the ODBC moment for a consistency
            // check, so this runs the check on the type gathered so far.
            CheckConsistency(m_metadata->GetSqlType(), m_metadata.Get());
            return;
        case SQL_DESC_NAME:
        {
            Support::orlek_wstring name;
            // An explicit length counts bytes, so a three-letter UTF-16 name comes with 6; SQL_NTS
            // means the text ends at its terminator.
            const bool isLengthInBytes = SQL_NTS != in_bufferLength;
            Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
                in_value, in_bufferLength, isLengthInBytes, name);
            // Converted into a local first, so a conversion that throws leaves the old name and
            // its marker in place. A name set this way also marks the parameter as named, which
            // the plain SetName does not do.
            m_name = name;
            m_unnamed = SQL_NAMED;
            return;
        }
        case SQL_DESC_UNNAMED:
            m_unnamed = ReadFieldValue<std::int16_t>(in_value);
            return;
        case SQL_DESC_OCTET_LENGTH:
            m_metadata->SetOctetLength(ReadFieldValue<std::int64_t>(in_value));
            return;
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

// Writes a field at its fixed width, so out_value must have room for that width. Only text fields
// use the warning listener, buffer length and length unit passed in by way of writeText; the
// numeric cases ignore them.
void ImplParamDescriptorRecord::GetField(Support::IWarningListener* in_warnings, std::int16_t in_fieldId,
                                         void* out_value, std::int32_t in_bufferLength,
                                         std::int32_t* out_length, bool in_isLengthInChars)
{
    const Support::SqlTypeMetadata& metadata = *m_metadata;
    const bool isTyped = metadata.IsApproximateNumericType() || metadata.IsExactNumericType() ||
                         metadata.IsDatetimeType() || metadata.IsIntervalType();
    auto writeText = [&](const Support::orlek_wstring& in_text)
    {
        DescriptorHelper::ExtractStringData(in_warnings, in_text, in_bufferLength, out_value, out_length,
                                            in_isLengthInChars);
    };
    // The shared helper goes first, and the switch sees only what it leaves. Supported fields
    // without a case below, such as the type name or the radix, depend on it for their answer.
    if (DescriptorHelper::GetSqlTypeMetadataField(in_warnings, metadata, in_fieldId, out_value,
                                                  in_bufferLength, out_length, in_isLengthInChars))
    {
        return;
    }
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
            WriteFieldValue<std::int16_t>(metadata.GetSqlType(), out_value, out_length);
            return;
        case SQL_DESC_CASE_SENSITIVE:
            WriteFieldValue<std::int32_t>(m_caseSensitive, out_value, out_length);
            return;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            WriteFieldValue<std::int32_t>(
                metadata.IsExactNumericType()
                    ? metadata.GetPrecision()
                    : static_cast<std::int32_t>(metadata.GetLengthOrIntervalPrecision()),
                out_value, out_length);
            return;
        case SQL_DESC_PARAMETER_TYPE:
            // Returns the raw member and not GetParameterType, so reading the field cannot abort
            // the process.
            WriteFieldValue<std::int16_t>(m_parameterType, out_value, out_length);
            return;
        case SQL_DESC_TYPE:
            WriteFieldValue<std::int16_t>(m_type, out_value, out_length);
            return;
        case SQL_DESC_LENGTH:
            WriteFieldValue<std::uint64_t>(
                metadata.GetColumnSize(static_cast<std::uint32_t>(metadata.GetLengthOrIntervalPrecision())),
                out_value, out_length);
            return;
        case SQL_DESC_PRECISION:
            WriteFieldValue<std::int16_t>(
                isTyped ? metadata.GetPrecision()
                        : static_cast<std::int16_t>(metadata.GetLengthOrIntervalPrecision()),
                out_value, out_length);
            return;
        case SQL_DESC_SCALE:
            WriteFieldValue<std::int16_t>(
                IsDatetimeOrInterval(m_type) ? metadata.GetPrecision() : metadata.GetScale(), out_value,
                out_length);
            return;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            WriteFieldValue<std::int16_t>(m_intervalCode, out_value, out_length);
            return;
        case SQL_DESC_NULLABLE:
            WriteFieldValue<std::int16_t>(m_nullable, out_value, out_length);
            return;
        case SQL_DESC_NAME:
            writeText(m_name);
            return;
        case SQL_DESC_UNNAMED:
            WriteFieldValue<std::int16_t>(m_unnamed, out_value, out_length);
            return;
        case SQL_DESC_OCTET_LENGTH:
            WriteFieldValue<std::int64_t>(metadata.GetOctetLength(), out_value, out_length);
            return;
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

// Null means that the metadata has no such custom field. A non-null result was found in this
// record's metadata and is not handed over to the caller.
const Support::AttributeData* ImplParamDescriptorRecord::GetCustomField(std::int16_t in_fieldId) const
{
    return DescriptorHelper::FindCustomField(*m_metadata, in_fieldId);
}

void ImplParamDescriptorRecord::SetCustomField(std::int16_t in_fieldId,
                                               Support::AutoPtr<Support::AttributeData> in_value)
{
    m_metadata->SetField(in_fieldId, in_value);
}

void ImplParamDescriptorRecord::SetCustomField(std::int16_t in_fieldId, void* in_value,
                                               std::int32_t in_bufferLength)
{
    // The raw value carries no type, so the type registered for the field identifier decides how
    // in_value and in_bufferLength are read.
    Support::AutoPtr<Support::AttributeData> value(Attributes::MakeNewAttrData(
        in_value, m_sqlTypeUtilities->GetCustomMetadataFieldType(in_fieldId), in_bufferLength));
    SetCustomField(in_fieldId, value);
}

void ImplParamDescriptorRecord::GetCustomField(Support::IWarningListener* in_warnings,
                                               std::int16_t in_fieldId, void* out_value,
                                               std::int32_t in_bufferLength, std::int32_t* out_length,
                                               bool in_isLengthInChars)
{
    // Custom fields are measured in bytes here; a caller that counts in characters has to convert
    // before the call.
    ORLEK_ASSERT(!in_isLengthInChars);
    const Support::AttributeData* value = GetCustomField(in_fieldId);
    // This overload has no way to return "not found", so the null from the lookup becomes an
    // invalid field identifier error.
    if (nullptr == value)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescFieldIdent")));
    }
    Attributes::ExtractAttrData(in_warnings, *value, in_bufferLength, out_value, out_length);
}

}  // namespace ODBC
}  // namespace Orlek
