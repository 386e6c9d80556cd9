// The profile provider: which profile, which file wins, role chains through the local STS, plug-in profiles, caching.
#include "DriverIamSupport/Core/IAMProfileCredentialsProvider.h"
#include "DriverIamSupport/IamTestSupport.h"

#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace Orlek::DriverIamSupport;
using IamTest::ConnectionErrorText;

namespace
{

// Takes IAMProfileCredentialsProvider from profile files on disk to finished credentials, with
// role requests going to a local STS front that records them. The fixture points the AWS file
// variables into a scratch directory, Files fills both files, and Named selects the profile. A
// request for credentials then picks the profile and either uses its keys, follows source_profile
// to keys and assumes the roles, or signs in through a plug-in. Comparing the number of recorded
// requests before and after a repeated call shows whether the answer came from the cache.
const char* const ROLE_ARN = "arn:aws:iam::123456789012:role/chained";

// m_environment and StsCalls come from the base class; this class adds the directory and the two
// profile files.
class ProfileProviderTest : public IamTest::StsFrontTest<::testing::Test>
{
protected:
    void SetUp() override
    {
        m_dir = AwsTest::MakeScratchDirectory("profile-provider");
        AwsTest::IsolateCredentialSources(m_environment, m_dir);
        StsFrontTest::SetUp();
        // Set after the isolation and the base set-up, so whatever those steps leave in the two
        // variables is replaced.
        m_environment.Set("AWS_CONFIG_FILE", m_dir + "/config");
        m_environment.Set("AWS_SHARED_CREDENTIALS_FILE", m_dir + "/credentials");
    }
    void TearDown() override { AwsTest::RemoveScratchDirectory(m_dir); }

    // Both files are replaced on each call, so an empty argument wipes what an earlier call or
    // loop turn wrote.
    void Files(const std::string& in_credentials, const std::string& in_config)
    {
        AwsTest::WriteFile(m_dir + "/credentials", in_credentials);
        AwsTest::WriteFile(m_dir + "/config", in_config);
    }

    static IAMConfiguration Named(const std::string& in_profile)
    {
        IAMConfiguration configuration;
        configuration.SetProfileName(in_profile);
        return configuration;
    }

    // Tests that expect an exact count rely on the record holding only the calls of the running
    // test.
    static std::vector<AwsTest::RecordedRequest> AssumeRoleCalls() { return StsCalls("AssumeRole"); }

    std::string m_dir;
};

}  // namespace

TEST_F(ProfileProviderTest, TheCredentialsFileSectionHidesTheConfigFileProfileWhole)
{
    // Both files define dev, but only the config file gives it a session token. If the sections
    // were merged key by key, TOK would appear in the result; the empty token proves that the
    // credentials file's section is taken alone.
    Files("[dev]\naws_access_key_id=AKCRED\naws_secret_access_key=SKCRED\n",
          "[profile dev]\naws_access_key_id=AKCONF\naws_secret_access_key=SKCONF\naws_session_token=TOK\n"
          "[profile other]\naws_access_key_id=AKOTHER\naws_secret_access_key=SKOTHER\n");
    IAMProfileCredentialsProvider dev(nullptr, Named("dev"));
    EXPECT_EQ(Aws::Auth::AWSCredentials("AKCRED", "SKCRED", ""), dev.GetAWSCredentials());
    // A profile found only in the config file is still usable.
    IAMProfileCredentialsProvider other(nullptr, Named("other"));
    EXPECT_EQ("AKOTHER", other.GetAWSCredentials().GetAWSAccessKeyId());
}

TEST_F(ProfileProviderTest, WithoutANameTheDefaultProfileIsUsed)
{
    // Each section has its own key id, so the id returned tells which profile was chosen.
    Files("[default]\naws_access_key_id=AKDEF\naws_secret_access_key=SK\n"
          "[fromenv]\naws_access_key_id=AKENV\naws_secret_access_key=SK\n"
          "[profileenv]\naws_access_key_id=AKPROFILE\naws_secret_access_key=SK\n",
          "");
    // AWS_PROFILE is set to an existing profile to show that it is not consulted.
    m_environment.Set("AWS_PROFILE", "profileenv");
    IAMProfileCredentialsProvider unnamed(nullptr, IAMConfiguration());
    EXPECT_EQ("default", unnamed.GetProfileName());
    EXPECT_EQ("AKDEF", unnamed.GetAWSCredentials().GetAWSAccessKeyId());
    // AWS_DEFAULT_PROFILE does replace the built-in name, but only where the configuration names
    // no profile, as the third provider shows by asking for "default" outright.
    m_environment.Set("AWS_DEFAULT_PROFILE", "fromenv");
    IAMProfileCredentialsProvider fromEnvironment(nullptr, IAMConfiguration());
    EXPECT_EQ("AKENV", fromEnvironment.GetAWSCredentials().GetAWSAccessKeyId());
    IAMProfileCredentialsProvider named(nullptr, Named("default"));
    EXPECT_EQ("AKDEF", named.GetAWSCredentials().GetAWSAccessKeyId());
}

TEST_F(ProfileProviderTest, ARoleIsAssumedWithTheSourceProfilesKeys)
{
    // The chain crosses the files: A stands in the config file and its source B in the credentials
    // file.
    Files("[B]\naws_access_key_id=AKIDSOURCEB\naws_secret_access_key=source-secret\n",
          std::string("[profile A]\nrole_arn=") + ROLE_ARN + "\nsource_profile=B\n");
    Orlek::Fake::RecordingLogger log;
    IAMProfileCredentialsProvider provider(&log, Named("A"));
    const Aws::Auth::AWSCredentials credentials = provider.GetAWSCredentials();
    EXPECT_FALSE(credentials.IsEmpty());
    // The keys returned are the temporary ones of the assumed role, which is also why they carry a
    // session token.
    EXPECT_NE("AKIDSOURCEB", credentials.GetAWSAccessKeyId());
    EXPECT_FALSE(credentials.GetSessionToken().empty());

    const auto calls = AssumeRoleCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(ROLE_ARN, IamTest::FormValue(calls[0].body, "RoleArn"));
    EXPECT_TRUE(std::regex_match(IamTest::FormValue(calls[0].body, "RoleSessionName"), std::regex("odbc-[0-9]{13}")))
        << calls[0].body;
    // In an AWS signature the Credential field starts with the signer's access key id, so this
    // proves that B's keys signed the request.
    EXPECT_NE(std::string::npos, calls[0].Header("authorization").find("Credential=AKIDSOURCEB/"));
    // No duration is sent, which leaves the length of the session to the service.
    EXPECT_EQ("", IamTest::FormValue(calls[0].body, "DurationSeconds"));

    // Cached: no second call, and the secrets stay out of the log.
    EXPECT_EQ(credentials, provider.GetAWSCredentials());
    EXPECT_EQ(1u, AssumeRoleCalls().size());
    EXPECT_TRUE(log.Contains("Using role based profile: " + std::string(ROLE_ARN)));
    // Both secrets matter here: the one read from the file and the temporary one returned by STS.
    for (const std::string& secret : {std::string("source-secret"), credentials.GetAWSSecretKey()})
    {
        EXPECT_FALSE(log.Contains(secret)) << secret;
    }
}

TEST_F(ProfileProviderTest, ChainFailures)
{
    struct Case
    {
        const char* name;
        std::string config;
        const char* profile;
        std::string text;
    };
    // In the loop A leads to B and B back to A; a profile that names itself is the shortest such
    // loop. A role without a source is treated as a lookup of a profile with an empty name, so its
    // message ends right after the colon.
    const Case cases[] = {
        {"a loop",
         std::string("[A]\nrole_arn=") + ROLE_ARN + "\nsource_profile=B\n[B]\nrole_arn=" + ROLE_ARN +
             "\nsource_profile=A\n",
         "A", "Chained profiles loop, please update profile settings."},
        {"a profile naming itself", std::string("[A]\nrole_arn=") + ROLE_ARN + "\nsource_profile=A\n", "A",
         "Chained profiles loop, please update profile settings."},
        {"a role without a source", std::string("[A]\nrole_arn=") + ROLE_ARN + "\n", "A", "No AWS profile found: "},
        {"an unknown profile", "[A]\nregion=x\n", "nope", "No AWS profile found: nope"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Files("", c.config);
        IAMProfileCredentialsProvider provider(nullptr, Named(c.profile));
        EXPECT_EQ(c.text, ConnectionErrorText([&] { provider.GetAWSCredentials(); }));
        // A second resolution fails the same way, not as a loop.
        EXPECT_EQ(c.text, ConnectionErrorText([&] { provider.GetAWSCredentials(); }));
    }
    // The chain is followed to its end before a role is assumed, so a broken one costs no STS
    // call.
    EXPECT_TRUE(AssumeRoleCalls().empty());
}

TEST_F(ProfileProviderTest, ChainsEndAfter101Profiles)
{
    // Every profile but the last is a role that names the next one, and the last holds the keys.
    // For a length of 3, p0 points to p1, p1 to p2, and p2 has the keys.
    const auto chain = [](int in_length)
    {
        std::string config;
        for (int i = 0; i + 1 < in_length; ++i)
        {
            config += "[p" + std::to_string(i) + "]\nrole_arn=" + ROLE_ARN + "\nsource_profile=p" +
                      std::to_string(i + 1) + "\n";
        }
        return config + "[p" + std::to_string(in_length - 1) + "]\naws_access_key_id=AK\naws_secret_access_key=SK\n";
    };
    // One profile more than allowed: p101 holds valid keys, but the limit is reached first and no
    // role is assumed.
    Files("", chain(102));
    IAMProfileCredentialsProvider tooLong(nullptr, Named("p0"));
    EXPECT_EQ("Maximum chained profiles reached, please update profile settings.",
              ConnectionErrorText([&] { tooLong.GetAWSCredentials(); }));
    EXPECT_TRUE(AssumeRoleCalls().empty());

    Files("", chain(101));
    IAMProfileCredentialsProvider longest(nullptr, Named("p0"));
    EXPECT_FALSE(longest.GetAWSCredentials().IsEmpty());
    // Of the 101 profiles p0 to p99 are roles, and each takes one call; p100 only supplies the
    // first keys.
    EXPECT_EQ(100u, AssumeRoleCalls().size());
}

TEST_F(ProfileProviderTest, AProfileWithoutKeysGivesEmptyCredentialsAndCachesNothing)
{
    // A profile that exists but has no keys is not an error, unlike an unknown name. The empty
    // result must not be cached, or keys added later would go unnoticed.
    Files("", "[profile r]\nregion=eu-west-1\n");
    IAMProfileCredentialsProvider provider(nullptr, Named("r"));
    EXPECT_TRUE(provider.GetAWSCredentials().IsEmpty());
    EXPECT_FALSE(provider.CanUseCachedAwsCredentials());
    Files("[r]\naws_access_key_id=AKLATE\naws_secret_access_key=SK\n", "[profile r]\nregion=eu-west-1\n");
    // The credentials file was empty, so it is read again.
    EXPECT_EQ("AKLATE", provider.GetAWSCredentials().GetAWSAccessKeyId());
    // Once keys have been found, this provider no longer picks up a change in the files.
    Files("[r]\naws_access_key_id=AKCHANGED\naws_secret_access_key=SK\n", "");
    EXPECT_EQ("AKLATE", provider.GetAWSCredentials().GetAWSAccessKeyId());
}

TEST_F(ProfileProviderTest, AnStsRefusalNamesTheError)
{
    // The address keeps the local front and adds an unknown path, so the request reaches a server
    // and is refused instead of failing to connect.
    m_environment.Set("AWS_ENDPOINT_URL_STS", s_front->Url() + "/no-such-service/");
    Files("[B]\naws_access_key_id=AK\naws_secret_access_key=SK\n",
          std::string("[A]\nrole_arn=") + ROLE_ARN + "\nsource_profile=B\n");
    IAMProfileCredentialsProvider provider(nullptr, Named("A"));
    const std::string text = ConnectionErrorText([&] { provider.GetAWSCredentials(); });
    EXPECT_NE(std::string::npos, text.find(": ")) << text;
    EXPECT_EQ(std::string::npos, text.find("HTTP response code")) << text;
}

TEST_F(ProfileProviderTest, ConcurrentSignersShareOneResolution)
{
    Files("[B]\naws_access_key_id=AK\naws_secret_access_key=SK\n",
          std::string("[A]\nrole_arn=") + ROLE_ARN + "\nsource_profile=B\n");
    IAMProfileCredentialsProvider provider(nullptr, Named("A"));
    // Sized before the threads start, so that each thread writes to its own element without a lock
    // and the vector never reallocates under them.
    std::vector<Aws::Auth::AWSCredentials> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        // The index is captured by value because the loop goes on changing i while the thread
        // runs.
        threads.emplace_back([&, i] { seen[i] = provider.GetAWSCredentials(); });
    }
    // All threads must have ended before seen is read, and before the provider they use goes out
    // of scope.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (const Aws::Auth::AWSCredentials& credentials : seen)
    {
        EXPECT_EQ(seen[0], credentials);
    }
    // Without sharing, each of the eight threads could have sent its own request.
    EXPECT_EQ(1u, AssumeRoleCalls().size());
}

TEST_F(ProfileProviderTest, PluginProfilesSignInWithTheProfilesSettings)
{
    struct Case
    {
        const char* plugin;
        bool hostWithPort;
        std::string firstTarget;
    };
    // " Ping " and "ADFS" show that blanks around the plug-in name and its case do not matter. The
    // first request target differs for each plug-in and so reveals which one ran.
    const Case cases[] = {
        {"Okta", true, "/api/v1/authn"},
        {" Ping ", false, "/idp/startSSO.ping?PartnerSpId=urn%3Azazire%3Awebservices"},
        {"ADFS", false, "/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plugin);
        // A user per case keeps the request lists apart. The attributes given here come back below
        // as the database user and the auto-create flag of the cached credentials.
        IamTest::ScopedIdpUser user("\"db_user\": \"dbu\", \"auto_create\": \"true\"");
        // Okta's addresses ignore idp_port, so for Okta the port has to be part of the host; Ping
        // and AD FS take it from the separate setting.
        const std::string host = c.hostWithPort ? IamTest::IdpService::HostAndPort() : std::string("127.0.0.1");
        Files("", std::string("[profile sso]\nplugin_name=") + c.plugin + "\nidp_host=" + host +
                      "\nidp_port=" + std::to_string(IamTest::IdpService::Port()) + "\nuser=" + user.Name() +
                      "\npassword=" + user.Password() + "\napp_id=0oa1divero\npreferred_role=" +
                      IamTest::READER_ROLE + "\n");
        IAMConfiguration configuration = Named("sso");
        // Certificate checks stay on, so the login client needs the authority file of the local
        // service.
        configuration.SetCaFile(IamTest::IdpService::CaFile());
        IAMProfileCredentialsProvider provider(nullptr, configuration);
        const Aws::Auth::AWSCredentials credentials = provider.GetAWSCredentials();
        EXPECT_FALSE(credentials.IsEmpty());
        const auto flow = IamTest::IdpService::RequestsOf(user.Name());
        ASSERT_FALSE(flow.empty());
        EXPECT_EQ(c.firstTarget, flow[0].Target());
        EXPECT_EQ("dbu", provider.GetCachedCredentials().GetDbUser());
        EXPECT_TRUE(provider.GetCachedCredentials().GetAutoCreate());
        EXPECT_EQ(credentials, provider.GetAWSCredentials());
        // The request count has not moved, so the second call was answered from the cache and did
        // not sign in again.
        EXPECT_EQ(flow.size(), IamTest::IdpService::RequestsOf(user.Name()).size());
    }
}

TEST_F(ProfileProviderTest, AnExpiredSessionSignsInAgain)
{
    IamTest::ScopedIdpUser user(std::string(), 1);
    Files("", "[sso]\nplugin_name=okta\nidp_host=" + IamTest::IdpService::HostAndPort() + "\nuser=" + user.Name() +
                  "\npassword=" + user.Password() + "\napp_id=0oa1divero\n");
    IAMConfiguration configuration = Named("sso");
    configuration.SetCaFile(IamTest::IdpService::CaFile());
    IAMProfileCredentialsProvider provider(nullptr, configuration);
    const Aws::Auth::AWSCredentials first = provider.GetAWSCredentials();
    // The requests of one complete sign-in, kept as the measure for the second one.
    const size_t requests = IamTest::IdpService::RequestsOf(user.Name()).size();
    // Polls the first credentials in short steps instead of sleeping for a fixed time, and checks
    // on each turn that the cache still answers with them.
    while (!first.IsExpired())
    {
        EXPECT_EQ(first, provider.GetAWSCredentials());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(first.GetAWSAccessKeyId(), provider.GetAWSCredentials().GetAWSAccessKeyId());
    // Renewal repeats the whole sign-in, with as many requests as the first, so the total is
    // exactly double.
    EXPECT_EQ(2 * requests, IamTest::IdpService::RequestsOf(user.Name()).size());
}

TEST_F(ProfileProviderTest, APluginLoginFailurePassesThrough)
{
    // The external plug-in's own message must arrive unchanged, without anything added by the
    // profile provider around it.
    Files("", "[sso]\nplugin_name=Custom\n");
    IAMProfileCredentialsProvider provider(nullptr, Named("sso"));
    EXPECT_EQ("Failed to retrieve SAML assertion. Please verify the connection settings.",
              ConnectionErrorText([&] { provider.GetAWSCredentials(); }));
}
