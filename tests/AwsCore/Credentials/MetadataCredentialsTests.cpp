// Tests of the instance-metadata credentials provider against a local metadata peer.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "AwsCore/Auth/AWSCredentialsProviderChain.h"
#include "AwsCore/Auth/InstanceProfileCredentialsProvider.h"
#include "AwsCore/Auth/TaskRoleCredentialsProvider.h"
#include "AwsCore/Credentials/AwsTestSupport.h"

using Aws::Utils::Logging::LogLevel;

namespace
{
// RequestsTo is given this prefix to count every role read: the bare path asks for the role name,
// and the path with the name appended asks for that role's credentials.
const char* const s_rolePath = "/latest/meta-data/iam/security-credentials/";

// A loopback port that nothing listens on.
int ClosedPort()
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed address leaves the port at 0, which makes the system pick a free one. getsockname
    // then reads back the chosen number, and closing the socket without listening leaves the port
    // refusing connections.
    bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    close(socketFd);
    // The port is held in network byte order, so without ntohs the caller would build a URL with
    // swapped bytes on a little-endian machine.
    return ntohs(address.sin_port);
}

// Compares against the one set of credentials that these tests expect from the local peer,
// whichever provider read them.
void ExpectInstanceRoleCredentials(const Aws::Auth::AWSCredentials& in_credentials)
{
    EXPECT_EQ("test-key", in_credentials.GetAWSAccessKeyId());
    EXPECT_EQ("test-secret-key", in_credentials.GetAWSSecretKey());
    EXPECT_EQ("test-session-token", in_credentials.GetSessionToken());
    // The expiration is an absolute time, so it is turned into the time left. The bounds,
    // 82,800,000 and 90,000,000 ms, allow an hour either side of one day for slow runs and
    // rounding.
    const int64_t leftMs = in_credentials.GetExpiration().Millis() - Aws::Utils::DateTime::Now().Millis();
    EXPECT_GT(leftMs, 23 * 3600 * 1000LL);
    EXPECT_LT(leftMs, 25 * 3600 * 1000LL);
}

class MetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory is made first because the isolation step takes its path.
        m_dir = AwsTest::MakeScratchDirectory("metadata");
        AwsTest::IsolateCredentialSources(m_environment, m_dir);
    }

    // Runs before the members are destroyed, so the directory is removed while m_environment still
    // exists.
    void TearDown() override { AwsTest::RemoveScratchDirectory(m_dir); }

    AwsTest::ScopedEnvironment m_environment;
    std::string m_dir;
};

TEST_F(MetadataTest, InstanceProfileReadsTheRoleWithASessionToken)
{
    AwsTest::AwsFront front;
    // The variable is set before the provider is built, so the order holds whether the endpoint is
    // read in the constructor or at the first call.
    m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT", front.Url());
    Aws::Auth::InstanceProfileCredentialsProvider provider;
    ExpectInstanceRoleCredentials(provider.GetAWSCredentials());

    const auto tokenRequests = front.RequestsTo("/latest/api/token");
    // A fatal check, since indexing an empty list below would be undefined behaviour.
    ASSERT_EQ(1u, tokenRequests.size());
    EXPECT_EQ("PUT", tokenRequests[0].method);
    EXPECT_EQ("21600", tokenRequests[0].Header("x-aws-ec2-metadata-token-ttl-seconds"));
    const auto reads = front.RequestsTo(s_rolePath);
    // Two reads make one fetch: the first gets the role name, the second appends that name to get
    // the credentials.
    ASSERT_EQ(2u, reads.size());
    EXPECT_EQ(s_rolePath, reads[0].path);
    EXPECT_EQ(std::string(s_rolePath) + "default-role", reads[1].path);
    for (const auto& read : reads)
    {
        EXPECT_EQ("fake-imdsv2-token", read.Header("x-aws-ec2-metadata-token"));
    }
}

TEST_F(MetadataTest, InstanceProfileReadsWithoutTokenWhenTheTokenIsRefused)
{
    for (const char* status : {"403", "404", "405"})
    {
        // A new peer and a new provider for each status keep the request counts from adding up
        // across the loop.
        AwsTest::AwsFront front({"--imds-token-status", status});
        m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT", front.Url());
        Aws::Auth::InstanceProfileCredentialsProvider provider;
        ExpectInstanceRoleCredentials(provider.GetAWSCredentials());
        const auto reads = front.RequestsTo(s_rolePath);
        ASSERT_EQ(2u, reads.size()) << status;
        // The read of the credentials themselves must carry no token header at all, not an empty
        // one.
        EXPECT_FALSE(reads[1].HasHeader("x-aws-ec2-metadata-token")) << status;
    }
}

TEST_F(MetadataTest, InstanceProfileGivesNothingWhenTheTokenRequestIsMalformed)
{
    // Unlike 403, 404 and 405, a 400 does not lead to reads without a token: the provider stops
    // there, so the role path is never requested.
    AwsTest::AwsFront front({"--imds-token-status", "400"});
    m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT", front.Url());
    Aws::Auth::InstanceProfileCredentialsProvider provider;
    EXPECT_TRUE(provider.GetAWSCredentials().IsEmpty());
    EXPECT_TRUE(front.RequestsTo(s_rolePath).empty());
}

TEST_F(MetadataTest, InstanceProfileRefreshesBeforeExpiryOnly)
{
    struct Case
    {
        const char* expirySeconds;
        // Counts reads of the role's own document only. The path in the check ends in the role
        // name, and the request for the bare prefix is left out.
        size_t expectedDocumentReads;
    };
    // Credentials within five minutes of their expiry are read again at each call; others are kept.
    for (const Case& c : {Case{"120", 3u}, Case{"7200", 1u}})
    {
        AwsTest::AwsFront front({"--imds-expiry-seconds", c.expirySeconds});
        m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT", front.Url());
        Aws::Auth::InstanceProfileCredentialsProvider provider;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ("test-key", provider.GetAWSCredentials().GetAWSAccessKeyId());
        }
        EXPECT_EQ(c.expectedDocumentReads, front.RequestsTo(std::string(s_rolePath) + "default-role").size())
            << c.expirySeconds;
    }
}

TEST_F(MetadataTest, ContainerProviderSendsTheAuthorizationToken)
{
    AwsTest::AwsFront front;
    // The URI names the same role document that the instance tests read, so the same expected
    // credentials apply.
    m_environment.Set("AWS_CONTAINER_CREDENTIALS_FULL_URI", front.Url() + s_rolePath + "default-role");
    m_environment.Set("AWS_CONTAINER_AUTHORIZATION_TOKEN", "container-secret");
    ASSERT_TRUE(Aws::Auth::TaskRoleCredentialsProvider::IsConfiguredInEnvironment());
    Aws::Auth::TaskRoleCredentialsProvider provider;
    ExpectInstanceRoleCredentials(provider.GetAWSCredentials());
    const auto reads = front.RequestsTo(s_rolePath);
    // One read is enough, as the URI leads straight to the document and no role name has to be
    // looked up.
    ASSERT_EQ(1u, reads.size());
    // The token is sent exactly as given, with no scheme word in front.
    EXPECT_EQ("container-secret", reads[0].Header("authorization"));
}

TEST_F(MetadataTest, ContainerProviderRefusesUnsafeEndpointsAndTokens)
{
    AwsTest::AwsFront front;
    struct Case
    {
        std::string endpoint;
        std::string token;
        const char* logged;
    };
    // The first case is plain HTTP to a host that is not loopback. The second has a good endpoint
    // but a token whose line break would start a new header. The third cannot be read as a URL.
    for (const Case& c : {Case{"http://192.0.2.1/creds", "t", "must use HTTPS or a loopback host"},
                          Case{front.Url() + s_rolePath + "default-role", "t\r\nX-Injected: 1", "line break"},
                          Case{"not a url", "", "No valid container credentials endpoint"}})
    {
        // Created before the provider, so messages logged during construction are captured as well
        // as those from the call.
        AwsTest::ScopedLogCapture log;
        Aws::Auth::TaskRoleCredentialsProvider provider(c.endpoint, c.token);
        EXPECT_TRUE(provider.GetAWSCredentials().IsEmpty()) << c.endpoint;
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.logged)) << log->All();
    }
    // The second case points at this peer, so an empty list shows that the refusal came before a
    // request was sent.
    EXPECT_TRUE(front.RequestsTo(s_rolePath).empty());
}

TEST_F(MetadataTest, ChainFindsInstanceMetadataAfterEnvironmentAndProfiles)
{
    AwsTest::AwsFront front;
    m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT", front.Url());
    Aws::Auth::DefaultAWSCredentialsProviderChain chain;
    ExpectInstanceRoleCredentials(chain.GetAWSCredentials());
}

TEST_F(MetadataTest, ChainAsksProvidersInOrder)
{
    AwsTest::AwsFront front;
    // Instance metadata is made unreachable, so the key seen in the first step can only come from
    // the container endpoint.
    m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT",
                      "http://127.0.0.1:" + std::to_string(ClosedPort()));
    AwsTest::WriteFile(
        m_dir + "/credentials",
        "[default]\naws_access_key_id = PROFILE_KEY\naws_secret_access_key = PROFILE_SECRET\n");

    // Each step adds a source that comes earlier in the chain than those before it.
    {
        m_environment.Set("AWS_CONTAINER_CREDENTIALS_FULL_URI", front.Url() + s_rolePath + "default-role");
        Aws::Auth::DefaultAWSCredentialsProviderChain chain;
        EXPECT_EQ("test-key", chain.GetAWSCredentials().GetAWSAccessKeyId());
    }
    {
        // Variables from earlier steps stay set. The container source could still answer here, so
        // the profile key shows that the profile is asked first.
        m_environment.Set("AWS_SHARED_CREDENTIALS_FILE", m_dir + "/credentials");
        // Each step builds a new chain, so credentials kept by an earlier one cannot decide the
        // result.
        Aws::Auth::DefaultAWSCredentialsProviderChain chain;
        EXPECT_EQ("PROFILE_KEY", chain.GetAWSCredentials().GetAWSAccessKeyId());
    }
    {
        m_environment.Set("AWS_ACCESS_KEY_ID", "ENV_KEY");
        m_environment.Set("AWS_SECRET_ACCESS_KEY", "ENV_SECRET");
        Aws::Auth::DefaultAWSCredentialsProviderChain chain;
        EXPECT_EQ("ENV_KEY", chain.GetAWSCredentials().GetAWSAccessKeyId());
    }
}

TEST_F(MetadataTest, ChainReportsThatNoProviderHadCredentials)
{
    m_environment.Set("AWS_EC2_METADATA_SERVICE_ENDPOINT",
                      "http://127.0.0.1:" + std::to_string(ClosedPort()));
    AwsTest::ScopedLogCapture log;
    Aws::Auth::DefaultAWSCredentialsProviderChain chain;
    // The count is one more than in the test with instance metadata disabled, so that provider is
    // present and really gets asked.
    ASSERT_EQ(3u, chain.GetProviders().size());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(chain.GetAWSCredentials().IsEmpty());
    // A closed port on loopback refuses at once, so a longer run would mean waiting or many
    // retries. The steady clock is not moved by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "No credentials provider in the chain had credentials."))
        << log->All();
}

TEST_F(MetadataTest, ChainSkipsInstanceMetadataWhenDisabled)
{
    // Upper case is used to show that the value need not be written in lower case.
    m_environment.Set("AWS_EC2_METADATA_DISABLED", "TRUE");
    EXPECT_EQ(2u, Aws::Auth::DefaultAWSCredentialsProviderChain().GetProviders().size());
}
}  // namespace
