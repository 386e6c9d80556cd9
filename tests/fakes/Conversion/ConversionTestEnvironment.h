// What conversion tests need of the process: the platform's text converters, the type services and the four
// encodings.
#pragma once

#include "fakes/Support/TypeServicesEnvironment.h"

#include "Support/EncodingType.h"
#include "Support/IWStringConverter.h"
#include "Support/Platform.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// The platform's converters and the type services, for a whole test program:
// ::testing::AddGlobalTestEnvironment(new ConversionEnvironment()).
class ConversionEnvironment : public TypeServicesEnvironment
{
public:
    void SetUp() override
    {
        Platform::InitializePlatform(false);
        TypeServicesEnvironment::SetUp();
    }

    void TearDown() override
    {
        TypeServicesEnvironment::TearDown();
        Platform::UninitializePlatform();
    }
};

// The encodings of the four kinds of text a conversion meets.
struct ProcessEncodings
{
    EncodingType application = ENC_UTF8;        // SQL_C_CHAR buffers
    EncodingType driverManager = ENC_UTF16_LE;  // SQL_C_WCHAR buffers
    EncodingType databaseChar = ENC_UTF8;       // CHAR, VARCHAR, LONGVARCHAR
    EncodingType databaseWChar = ENC_UTF16_LE;  // WCHAR, WVARCHAR, WLONGVARCHAR
};

// Sets the process-wide encodings while metadata factories and builders read them.
class ScopedEncodings
{
public:
    explicit ScopedEncodings(const ProcessEncodings& in_encodings)
        : m_saved{orlek_wstring::s_appCharEncoding, orlek_wstring::s_driverManagerEncoding,
                  orlek_wstring::s_databaseCharEncoding, orlek_wstring::s_databaseWCharEncoding}
    {
        Apply(in_encodings);
    }
    ~ScopedEncodings() { Apply(m_saved); }

    ScopedEncodings(const ScopedEncodings&) = delete;
    ScopedEncodings& operator=(const ScopedEncodings&) = delete;

private:
    static void Apply(const ProcessEncodings& in_encodings)
    {
        orlek_wstring::s_appCharEncoding = in_encodings.application;
        orlek_wstring::s_driverManagerEncoding = in_encodings.driverManager;
        orlek_wstring::s_databaseCharEncoding = in_encodings.databaseChar;
        orlek_wstring::s_databaseWCharEncoding = in_encodings.databaseWChar;
    }

    ProcessEncodings m_saved;
};

// Text in an encoding, from UTF-8.
inline std::string Encode(const std::string& in_utf8, EncodingType in_encoding)
{
    const orlek_wstring text(in_utf8.c_str(), static_cast<std::int32_t>(in_utf8.size()), ENC_UTF8);
    IWStringConverter* converter = Platform::s_platform->GetWStringConverter();
    std::string bytes(static_cast<std::size_t>(converter->GetUpperBoundLengthAsEncoding(text, in_encoding)),
                      '\0');
    bool truncated = false;
    const std::int64_t length = converter->ConvertFromWString(
        text, &bytes[0], static_cast<std::int64_t>(bytes.size()), in_encoding, truncated);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
