#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class orlek_wstring;

// Converts whole texts between the system string and bytes in an encoding.
// Lengths are in bytes unless said otherwise; -3 (NTS) means NUL-terminated.
class IWStringConverter
{
public:
    virtual ~IWStringConverter() {}

    // A null pointer gives the null string, a length of 0 the empty string.
    virtual void ConvertToWString(const void* in_buffer, std::int64_t in_length, EncodingType in_encoding,
                                  orlek_wstring& out_string) = 0;

    // An upper bound of the bytes the text takes in the encoding.
    virtual std::int64_t GetUpperBoundLengthAsEncoding(const orlek_wstring& in_string,
                                                       EncodingType in_encoding) = 0;
    virtual std::int64_t GetUpperBoundLengthAsEncoding(const char16_t* in_units, std::int32_t in_unitCount,
                                                       EncodingType in_encoding) = 0;

    // The exact bytes the text takes in the encoding.
    virtual std::int64_t GetLengthAsEncoding(const orlek_wstring& in_string, EncodingType in_encoding) = 0;
    virtual std::int64_t GetLengthAsEncoding(const char16_t* in_units, std::int32_t in_unitCount,
                                             EncodingType in_encoding) = 0;

    // Writes the text into the buffer without a terminator and returns a
    // byte count. When the buffer is too small the truncated flag is set;
    // callers size the buffer with GetUpperBoundLengthAsEncoding.
    virtual std::int64_t ConvertFromWString(const orlek_wstring& in_string, void* io_buffer,
                                            std::int64_t in_bufferLength, EncodingType in_encoding,
                                            bool& out_truncated) = 0;
    virtual std::int64_t ConvertFromWString(const char16_t* in_units, std::int32_t in_unitCount,
                                            void* io_buffer, std::int64_t in_bufferLength,
                                            EncodingType in_encoding, bool& out_truncated) = 0;

    virtual std::int64_t GetNulTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) = 0;

    // Widens ASCII bytes into the encoding's code units.
    virtual bool ConvertFromASCIIString(const char* in_bytes, std::int64_t in_count, void* io_buffer,
                                        std::int64_t in_bufferLength, EncodingType in_encoding,
                                        bool in_appendNul) = 0;

    // Narrows code units to single bytes followed by a zero byte; false when
    // a unit was not ASCII or the output did not fit.
    virtual bool ConvertToASCIIString(const void* in_buffer, std::int64_t in_byteLength,
                                      EncodingType in_encoding, char* out_bytes,
                                      std::int64_t in_capacity) = 0;
};
}  // namespace Support
}  // namespace Orlek
