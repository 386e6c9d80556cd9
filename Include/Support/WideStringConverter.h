#pragma once

#include "Support/CriticalSection.h"
#include "Support/IWStringConverter.h"

#include <vector>

struct UConverter;

namespace Orlek
{
namespace Support
{
// The process's string converter. UTF-16LE is copied, UTF-8, Latin-1 and
// Windows-1252 go through the code-unit transcoders, everything else through
// pooled ICU converters. Safe for concurrent use.
class WideStringConverter : public IWStringConverter
{
public:
    // Idle ICU converters of one encoding.
    struct ConverterPool
    {
        std::vector<UConverter*> m_converters;
        CriticalSection m_lock{LockRank::STRING_CONVERSION};
    };

    WideStringConverter();

    ~WideStringConverter() override;

    void ConvertToWString(const void* in_buffer, std::int64_t in_length, EncodingType in_encoding,
                          orlek_wstring& out_string) override;

    std::int64_t GetUpperBoundLengthAsEncoding(const orlek_wstring& in_string,
                                               EncodingType in_encoding) override;
    std::int64_t GetUpperBoundLengthAsEncoding(const char16_t* in_units, std::int32_t in_unitCount,
                                               EncodingType in_encoding) override;

    std::int64_t GetLengthAsEncoding(const orlek_wstring& in_string, EncodingType in_encoding) override;
    std::int64_t GetLengthAsEncoding(const char16_t* in_units, std::int32_t in_unitCount,
                                     EncodingType in_encoding) override;

    std::int64_t ConvertFromWString(const orlek_wstring& in_string, void* io_buffer,
                                    std::int64_t in_bufferLength, EncodingType in_encoding,
                                    bool& out_truncated) override;
    std::int64_t ConvertFromWString(const char16_t* in_units, std::int32_t in_unitCount, void* io_buffer,
                                    std::int64_t in_bufferLength, EncodingType in_encoding,
                                    bool& out_truncated) override;

    std::int64_t GetNulTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) override;

    bool ConvertFromASCIIString(const char* in_bytes, std::int64_t in_count, void* io_buffer,
                                std::int64_t in_bufferLength, EncodingType in_encoding,
                                bool in_appendNul) override;

    bool ConvertToASCIIString(const void* in_buffer, std::int64_t in_byteLength, EncodingType in_encoding,
                              char* out_bytes, std::int64_t in_capacity) override;

    // Takes an idle converter of the encoding, or opens a new one.
    UConverter* TakeConverter(EncodingType in_encoding);

    // Gives a converter back to its pool.
    void ReturnConverter(EncodingType in_encoding, UConverter* in_converter);

private:
    WideStringConverter(const WideStringConverter&) = delete;
    WideStringConverter& operator=(const WideStringConverter&) = delete;

    ConverterPool m_pools[ENC_MAX + 1];
};
}  // namespace Support
}  // namespace Orlek
