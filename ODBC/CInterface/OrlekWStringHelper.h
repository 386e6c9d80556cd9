// Returning one string into an application's SQLWCHAR output buffer.
#pragma once

#include <sql.h>
#include <sqlucode.h>

namespace Orlek
{
namespace Support
{
class IODBCStringConverter;
class IWarningListener;
class orlek_wstring;
}  // namespace Support

namespace ODBC
{

// Writes as much of a string as fits, whole characters and always a
// terminator, in the driver manager's SQLWCHAR encoding, and reports the full
// length. Lengths count code units when in_isLengthInChars, else bytes. A cut
// posts 01004 "StrRightTruncWarn" on the listener when one is given.
class OrlekWStringHelper
{
public:
    // A full length beyond the 16-bit range is reported as 32767.
    static void ExtractWStringForODBCReturnValue(const Support::orlek_wstring& in_string,
                                                 bool in_isLengthInChars, SQLWCHAR* out_buffer,
                                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                                 Support::IWarningListener* in_listener,
                                                 bool* out_isTruncated);

    static void ExtractWStringForODBCReturnValue(const Support::orlek_wstring& in_string,
                                                 bool in_isLengthInChars, SQLWCHAR* out_buffer,
                                                 SQLINTEGER in_bufferLength, SQLINTEGER* out_length,
                                                 Support::IWarningListener* in_listener,
                                                 bool* out_isTruncated);

    // Writes the buffer only; a negative length other than SQL_NTS with a
    // buffer throws InvalidArgumentException and writes nothing.
    static void DoExtract(Support::IODBCStringConverter& in_converter,
                          const Support::orlek_wstring& in_string, bool in_isLengthInChars,
                          SQLWCHAR* out_buffer, SQLINTEGER in_bufferLength,
                          Support::IWarningListener* in_listener, bool* out_isTruncated);

    // A 32-bit length as a 16-bit one, held at the largest 16-bit value.
    static SQLSMALLINT NarrowLength(SQLINTEGER in_length);
};

}  // namespace ODBC
}  // namespace Orlek
