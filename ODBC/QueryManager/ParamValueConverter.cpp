// Input parameter value conversion: NULL and default values, source and target lengths, the C-to-SQL
// converter.
#include "ODBC/QueryManager/ParamValueConverter.h"

#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ISqlConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

#include <cstring>
#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Turns one bound C value into its SQL cell in a fixed order: tell NULL and default from data,
// measure the source in bytes, size the target, run the converter. ConvertInputParamValue drives
// these steps and carries the C type between them, because SQL_C_DEFAULT is resolved while
// measuring and the resolved type then governs the terminator search and the target size. The
// cells and the converter slot belong to the caller and serve later rows too, so the source's null
// mark is set afresh for each converted value. Unusable lengths end in an exception that names row
// and column.
[[noreturn]] void ThrowInvalidLength(std::int64_t in_row, std::int32_t in_column)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidStrOrBuffLen"), in_row, in_column));
}

bool IsLengthMeasuredType(const Support::TypeMetadata& in_metadata)
{
    return in_metadata.IsBinaryType() || in_metadata.IsAnyCharacterType();
}

bool IsTextOrBinaryCType(std::int16_t in_cType)
{
    return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) || (SQL_C_BINARY == in_cType);
}

// The indicator decides: SQL_NULL_DATA, or no buffer unless the default is asked for.
bool IsNullValue(const std::int64_t* in_indicatorPtr, const Support::SqlCData* in_srcData)
{
    // Without an indicator nothing can say NULL, so a missing buffer is left for
    // ConvertInputParamValue to reject as an invalid length.
    if (nullptr == in_indicatorPtr)
    {
        return false;
    }
    const bool hasNoBuffer = (nullptr != in_srcData) && (nullptr == in_srcData->GetBuffer());
    return (SQL_NULL_DATA == *in_indicatorPtr) || (hasNoBuffer && (SQL_DEFAULT_PARAM != *in_indicatorPtr));
}

// SQL_C_DEFAULT becomes the default C type of the target SQL type, with the
// encoding that type's data arrives in; the metadata keeps SQL_C_DEFAULT.
std::int16_t ResolveDefaultCType(Support::SqlCTypeMetadata& io_cMetadata,
                                 const Support::SqlTypeMetadata& in_sqlMetadata,
                                 Support::TypeConversionInfo& in_typeInfo,
                                 Support::EncodingType in_charEncoding)
{
    const std::int16_t cType = Support::TypeConversionInfo::GetSqlTypeForTDWType(
        in_typeInfo.GetCDefaultType(in_sqlMetadata.GetTDWType()));
    if (SQL_C_WCHAR == cType)
    {
        io_cMetadata.SetEncoding(Support::orlek_wstring::s_driverManagerEncoding);
    }
    else if (SQL_C_CHAR == cType)
    {
        io_cMetadata.SetEncoding(in_charEncoding);
    }
    return cType;
}

// An interval target lends its precisions to a C value bound without them.
void TakeIntervalPrecision(Support::SqlCTypeMetadata& io_cMetadata,
                           const Support::SqlTypeMetadata& in_sqlMetadata)
{
    // Only precisions still at their default are replaced; one that was set explicitly stays. The
    // scale has no test of its own and follows the precision.
    if (io_cMetadata.IsLengthOrIntervalPrecisionDefault())
    {
        io_cMetadata.SetLengthOrIntervalPrecision(in_sqlMetadata.GetLengthOrIntervalPrecision());
    }
    if (io_cMetadata.IsPrecisionDefault())
    {
        io_cMetadata.SetPrecision(in_sqlMetadata.GetPrecision());
        io_cMetadata.SetScale(in_sqlMetadata.GetScale());
    }
}

std::int64_t MeasureNulTerminated(const Support::SqlCData& in_srcData, std::int16_t in_cType)
{
    const std::uint8_t* data = in_srcData.GetBuffer() + in_srcData.GetOffset();
    // Binary data is searched like a narrow string, so under SQL_NTS it ends at its first zero
    // byte: the bytes 41 42 00 43 measure 2.
    if ((SQL_C_CHAR == in_cType) || (SQL_C_BINARY == in_cType))
    {
        return static_cast<std::int64_t>(std::strlen(reinterpret_cast<const char*>(data)));
    }
    if (SQL_C_WCHAR == in_cType)
    {
        return Support::EncodingInfo::GetNullTerminatedStringLength(
            data, Support::orlek_wstring::s_driverManagerEncoding);
    }
    ORLEK_THROW(ODBCInternalException(MSG_KEY("DataConvError")));
}

// The length in bytes of a value that is neither NULL nor default; out_cType
// is the C type that the value is treated as.
std::int64_t GetSourceLength(const std::int64_t* in_octetLengthPtr, Support::SqlCData& io_srcData,
                             std::int64_t in_row, std::int32_t in_column, Support::SqlData& in_target,
                             Support::TypeConversionInfo& in_typeInfo, Support::EncodingType in_charEncoding,
                             std::int16_t& out_cType)
{
    Support::SqlCTypeMetadata& cMetadata = *io_srcData.GetMetadata();
    const Support::SqlTypeMetadata& sqlMetadata = *in_target.GetMetadata();
    const std::uint16_t column = static_cast<std::uint16_t>(in_column);
    out_cType = cMetadata.GetCType();
    if (IsLengthMeasuredType(cMetadata))
    {
        // The buffer is passed only for a null test, so the row offset need not be added. The
        // result may still be SQL_NTS, which ConvertInputParamValue then measures.
        return ParamValueConverter::GetLengthOfSourceData(io_srcData.GetBuffer(), in_octetLengthPtr, in_row,
                                                          column);
    }
    if (SQL_C_DEFAULT != out_cType)
    {
        // For these types the application's length pointer is not consulted; the size comes from
        // the C metadata alone.
        return cMetadata.IsFixedLength() ? cMetadata.GetFixedSize() : cMetadata.GetOctetLength();
    }
    out_cType = ResolveDefaultCType(cMetadata, sqlMetadata, in_typeInfo, in_charEncoding);
    // Either side can make the length matter: a numeric SQL type whose default C type is
    // SQL_C_CHAR arrives as text and must be measured too. Otherwise the target's own length is
    // used.
    const bool isMeasured =
        IsLengthMeasuredType(sqlMetadata) || (SQL_C_CHAR == out_cType) || (SQL_C_WCHAR == out_cType);
    const std::int64_t length = isMeasured ? ParamValueConverter::GetLengthOfSourceData(
                                                 io_srcData.GetBuffer(), in_octetLengthPtr, in_row, column)
                                           : static_cast<std::int64_t>(in_target.GetLength());
    if (sqlMetadata.IsIntervalType())
    {
        TakeIntervalPrecision(cMetadata, sqlMetadata);
    }
    return length;
}

void RunConverter(Support::SqlCData& io_srcData, Support::SqlData& io_target, std::int64_t in_row,
                  std::int32_t in_column, DiagManager* in_listener, Support::SqlConverterFactory& in_factory,
                  Support::AutoPtr<Support::ICToSqlConverter>& io_converter)
{
    // The converter is built from the first converted row's cells and then serves later rows, so
    // the types of both cells must not change while the slot is filled.
    if (io_converter.IsNull())
    {
        io_converter = in_factory.CreateNewCToSqlConverter(io_srcData, io_target, in_listener);
    }
    Support::AutoPtr<Support::ConversionResult> result = io_converter->Convert(io_srcData, io_target);
    if (!result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResultUnsafe(
            in_listener, result.Get(), static_cast<std::int16_t>(in_column), in_row);
    }
}

}  // namespace

std::int64_t ParamValueConverter::GetLengthOfSourceData(const void* in_data, const std::int64_t* in_lengthPtr,
                                                        std::int64_t in_row, std::uint16_t in_column)
{
    // A missing length pointer counts as SQL_NTS. Both cases need data to search for a terminator,
    // so null data is refused.
    if ((nullptr == in_lengthPtr) || (SQL_NTS == *in_lengthPtr))
    {
        if (nullptr == in_data)
        {
            ThrowInvalidLength(in_row, in_column);
        }
        return SQL_NTS;
    }
    const std::int64_t length = *in_lengthPtr;
    // Zero is answered before the data test, so an empty value passes this check even without a
    // buffer.
    if (0 == length)
    {
        return 0;
    }
    // SQL_NTS is already handled, so every other negative length is refused, among them
    // SQL_NULL_DATA (-1) and the data-at-execution codes.
    if ((length < 0) || (nullptr == in_data))
    {
        ThrowInvalidLength(in_row, in_column);
    }
    return length;
}

// A text or binary value never needs more than four bytes of target per
// source byte; a length beyond the cell's 32 bits is held at the largest one
// rather than wrapped into a short cell.
std::uint32_t ParamValueConverter::GetTargetLength(const Support::SqlData& in_target,
                                                   std::int64_t in_sourceLength, std::int16_t in_cType)
{
    const Support::SqlTypeMetadata& sqlMetadata = *in_target.GetMetadata();
    std::uint64_t length = sqlMetadata.GetLengthOrIntervalPrecision();
    if ((0 == length) && IsLengthMeasuredType(sqlMetadata))
    {
        length = static_cast<std::uint64_t>(in_sourceLength);
    }
    if (sqlMetadata.IsWideCharacterType())
    {
        // A wide length is turned from code units into bytes: 50 units of 2 bytes give 100.
        length *= Support::EncodingInfo::GetNumBytesInCodeUnit(sqlMetadata.GetEncoding());
    }
    if (IsTextOrBinaryCType(in_cType))
    {
        const std::uint64_t sourceLength = static_cast<std::uint64_t>(in_sourceLength);
        // From this source length on the limit is set to the signed 64-bit maximum, which keeps
        // the multiplication from wrapping. In ordinary cases a 10-byte text caps a 100-byte
        // target at 40, while a 30-byte text allows 120 and leaves it at 100.
        const std::uint64_t limit = (sourceLength >= (std::uint64_t(1) << 61) - 1)
                                        ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                        : 4 * sourceLength;
        length = (length < limit) ? length : limit;
    }
    // A bare cast would keep only the low 32 bits: 4294967296 would become 0 and 4294967301 would
    // become 5.
    const std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>((length < largest) ? length : largest);
}

void ParamValueConverter::ConvertInputParamValue(
    const std::int64_t* in_octetLengthPtr, const std::int64_t* in_indicatorPtr, Support::SqlCData* in_srcData,
    std::int64_t in_row, std::int32_t in_column, DataParamSource* io_source, DiagManager* in_listener,
    Support::SqlConverterFactory& in_factory, Support::AutoPtr<Support::ICToSqlConverter>& io_converter,
    Support::TypeConversionInfo& in_typeInfo, Support::EncodingType in_charEncoding)
{
    const bool isNull = IsNullValue(in_indicatorPtr, in_srcData);
    // NULL is decided first, so the default marker in the length pointer counts only for a value
    // that is not NULL. The early return converts nothing; the mark on the source is the whole
    // answer.
    if (!isNull && (nullptr != in_octetLengthPtr) && (SQL_DEFAULT_PARAM == *in_octetLengthPtr))
    {
        io_source->SetInputDefaultValue(true);
        return;
    }
    ORLEK_ASSERT(in_srcData);
    Support::SqlData& target = *io_source->GetSqlData();
    std::int16_t cType = in_srcData->GetMetadata()->GetCType();
    std::int64_t sourceLength = 0;
    if (isNull)
    {
        in_srcData->SetNull(true);
    }
    else
    {
        if (nullptr == in_srcData->GetBuffer())
        {
            ThrowInvalidLength(in_row, in_column);
        }
        in_srcData->SetNull(false);
        // This call also replaces cType. The terminator search and the target size need the
        // resolved type, which cannot be read back from the metadata.
        sourceLength = GetSourceLength(in_octetLengthPtr, *in_srcData, in_row, in_column, target, in_typeInfo,
                                       in_charEncoding, cType);
        if (SQL_NTS == sourceLength)
        {
            sourceLength = MeasureNulTerminated(*in_srcData, cType);
        }
        in_srcData->SetDataLength(sourceLength);
    }
    // The target is sized before the converter is built or run, since both steps receive the cell.
    // A NULL takes this path too and counts as 0 bytes, so with a text or binary C type its target
    // length is 0.
    target.SetLength(GetTargetLength(target, isNull ? 0 : in_srcData->GetDataLength(), cType));
    RunConverter(*in_srcData, target, in_row, in_column, in_listener, in_factory, io_converter);
}

}  // namespace ODBC
}  // namespace Orlek
