// Tests of the STS client against the local STS peer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Credentials/AwsTestSupport.h"
#include "AwsCore/STS/STSClient.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/StringUtils.h"

using Aws::STS::STSClient;
using Aws::STS::Model::AssumeRoleRequest;
using Aws::STS::Model::AssumeRoleWithSAMLRequest;

namespace
{
// The colons and the slash in this ARN come out as %3A and %2F in the form body that
// AssumeRoleReturnsCredentialsWithAnExpiration compares.
const char* const s_roleArn = "arn:aws:iam::123456789012:role/reader";
const char* const s_samlRoleArn = "arn:aws:iam::123456789012:role/SamlRole";
const char* const s_samlProviderArn = "arn:aws:iam::123456789012:saml-provider/TestIdP";

// Whole seconds left by the local clock, negative once in_time is well past. The division drops
// the fraction, so 1999 ms gives 1 and -500 ms gives 0; callers therefore compare with a tolerance
// or an upper bound.
int64_t SecondsUntil(const Aws::Utils::DateTime& in_time)
{
    return (in_time.Millis() - Aws::Utils::DateTime::Now().Millis()) / 1000;
}

// A SAML response as an identity provider posts it, with the attributes STS reads.
std::string SamlResponseBase64(const std::string& in_roleValue, const std::string& in_sessionName,
                               int in_sessionDurationSeconds)
{
    // Taken once, so the response and the assertion inside it carry the same IssueInstant.
    const std::string now = Aws::Utils::DateTime::Now().ToGmtString(Aws::Utils::DateFormat::ISO_8601);
    // The arguments go into the XML as they are, without escaping. A role value or session name
    // holding '&' or '<' would break the document.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<samlp:Response xmlns:samlp=\"urn:oasis:names:tc:SAML:2.0:protocol\" "
        "xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" ID=\"_r1\" Version=\"2.0\" IssueInstant=\"" +
        now +
        "\" Destination=\"https://signin.aws.amazon.com/saml\">"
        "<saml:Issuer>https://idp.example.test/</saml:Issuer>"
        "<samlp:Status><samlp:StatusCode "
        "Value=\"urn:oasis:names:tc:SAML:2.0:status:Success\"/></samlp:Status>"
        "<saml:Assertion ID=\"_a1\" Version=\"2.0\" IssueInstant=\"" +
        now +
        "\">"
        "<saml:Issuer>https://idp.example.test/</saml:Issuer>"
        "<saml:Subject><saml:NameID>user@example.test</saml:NameID></saml:Subject>"
        "<saml:AttributeStatement>"
        "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/Role\">"
        "<saml:AttributeValue>" +
        in_roleValue +
        "</saml:AttributeValue></saml:Attribute>"
        "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/RoleSessionName\">"
        "<saml:AttributeValue>" +
        in_sessionName +
        "</saml:AttributeValue></saml:Attribute>"
        "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/SessionDuration\">"
        "<saml:AttributeValue>" +
        std::to_string(in_sessionDurationSeconds) +
        "</saml:AttributeValue></saml:Attribute>"
        "</saml:AttributeStatement></saml:Assertion></samlp:Response>";
    // Base64 text can hold '+', '/' and '=', so the request has to URL-encode it again when it
    // puts it into the form body.
    return Aws::Utils::HashingUtils::Base64Encode(
        Aws::Utils::ByteBuffer(reinterpret_cast<const unsigned char*>(xml.data()), xml.size()));
}

// One front serves the whole suite, while gtest builds a new fixture object, and with it a new
// m_environment, for each test. A test that needs other front options starts its own front and
// points the endpoint variable at it.
class STSTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_front = std::make_unique<AwsTest::AwsFront>(); }
    static void TearDownTestSuite() { s_front.reset(); }

    void SetUp() override
    {
        // Tests assert exact request counts and index into the list, so requests recorded for an
        // earlier test must not still be there.
        s_front->Reset();
        // STSClient takes its endpoint from this variable when its configuration has no override,
        // so it has to be set before a test constructs a client.
        m_environment.Set("AWS_ENDPOINT_URL_STS", s_front->Url());
        // A proxy set in the shell that runs the tests could otherwise take the requests meant for
        // the local front. Both spellings are in use, so both are cleared.
        m_environment.Set("HTTP_PROXY", std::nullopt);
        m_environment.Set("http_proxy", std::nullopt);
    }

    // Long-term keys that sign the AssumeRole calls. The tests look for AKIDSOURCE in the
    // authorization header and for src-token in x-amz-security-token, so these values and those
    // checks change together.
    static std::shared_ptr<Aws::Auth::AWSCredentialsProvider> SourceKeys()
    {
        return std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>("AKIDSOURCE", "source-secret",
                                                                         "src-token");
    }

    static std::unique_ptr<AwsTest::AwsFront> s_front;
    AwsTest::ScopedEnvironment m_environment;
};

std::unique_ptr<AwsTest::AwsFront> STSTest::s_front;

TEST_F(STSTest, AssumeRoleReturnsCredentialsWithAnExpiration)
{
    // No configuration is passed; the signing scope checked below is then expected to name
    // us-east-1.
    STSClient client(SourceKeys());
    const auto outcome = client.AssumeRole(
        AssumeRoleRequest().WithRoleArn(s_roleArn).WithRoleSessionName("odbc-1700000000000"));
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    const auto& credentials = outcome.GetResult().GetCredentials();
    EXPECT_FALSE(credentials.GetAccessKeyId().empty());
    // Guards against a client that hands the caller's own key back instead of the one in the
    // answer.
    EXPECT_NE("AKIDSOURCE", credentials.GetAccessKeyId());
    EXPECT_FALSE(credentials.GetSecretAccessKey().empty());
    EXPECT_FALSE(credentials.GetSessionToken().empty());
    // The request sets no duration, so the STS default of one hour applies. The 120 seconds allow
    // for a slow run and for the fraction SecondsUntil drops.
    EXPECT_NEAR(3600, SecondsUntil(credentials.GetExpiration()), 120);

    const auto requests = s_front->Requests();
    // ASSERT rather than EXPECT, because the lines below index requests[0].
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/", requests[0].path);
    EXPECT_EQ("application/x-www-form-urlencoded; charset=utf-8", requests[0].Header("content-type"));
    // Comparing the whole body also pins the order of the parameters, Action first and Version
    // last, and shows that no DurationSeconds is sent when none was set.
    EXPECT_EQ(
        "Action=AssumeRole&RoleArn=arn%3Aaws%3Aiam%3A%3A123456789012%3Arole%2Freader"
        "&RoleSessionName=odbc-1700000000000&Version=2011-06-15",
        requests[0].body);
    // The credential scope reads key/date/region/service/aws4_request. Two searches, one on each
    // side of the date, keep the test independent of the day it runs.
    EXPECT_NE(std::string::npos, requests[0].Header("authorization").find("Credential=AKIDSOURCE/"));
    EXPECT_NE(std::string::npos, requests[0].Header("authorization").find("/us-east-1/sts/aws4_request"));
    EXPECT_EQ("src-token", requests[0].Header("x-amz-security-token"));
}

TEST_F(STSTest, AssumeRoleRejectionCarriesTheServiceError)
{
    STSClient client(SourceKeys());
    // STS allows 64 characters in a session name, so 65 is the shortest name that is too long.
    const auto outcome = client.AssumeRole(
        AssumeRoleRequest().WithRoleArn(s_roleArn).WithRoleSessionName(std::string(65, 's')));
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ("ValidationError", outcome.GetError().GetExceptionName());
    EXPECT_NE(std::string::npos, outcome.GetError().GetMessage().find("roleSessionName"));
    EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, outcome.GetError().GetResponseCode());
    // The same request would be refused again, so a validation error must not be marked as worth a
    // retry.
    EXPECT_FALSE(outcome.GetError().ShouldRetry());
}

// Hands out assumed-role credentials and assumes the role again once they have expired.
class AssumeRoleProvider : public Aws::Auth::AWSCredentialsProvider
{
public:
    AssumeRoleProvider(std::shared_ptr<STSClient> in_client, int in_durationSeconds)
        : m_client(std::move(in_client)), m_durationSeconds(in_durationSeconds)
    {
    }
    Aws::Auth::AWSCredentials GetAWSCredentials() override
    {
        // Held over the check, the reload and the copy returned. A second thread that arrives
        // during a reload waits and then finds the new keys instead of assuming the role once
        // more.
        Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
        // The credentials start out empty, so the first call loads them through the same branch as
        // a later renewal.
        if (m_credentials.IsExpiredOrEmpty())
        {
            Reload();
        }
        return m_credentials;
    }

protected:
    // When AssumeRole fails, m_credentials keeps its former value. That value is still expired or
    // empty, so the next GetAWSCredentials call tries again.
    void Reload() override
    {
        const auto outcome = m_client->AssumeRole(AssumeRoleRequest()
                                                      .WithRoleArn(s_roleArn)
                                                      .WithRoleSessionName("refresh-test")
                                                      .WithDurationSeconds(m_durationSeconds));
        if (outcome.IsSuccess())
        {
            const auto& c = outcome.GetResult().GetCredentials();
            // The expiration has to be carried over with the keys: it is what lets the expiry
            // check above notice that they must be renewed.
            m_credentials = Aws::Auth::AWSCredentials(c.GetAccessKeyId(), c.GetSecretAccessKey(),
                                                      c.GetSessionToken(), c.GetExpiration());
        }
        AWSCredentialsProvider::Reload();
    }

private:
    std::shared_ptr<STSClient> m_client;
    const int m_durationSeconds;
    Aws::Auth::AWSCredentials m_credentials;
};

TEST_F(STSTest, ProviderOnAssumeRoleAsksAgainAfterExpiry)
{
    // STS grants 900 seconds at the least: the front brings the expiry of its keys to a second.
    const AwsTest::AwsFront front({"--sts-expiry-seconds", "1"});
    // Replaces the address SetUp stored, and must come before the client is made on the next line.
    // This front keeps its own request list, which is why the count below is read from it and not
    // from s_front.
    m_environment.Set("AWS_ENDPOINT_URL_STS", front.Url());
    AssumeRoleProvider provider(std::make_shared<STSClient>(SourceKeys()), 900);
    const Aws::Auth::AWSCredentials first = provider.GetAWSCredentials();
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_LE(SecondsUntil(first.GetExpiration()), 1);
    // While the first keys are valid, each poll must return those same keys. The loop ends as soon
    // as they expire, so the next call is the one that renews.
    while (!first.IsExpired())
    {
        EXPECT_EQ(first, provider.GetAWSCredentials());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const Aws::Auth::AWSCredentials second = provider.GetAWSCredentials();
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_NE(first.GetAWSAccessKeyId(), second.GetAWSAccessKeyId());
    const auto requests = front.Requests();
    // One request for the first load and one for the renewal; the polls in between must have
    // caused none.
    ASSERT_EQ(2u, requests.size());
    // The '&' on both sides makes the match cover the whole value, so 9000 would not pass. Index 1
    // is the renewal, which must ask for the same duration.
    EXPECT_NE(std::string::npos, requests[1].body.find("&DurationSeconds=900&"));
}

TEST_F(STSTest, AssumeRoleWithSamlIsSentUnsignedAndReturnsCredentials)
{
    // The Role attribute joins the role ARN and the provider ARN with a comma. They are the same
    // two ARNs the request below sends as RoleArn and PrincipalArn.
    const std::string assertion =
        SamlResponseBase64(std::string(s_samlRoleArn) + "," + s_samlProviderArn, "saml-user", 900);
    // Also a client holding keys must not sign this call.
    for (const auto& provider : {std::shared_ptr<Aws::Auth::AWSCredentialsProvider>(
                                     std::make_shared<Aws::Auth::AnonymousAWSCredentialsProvider>()),
                                 SourceKeys()})
    {
        STSClient client(provider);
        const auto outcome = client.AssumeRoleWithSAML(AssumeRoleWithSAMLRequest()
                                                           .WithRoleArn(s_samlRoleArn)
                                                           .WithPrincipalArn(s_samlProviderArn)
                                                           .WithSAMLAssertion(assertion));
        ASSERT_TRUE(outcome.IsSuccess())
            << outcome.GetError().GetExceptionName() << ": " << outcome.GetError().GetMessage();
        const auto& credentials = outcome.GetResult().GetCredentials();
        EXPECT_FALSE(credentials.GetAccessKeyId().empty());
        EXPECT_FALSE(credentials.GetSecretAccessKey().empty());
        EXPECT_FALSE(credentials.GetSessionToken().empty());
        // The session duration is the one the assertion carries, so STS read the assertion we built.
        EXPECT_NEAR(900, SecondsUntil(credentials.GetExpiration()), 60);
    }

    const auto requests = s_front->Requests();
    // One request for the anonymous client and one for the client with keys; both have to pass the
    // checks below.
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests)
    {
        // The signer would add these headers, so their absence shows that the keys of the second
        // client were not used.
        EXPECT_FALSE(request.HasHeader("authorization"));
        EXPECT_FALSE(request.HasHeader("x-amz-security-token"));
        EXPECT_FALSE(request.HasHeader("x-amz-date"));
        // Position 0 means the body starts with this text, not merely that it contains it.
        EXPECT_EQ(0u, request.body.find("Action=AssumeRoleWithSAML&RoleArn="));
        // A raw '+' in a form value is read as a space, which would corrupt the Base64 text.
        EXPECT_NE(std::string::npos,
                  request.body.find("&SAMLAssertion=" + Aws::Utils::StringUtils::URLEncode(assertion) + "&"));
    }
}

TEST_F(STSTest, DurationIsSentOnlyWhenSet)
{
    AssumeRoleWithSAMLRequest request;
    request.WithRoleArn("r").WithPrincipalArn("p").WithSAMLAssertion("a+b=");
    // Serialized without a server. "a+b=" becomes a%2Bb%3D, and there is no DurationSeconds
    // parameter at all, not even an empty one.
    EXPECT_EQ("Action=AssumeRoleWithSAML&RoleArn=r&PrincipalArn=p&SAMLAssertion=a%2Bb%3D&Version=2011-06-15",
              request.SerializePayload());
    // The same request object is serialized again, so the second payload must differ just by
    // DurationSeconds, placed between the assertion and Version.
    request.SetDurationSeconds(900);
    EXPECT_EQ(
        "Action=AssumeRoleWithSAML&RoleArn=r&PrincipalArn=p&SAMLAssertion=a%2Bb%3D&DurationSeconds=900"
        "&Version=2011-06-15",
        request.SerializePayload());
}

TEST(STSRequestTest, ANulByteInAFormValueIsEncodedNotCut)
{
    AssumeRoleWithSAMLRequest request;
    // The explicit length of 3 keeps the NUL byte; built from the literal alone, the string would
    // end at "p". Each NUL must appear as %00 with the character after it intact.
    request.WithRoleArn("r")
        .WithPrincipalArn(std::string("p\0q", 3))
        .WithSAMLAssertion(std::string("a\0b", 3));
    EXPECT_EQ("Action=AssumeRoleWithSAML&RoleArn=r&PrincipalArn=p%00q&SAMLAssertion=a%00b&Version=2011-06-15",
              request.SerializePayload());
}

TEST_F(STSTest, EndpointComesFromOverrideThenEnvironmentThenRegion)
{
    struct Case
    {
        std::string endpointOverride;
        std::optional<std::string> environment;
        std::string region;
        std::string expected;
    };
    // Row one has all three sources and the override wins, gaining the https scheme it lacks. Row
    // two shows the environment beating the region and keeping its http scheme. The last two build
    // the host from the region, where cn-north-1 takes the amazonaws.com.cn suffix.
    for (const Case& c :
         {Case{"override.test:8443", "http://env.test:1", "us-east-1", "https://override.test:8443/"},
          Case{"", "http://env.test:1", "eu-west-1", "http://env.test:1/"},
          Case{"", std::nullopt, "eu-west-1", "https://sts.eu-west-1.amazonaws.com/"},
          Case{"", std::nullopt, "cn-north-1", "https://sts.cn-north-1.amazonaws.com.cn/"}})
    {
        AwsTest::ScopedEnvironment environment;
        // SetUp has already stored the front's address in this variable, so the rows with nullopt
        // must clear it or they would never reach the region.
        environment.Set("AWS_ENDPOINT_URL_STS", c.environment);
        Aws::Client::ClientConfiguration configuration;
        configuration.endpointOverride = c.endpointOverride;
        configuration.region = c.region;
        EXPECT_EQ(c.expected, STSClient(SourceKeys(), configuration).GetEndpoint().GetURIString());
    }
}

TEST(STSResultTest, ReadsCredentialsFromTheXmlAnswer)
{
    // The secret holds an &amp; entity and the expiration has milliseconds, to show that neither
    // is lost between the XML text and the result object.
    const auto document = Aws::Utils::Xml::XmlDocument::CreateFromXmlString(
        "<AssumeRoleWithSAMLResponse xmlns=\"https://sts.amazonaws.com/doc/2011-06-15/\">"
        "<AssumeRoleWithSAMLResult><Audience>https://signin.aws.amazon.com/saml</Audience>"
        "<Credentials><AccessKeyId>ASIAKEY</AccessKeyId><SecretAccessKey>sec&amp;ret</SecretAccessKey>"
        "<SessionToken>tok</SessionToken><Expiration>2030-01-02T03:04:05.678Z</Expiration></Credentials>"
        "</AssumeRoleWithSAMLResult><ResponseMetadata><RequestId>r</RequestId></ResponseMetadata>"
        "</AssumeRoleWithSAMLResponse>");
    ASSERT_TRUE(document.WasParseSuccessful());
    const Aws::STS::Model::AssumeRoleWithSAMLResult result(
        Aws::ZazireWebServiceResult<Aws::Utils::Xml::XmlDocument>(document, {}));
    EXPECT_EQ("ASIAKEY", result.GetCredentials().GetAccessKeyId());
    EXPECT_EQ("sec&ret", result.GetCredentials().GetSecretAccessKey());
    EXPECT_EQ("tok", result.GetCredentials().GetSessionToken());
    // 1893553445 seconds after the epoch is 2030-01-02 03:04:05 UTC, and the trailing 678 is the
    // millisecond part.
    EXPECT_EQ(Aws::Utils::DateTime(static_cast<int64_t>(1893553445678LL)),
              result.GetCredentials().GetExpiration());
}

TEST(STSNetworkTest, UnreachableEndpointIsANetworkError)
{
    AwsTest::ScopedEnvironment environment;
    // The test relies on nothing listening on this loopback port, so that the connection itself
    // fails and no HTTP answer arrives.
    environment.Set("AWS_ENDPOINT_URL_STS", "http://127.0.0.1:9");
    Aws::Client::ClientConfiguration configuration;
    // No retries and no back-off, so the first failed connection ends the call.
    configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(0, 0);
    STSClient client(std::make_shared<Aws::Auth::AnonymousAWSCredentialsProvider>(), configuration);
    const auto outcome = client.AssumeRoleWithSAML(
        AssumeRoleWithSAMLRequest().WithRoleArn("r").WithPrincipalArn("p").WithSAMLAssertion("a"));
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Aws::STS::STSErrors::NETWORK_CONNECTION, outcome.GetError().GetErrorType());
}
}  // namespace

namespace
{
TEST(STSAnswerTest, SuccessWithoutCredentialsIsAnError)
{
    // This front answers with HTTP success but leaves the credentials out.
    const AwsTest::AwsFront front({"--sts-empty-answer"});
    AwsTest::ScopedEnvironment environment;
    environment.Set("AWS_ENDPOINT_URL_STS", front.Url());
    STSClient client(
        std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>("AKIDSOURCE", "source-secret"));
    const auto outcome =
        client.AssumeRole(AssumeRoleRequest().WithRoleArn(s_roleArn).WithRoleSessionName("s1"));
    // The outcome must fail although the response code stays OK. A caller therefore has to test
    // IsSuccess and not the HTTP code, or it would go on with empty keys.
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ("IncompleteResponse", outcome.GetError().GetExceptionName());
    EXPECT_EQ("The STS answer carries no credentials.", outcome.GetError().GetMessage());
    EXPECT_EQ(Aws::Http::HttpResponseCode::OK, outcome.GetError().GetResponseCode());
}
}  // namespace
