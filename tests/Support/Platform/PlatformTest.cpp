/*
 * Checks the process-wide Platform object: the counting of starts and stops, the messages it
 * mirrors to stderr and the facts it reports about the process. InitializePlatform hands out one
 * shared object and raises a count; s_platform is cleared only by the stop that ends the last
 * start. Every test has to balance its calls, because the first one requires that no platform is
 * running.
 */
#include "CapturedStdErr.h"
#include "Support/IODBCStringConverter.h"
#include "Support/Platform.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <pwd.h>
#include <unistd.h>

#include <string>

using namespace Orlek::Support;

namespace
{
std::string N(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}
}  // namespace

TEST(PlatformTest, StartsAndStopsAreCounted)
{
    ASSERT_EQ(nullptr, Platform::s_platform);
    CaptureDriverStderr();
    Platform* first = Platform::InitializePlatform(true);
    Platform* second = Platform::InitializePlatform(true);
    const std::string banner = GetCapturedDriverStderr();
    EXPECT_EQ(first, second);
    EXPECT_NE(std::string::npos,
              banner.find("Entering Orlek::Platform::InitializePlatform(true) with s_initCount ==0."));
    EXPECT_NE(std::string::npos, banner.find("with s_initCount ==1."));

    CaptureDriverStderr();
    Platform::UninitializePlatform();
    EXPECT_EQ(first, Platform::s_platform);
    // A stop prints the count before lowering it, so the first one reports 2. Logging is switched
    // off before the second, which is why just one line is captured.
    Platform::SetLogToStdErr(false);
    Platform::UninitializePlatform();
    EXPECT_EQ("Entering Orlek::Platform::UninitializePlatform() with s_initCount ==2.\n",
              GetCapturedDriverStderr());
    EXPECT_EQ(nullptr, Platform::s_platform);
}

TEST(PlatformTest, MirrorsStartupMessagesOnlyWhenAsked)
{
    Platform::InitializePlatform(false);
    CaptureDriverStderr();
    Platform::LogToStdErr("hidden");
    Platform::SetLogToStdErr(true);
    Platform::LogToStdErr("x");
    Platform::SetLogToStdErr(false);
    EXPECT_EQ("x\n", GetCapturedDriverStderr());
    Platform::UninitializePlatform();
}

TEST(PlatformTest, ServicesAndProcessFacts)
{
    Platform* platform = Platform::InitializePlatform(false);
    const EncodingType saved = orlek_wstring::s_driverManagerEncoding;
    // This static value outlives the test, so it is fixed for the two converter calls and then put
    // back.
    orlek_wstring::s_driverManagerEncoding = ENC_UTF16_LE;
    IODBCStringConverter* converter = platform->GetODBCStringConverter();
    EXPECT_EQ(converter, platform->GetODBCStringConverter());
    orlek_wstring::s_driverManagerEncoding = saved;
    EXPECT_NE(nullptr, platform->GetWStringConverter());
    EXPECT_NE(nullptr, platform->GetWStreamConverterFactory());

    // This is the name of the test executable; renaming the target means changing it here too.
    EXPECT_EQ("test_Support_Platform", N(platform->GetApplicationName()));
    EXPECT_EQ(std::to_string(getpid()), N(platform->GetDriverProcessId()));
    const passwd* entry = getpwuid(getuid());
    // getpwuid returns null for a user without a passwd entry, and the platform then has to report
    // an empty name.
    EXPECT_EQ((nullptr == entry) ? std::string() : std::string(entry->pw_name),
              N(platform->GetCurrentUserName()));
    EXPECT_EQ(std::string(icu::Locale::getDefault().getName()), N(platform->GetLocaleName()));
    Platform::UninitializePlatform();
}

TEST(PlatformTest, LocaleLanguageFollowsTheDefaultLocale)
{
    Platform* platform = Platform::InitializePlatform(false);
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // The language is looked up anew on each call. The ICU default belongs to the whole process,
    // so the saved one is restored below.
    icu::Locale::setDefault(icu::Locale("tr_TR"), status);
    EXPECT_EQ("tr", N(platform->GetLocaleLanguage()));
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    EXPECT_EQ("en", N(platform->GetLocaleLanguage()));
    icu::Locale::setDefault(saved, status);
    Platform::UninitializePlatform();
}
