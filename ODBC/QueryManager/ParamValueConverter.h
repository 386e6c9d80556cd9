// Turning one bound input parameter value of the application into the SQL value the data store receives.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ICToSqlConverter;
class SqlCData;
class SqlData;
class SqlConverterFactory;
class TypeConversionInfo;
}  // namespace Support

namespace ODBC
{

class DataParamSource;
class DiagManager;

// Stateless: the caller owns every object, and the converter slot keeps the
// converter of a parameter across the rows of one execution.
class ParamValueConverter
{
public:
    // The byte length of the value, or SQL_NTS for a NUL-terminated one.
    static std::int64_t GetLengthOfSourceData(const void* in_data, const std::int64_t* in_lengthPtr,
                                              std::int64_t in_row, std::uint16_t in_column);

    // The length given to the target cell for a value of in_sourceLength
    // bytes treated as in_cType; held at the cell's largest 32-bit length.
    static std::uint32_t GetTargetLength(const Support::SqlData& in_target, std::int64_t in_sourceLength,
                                         std::int16_t in_cType);

    static void ConvertInputParamValue(const std::int64_t* in_octetLengthPtr,
                                       const std::int64_t* in_indicatorPtr, Support::SqlCData* in_srcData,
                                       std::int64_t in_row, std::int32_t in_column,
                                       DataParamSource* io_source, DiagManager* in_listener,
                                       Support::SqlConverterFactory& in_factory,
                                       Support::AutoPtr<Support::ICToSqlConverter>& io_converter,
                                       Support::TypeConversionInfo& in_typeInfo,
                                       Support::EncodingType in_charEncoding);
};

}  // namespace ODBC
}  // namespace Orlek
