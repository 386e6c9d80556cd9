// Returning one string into an application's SQLWCHAR output buffer.
#include "ODBC/CInterface/OrlekWStringHelper.h"

#include "Support/ComponentId.h"
#include "Support/IODBCStringConverter.h"
#include "Support/IWarningListener.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Both public overloads run through here: the platform's converter is fetched once, DoExtract
// fills the buffer with it, and the same converter then measures the whole string, so the length
// does not depend on how much fitted. The 0 returned when no length is wanted is never read, as
// both callers test out_length again before storing.
SQLINTEGER ExtractToBuffer(const Support::orlek_wstring& in_string, bool in_isLengthInChars,
                           SQLWCHAR* out_buffer, SQLINTEGER in_bufferLength, bool in_isLengthWanted,
                           Support::IWarningListener* in_listener, bool* out_isTruncated)
{
    Support::IODBCStringConverter& converter = *Support::Platform::s_platform->GetODBCStringConverter();
    OrlekWStringHelper::DoExtract(converter, in_string, in_isLengthInChars, out_buffer, in_bufferLength,
                                  in_listener, out_isTruncated);
    if (!in_isLengthWanted)
    {
        return 0;
    }
    // Measured on in_string, not on the buffer, so a string of 10 units cut to fit a buffer of 4
    // still reports 10, and a null buffer still gets its length. The converter's flag asks for
    // bytes, hence the negation here and in DoExtract.
    return static_cast<SQLINTEGER>(converter.GetLengthAsSQLWCHARString(in_string, !in_isLengthInChars));
}

}  // namespace

void OrlekWStringHelper::ExtractWStringForODBCReturnValue(const Support::orlek_wstring& in_string,
                                                          bool in_isLengthInChars, SQLWCHAR* out_buffer,
                                                          SQLSMALLINT in_bufferLength,
                                                          SQLSMALLINT* out_length,
                                                          Support::IWarningListener* in_listener,
                                                          bool* out_isTruncated)
{
    // The 16-bit buffer length widens with its sign kept, so SQL_NTS still compares equal in
    // DoExtract. If that throws, out_length keeps its old value.
    const SQLINTEGER length = ExtractToBuffer(in_string, in_isLengthInChars, out_buffer, in_bufferLength,
                                              nullptr != out_length, in_listener, out_isTruncated);
    if (nullptr != out_length)
    {
        *out_length = NarrowLength(length);
    }
}

void OrlekWStringHelper::ExtractWStringForODBCReturnValue(const Support::orlek_wstring& in_string,
                                                          bool in_isLengthInChars, SQLWCHAR* out_buffer,
                                                          SQLINTEGER in_bufferLength, SQLINTEGER* out_length,
                                                          Support::IWarningListener* in_listener,
                                                          bool* out_isTruncated)
{
    // The length is already 32 bits wide here, so it is stored without NarrowLength.
    const SQLINTEGER length = ExtractToBuffer(in_string, in_isLengthInChars, out_buffer, in_bufferLength,
                                              nullptr != out_length, in_listener, out_isTruncated);
    if (nullptr != out_length)
    {
        *out_length = length;
    }
}

void OrlekWStringHelper::DoExtract(Support::IODBCStringConverter& in_converter,
                                   const Support::orlek_wstring& in_string, bool in_isLengthInChars,
                                   SQLWCHAR* out_buffer, SQLINTEGER in_bufferLength,
                                   Support::IWarningListener* in_listener, bool* out_isTruncated)
{
    // Tested before the length, so a call that only asks for the length may pass any
    // in_bufferLength. Nothing counts as cut then, and no warning is posted.
    if (nullptr == out_buffer)
    {
        if (nullptr != out_isTruncated)
        {
            *out_isTruncated = false;
        }
        return;
    }
    // SQL_NTS is -3, so -1 and -2 throw while -3 and 0 go on to the converter.
    if ((0 > in_bufferLength) && (SQL_NTS != in_bufferLength))
    {
        ORLEK_THROW(
            Support::InvalidArgumentException(Support::SupportError(Support::SI_ERR_INVALID_ARG),
                                              {Support::orlek_wstring(L"OrlekWStringHelper"),
                                               Support::NumberConverter::ConvertInt32ToWString(__LINE__)}));
    }
    // Kept in a local because the warning depends on it even when the caller passes no
    // out_isTruncated.
    bool isTruncated = false;
    in_converter.ConvertWStringToSQLWCHARString(in_string, out_buffer, in_bufferLength, !in_isLengthInChars,
                                                isTruncated);
    if (isTruncated && (nullptr != in_listener))
    {
        // The buffer is already written at this point; the cut is a warning beside the result and
        // does not stop the call.
        in_listener->PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                                 Support::orlek_wstring(MSG_KEY("StrRightTruncWarn")), -1, -1);
    }
    if (nullptr != out_isTruncated)
    {
        *out_isTruncated = isTruncated;
    }
}

SQLSMALLINT OrlekWStringHelper::NarrowLength(SQLINTEGER in_length)
{
    // A plain cast would turn 40000 into -25536; held at the limit it becomes 32767, and 32767
    // itself passes unchanged.
    const SQLINTEGER largest = std::numeric_limits<SQLSMALLINT>::max();
    return static_cast<SQLSMALLINT>((largest < in_length) ? largest : in_length);
}

}  // namespace ODBC
}  // namespace Orlek
