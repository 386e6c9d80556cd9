// Reading Divero type names: parameters, lengths, precision and scale, and the mapping to and from SQL types.
#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Divero
{
struct DiveroSettings;

// The most digits a Divero decimal holds.
const std::int16_t MAX_DECIMAL_PRECISION = 38;

// Stateless; every function may be called from any thread.
class AOTypeUtilities
{
public:
    // The text before the first "<", or when there is none before the first "(".
    static std::string CanonicalizeTypeName(const std::string& in_typeName);

    // Overwrites the outputs with the numbers of decimal(p,s); leaves them as
    // the caller set them for any other or malformed text. A precision outside
    // 1 to MAX_DECIMAL_PRECISION is not taken, nor a scale outside 0 to the precision.
    static void ExtractDecimalPrecisionAndScale(const std::string& in_typeText, std::int16_t& io_precision,
                                                std::int16_t& io_scale);

    // The length of a character type, its default when no valid length (a
    // number of at least 0) is written, -1 for a type that is not a character type.
    static std::int32_t ExtractCharacterColMaxLen(const std::string& in_typeText);

    static bool IsCharacterType(const std::string& in_typeName);

    // 1 for the fixed-length character types, 65535 otherwise.
    static std::int32_t GetDefaultCharacterLength(const std::string& in_typeName);

    // The most characters in the text of a value of a type whose service precision counts digits, not
    // characters: booleans, numbers, dates, times and timestamps, which the driver reads as text under
    // Unicode types or when it does not know the type (time). in_precision and in_scale are the
    // service's, 0 when it gave none; parameters written in the type text win. 0 for the types whose
    // length is their precision or a setting (character, binary, complex) and for text of no known bound.
    static std::int32_t GetTextWidth(const std::string& in_typeText, std::int32_t in_precision,
                                     std::int32_t in_scale);

    static bool IsBinaryType(const std::string& in_typeName);

    // The USER_DATA_TYPE code of a complex type, 0 for any other.
    static std::int16_t GetUserDefinedDataType(const Support::orlek_wstring& in_typeText);

    // For a parameterless name: array, map, struct or row.
    static bool IsComplexType(const std::string& in_typeName);

    // The name the driver reports: int is integer, binary varbinary, row struct.
    static std::string RectifyTypeName(const std::string& in_typeName);

    // A varchar longer than 65535 is reported as string.
    static std::string RectifyTypeName(const std::string& in_typeName, std::int32_t in_length);

    // Unknown types map to a (wide) variable-length character type. Reads the
    // settings' use-SQL-Unicode-types and ODBC 2 application flags.
    static std::int16_t MapDiveroTypeNameToSqlType(const std::string& in_typeText,
                                                   const DiveroSettings& in_settings);

    // The Divero type for an ODBC SQL type name of a CONVERT escape; throws
    // HY004 "AOInvalidSqlType" for a name it does not know.
    static std::string MapSqlTypeNameToDiveroTypeName(const std::string& in_sqlTypeText);
};
}  // namespace Divero
}  // namespace Orlek
