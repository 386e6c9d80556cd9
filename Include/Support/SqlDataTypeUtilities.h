#pragma once

#include "Support/AttributeType.h"
#include "Support/TDWType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace Support
{

// Questions about ODBC SQL type codes. The virtual ones let a data source add
// types of its own; the base knows the standard ODBC types only.
class SqlDataTypeUtilities
{
public:
    SqlDataTypeUtilities();
    virtual ~SqlDataTypeUtilities();

    virtual bool IsAnyCharacterType(int16_t in_sqlType);
    virtual bool IsApproximateNumericType(int16_t in_sqlType);
    virtual bool IsBinaryType(int16_t in_sqlType);
    virtual bool IsCharacterType(int16_t in_sqlType);
    virtual bool IsCharacterOrBinaryType(int16_t in_sqlType);
    virtual bool IsDatetimeType(int16_t in_sqlType);
    virtual bool IsExactNumericType(int16_t in_sqlType);
    virtual bool IsIntegerType(int16_t in_sqlType);
    virtual bool IsIntervalType(int16_t in_sqlType);
    virtual bool IsLOBType(int16_t in_sqlType);
    virtual bool IsNumericType(int16_t in_sqlType);
    virtual bool IsSupportedCustomType(int16_t in_sqlType);
    virtual bool IsSupportedType(int16_t in_sqlType);
    virtual bool IsTimeType(int16_t in_sqlType);
    virtual bool IsGUIDType(int16_t in_sqlType);
    virtual bool IsWideCharacterType(int16_t in_sqlType);
    virtual bool IsSupportedCustomMetadataField(int16_t in_sqlType, int16_t in_fieldId);
    virtual AttributeType GetCustomMetadataFieldType(int16_t in_fieldId);
    virtual uint32_t GetColumnSizeForSqlType(int16_t in_sqlType, bool in_isUnsigned);
    virtual orlek_wstring GetStringForSqlType(int16_t in_sqlType);
    virtual orlek_wstring GetStringForTDWType(TDWType in_type);

    // The OLE DB type code; in_isSigned is true for a signed type.
    uint16_t GetDBTYPEForSQLType(int16_t in_sqlType, bool in_isSigned);
    // SQL_DESC_TYPE and SQL_DESC_DATETIME_INTERVAL_CODE of a concise type; fixed by ODBC, so
    // callers without an instance (descriptors) ask the class.
    static int16_t GetVerboseTypeFromConciseType(int16_t in_sqlType);
    static int16_t GetIntervalCodeFromConciseType(int16_t in_sqlType);

private:
    void InitializeSqlTypeMap();

    std::map<orlek_wstring, int16_t> m_sqlTypeMap;
};

}  // namespace Support
}  // namespace Orlek
