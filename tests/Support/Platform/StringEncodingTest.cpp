#include "CapturedStdErr.h"
#include "TempDirectory.h"

#include "Support/ICUUtils.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Orlek::Support;

namespace
{
orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

// Settings from a file of the test's own, and the encodings restored afterwards.
class StringEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedApp = orlek_wstring::s_appCharEncoding;
        m_savedDriverManager = orlek_wstring::s_driverManagerEncoding;
        Platform::InitializePlatform(false);
        OrlekSettingReader::Finalize();
        setenv("DIVERO_TEST_SETTINGS_INI", (m_temp / "driver.ini").c_str(), 1);
        unsetenv("ORLEK_APP_ANSI_ENCODING");
        OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    }

    void TearDown() override
    {
        orlek_wstring::s_appCharEncoding = m_savedApp;
        orlek_wstring::s_driverManagerEncoding = m_savedDriverManager;
        OrlekSettingReader::Finalize();
        unsetenv("DIVERO_TEST_SETTINGS_INI");
        Platform::UninitializePlatform();
    }

    TempDirectory m_temp;
    EncodingType m_savedApp = ENC_UTF8;
    EncodingType m_savedDriverManager = ENC_UTF8;
};
}  // namespace

TEST_F(StringEncodingTest, AppEncodingComesFromTheSettings)
{
    TempDirectory::Write(m_temp / "driver.ini", "[Driver]\nANSIENCODING=latin1\n");
    orlek_wstring::InitializeAppCharEncoding();
    EXPECT_EQ(ENC_LATIN1, orlek_wstring::s_appCharEncoding);
    EXPECT_EQ(W("caf\xC3\xA9"), orlek_wstring("caf\xE9"));
    EXPECT_EQ("caf\xE9", W("caf\xC3\xA9").GetAsAnsiString(orlek_wstring::s_appCharEncoding));
}

TEST_F(StringEncodingTest, AppEncodingFallsBackToTheLocale)
{
    TempDirectory::Write(m_temp / "driver.ini", "[Driver]\n");
    orlek_wstring::s_appCharEncoding = ENC_LATIN1;
    orlek_wstring::InitializeAppCharEncoding();
    EXPECT_EQ(ICUUtils::GetDefaultAnsiEncoding(), orlek_wstring::s_appCharEncoding);
}

TEST_F(StringEncodingTest, StartupStepsAreMirroredWhenAsked)
{
    TempDirectory::Write(m_temp / "driver.ini", "[Driver]\nANSIENCODING=UTF-8\n");
    Platform::SetLogToStdErr(true);
    CaptureDriverStderr();
    orlek_wstring::InitializeAppCharEncoding();
    orlek_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    const std::string mirrored = GetCapturedDriverStderr();
    Platform::SetLogToStdErr(false);
    EXPECT_EQ(
        "orlek_wstring::InitializeAnsiEncoding()\n"
        "OrlekSettingReader::GetAppCharEncoding()\n"
        "orlek_wstring::SetDriverManagerEncoding()\n",
        mirrored);
    EXPECT_EQ(ENC_UTF16_LE, orlek_wstring::s_driverManagerEncoding);
}

TEST_F(StringEncodingTest, StringsConvertThroughThePlatform)
{
    // The platform's converter drops the odd last byte of UTF-16LE text.
    const unsigned char odd[] = {'a', 0, 'b'};
    EXPECT_EQ(W("a"), orlek_wstring(odd, 3, ENC_UTF16_LE));

    struct Case
    {
        std::string bytes;
        EncodingType encoding;
        const char* utf8;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", ENC_UTF8, "caf\xC3\xA9"},
        {"caf\xE9", ENC_LATIN1, "caf\xC3\xA9"},
        {"\x80", ENC_CP1252, "\xE2\x82\xAC"},
        {"\xB1", static_cast<EncodingType>(8), "\xC4\x85"},
        {std::string("\x00\x01\xF6\x00", 4), ENC_UTF32_BE, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
    {
        const orlek_wstring text(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()), c.encoding);
        EXPECT_EQ(W(c.utf8), text) << c.utf8;
        EXPECT_EQ(c.bytes, text.GetAsEncodedBytes(c.encoding)) << c.utf8;
    }
    EXPECT_EQ(std::wstring(L"x\U0001F600"), W("x\xF0\x9F\x98\x80").GetAsPlatformWString());
    EXPECT_EQ(W("x\xF0\x9F\x98\x80"), orlek_wstring(L"x\U0001F600"));
    // A character that the target lacks is substituted, not reported.
    const std::string ascii = W("a\xE2\x82\xAC").GetAsAnsiString(ENC_US_ASCII);
    ASSERT_EQ(2u, ascii.size());
    EXPECT_EQ('a', ascii[0]);
}
