// Static rules shared by every descriptor kind: field kinds, field names, type codes.
#include "ODBC/Descriptor/DescriptorHelper.h"

#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <map>

namespace Orlek
{
namespace ODBC
{

namespace
{

// clang-format off
const std::map<std::int16_t, DescFieldType>& BuiltInFieldTypes()
{
    // Built on the first call and only read afterwards, so lookups from several threads need no
    // lock. An ODBC 2 column id can differ in width from its ODBC 3 counterpart:
    // SQL_COLUMN_PRECISION is 32 bits while SQL_DESC_PRECISION is 16, and SQL_COLUMN_LENGTH is
    // signed while SQL_DESC_LENGTH is unsigned. Changing a kind here changes what GetFieldType
    // reports to its callers.
    static const std::map<std::int16_t, DescFieldType> s_types = {
        {SQL_DESC_ARRAY_STATUS_PTR, DESC_FIELD_POINTER}, {SQL_DESC_BIND_OFFSET_PTR, DESC_FIELD_POINTER},
        {SQL_DESC_ROWS_PROCESSED_PTR, DESC_FIELD_POINTER}, {SQL_DESC_OCTET_LENGTH_PTR, DESC_FIELD_POINTER},
        {SQL_DESC_INDICATOR_PTR, DESC_FIELD_POINTER}, {SQL_DESC_DATA_PTR, DESC_FIELD_POINTER},
        {SQL_DESC_TYPE_NAME, DESC_FIELD_STRING}, {SQL_DESC_TABLE_NAME, DESC_FIELD_STRING},
        {SQL_DESC_SCHEMA_NAME, DESC_FIELD_STRING}, {SQL_DESC_CATALOG_NAME, DESC_FIELD_STRING},
        {SQL_DESC_LABEL, DESC_FIELD_STRING}, {SQL_DESC_BASE_COLUMN_NAME, DESC_FIELD_STRING},
        {SQL_DESC_BASE_TABLE_NAME, DESC_FIELD_STRING}, {SQL_DESC_LITERAL_PREFIX, DESC_FIELD_STRING},
        {SQL_DESC_LITERAL_SUFFIX, DESC_FIELD_STRING}, {SQL_DESC_LOCAL_TYPE_NAME, DESC_FIELD_STRING},
        {SQL_DESC_NAME, DESC_FIELD_STRING},
        {SQL_DESC_CONCISE_TYPE, DESC_FIELD_INT16}, {SQL_COLUMN_SCALE, DESC_FIELD_INT16},
        {SQL_DESC_UNSIGNED, DESC_FIELD_INT16}, {SQL_DESC_FIXED_PREC_SCALE, DESC_FIELD_INT16},
        {SQL_DESC_UPDATABLE, DESC_FIELD_INT16}, {SQL_DESC_SEARCHABLE, DESC_FIELD_INT16},
        {SQL_DESC_PARAMETER_TYPE, DESC_FIELD_INT16}, {SQL_DESC_ROWVER, DESC_FIELD_INT16},
        {SQL_DESC_COUNT, DESC_FIELD_INT16}, {SQL_DESC_TYPE, DESC_FIELD_INT16},
        {SQL_DESC_PRECISION, DESC_FIELD_INT16}, {SQL_DESC_SCALE, DESC_FIELD_INT16},
        {SQL_DESC_DATETIME_INTERVAL_CODE, DESC_FIELD_INT16}, {SQL_DESC_NULLABLE, DESC_FIELD_INT16},
        {SQL_DESC_UNNAMED, DESC_FIELD_INT16}, {SQL_DESC_ALLOC_TYPE, DESC_FIELD_INT16},
        {SQL_DESC_DATA_SOURCE_TYPE, DESC_FIELD_INT16}, {SQL_DESC_DATA_TYPE_VERSION, DESC_FIELD_INT16},
        {SQL_COLUMN_PRECISION, DESC_FIELD_INT32}, {SQL_DESC_AUTO_UNIQUE_VALUE, DESC_FIELD_INT32},
        {SQL_DESC_CASE_SENSITIVE, DESC_FIELD_INT32}, {SQL_DESC_DATETIME_INTERVAL_PRECISION, DESC_FIELD_INT32},
        {SQL_DESC_NUM_PREC_RADIX, DESC_FIELD_INT32}, {SQL_DESC_ENCODING, DESC_FIELD_INT32},
        {SQL_COLUMN_LENGTH, DESC_FIELD_INT_NATIVE}, {SQL_DESC_DISPLAY_SIZE, DESC_FIELD_INT_NATIVE},
        {SQL_DESC_OCTET_LENGTH, DESC_FIELD_INT_NATIVE},
        {SQL_DESC_ARRAY_SIZE, DESC_FIELD_UINT_NATIVE}, {SQL_DESC_BIND_TYPE, DESC_FIELD_UINT_NATIVE},
        {SQL_DESC_LENGTH, DESC_FIELD_UINT_NATIVE},
    };
    return s_types;
}

const std::map<std::int16_t, const char*>& FieldNames()
{
    // Kept apart from the table of kinds, and the two do not hold the same ids:
    // SQL_DESC_MAXIMUM_SCALE has a name here but no built-in kind. A new field therefore needs an
    // entry in each table where it should be known.
    static const std::map<std::int16_t, const char*> s_descFieldStrings = {
        {SQL_COLUMN_LENGTH, "SQL_COLUMN_LENGTH"}, {SQL_COLUMN_SCALE, "SQL_COLUMN_SCALE"},
        {SQL_COLUMN_PRECISION, "SQL_COLUMN_PRECISION"}, {SQL_DESC_ALLOC_TYPE, "SQL_DESC_ALLOC_TYPE"},
        {SQL_DESC_ARRAY_SIZE, "SQL_DESC_ARRAY_SIZE"}, {SQL_DESC_ARRAY_STATUS_PTR, "SQL_DESC_ARRAY_STATUS_PTR"},
        {SQL_DESC_AUTO_UNIQUE_VALUE, "SQL_DESC_AUTO_UNIQUE_VALUE"},
        {SQL_DESC_BASE_COLUMN_NAME, "SQL_DESC_BASE_COLUMN_NAME"},
        {SQL_DESC_BASE_TABLE_NAME, "SQL_DESC_BASE_TABLE_NAME"},
        {SQL_DESC_BIND_OFFSET_PTR, "SQL_DESC_BIND_OFFSET_PTR"}, {SQL_DESC_BIND_TYPE, "SQL_DESC_BIND_TYPE"},
        {SQL_DESC_CATALOG_NAME, "SQL_DESC_CATALOG_NAME"}, {SQL_DESC_CASE_SENSITIVE, "SQL_DESC_CASE_SENSITIVE"},
        {SQL_DESC_COUNT, "SQL_DESC_COUNT"}, {SQL_DESC_CONCISE_TYPE, "SQL_DESC_CONCISE_TYPE"},
        {SQL_DESC_DATA_PTR, "SQL_DESC_DATA_PTR"}, {SQL_DESC_DATA_SOURCE_TYPE, "SQL_DESC_DATA_SOURCE_TYPE"},
        {SQL_DESC_DATETIME_INTERVAL_CODE, "SQL_DESC_DATETIME_INTERVAL_CODE"},
        {SQL_DESC_DATETIME_INTERVAL_PRECISION, "SQL_DESC_DATETIME_INTERVAL_PRECISION"},
        {SQL_DESC_DISPLAY_SIZE, "SQL_DESC_DISPLAY_SIZE"}, {SQL_DESC_FIXED_PREC_SCALE, "SQL_DESC_FIXED_PREC_SCALE"},
        {SQL_DESC_INDICATOR_PTR, "SQL_DESC_INDICATOR_PTR"}, {SQL_DESC_LABEL, "SQL_DESC_LABEL"},
        {SQL_DESC_LENGTH, "SQL_DESC_LENGTH"}, {SQL_DESC_LITERAL_PREFIX, "SQL_DESC_LITERAL_PREFIX"},
        {SQL_DESC_LITERAL_SUFFIX, "SQL_DESC_LITERAL_SUFFIX"}, {SQL_DESC_LOCAL_TYPE_NAME, "SQL_DESC_LOCAL_TYPE_NAME"},
        {SQL_DESC_MAXIMUM_SCALE, "SQL_DESC_MAXIMUM_SCALE"}, {SQL_DESC_MINIMUM_SCALE, "SQL_DESC_MINIMUM_SCALE"},
        {SQL_DESC_NAME, "SQL_DESC_NAME"}, {SQL_DESC_NULLABLE, "SQL_DESC_NULLABLE"},
        {SQL_DESC_NUM_PREC_RADIX, "SQL_DESC_NUM_PREC_RADIX"}, {SQL_DESC_OCTET_LENGTH, "SQL_DESC_OCTET_LENGTH"},
        {SQL_DESC_OCTET_LENGTH_PTR, "SQL_DESC_OCTET_LENGTH_PTR"}, {SQL_DESC_PARAMETER_TYPE, "SQL_DESC_PARAMETER_TYPE"},
        {SQL_DESC_PRECISION, "SQL_DESC_PRECISION"}, {SQL_DESC_ROWS_PROCESSED_PTR, "SQL_DESC_ROWS_PROCESSED_PTR"},
        {SQL_DESC_ROWVER, "SQL_DESC_ROWVER"}, {SQL_DESC_SCALE, "SQL_DESC_SCALE"},
        {SQL_DESC_SCHEMA_NAME, "SQL_DESC_SCHEMA_NAME"}, {SQL_DESC_SEARCHABLE, "SQL_DESC_SEARCHABLE"},
        {SQL_DESC_TABLE_NAME, "SQL_DESC_TABLE_NAME"}, {SQL_DESC_TYPE, "SQL_DESC_TYPE"},
        {SQL_DESC_TYPE_NAME, "SQL_DESC_TYPE_NAME"}, {SQL_DESC_UNNAMED, "SQL_DESC_UNNAMED"},
        {SQL_DESC_UNSIGNED, "SQL_DESC_UNSIGNED"}, {SQL_DESC_UPDATABLE, "SQL_DESC_UPDATABLE"},
    };
    return s_descFieldStrings;
}
// clang-format on

[[noreturn]] void ThrowInconsistent(const char* in_key)
{
    // Because the function is marked noreturn, the subcode conversions can call it as a guard and
    // carry on below without an else branch.
    throw Support::ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, Support::ODBC_ERROR,
                                  Support::orlek_wstring(in_key));
}

}  // namespace

// The built-in table is asked first, so a custom field cannot change the kind of a standard id:
// SQL_DESC_COUNT is answered as a 16-bit integer without touching in_utilities. For other ids the
// attribute type found by the utilities is translated by MapToDescFieldType, which throws when no
// kind matches.
DescFieldType DescriptorHelper::GetFieldType(std::int16_t in_fieldId,
                                             Support::SqlDataTypeUtilities& in_utilities)
{
    const std::map<std::int16_t, DescFieldType>& types = BuiltInFieldTypes();
    const std::map<std::int16_t, DescFieldType>::const_iterator found = types.find(in_fieldId);
    if (types.end() != found)
    {
        return found->second;
    }
    return MapToDescFieldType(in_utilities.GetCustomMetadataFieldType(in_fieldId));
}

// Turns the support library's attribute types into descriptor field kinds. The unsigned 16-bit and
// 32-bit kinds come only from here, as the built-in table has no entry with them.
DescFieldType DescriptorHelper::MapToDescFieldType(Support::AttributeType in_type)
{
    switch (in_type)
    {
        case Support::ATTR_POINTER:
            return DESC_FIELD_POINTER;
        case Support::ATTR_WSTRING:
            return DESC_FIELD_STRING;
        case Support::ATTR_INT32:
            return DESC_FIELD_INT32;
        case Support::ATTR_UINT32:
            return DESC_FIELD_UINT32;
        case Support::ATTR_INT16:
            return DESC_FIELD_INT16;
        case Support::ATTR_UINT16:
            return DESC_FIELD_UINT16;
        case Support::ATTR_INT_NATIVE:
            return DESC_FIELD_INT_NATIVE;
        case Support::ATTR_UINT_NATIVE:
            return DESC_FIELD_UINT_NATIVE;
        default:
            // Carries the state key that SkipAbsentField looks for, so a change of key here would
            // also change which fields a copy passes over.
            ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                                MSG_KEY("InvalidDescFieldIdent")));
    }
}

// Consults the built-in table alone and needs no type utilities. A custom field therefore answers
// false here, even where GetFieldType would report it as a string.
bool DescriptorHelper::IsStringField(std::int16_t in_fieldId)
{
    const std::map<std::int16_t, DescFieldType>& types = BuiltInFieldTypes();
    const std::map<std::int16_t, DescFieldType>::const_iterator found = types.find(in_fieldId);
    return (types.end() != found) && (DESC_FIELD_STRING == found->second);
}

void DescriptorHelper::SkipAbsentField(const std::function<void()>& in_copy)
{
    try
    {
        // Whatever the step did before it threw is kept, so a step should copy a single field:
        // with two in one step, a missing first field would silently drop the second.
        in_copy();
    }
    catch (const Support::ErrorException& e)
    {
        // Both conditions must hold for the error to be swallowed: no custom state, and the
        // invalid field identifier key. An error with a custom state is passed on whatever its key
        // says.
        if (e.HasCustomState() || (Support::DIAG_INVALID_DSCPTR_FIELD_IDENT != e.GetStateKey()))
        {
            // A bare throw passes on the original exception object; throwing e instead would cut a
            // derived exception down to ErrorException.
            throw;
        }
    }
}

const Support::AttributeData* DescriptorHelper::FindCustomField(const Support::TypeMetadata& in_metadata,
                                                                std::int16_t in_fieldId)
{
    const Support::CustomFieldMap& fields = in_metadata.GetCustomFields();
    // The map is searched first, so GetField runs only for an id known to be there. Null is an
    // ordinary answer meaning the type has no such field, and callers must check for it.
    return (fields.end() == fields.find(in_fieldId)) ? nullptr : in_metadata.GetField(in_fieldId);
}

// The array size, bind type and bind offset are left out although DescriptorHeader stores them
// too: in ODBC they describe application buffers and belong to the application descriptors.
bool DescriptorHelper::IsImplHeaderField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_ARRAY_STATUS_PTR:
        case SQL_DESC_ROWS_PROCESSED_PTR:
        case SQL_DESC_COUNT:
        case SQL_DESC_ALLOC_TYPE:
            return true;
        default:
            return false;
    }
}

const char* DescriptorHelper::GetFieldName(std::int16_t in_fieldId)
{
    const std::map<std::int16_t, const char*>& names = FieldNames();
    const std::map<std::int16_t, const char*>::const_iterator found = names.find(in_fieldId);
    // Either way the result is a string literal, so it is not null, lives as long as the program
    // and must not be freed.
    return (names.end() == found) ? "Unknown FieldIdentifier" : found->second;
}

std::int16_t DescriptorHelper::GetConciseTypeForDatetimeSubcode(std::int16_t in_code)
{
    // The range check has to come before the arithmetic, which would turn any number into a type
    // code: 4 would become 94 instead of an error.
    if (!IsDatetimeCode(in_code))
    {
        ThrowInconsistent(MSG_KEY("InvalidDatetimeSubcodeIdent"));
    }
    // Both code ranges run in the same order, so a shift is enough: subcode 1 gives 91 + 1 - 1 =
    // 91, a date, and subcode 3 gives 93, a timestamp.
    return static_cast<std::int16_t>(SQL_TYPE_DATE + in_code - SQL_CODE_DATE);
}

std::int16_t DescriptorHelper::GetConciseTypeForIntervalSubcode(std::int16_t in_code)
{
    if (!IsIntervalCode(in_code))
    {
        ThrowInconsistent(MSG_KEY("InvalidIntevalSubcodeIdent"));
    }
    // ODBC defines its concise interval types as 100 plus the interval subcode: 1 (year) gives 101
    // and 13 (minute to second) gives 113. The check above keeps the result within 101 to 113.
    return static_cast<std::int16_t>(100 + in_code);
}

std::int16_t DescriptorHelper::GetDescTypeFromConciseType(std::int16_t in_conciseType)
{
    // ODBC describes a datetime or interval by a verbose type together with a subcode. This yields
    // the verbose type, the value of SQL_DESC_TYPE, and GetIntervalCodeFromConciseType yields the
    // subcode of an interval.
    return Support::SqlDataTypeUtilities::GetVerboseTypeFromConciseType(in_conciseType);
}

std::int16_t DescriptorHelper::GetIntervalCodeFromConciseType(std::int16_t in_conciseType)
{
    return Support::SqlDataTypeUtilities::GetIntervalCodeFromConciseType(in_conciseType);
}

// Renumbers date, time and timestamp codes to suit the application's ODBC version and returns
// other types unchanged. Applying it twice for one version is harmless, since a converted code
// lies outside the range that is converted. It must be given a concise type: the verbose
// SQL_DATETIME is also 9, and under ODBC 3 it would come back as 91, a date.
std::int16_t DescriptorHelper::AdaptConciseTypeWithOdbcVersion(std::int16_t in_conciseType,
                                                               std::uint32_t in_odbcVersion)
{
    if (SQL_OV_ODBC2 == in_odbcVersion)
    {
        // Relies on the three codes being consecutive in both versions: a timestamp, 93, becomes
        // 93 - 91 + 9 = 11.
        const bool isOdbc3Code = (SQL_TYPE_DATE <= in_conciseType) && (in_conciseType <= SQL_TYPE_TIMESTAMP);
        return isOdbc3Code ? static_cast<std::int16_t>(in_conciseType - SQL_TYPE_DATE + SQL_DATE)
                           : in_conciseType;
    }
    if ((SQL_OV_ODBC3 == in_odbcVersion) || (SQL_OV_ODBC3_80 == in_odbcVersion))
    {
        // The same shift the other way: a time, 10, becomes 10 - 9 + 91 = 92.
        const bool isOdbc2Code = (SQL_DATE <= in_conciseType) && (in_conciseType <= SQL_TIMESTAMP);
        return isOdbc2Code ? static_cast<std::int16_t>(in_conciseType - SQL_DATE + SQL_TYPE_DATE)
                           : in_conciseType;
    }
    // Reached for any version other than the three tested above, even when the type itself would
    // have needed no conversion.
    ORLEK_THROW(
        ODBCInternalException(MSG_KEY("GenErr1"), {Support::orlek_wstring("Invalid ODBC version value.")}));
}

// True means the field belongs to this set and has been answered, so the caller is done with it.
// The buffer length, its unit and the warning listener matter only to the two name fields; the
// numeric fields are written at a fixed width without looking at in_bufferLength.
bool DescriptorHelper::GetSqlTypeMetadataField(Support::IWarningListener* in_warnings,
                                               const Support::SqlTypeMetadata& in_metadata,
                                               std::int16_t in_fieldId, void* out_value,
                                               std::int32_t in_bufferLength, std::int32_t* out_length,
                                               bool in_isLengthInChars)
{
    switch (in_fieldId)
    {
        case SQL_DESC_UNSIGNED:
            // The explicit type matters: SQL_TRUE and SQL_FALSE are int constants, so a deduced
            // type would write four bytes where the field is 16 bits wide. The widths used in this
            // switch match the kinds in the built-in table.
            WriteFieldValue<std::int16_t>(in_metadata.IsUnsigned() ? SQL_TRUE : SQL_FALSE, out_value,
                                          out_length);
            return true;
        case SQL_DESC_FIXED_PREC_SCALE:
            WriteFieldValue<std::int16_t>(in_metadata.IsFixedPrecScale() ? SQL_TRUE : SQL_FALSE, out_value,
                                          out_length);
            return true;
        case SQL_DESC_TYPE_NAME:
            ExtractStringData(in_warnings, in_metadata.GetTypeName(), in_bufferLength, out_value, out_length,
                              in_isLengthInChars);
            return true;
        case SQL_DESC_LOCAL_TYPE_NAME:
            ExtractStringData(in_warnings, in_metadata.GetLocalTypeName(), in_bufferLength, out_value,
                              out_length, in_isLengthInChars);
            return true;
        case SQL_DESC_NUM_PREC_RADIX:
            WriteFieldValue<std::int32_t>(in_metadata.GetNumPrecRadix(), out_value, out_length);
            return true;
        case SQL_DESC_ENCODING:
            // The field is exchanged as a signed 32-bit integer, hence the cast from the
            // metadata's own encoding type.
            WriteFieldValue<std::int32_t>(static_cast<std::int32_t>(in_metadata.GetEncoding()), out_value,
                                          out_length);
            return true;
        case SQL_DESC_DATA_TYPE_VERSION:
            WriteFieldValue<std::int16_t>(in_metadata.GetDataTypeVersion(), out_value, out_length);
            return true;
        default:
            // Neither output has been touched at this point, so the caller can go on to try the id
            // against its own fields.
            return false;
    }
}

// Shared route for handing text to the application. in_isLengthInChars sets the unit of the
// lengths, so a wrong flag makes the buffer look larger or smaller than it is; out_buffer is
// treated as SQLWCHAR whatever the caller's pointer was.
void DescriptorHelper::ExtractStringData(Support::IWarningListener* in_warnings,
                                         const Support::orlek_wstring& in_text, std::int32_t in_bufferLength,
                                         void* out_buffer, std::int32_t* out_length, bool in_isLengthInChars)
{
    // A local receives the length so that the helper has somewhere to write it even when the
    // caller passed no out_length.
    SQLINTEGER length = 0;
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(in_text, in_isLengthInChars,
                                                         static_cast<SQLWCHAR*>(out_buffer), in_bufferLength,
                                                         &length, in_warnings, nullptr);
    // Runs only after the extraction has returned, so if that throws, the caller's length keeps
    // its old value.
    if (nullptr != out_length)
    {
        *out_length = length;
    }
}

}  // namespace ODBC
}  // namespace Orlek
