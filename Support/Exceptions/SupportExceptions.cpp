/*
 * Constructors that turn two kinds of input into the arguments of ErrorException, plus a helper
 * that builds message parameters for a source position. The ProductException branch takes a bare
 * message key and reports a general error. The SupportException branch, and the invalid-argument
 * and invalid-operation types beside it, read key, row and column from a SupportError. The more
 * derived types just forward their arguments, so what they add is a type that handlers can tell
 * apart.
 */
#include "Support/SupportExceptions.h"

#include <string>

namespace Orlek
{
namespace Support
{
// State and component are fixed for this type and those built on it, so they differ in type and
// message, not in diagnostic state. Row and column are passed as -1 because a bare key carries no
// position.
ProductException::ProductException(const orlek_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, in_messageKey, -1, -1)
{
}

// The parameters travel beside the key; nothing is formatted in this constructor.
ProductException::ProductException(const orlek_wstring& in_messageKey,
                                   const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, in_messageKey, in_messageParams, -1, -1)
{
}

StartupInitException::StartupInitException(const orlek_wstring& in_messageKey)
    : ProductException(in_messageKey)
{
}

NumberConversionException::NumberConversionException(const orlek_wstring& in_messageKey)
    : ProductException(in_messageKey)
{
}

// Goes through ProductException, so a failed conversion reports DIAG_GENERAL_ERROR however
// specific its type is.
NumberConversionException::NumberConversionException(const orlek_wstring& in_messageKey,
                                                     const std::vector<orlek_wstring>& in_messageParams)
    : ProductException(in_messageKey, in_messageParams)
{
}

NumberConversionInvalidDataException::NumberConversionInvalidDataException(const orlek_wstring& in_messageKey)
    : NumberConversionException(in_messageKey)
{
}

NumberConversionInvalidDataException::NumberConversionInvalidDataException(
    const orlek_wstring& in_messageKey, const std::vector<orlek_wstring>& in_messageParams)
    : NumberConversionException(in_messageKey, in_messageParams)
{
}

// A sibling of NumberConversionInvalidDataException under NumberConversionException, so a handler
// for one does not match the other.
NumberConversionOutOfRangeException::NumberConversionOutOfRangeException(
    const orlek_wstring& in_messageKey, const std::vector<orlek_wstring>& in_messageParams)
    : NumberConversionException(in_messageKey, in_messageParams)
{
}

// State, key, row and column come from in_error, while the component is fixed to SUPPORT_ERROR.
SupportException::SupportException(const SupportError& in_error)
    : ErrorException(in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMsgKey(), in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

SupportException::SupportException(const SupportError& in_error,
                                   const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMsgKey(), in_messageParams,
                     in_error.GetRowNumber(), in_error.GetColNumber())
{
}

BadTypeMetadataException::BadTypeMetadataException(const SupportError& in_error) : SupportException(in_error)
{
}

BadTypeMetadataException::BadTypeMetadataException(const SupportError& in_error,
                                                   const std::vector<orlek_wstring>& in_messageParams)
    : SupportException(in_error, in_messageParams)
{
}

// Shares BadTypeMetadataException with BadScaleException, which keeps both in the SupportException
// branch with the state taken from in_error.
BadPrecisionException::BadPrecisionException(const SupportError& in_error)
    : BadTypeMetadataException(in_error)
{
}

BadPrecisionException::BadPrecisionException(const SupportError& in_error,
                                             const std::vector<orlek_wstring>& in_messageParams)
    : BadTypeMetadataException(in_error, in_messageParams)
{
}

BadScaleException::BadScaleException(const SupportError& in_error) : BadTypeMetadataException(in_error) {}

InvalidTypeConversionException::InvalidTypeConversionException(
    const SupportError& in_error, const std::vector<orlek_wstring>& in_messageParams)
    : SupportException(in_error, in_messageParams)
{
}

// Builds directly on ErrorException, so a handler for SupportException does not match it, although
// both read a SupportError in the same way.
InvalidArgumentException::InvalidArgumentException(const SupportError& in_error)
    : ErrorException(in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMsgKey(), in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

InvalidArgumentException::InvalidArgumentException(const SupportError& in_error,
                                                   const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMsgKey(), in_messageParams,
                     in_error.GetRowNumber(), in_error.GetColNumber())
{
}

// The caller chooses state and component here: in_error supplies just the key, row and column, and
// its own diagnostic state is ignored.
InvalidArgumentException::InvalidArgumentException(DiagState in_diagState, std::int32_t in_componentId,
                                                   const SupportError& in_error,
                                                   const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(in_diagState, in_componentId, in_error.GetMsgKey(), in_messageParams,
                     in_error.GetRowNumber(), in_error.GetColNumber())
{
}

InvalidOperationException::InvalidOperationException(const SupportError& in_error,
                                                     const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMsgKey(), in_messageParams,
                     in_error.GetRowNumber(), in_error.GetColNumber())
{
}

// As in the matching InvalidArgumentException constructor, in_diagState takes precedence over the
// state held by in_error.
InvalidOperationException::InvalidOperationException(DiagState in_diagState, std::int32_t in_componentId,
                                                     const SupportError& in_error,
                                                     const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(in_diagState, in_componentId, in_error.GetMsgKey(), in_messageParams,
                     in_error.GetRowNumber(), in_error.GetColNumber())
{
}

// Yields exactly three parameters in the order name, file, line. A null name or file becomes an
// empty text, so the later entries keep their positions.
std::vector<orlek_wstring> MakeSourcePositionParams(const char* in_name, const char* in_file, int in_line)
{
    const std::string line = std::to_string(in_line);
    std::vector<orlek_wstring> params;
    params.push_back(orlek_wstring(nullptr != in_name ? in_name : "", ORLEK_NTS, ENC_UTF8));
    params.push_back(orlek_wstring(nullptr != in_file ? in_file : "", ORLEK_NTS, ENC_UTF8));
    // The length is explicit here, where the two C strings above pass ORLEK_NTS. The decimal text
    // of an int is a few characters long, so the cast loses nothing: 42 gives "42" with size 2.
    params.push_back(orlek_wstring(line.data(), static_cast<std::int32_t>(line.size()), ENC_UTF8));
    return params;
}

}  // namespace Support
}  // namespace Orlek
