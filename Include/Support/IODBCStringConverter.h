#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class orlek_wstring;

// The ODBC rules for SQLWCHAR buffers in the driver manager's encoding, and
// reading of SQLCHAR text.
class IODBCStringConverter
{
public:
    virtual ~IODBCStringConverter() {}

    // Writes a NUL-terminated SQLWCHAR text, never splitting a character;
    // returns the length written without the terminator, in bytes or code
    // units like in_length.
    virtual std::int64_t ConvertWStringToSQLWCHARString(const orlek_wstring& in_string, void* io_buffer,
                                                        std::int64_t in_length, bool in_isLengthInBytes,
                                                        bool& out_truncated) = 0;

    // The length as SQLWCHAR text without a terminator.
    virtual std::int64_t GetLengthAsSQLWCHARString(const orlek_wstring& in_string,
                                                   bool in_isLengthInBytes) = 0;

    virtual void ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int64_t in_length,
                                               bool in_isLengthInBytes, orlek_wstring& out_string) = 0;

    // Narrow text of an encoding; the length is in bytes, the flag unused.
    virtual void ConvertSQLCHARCharsToWString(const void* in_buffer, EncodingType in_encoding,
                                              std::int64_t in_length, bool in_flag,
                                              orlek_wstring& out_string) = 0;

    // The same in the application's ANSI encoding.
    virtual void ConvertSQLCHARCharsToWString(const void* in_buffer, std::int64_t in_length, bool in_flag,
                                              orlek_wstring& out_string);

    // The largest SQLWCHAR length a SQLCHAR text of that length can need.
    virtual std::int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const void* in_buffer, std::int64_t in_length,
                                                             bool in_isLengthInBytes, bool in_addNul) = 0;
};
}  // namespace Support
}  // namespace Orlek
