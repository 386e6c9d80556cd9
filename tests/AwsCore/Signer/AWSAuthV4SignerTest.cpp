/*
 * Checks Signature V4 signing in two ways: against what botocore computes for the same request,
 * and against a local HTTPS peer that verifies what the client sends. For the first, a table row
 * becomes a request, is signed at a fixed time and is then passed to a Python script whose
 * authorization value must equal ours. Other tests cover empty credentials and a signer that stays
 * in use while the day and the secret change. Body and headers must be in place before signing,
 * since a later change makes the peer answer 403.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Http/HttpClient.h"
#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Utils/DateTime.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/peers/PeerProcess.h"
#include "AwsCore/peers/TestClient.h"

using namespace Aws;
using AwsCoreTest::ExampleCredentials;
using AwsCoreTest::FixedCredentialsProvider;

namespace
{
// One row of the botocore comparison. An empty token means credentials without a session token.
// The name becomes part of the gtest name, so it must be unique and made of letters and digits.
struct SigningCase
{
    const char* name;
    Http::HttpMethod method;
    const char* uri;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* body;
    const char* token;
    bool signBody;
};

std::shared_ptr<Http::HttpRequest> BuildRequest(const SigningCase& in_case)
{
    auto request = std::make_shared<Http::HttpRequest>(Http::URI(in_case.uri), in_case.method);
    for (const auto& header : in_case.headers)
    {
        request->SetHeaderValue(header.first, header.second);
    }
    // A POST gets a body and a content-length even when the text is empty, giving a length of 0,
    // while a GET without text gets neither. The length counts bytes, so an accented letter in
    // UTF-8 adds two.
    if (in_case.body[0] || in_case.method == Http::HttpMethod::HTTP_POST)
    {
        request->AddContentBody(std::make_shared<std::stringstream>(in_case.body));
        request->SetHeaderValue("content-length", std::to_string(std::string(in_case.body).size()));
    }
    return request;
}

// What botocore's SigV4Auth computes for the request as we send it, at the time we signed.
std::pair<std::string, std::string> BotocoreAuthorization(const Http::HttpRequest& in_request,
                                                          const SigningCase& in_case)
{
    // Takes the headers as they stand after signing, including those the signer added. The
    // authorization header is left out because it is the value under test and no input to the
    // signature.
    Utils::Json::JsonValue headers;
    for (const auto& header : in_request.GetHeaders())
    {
        if (header.first != "authorization")
        {
            headers.WithString(header.first, header.second);
        }
    }
    Utils::Json::JsonValue description;
    // The date is read back from the signed request so that botocore signs for the same instant.
    // Region and service must match the ones EqualsBotocore gives the signer, or the two
    // signatures could not agree.
    description.WithString("method", Http::HttpMethodMapper::GetNameForHttpMethod(in_request.GetMethod()))
        .WithString("url", in_request.GetUri().GetURIString())
        .WithObject("headers", headers)
        .WithString("body", in_request.ReadBody())
        .WithString("amz_date", in_request.GetHeaderValue("x-amz-date"))
        .WithString("access_key", ExampleCredentials().GetAWSAccessKeyId())
        .WithString("secret_key", ExampleCredentials().GetAWSSecretKey())
        .WithString("token", in_case.token)
        .WithString("region", "eu-west-1")
        .WithString("service", "divero")
        .WithBool("sign_body", in_case.signBody);
    const std::string dir = AwsCoreTest::MakeTempDir();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(dir + "/request.json") << description.View().WriteCompact();
    // The single quotes keep paths with spaces together as one shell argument.
    const std::string output =
        AwsCoreTest::RunCommand("'" + AwsCoreTest::Python() + "' '" +
                                AwsCoreTest::PeerScript("botocore_sign.py") + "' '" + dir + "/request.json'");
    // The script prints two lines, the authorization value and a verdict on the payload hash. For
    // "A\nB\n" the first newline is at 1 and the second at 3, so the second part starts at 2 and
    // has length 3 - 1 - 1 = 1, which is "B".
    const std::size_t newline = output.find('\n');
    return {output.substr(0, newline),
            output.substr(newline + 1, output.find('\n', newline + 1) - newline - 1)};
}

class SignatureAgreement : public ::testing::TestWithParam<SigningCase>
{
};

TEST_P(SignatureAgreement, EqualsBotocore)
{
    const SigningCase& c = GetParam();
    auto request = BuildRequest(c);
    Auth::AWSCredentials credentials = ExampleCredentials(c.token);
    Client::AWSAuthV4Signer signer(std::make_shared<FixedCredentialsProvider>(credentials), "divero",
                                   "eu-west-1");
    // A fixed time makes the x-amz-date value predictable; the header carries it without dashes
    // and colons.
    const Utils::DateTime when("2026-03-04T05:06:07Z", Utils::DateFormat::ISO_8601);
    ASSERT_TRUE(signer.SignRequest(*request, when, c.signBody));

    EXPECT_EQ("20260304T050607Z", request->GetHeaderValue("x-amz-date"));
    // For rows without a token this expects the header to read as empty.
    EXPECT_EQ(std::string(c.token), request->GetHeaderValue("x-amz-security-token"));
    // Has to follow SignRequest, since it reads x-amz-date and the other signed headers from the
    // request.
    const auto expected = BotocoreAuthorization(*request, c);
    EXPECT_EQ(expected.first, request->GetHeaderValue("authorization"));
    EXPECT_EQ("payload-hash-ok", expected.second);
}

// The rows aim at the canonical form. Signature V4 sorts b=2&a=1&a=0 into a=0&a=1&b=2 and folds "
// spaced   out  value " into "spaced out value". Others cover dot segments, double slashes,
// escaped and raw spaces, UTF-8 in the body and a token with '/', '+' and '='. The first row also
// feeds the test with changing secrets, so it should stay a plain signed POST.
const SigningCase s_cases[] = {
    {"JsonPost",
     Http::HttpMethod::HTTP_POST,
     "https://divero.eu-west-1.example.com",
     {{"content-type", "application/x-amz-json-1.1"}, {"X-Amz-Target", "ZazireDivero.GetCatalogs"}},
     "{}",
     "",
     true},
    {"JsonPostWithSessionToken",
     Http::HttpMethod::HTTP_POST,
     "https://divero.eu-west-1.example.com/base/",
     {{"content-type", "application/x-amz-json-1.1"}, {"x-amz-api-version", "2016-04-27"}},
     "{\n  \"QueryString\": \"SELECT '\xC3\xA9'\"\n}",
     "FQoGZXIvYXdzEXAMPLE//token+value=",
     true},
    {"GetWithQueryInCanonicalRequest",
     Http::HttpMethod::HTTP_GET,
     "https://diverostreaming.eu-west-1.example.com:444/v1/a "
     "b/?QueryExecutionId=id%2F1&NextToken=a+b&MaxResults=5",
     {{"x-amz-api-version", "2018-03-20"}},
     "",
     "",
     true},
    {"UnsignedPayloadOverHttps",
     Http::HttpMethod::HTTP_GET,
     "https://host.example.com/path?b=2&a=1&a=0",
     {{"x-custom", "  spaced   out  value "}},
     "",
     "tok",
     false},
    {"DotSegmentsAndDoubleSlashes",
     Http::HttpMethod::HTTP_GET,
     "https://h.example.com/a//b/./c/../d/",
     {},
     "",
     "",
     true},
    {"PlainHttpAlwaysSignsBody",
     Http::HttpMethod::HTTP_POST,
     "http://127.0.0.1:8080/",
     {{"content-type", "application/x-www-form-urlencoded; charset=utf-8"}},
     "Action=AssumeRole&Version=2011-06-15",
     "",
     false},
};

// Names each test after its row, so a failure shows JsonPost instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, SignatureAgreement, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<SigningCase>& in_info)
                         { return in_info.param.name; });

TEST(AWSAuthV4Signer, EmptyCredentialsLeaveTheRequestUnsigned)
{
    Client::AWSAuthV4Signer signer(std::make_shared<FixedCredentialsProvider>(Auth::AWSCredentials()),
                                   "divero", "us-east-1");
    Http::HttpRequest request(Http::URI("https://h.example.com/"), Http::HttpMethod::HTTP_POST);
    // Empty credentials count as success: the request is left without an authorization header, so
    // an anonymous call can still be sent.
    EXPECT_TRUE(signer.SignRequest(request));
    EXPECT_FALSE(request.HasHeader("authorization"));
    EXPECT_STREQ("SignatureV4", signer.GetName());
    EXPECT_STREQ("NullSigner", Client::AWSNullSigner().GetName());
}

// Credentials that change between requests, as a refreshing provider's do.
class ChangingCredentialsProvider : public Auth::AWSCredentialsProvider
{
public:
    Auth::AWSCredentials GetAWSCredentials() override { return m_credentials; }
    // Public so that the test can swap the keys between two requests while the signer holds the
    // same provider.
    Auth::AWSCredentials m_credentials;
};

// One signer signs a run of requests whose day and secret change; each signature equals that of a
// signer that never signed before.
TEST(AWSAuthV4Signer, SignsAsANewSignerWhenTheDayOrTheSecretChanges)
{
    // The signing key is derived from the secret, the day, the region and the service. A key kept
    // from the step before would fit only the second step, which shares day and secret with the
    // first. The others cross midnight, switch the secret, return to an earlier secret or day, and
    // at last change one letter of the secret without changing its length.
    const struct
    {
        const char* time;
        const char* secret;
    } steps[] = {{"2026-03-04T05:06:07Z", "secret-one"}, {"2026-03-04T23:59:59Z", "secret-one"},
                 {"2026-03-05T00:00:00Z", "secret-one"}, {"2026-03-05T00:00:01Z", "secret-two"},
                 {"2026-03-05T00:00:02Z", "secret-one"}, {"2026-03-04T05:06:07Z", "secret-one"},
                 {"2026-03-04T05:06:08Z", "secret-onf"}};
    auto changing = std::make_shared<ChangingCredentialsProvider>();
    const Client::AWSAuthV4Signer signer(changing, "divero", "eu-west-1");
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.time) + " " + step.secret);
        // Set before signing, because the signer has to pick the new keys up from the provider on
        // its next call.
        changing->m_credentials = Auth::AWSCredentials("AKIDEXAMPLE", step.secret);
        const Utils::DateTime when(step.time, Utils::DateFormat::ISO_8601);
        // Signing writes headers into the request, so each step and each signer starts from an
        // unsigned one.
        auto request = BuildRequest(s_cases[0]);
        ASSERT_TRUE(signer.SignRequest(*request, when, true));
        auto expected = BuildRequest(s_cases[0]);
        // Made anew in each step, so it can have nothing left over from an earlier day or secret.
        const Client::AWSAuthV4Signer fresh(
            std::make_shared<FixedCredentialsProvider>(changing->m_credentials), "divero", "eu-west-1");
        ASSERT_TRUE(fresh.SignRequest(*expected, when, true));
        EXPECT_EQ(expected->GetHeaderValue("authorization"), request->GetHeaderValue("authorization"));
    }
}

// A local HTTPS service that checks every signature with botocore.
class SigningPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string& certs = AwsCoreTest::TestCertificates();
        // The region and session token given to the peer must match those SignedRequest signs
        // with, or valid requests would be refused as well.
        m_peer.reset(new AwsCoreTest::PeerProcess({"--mode", "sigv4", "--cert", certs + "/server.pem",
                                                   "--key", certs + "/server.key", "--region", "eu-west-1",
                                                   "--session-token", "session-token-1"}));
        // The client needs this authority file to accept the peer's test certificate.
        m_configuration.caFile = certs + "/ca.pem";
        m_configuration.region = "eu-west-1";
        // The port is known once the peer has been started, so the address is built last.
        m_uri = "https://127.0.0.1:" + std::to_string(m_peer->Port()) + "/base/";
    }

    std::shared_ptr<Http::HttpRequest> SignedRequest()
    {
        auto request = std::make_shared<Http::HttpRequest>(Http::URI(m_uri + "?x=1&y=a%20b"),
                                                           Http::HttpMethod::HTTP_POST);
        request->SetHeaderValue("content-type", "application/x-amz-json-1.1");
        request->SetHeaderValue("x-amz-target", "ZazireDivero.GetCatalogs");
        // A signed header without a value must still reach the server.
        request->SetHeaderValue("x-amz-empty", "");
        request->AddContentBody(std::make_shared<std::stringstream>("{\"a\":1}"));
        // {"a":1} is 7 bytes long.
        request->SetHeaderValue("content-length", "7");
        Client::AWSAuthV4Signer signer(
            std::make_shared<FixedCredentialsProvider>(ExampleCredentials("session-token-1")), "divero",
            "eu-west-1");
        // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(signer.SignRequest(*request));
        return request;
    }

    std::unique_ptr<AwsCoreTest::PeerProcess> m_peer;
    Client::ClientConfiguration m_configuration;
    std::string m_uri;
};

TEST_F(SigningPeer, AcceptsOurSignature)
{
    auto response = Http::CreateHttpClient(m_configuration)->MakeRequest(SignedRequest());
    // Separates a failed connection or TLS handshake, where there is no answer to judge, from a
    // verdict of the peer.
    ASSERT_FALSE(response->HasClientError()) << response->GetClientErrorMessage();
    EXPECT_EQ(Http::HttpResponseCode::OK, response->GetResponseCode());
}

TEST_F(SigningPeer, RejectsTamperedRequests)
{
    auto client = Http::CreateHttpClient(m_configuration);
    auto tamperedBody = SignedRequest();
    // The new body is also 7 bytes long, so content-length still fits and the payload hash is what
    // no longer matches.
    tamperedBody->AddContentBody(std::make_shared<std::stringstream>("{\"a\":2}"));
    auto tamperedHeader = SignedRequest();
    // Each of the three requests is changed after signing in a different signed part: the body, a
    // header, and here below the query, which gains z=1.
    tamperedHeader->SetHeaderValue("x-amz-target", "ZazireDivero.StopQueryExecution");
    auto tamperedQuery = SignedRequest();
    tamperedQuery->GetUri().AddQueryStringParameter("z", "1");
    for (const auto& request : {tamperedBody, tamperedHeader, tamperedQuery})
    {
        auto response = client->MakeRequest(request);
        // The tampered request must reach the peer and be refused there; a transport error would
        // prove nothing about the signature.
        ASSERT_FALSE(response->HasClientError()) << response->GetClientErrorMessage();
        EXPECT_EQ(Http::HttpResponseCode::FORBIDDEN, response->GetResponseCode());
    }
}

TEST_F(SigningPeer, JsonClientRequestIsAccepted)
{
    AwsCoreTest::TestJsonClient client(m_configuration, ExampleCredentials("session-token-1"));
    auto outcome = client.MakeRequest(Http::URI(m_uri), AwsCoreTest::TestJsonRequest("{\"k\":\"v\"}"));
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_TRUE(outcome.GetResult().GetPayload().View().GetBool("verified"));

    // Key id and session token are the accepted ones, so the wrong secret, and thus the signature,
    // is the one thing the peer can object to.
    AwsCoreTest::TestJsonClient wrongSecret(m_configuration,
                                            Auth::AWSCredentials("AKIDEXAMPLE", "other", "session-token-1"));
    auto rejected = wrongSecret.MakeRequest(Http::URI(m_uri), AwsCoreTest::TestJsonRequest());
    ASSERT_FALSE(rejected.IsSuccess());
    // The JSON client must turn the refusal into this specific error type, which tells a caller
    // more than the bare 403.
    EXPECT_EQ(Client::CoreErrors::SIGNATURE_DOES_NOT_MATCH, rejected.GetError().GetErrorType());
    EXPECT_EQ(Http::HttpResponseCode::FORBIDDEN, rejected.GetError().GetResponseCode());
}
}  // namespace
