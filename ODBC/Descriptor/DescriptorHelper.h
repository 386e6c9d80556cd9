// Static rules shared by every descriptor kind: field kinds, field names, type codes.
#pragma once

#include "Support/AttributeType.h"
#include "Support/orlek_wstring.h"

#include <sql.h>

#include <cstdint>
#include <functional>

namespace Orlek
{
namespace Support
{
class AttributeData;
class ErrorException;
class IWarningListener;
class SqlDataTypeUtilities;
class SqlTypeMetadata;
class TypeMetadata;
}  // namespace Support

namespace ODBC
{

// The width and signedness of a descriptor field's value.
enum DescFieldType
{
    DESC_FIELD_POINTER = 0,
    DESC_FIELD_STRING = 1,
    DESC_FIELD_INT16 = 2,
    DESC_FIELD_UINT16 = 3,
    DESC_FIELD_INT32 = 4,
    DESC_FIELD_UINT32 = 5,
    DESC_FIELD_INT_NATIVE = 6,
    DESC_FIELD_UINT_NATIVE = 7
};

// The driver's own descriptor fields.
constexpr SQLSMALLINT SQL_DESC_DATA_SOURCE_TYPE = 16385;
constexpr SQLSMALLINT SQL_DESC_ENCODING = 16386;
constexpr SQLSMALLINT SQL_DESC_DATA_TYPE_VERSION = 16387;

// Encodings a record may name run from 0 to this value.
constexpr std::uint32_t MAX_DESC_ENCODING = 140;

class DescriptorHelper
{
public:
    // Ids outside the built-in table take the kind the type utilities report.
    static DescFieldType GetFieldType(std::int16_t in_fieldId, Support::SqlDataTypeUtilities& in_utilities);
    static DescFieldType MapToDescFieldType(Support::AttributeType in_type);
    static bool IsStringField(std::int16_t in_fieldId);
    // Runs one step of a copy between descriptors; a field the source's kind does not
    // have (HY091) is skipped, every other error stands.
    static void SkipAbsentField(const std::function<void()>& in_copy);
    // The type metadata's custom field, or null: metadata without custom fields refuses GetField itself.
    static const Support::AttributeData* FindCustomField(const Support::TypeMetadata& in_metadata,
                                                         std::int16_t in_fieldId);
    // The header fields of the implementation descriptors (IPD and IRD).
    static bool IsImplHeaderField(std::int16_t in_fieldId);

    // The name used in trace and log lines; "Unknown FieldIdentifier" for ids without one.
    static const char* GetFieldName(std::int16_t in_fieldId);

    static bool IsDatetimeCode(std::int16_t in_code) { return (1 <= in_code) && (in_code <= 3); }
    static bool IsIntervalCode(std::int16_t in_code) { return (1 <= in_code) && (in_code <= 13); }
    static std::int16_t GetConciseTypeForDatetimeSubcode(std::int16_t in_code);
    static std::int16_t GetConciseTypeForIntervalSubcode(std::int16_t in_code);
    static std::int16_t GetDescTypeFromConciseType(std::int16_t in_conciseType);
    static std::int16_t GetIntervalCodeFromConciseType(std::int16_t in_conciseType);
    // ODBC 2 names dates, times and timestamps 9, 10 and 11; ODBC 3 names them 91, 92 and 93.
    static std::int16_t AdaptConciseTypeWithOdbcVersion(std::int16_t in_conciseType,
                                                        std::uint32_t in_odbcVersion);

    // The fields every SQL type metadata answers the same way on the IPD and the IRD; false for other fields.
    static bool GetSqlTypeMetadataField(Support::IWarningListener* in_warnings,
                                        const Support::SqlTypeMetadata& in_metadata, std::int16_t in_fieldId,
                                        void* out_value, std::int32_t in_bufferLength,
                                        std::int32_t* out_length, bool in_isLengthInChars);

    // A string field for the application: wide text, lengths in characters or bytes, 01004 on a cut.
    static void ExtractStringData(Support::IWarningListener* in_warnings,
                                  const Support::orlek_wstring& in_text, std::int32_t in_bufferLength,
                                  void* out_buffer, std::int32_t* out_length, bool in_isLengthInChars);
};

}  // namespace ODBC
}  // namespace Orlek
