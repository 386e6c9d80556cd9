// Divero connections on credentials from an identity provider or a role-chaining profile, through the local STS.
#include "Divero/AOErrorMatchers.h"
#include "Divero/Service/AODataSourceHarness.h"
#include "DriverIamSupport/IamTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

using namespace Orlek;
using IamTest::IdpService;
using IamTest::ScopedIdpUser;

namespace
{

// Connects to the local Divero service with credentials fetched at connect time, from an identity
// provider sign-in or from a chained profile, and judges the outcome by what the services logged.
// SetUp isolates the credential sources, rebuilds the driver and leaves only the service's address
// and certificates set. A test then adds its authentication settings before the first Query, since
// a sign-in error surfaces from that call. The request logs of Divero, STS and the identity
// provider show afterwards whose key signed and how often anybody was asked.
class CredentialsConnection : public IamTest::StsFrontTest<DiveroTest::AODataSourceHarness>
{
protected:
    void SetUp() override
    {
        m_dir = AwsTest::MakeScratchDirectory("credentials-connect");
        AwsTest::IsolateCredentialSources(m_environment, m_dir);
        StsFrontTest::SetUp();
        // SetUp only names this path. The profile tests write the file themselves, and must do so
        // before they connect.
        m_environment.Set("AWS_CONFIG_FILE", m_dir + "/config");
        // Both services' CAs, for the service and the identity provider alike.
        const LocalDivero::Service& service = LocalDivero::Get();
        AwsTest::WriteFile(m_dir + "/trusted.pem",
                           AwsTest::ReadFile(service.caFile) + AwsTest::ReadFile(IdpService::CaFile()));
        // The harness built its driver before the credential sources were isolated, and its
        // request signs with the service's own keys: neither is what these tests connect with.
        DropDriver();
        BuildDriver();
        // Clearing has to come before the Set calls that follow, or it would drop the addresses
        // they store.
        m_request.m_settings.clear();
        Set("AwsRegion", service.region);
        // The base path marks this test's requests in the shared log; SigningKeys selects entries
        // by it.
        Set("EndpointOverride", service.endpoint + m_basePath);
        Set("StreamingEndpointOverride", service.streamEndpoint + m_basePath);
        Set("TrustedCerts", m_dir + "/trusted.pem");
    }

    void TearDown() override
    {
        // The driver goes before the directory because its settings name files in there.
        DropDriver();
        AwsTest::RemoveScratchDirectory(m_dir);
    }

    void Okta(const ScopedIdpUser& in_user)
    {
        Set("AuthenticationType", "Okta");
        Set("UID", in_user.Name());
        Set("PWD", in_user.Password());
        Set("idp_host", IdpService::HostAndPort());
        Set("app_id", "0oa1divero");
    }

    void Adfs(const ScopedIdpUser& in_user)
    {
        Set("AuthenticationType", "ADFS");
        Set("UID", in_user.Name());
        Set("PWD", in_user.Password());
        Set("idp_host", "127.0.0.1");
        Set("idp_port", std::to_string(IdpService::Port()));
    }

    // The access key that signed each of this test's Divero requests.
    std::vector<std::string> SigningKeys() const
    {
        std::vector<std::string> keys;
        // Captures the access key up to the first slash of the signature's scope:
        // "Credential=ASIAX1/2024..." gives "ASIAX1".
        const std::regex credential("Credential=([A-Z0-9]+)/");
        for (const Aws::Utils::Json::JsonValue& entry : LocalDivero::ReadLog())
        {
            std::smatch found;
            // A named string, because the match results hold iterators into it and are read after
            // the search.
            const std::string authorization = entry.View().GetObject("headers").GetString("authorization");
            // A find result of 0 means the path starts with this test's base path; entries of
            // other tests are passed over.
            if (0 == entry.View().GetString("path").find(m_basePath) &&
                std::regex_search(authorization, found, credential))
            {
                keys.push_back(found[1]);
            }
        }
        return keys;
    }

    // Every Divero request of this test was signed with a key STS issued.
    void ExpectSignedWithIssuedKeys() const
    {
        const std::vector<std::string> keys = SigningKeys();
        // Without this check an empty log would let the loop below pass with nothing tested.
        ASSERT_FALSE(keys.empty());
        for (const std::string& key : keys)
        {
            // Temporary STS keys start with ASIA, so a long-term key such as the profile's
            // AKIDPROFILEB fails here.
            EXPECT_EQ(0u, key.find("ASIA")) << key;
        }
    }

    std::string m_dir;
};

}  // namespace

TEST_F(CredentialsConnection, OktaSignInQueriesAndASecondQueryAsksNobody)
{
    ScopedIdpUser user;
    Okta(user);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}}), Query("SELECT 1"));
    ExpectSignedWithIssuedKeys();
    const size_t logins = IdpService::RequestsOf(user.Name()).size();
    EXPECT_EQ(2u, logins);
    EXPECT_EQ(1u, StsCalls("AssumeRoleWithSAML").size());

    // The second query runs on the credentials already held, so neither the identity provider nor
    // STS sees another request.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"2"}}), Query("SELECT 2"));
    EXPECT_EQ(logins, IdpService::RequestsOf(user.Name()).size());
    EXPECT_EQ(1u, StsCalls("AssumeRoleWithSAML").size());
}

TEST_F(CredentialsConnection, AdfsSignInQueries)
{
    ScopedIdpUser user;
    Adfs(user);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}}), Query("SELECT 1"));
    ExpectSignedWithIssuedKeys();
    EXPECT_EQ(3u, IdpService::RequestsOf(user.Name()).size());
}

TEST_F(CredentialsConnection, ARoleChainingProfileQueries)
{
    // Profile A has a role but no keys, and takes them from B. B's key must therefore sign the
    // AssumeRole call, while the Divero requests carry the key that call returns.
    AwsTest::WriteFile(m_dir + "/config", "[profile A]\nrole_arn=arn:aws:iam::123456789012:role/chained\n"
                                          "source_profile=B\n[profile B]\naws_access_key_id=AKIDPROFILEB\n"
                                          "aws_secret_access_key=profile-b-secret\n");
    Set("AuthenticationType", "IAM Profile");
    Set("AwsProfile", "A");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}}), Query("SELECT 1"));
    ExpectSignedWithIssuedKeys();
    const auto calls = StsCalls("AssumeRole");
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].Header("authorization").find("Credential=AKIDPROFILEB/"));
    EXPECT_EQ(0u, IamTest::FormValue(calls[0].body, "RoleSessionName").find("odbc-"));
}

TEST_F(CredentialsConnection, APingProfileQueries)
{
    ScopedIdpUser user;
    // The sign-in details stand in the profile here, not in the connection settings, which name
    // just the profile.
    AwsTest::WriteFile(m_dir + "/config", "[profile sso]\nplugin_name=Ping\nidp_host=127.0.0.1\nidp_port=" +
                                              std::to_string(IdpService::Port()) + "\nuser=" + user.Name() +
                                              "\npassword=" + user.Password() + "\n");
    Set("AuthenticationType", "IAM Profile");
    Set("AwsProfile", "sso");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}}), Query("SELECT 1"));
    ExpectSignedWithIssuedKeys();
    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_EQ(2u, flow.size());
    EXPECT_EQ("/idp/startSSO.ping?PartnerSpId=urn%3Azazire%3Awebservices", flow[1].Target());
}

TEST_F(CredentialsConnection, ACredentialFailureFailsTheConnect)
{
    ScopedIdpUser user;
    Okta(user);
    // Replaces the right password that Okta() has just set.
    Set("PWD", "not-the-password");
    const std::vector<std::string> text = {
        "Connection or authentication failed to the Okta server. Please check the IdP Host, user and password. "
        "Response code: 401"};
    DiveroTest::ExpectError([&] { Query("SELECT 1"); }, "08S01", "IAMConnectionError", &text);
    // The sign-in fails before there is an assertion to exchange, so STS is not called.
    EXPECT_TRUE(StsCalls("AssumeRoleWithSAML").empty());
}

TEST_F(CredentialsConnection, AnExpiredSessionSignsInAgain)
{
    ScopedIdpUser user(std::string(), 5);
    Adfs(user);
    // Taken before the sign-in, so the session cannot run out earlier than five seconds after this
    // point.
    const auto started = std::chrono::steady_clock::now();
    Query("SELECT 1");
    const size_t logins = IdpService::RequestsOf(user.Name()).size();
    // On a slow machine the session may be nearly over by now. The reuse check is skipped from
    // four seconds on, which leaves a second for the query to finish.
    if (std::chrono::steady_clock::now() - started < std::chrono::seconds(4))
    {
        Query("SELECT 2");
        EXPECT_EQ(logins, IdpService::RequestsOf(user.Name()).size());
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(5500));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"3"}}), Query("SELECT 3"));
    // The whole sign-in is repeated, not just the STS call: three ADFS requests become six.
    EXPECT_EQ(2 * logins, IdpService::RequestsOf(user.Name()).size());
    EXPECT_EQ(2u, StsCalls("AssumeRoleWithSAML").size());
}

TEST_F(CredentialsConnection, AFailedReconnectKeepsTheWorkingConnection)
{
    ScopedIdpUser user;
    Okta(user);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}}), Query("SELECT 1"));
    Set("PWD", "not-the-password");
    // The rejected password must not disturb the credentials in use: the next query still works,
    // and the STS count stays at one.
    DiveroTest::ExpectError([&] { m_connection->Connect(m_request); }, "08S01", "IAMConnectionError");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"2"}}), Query("SELECT 2"));
    EXPECT_EQ(1u, StsCalls("AssumeRoleWithSAML").size());
}

TEST_F(CredentialsConnection, NoSecretReachesTheConnectionLogAtTrace)
{
    ScopedIdpUser user;
    m_log.SetLogLevel(Support::LOG_TRACE);
    Orlek::DriverIamSupport::DriverIamSettings& iam = m_settings.m_iamSettings;
    iam.m_authType = Orlek::DriverIamSupport::IAM_AUTH_PLUGIN;
    iam.m_pluginName = "Okta";
    iam.m_idpUser = user.Name();
    iam.m_idpPassword = user.Password();
    iam.m_idpHost = IdpService::HostAndPort();
    iam.m_appId = "0oa1divero";
    iam.m_caFile = m_dir + "/trusted.pem";
    // No query is run in this test, so the connection test supplies the signed request that the
    // key check needs.
    m_settings.m_connectionTest = true;
    const std::unique_ptr<Divero::AOClient> client = MakeClient();
    ExpectSignedWithIssuedKeys();

    const auto calls = StsCalls("AssumeRoleWithSAML");
    ASSERT_EQ(1u, calls.size());
    const std::string assertion = IamTest::FormValue(calls[0].body, "SAMLAssertion");
    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_FALSE(flow.empty());
    ASSERT_FALSE(flow[0].issued.empty());
    const std::string all = m_log.Dump();
    // Proves that the trace did reach the assertion step; otherwise the missing secrets below
    // would show nothing.
    EXPECT_NE(std::string::npos, all.find("Saml Assertion: (")) << all;
    // Two 32-character pieces of the assertion, from its start and its middle, also catch a log
    // line that holds just part of it.
    for (const std::string& secret : {user.Password(), flow[0].issued[0], assertion.substr(0, 32),
                                      assertion.substr(assertion.size() / 2, 32)})
    {
        EXPECT_EQ(std::string::npos, all.find(secret)) << secret;
    }
}
