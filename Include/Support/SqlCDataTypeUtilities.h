#pragma once

#include "Support/AttributeType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class SqlCTypeMetadata;
class SqlTypeMetadata;

// Questions about ODBC application (C) type codes; stateless.
class SqlCDataTypeUtilities
{
public:
    SqlCDataTypeUtilities();
    virtual ~SqlCDataTypeUtilities();

    virtual bool IsCharacterOrBinaryType(int16_t in_cType);
    virtual bool IsApproximateNumericType(int16_t in_cType);
    virtual bool IsExactNumericType(int16_t in_cType);
    virtual bool IsDatetimeType(int16_t in_cType);
    virtual bool IsIntegerType(int16_t in_cType);
    virtual bool IsIntervalType(int16_t in_cType);
    virtual bool IsSupportedCustomType(int16_t in_cType);
    virtual bool IsSupportedCustomMetadataField(int16_t in_cType, int16_t in_fieldId);
    virtual AttributeType GetCustomMetadataFieldType(int16_t in_fieldId);
    virtual bool IsTimeType(int16_t in_cType);
    virtual orlek_wstring GetStringForCType(int16_t in_cType);
    virtual bool RequiresPrecision(int16_t in_cType);
    virtual bool IsUnsigned(int16_t in_cType);

    // Whether binding the C type to the SQL type makes the SQL side take the C
    // type's signedness; io_isUnsigned receives that signedness.
    virtual bool ChangeSignedness(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                  bool& io_isUnsigned);
};

}  // namespace Support
}  // namespace Orlek
