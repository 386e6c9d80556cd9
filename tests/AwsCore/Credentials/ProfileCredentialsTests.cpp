// Tests of the profile-file credentials provider and of the profile parser.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AwsCore/Auth/EnvironmentAWSCredentialsProvider.h"
#include "AwsCore/Auth/ProfileConfigFileAWSCredentialsProvider.h"
#include "AwsCore/Auth/ProfileFileReader.h"
#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Credentials/AwsTestSupport.h"

using Aws::Auth::ParseProfileText;
using Aws::Auth::ProfileFileKind;
using Aws::Auth::ProfileMap;
using Aws::Utils::Logging::LogLevel;

namespace
{
struct ParseCase
{
    // Also serves as the test name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    ProfileFileKind kind;
    const char* text;
    ProfileMap expected;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// ParseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

class ProfileFileParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ProfileFileParsing, ReadsProfilesAndKeys)
{
    // The whole map is compared, so a profile or key that should have been dropped fails the test
    // just as a missing one does.
    EXPECT_EQ(GetParam().expected, ParseProfileText(GetParam().text, GetParam().kind));
}

// In a config file a section counts only as "default" or with the "profile " prefix, so the
// sso-session section vanishes. A hash after a space starts a comment, but "x#y" keeps its hash.
// Key names are lowered while values keep their case. After the broken header, "lost=1" is dropped
// and does not join the "ok" section before it. Repeated sections merge, so p ends with k=3 and
// j=2. An indented line belongs to the key above it and is not stored. Only the first equals sign
// splits, which leaves "abc==" whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileParsing,
    ::testing::Values(
        ParseCase{"credentials_section",
                  ProfileFileKind::Credentials,
                  "[dev]\naws_access_key_id = AKID\naws_secret_access_key=SECRET\n",
                  {{"dev", {{"aws_access_key_id", "AKID"}, {"aws_secret_access_key", "SECRET"}}}}},
        ParseCase{"config_prefix_default_and_other_sections",
                  ProfileFileKind::Config,
                  "[default]\nregion=eu-west-1\n[profile dev]\nregion = us-west-2\n[sso-session "
                  "corp]\nsso_region=x\n",
                  {{"default", {{"region", "eu-west-1"}}}, {"dev", {{"region", "us-west-2"}}}}},
        ParseCase{"comments_crlf_and_key_case",
                  ProfileFileKind::Credentials,
                  "# heading\r\n; other\r\n[a]\r\nAWS_Access_Key_ID = K # note\r\nvalue_with_hash = x#y\r\n",
                  {{"a", {{"aws_access_key_id", "K"}, {"value_with_hash", "x#y"}}}}},
        ParseCase{"lines_before_a_section_and_broken_headers_are_skipped",
                  ProfileFileKind::Credentials,
                  "stray=1\n[ok]\nk=v\n[broken\nlost=1\n",
                  {{"ok", {{"k", "v"}}}}},
        ParseCase{"repeated_section_merges_and_later_key_wins",
                  ProfileFileKind::Credentials,
                  "[p]\nk=1\nj=2\n[q]\nx=y\n[p]\nk=3\n",
                  {{"p", {{"k", "3"}, {"j", "2"}}}, {"q", {{"x", "y"}}}}},
        ParseCase{"nested_properties_are_not_profile_keys",
                  ProfileFileKind::Config,
                  "[profile n]\ns3 =\n  max_concurrent_requests = 10\nregion=r\n",
                  {{"n", {{"s3", ""}, {"region", "r"}}}}},
        ParseCase{"value_keeps_inner_equals_signs",
                  ProfileFileKind::Credentials,
                  "[t]\naws_session_token = abc==\n",
                  {{"t", {{"aws_session_token", "abc=="}}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& in_info) { return std::string(in_info.param.name); });

// Gives each test a credentials file and a config file whose profiles overlap on purpose, with
// different keys in each, so the key that comes back tells which file it was read from.
class ProfileProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = AwsTest::MakeScratchDirectory("profiles");
        AwsTest::IsolateCredentialSources(m_environment, m_dir);
        m_credentialsFile = m_dir + "/shared-credentials";
        m_configFile = m_dir + "/shared-config";
        // Set after the isolation step, so that these paths are the last values written.
        m_environment.Set("AWS_SHARED_CREDENTIALS_FILE", m_credentialsFile);
        m_environment.Set("AWS_CONFIG_FILE", m_configFile);
        // The "regiononly" profile exists here without keys, which separates a profile that is
        // missing from one that is merely incomplete.
        AwsTest::WriteFile(m_credentialsFile,
                           "[dev]\naws_access_key_id = CRED_KEY\naws_secret_access_key = CRED_SECRET\n"
                           "aws_session_token = CRED_TOKEN\n"
                           "[regiononly]\nregion = eu-west-1\n");
        // "default" and "cfgonly" appear in this file alone. "dev" and "regiononly" are in both
        // files.
        AwsTest::WriteFile(
            m_configFile,
            "[profile dev]\naws_access_key_id = CONFIG_KEY\naws_secret_access_key = CONFIG_SECRET\n"
            "[profile cfgonly]\naws_access_key_id = ONLY_KEY\naws_secret_access_key = ONLY_SECRET\n"
            "[profile regiononly]\naws_access_key_id = RO_KEY\naws_secret_access_key = RO_SECRET\n"
            "[default]\naws_access_key_id = DEF_KEY\naws_secret_access_key = DEF_SECRET\n");
    }

    void TearDown() override { AwsTest::RemoveScratchDirectory(m_dir); }

    AwsTest::ScopedEnvironment m_environment;
    std::string m_dir;
    std::string m_credentialsFile;
    std::string m_configFile;
};

TEST_F(ProfileProviderTest, FilesAreFoundThroughTheEnvironment)
{
    EXPECT_EQ(m_credentialsFile,
              Aws::Auth::ProfileConfigFileAWSCredentialsProvider::GetCredentialsProfileFilename());
    EXPECT_EQ(m_configFile, Aws::Auth::GetConfigProfileFilename());

    // A second scope on top of the fixture's own. Giving it no value for the two file variables
    // makes the lookup fall back to HOME.
    AwsTest::ScopedEnvironment home;
    home.Set("AWS_SHARED_CREDENTIALS_FILE", std::nullopt);
    home.Set("AWS_CONFIG_FILE", std::nullopt);
    // The trailing slash is deliberate: the expected paths hold a single slash before ".aws", so
    // it must not be doubled.
    home.Set("HOME", m_dir + "/home/");
    EXPECT_EQ(m_dir + "/home/.aws/credentials",
              Aws::Auth::ProfileConfigFileAWSCredentialsProvider::GetCredentialsProfileFilename());
    EXPECT_EQ(m_dir + "/home/.aws/config", Aws::Auth::GetConfigProfileFilename());
}

TEST_F(ProfileProviderTest, CredentialsFileProfileHidesConfigFileProfile)
{
    // Both files define "dev" with a full key pair, and all three values must come from the
    // credentials file.
    Aws::Auth::ProfileConfigFileAWSCredentialsProvider provider("dev");
    const Aws::Auth::AWSCredentials credentials = provider.GetAWSCredentials();
    EXPECT_EQ("CRED_KEY", credentials.GetAWSAccessKeyId());
    EXPECT_EQ("CRED_SECRET", credentials.GetAWSSecretKey());
    EXPECT_EQ("CRED_TOKEN", credentials.GetSessionToken());
}

TEST_F(ProfileProviderTest, ProfilesWithoutKeysInTheCredentialsFileComeFromTheConfigFile)
{
    struct Case
    {
        const char* profile;
        const char* key;
        const char* secret;
    };
    // "cfgonly" is absent from the credentials file, while "regiononly" is there with just a
    // region. Both must go on to the config file.
    for (const Case& c :
         {Case{"cfgonly", "ONLY_KEY", "ONLY_SECRET"}, Case{"regiononly", "RO_KEY", "RO_SECRET"}})
    {
        Aws::Auth::ProfileConfigFileAWSCredentialsProvider provider(c.profile);
        const Aws::Auth::AWSCredentials credentials = provider.GetAWSCredentials();
        EXPECT_EQ(c.key, credentials.GetAWSAccessKeyId()) << c.profile;
        EXPECT_EQ(c.secret, credentials.GetAWSSecretKey()) << c.profile;
        // Neither profile sets a session token, which reads as an empty string.
        EXPECT_EQ("", credentials.GetSessionToken()) << c.profile;
    }
}

TEST_F(ProfileProviderTest, DefaultProfileFollowsAwsDefaultProfile)
{
    // With no profile name given, "default" is used, and since the credentials file has no such
    // section the key comes from the config file.
    EXPECT_EQ("DEF_KEY",
              Aws::Auth::ProfileConfigFileAWSCredentialsProvider().GetAWSCredentials().GetAWSAccessKeyId());
    m_environment.Set("AWS_DEFAULT_PROFILE", "dev");
    EXPECT_EQ("dev", Aws::Auth::GetConfigProfileName());
    // A new provider is built after the variable changes, so the check does not depend on an
    // existing provider noticing the change.
    EXPECT_EQ("CRED_KEY",
              Aws::Auth::ProfileConfigFileAWSCredentialsProvider().GetAWSCredentials().GetAWSAccessKeyId());
}

TEST_F(ProfileProviderTest, MissingProfileGivesNoCredentialsAndAClearError)
{
    AwsTest::ScopedLogCapture log;
    Aws::Auth::ProfileConfigFileAWSCredentialsProvider provider("nosuch");
    EXPECT_TRUE(provider.GetAWSCredentials().IsEmpty());
    // The message must name the profile and both searched files, so that a user can see where it
    // was looked for.
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Profile nosuch was not found in " + m_credentialsFile + " or " + m_configFile))
        << log->All();
}

TEST_F(ProfileProviderTest, MissingFilesGiveNoCredentials)
{
    // Neither file is ever created. The result must be the same as for an unknown profile: empty
    // credentials and a logged error, with no exception.
    m_environment.Set("AWS_SHARED_CREDENTIALS_FILE", m_dir + "/absent-1");
    m_environment.Set("AWS_CONFIG_FILE", m_dir + "/absent-2");
    AwsTest::ScopedLogCapture log;
    Aws::Auth::ProfileConfigFileAWSCredentialsProvider provider("dev");
    EXPECT_TRUE(provider.GetAWSCredentials().IsEmpty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Profile dev was not found")) << log->All();
}

TEST_F(ProfileProviderTest, FilesAreReadAgainOnlyAfterTheRefreshInterval)
{
    // The second argument is the refresh interval in milliseconds, here zero against one hour.
    Aws::Auth::ProfileConfigFileAWSCredentialsProvider everyMillisecond("dev", 0);
    Aws::Auth::ProfileConfigFileAWSCredentialsProvider hourly("dev", 3600 * 1000);
    EXPECT_EQ("CRED_KEY", everyMillisecond.GetAWSCredentials().GetAWSAccessKeyId());
    // Both providers must read the old file before it is rewritten, or the hourly one would have
    // no old key to keep.
    EXPECT_EQ("CRED_KEY", hourly.GetAWSCredentials().GetAWSAccessKeyId());

    AwsTest::WriteFile(m_credentialsFile,
                       "[dev]\naws_access_key_id = NEW_KEY\naws_secret_access_key = NEW_SECRET\n");
    // Lets the clock move on by more than the zero interval, even if it counts in whole
    // milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ("NEW_KEY", everyMillisecond.GetAWSCredentials().GetAWSAccessKeyId());
    // Only a few milliseconds of the hour have passed, so the key from the first read is still
    // handed out.
    EXPECT_EQ("CRED_KEY", hourly.GetAWSCredentials().GetAWSAccessKeyId());
}

TEST(EnvironmentProviderTest, ReadsTheThreeVariables)
{
    struct Case
    {
        // An empty optional stands for a variable that is not set, as opposed to one set to an
        // empty string.
        std::optional<std::string> key;
        std::optional<std::string> secret;
        std::optional<std::string> token;
        bool expectCredentials;
    };
    // The key and the secret are both required and the token is optional. The third case shows
    // that a key with a token but no secret gives nothing.
    for (const Case& c :
         {Case{"EK", "ES", "ET", true}, Case{"EK", "ES", std::nullopt, true},
          Case{"EK", std::nullopt, "ET", false}, Case{std::nullopt, "ES", std::nullopt, false}})
    {
        // Lives for one pass only, and each pass sets all three variables, so a value from one
        // case cannot leak into the next.
        AwsTest::ScopedEnvironment environment;
        environment.Set("AWS_ACCESS_KEY_ID", c.key);
        environment.Set("AWS_SECRET_ACCESS_KEY", c.secret);
        environment.Set("AWS_SESSION_TOKEN", c.token);
        const Aws::Auth::AWSCredentials credentials =
            Aws::Auth::EnvironmentAWSCredentialsProvider().GetAWSCredentials();
        EXPECT_EQ(c.expectCredentials, !credentials.IsEmpty());
        // The guard also protects the dereferences below, since the key or the secret is empty in
        // the cases that expect no credentials.
        if (c.expectCredentials)
        {
            EXPECT_EQ(*c.key, credentials.GetAWSAccessKeyId());
            EXPECT_EQ(*c.secret, credentials.GetAWSSecretKey());
            EXPECT_EQ(c.token.value_or(""), credentials.GetSessionToken());
        }
    }
}

TEST(SimpleProviderTest, HandsOutTheGivenKeysAndAnonymousHandsOutNone)
{
    const Aws::Auth::AWSCredentials credentials =
        Aws::Auth::SimpleAWSCredentialsProvider("K", "S", "T").GetAWSCredentials();
    EXPECT_EQ(Aws::Auth::AWSCredentials("K", "S", "T"), credentials);
    // No expiration was given, and keys without one must not count as expired.
    EXPECT_FALSE(credentials.IsExpired());
    EXPECT_TRUE(Aws::Auth::AnonymousAWSCredentialsProvider().GetAWSCredentials().IsEmpty());
}
}  // namespace
