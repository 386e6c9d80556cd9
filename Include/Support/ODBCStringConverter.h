#pragma once

#include "Support/CriticalSection.h"
#include "Support/IODBCStringConverter.h"

struct UConverter;

namespace Orlek
{
namespace Support
{
// SQLWCHAR text in orlek_wstring::s_driverManagerEncoding as it stands when
// the converter is made. Writing and measuring share one ICU converter under
// the converter's lock.
class ODBCStringConverter : public IODBCStringConverter
{
public:
    // Throws "ICUCreateUConverterErr" when the encoding's converter cannot be opened.
    ODBCStringConverter();

    ~ODBCStringConverter() override;

    std::int64_t ConvertWStringToSQLWCHARString(const orlek_wstring& in_string, void* io_buffer,
                                                std::int64_t in_length, bool in_isLengthInBytes,
                                                bool& out_truncated) override;

    std::int64_t GetLengthAsSQLWCHARString(const orlek_wstring& in_string, bool in_isLengthInBytes) override;

    void ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int64_t in_length, bool in_isLengthInBytes,
                                       orlek_wstring& out_string) override;

    void ConvertSQLCHARCharsToWString(const void* in_buffer, EncodingType in_encoding, std::int64_t in_length,
                                      bool in_flag, orlek_wstring& out_string) override;
    using IODBCStringConverter::ConvertSQLCHARCharsToWString;

    std::int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const void* in_buffer, std::int64_t in_length,
                                                     bool in_isLengthInBytes, bool in_addNul) override;

    EncodingType GetEncoding() const { return m_encoding; }

private:
    ODBCStringConverter(const ODBCStringConverter&) = delete;
    ODBCStringConverter& operator=(const ODBCStringConverter&) = delete;

    // Resets the converter when the last operation left state in it; call under the lock.
    void ResetIfPending();

    EncodingType m_encoding;
    std::uint8_t m_codeUnitSize;
    std::uint8_t m_codeUnitsPerCodePoint;
    std::uint8_t m_bytesPerCodePoint;
    UConverter* m_converter;
    CriticalSection m_lock{LockRank::STRING_CONVERSION};
    bool m_resetPending;
};
}  // namespace Support
}  // namespace Orlek
