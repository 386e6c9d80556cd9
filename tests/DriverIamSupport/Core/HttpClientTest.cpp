// The identity-provider HTTP client against a local HTTPS login page with its own CA, and the body helpers.
#include "AwsCore/Http/Curl/SharedCaStore.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/peers/PeerProcess.h"
#include "DriverIamSupport/Core/IAMCurlHttpClient.h"
#include "DriverIamSupport/Core/IAMHttpClient.h"
#include "DriverIamSupport/IamTestSupport.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek::DriverIamSupport;
using Aws::Http::HttpMethod;
using IamTest::ConnectionErrorText;

namespace
{

// One login page server for the whole program.
class LoginPageTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once before the suite's first test, so the tests share one server
    // process and its port.
    static void SetUpTestSuite()
    {
        const std::string& certificates = AwsCoreTest::TestCertificates();
        s_peer = new AwsCoreTest::PeerProcess(
            {"--mode", "login", "--cert", certificates + "/server.pem", "--key", certificates + "/server.key"});
    }
    static void TearDownTestSuite()
    {
        // Resetting the pointer keeps it from dangling between two runs of the suite in one
        // process, as with a repeated run.
        delete s_peer;
        s_peer = nullptr;
    }

    // The port is asked of the running peer, so this may be called only between the suite's set-up
    // and tear-down.
    static std::string Url(const std::string& in_path)
    {
        return "https://127.0.0.1:" + std::to_string(s_peer->Port()) + in_path;
    }

    // Certificate checking stays at its default, which is on: the test with a foreign CA fails
    // until m_verifySsl is cleared.
    static HttpClientConfig TrustingConfig()
    {
        HttpClientConfig config;
        config.m_caFile = AwsCoreTest::TestCertificates() + "/ca.pem";
        return config;
    }

    static AwsCoreTest::PeerProcess* s_peer;
};

AwsCoreTest::PeerProcess* LoginPageTest::s_peer = nullptr;

// A CA that did not sign the login page's certificate.
std::string OtherCa()
{
    return AwsCoreTest::TestCertificates() + "/other_ca.pem";
}

}  // namespace

// The fields come out in key order, not in the order written, so "Password" precedes "UserName".
TEST(HttpBodyTest, FormBodiesAreSortedEncodedAndUsePlusForBlanks)
{
    struct Case
    {
        const char* name;
        HttpFields fields;
        const char* expected;
    };
    // Encoding works byte by byte on the raw value. The '%' of a literal "%20" becomes "%25",
    // which gives "%2520", and the two UTF-8 bytes C3 BC become "%C3%BC". A blank turns into '+',
    // not "%20".
    const Case cases[] = {
        {"sorted, blank and ampersand", {{"UserName", "a b"}, {"Password", "x&y"}}, "Password=x%26y&UserName=a+b"},
        {"a literal %20 stays encoded", {{"v", "%20"}}, "v=%2520"},
        {"unreserved characters stay", {{"k-_.~", "AZaz09-_.~"}}, "k-_.~=AZaz09-_.~"},
        {"utf-8 bytes", {{"n", "\xC3\xBC"}}, "n=%C3%BC"},
        {"empty map", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, IAMHttpClient::CreateHttpFormRequestBody(c.fields));
    }
}

// The quote in the password checks the escaping: the body must parse, and the parsed value must
// equal the input.
TEST(HttpBodyTest, JsonBodiesHoldOneStringPerEntry)
{
    const std::string body = IAMHttpClient::CreateHttpJsonRequestBody({{"username", "u"}, {"password", "p\"q"}});
    const Aws::Utils::Json::JsonValue parsed(body);
    ASSERT_TRUE(parsed.WasParseSuccessful()) << body;
    EXPECT_EQ("u", parsed.View().GetString("username"));
    EXPECT_EQ("p\"q", parsed.View().GetString("password"));
    // Order is checked on the raw text, because looking up values by key in the parsed view can't
    // show it.
    EXPECT_LT(body.find("password"), body.find("username"));
    // Without entries the body is an empty object, while the form body of an empty map is an empty
    // string.
    EXPECT_EQ("{}", IAMHttpClient::CreateHttpJsonRequestBody({}));
}

TEST(HttpBodyTest, OnlyStatus200Passes)
{
    HttpResponse response;
    response.m_statusCode = 200;
    EXPECT_NO_THROW(IAMHttpClient::CheckHttpResponseStatus(response, "Login failed."));
    // Another success code such as 201 is refused as well, and so is a redirect that wasn't
    // followed.
    for (std::uint16_t code : {201, 302, 401, 500})
    {
        SCOPED_TRACE(code);
        response.m_statusCode = code;
        // The caller's text comes first, then the code: for 201, "Login failed. Response code:
        // 201".
        EXPECT_EQ("Login failed. Response code: " + std::to_string(code),
                  ConnectionErrorText([&] { IAMHttpClient::CheckHttpResponseStatus(response, "Login failed."); }));
    }
}

// Cookies belong to one client object. The second request passes no headers, so the cookie that
// the page echoes can only come from what the client kept.
TEST_F(LoginPageTest, TheFirstAnswersCookieReturnsOnTheSecondRequest)
{
    IAMCurlHttpClient client(TrustingConfig());
    const HttpResponse first = client.MakeHttpRequest(Url("/cookie"), HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(200, first.m_statusCode);
    EXPECT_NE(std::string::npos, first.m_headers.find("Set-Cookie: session=abc123")) << first.m_headers;
    const HttpResponse second = client.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(200, second.m_statusCode);
    EXPECT_NE(std::string::npos, second.m_body.find("session=abc123")) << second.m_body;

    // A second client has a cookie store of its own, so one login flow's session doesn't leak into
    // another.
    IAMCurlHttpClient otherFlow(TrustingConfig());
    const HttpResponse fresh = otherFlow.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(std::string::npos, fresh.m_body.find("session=abc123")) << fresh.m_body;
}

// HeaderNames keeps the status line and the header names and drops the values, which may hold
// cookies or tokens.
TEST_F(LoginPageTest, HeadersAreLoggedByNameWithoutTheirValues)
{
    IAMCurlHttpClient client(TrustingConfig());
    const HttpResponse answer = client.MakeHttpRequest(Url("/cookie"), HttpMethod::HTTP_GET, {}, "");
    const std::string shown = IAMHttpClient::HeaderNames(answer.m_headers);
    EXPECT_EQ(0u, shown.find("HTTP/1.")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Set-Cookie")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("abc123")) << shown;

    struct Case
    {
        const char* name;
        const char* headers;
        const char* expected;
    };
    // Names are joined with ", " and the answers of a redirect chain with "; ". In the second case
    // the Location line shrinks to its name, so the token in its URL is gone. A line without a
    // colon is left out, and bare "\n" line ends work like "\r\n".
    const Case cases[] = {
        {"one answer", "HTTP/1.1 200 OK\r\nSet-Cookie: sid=s3cr3t; Secure\r\nAuthorization: Bearer t0k\r\n\r\n",
         "HTTP/1.1 200 OK: Set-Cookie, Authorization"},
        {"a redirect and its target",
         "HTTP/1.1 302 Found\r\nLocation: /next?token=t0k\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n",
         "HTTP/1.1 302 Found: Location; HTTP/1.1 200 OK: Content-Type"},
        {"a line without a name", "HTTP/2 200\nnot a header\nX-Amz-Security-Token: t0k\n", "HTTP/2 200: X-Amz-Security-Token"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, IAMHttpClient::HeaderNames(c.headers));
    }
}

// The page answers with a JSON description of the request it got, so the checks see what was
// really sent.
TEST_F(LoginPageTest, PostSendsBodyHeadersAndUserAgent)
{
    HttpClientConfig config = TrustingConfig();
    IAMCurlHttpClient client(config);
    const std::string form = IAMHttpClient::CreateHttpFormRequestBody({{"UserName", "a b"}});
    const HttpResponse response = client.MakeHttpRequest(
        Url("/login"), HttpMethod::HTTP_POST, {{"Content-Type", "application/x-www-form-urlencoded"}}, form);
    EXPECT_EQ(200, response.m_statusCode);
    const Aws::Utils::Json::JsonValue echo(response.m_body);
    EXPECT_EQ("POST", echo.View().GetString("method"));
    EXPECT_EQ("UserName=a+b", echo.View().GetString("body"));
    // The echo is looked up with lower-case names, although the client was given "Content-Type".
    EXPECT_EQ("application/x-www-form-urlencoded",
              echo.View().GetObject("headers").GetString("content-type"));
    // The configuration names no user agent, so this is the client's default. The proxy test sets
    // another.
    EXPECT_EQ("curl/7.44.0", echo.View().GetObject("headers").GetString("user-agent"));

    // The same handle goes back to GET.
    const HttpResponse again = client.MakeHttpRequest(Url("/again"), HttpMethod::HTTP_GET, {}, "");
    // An option left on the handle by the POST would show here as the wrong method.
    EXPECT_EQ("GET", Aws::Utils::Json::JsonValue(again.m_body).View().GetString("method"));
}

TEST_F(LoginPageTest, RedirectsAreFollowedToTheirEnd)
{
    IAMCurlHttpClient client(TrustingConfig());
    const HttpResponse response = client.MakeHttpRequest(Url("/redirect/3"), HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(200, response.m_statusCode);
    EXPECT_EQ("arrived", response.m_body);

    HttpClientConfig noFollow = TrustingConfig();
    // With following off, the first 302 comes back as an ordinary response and no error is raised.
    noFollow.m_followRedirects = false;
    IAMCurlHttpClient stays(noFollow);
    EXPECT_EQ(302, stays.MakeHttpRequest(Url("/redirect/3"), HttpMethod::HTTP_GET, {}, "").m_statusCode);
}

// MakeHttpRequest doesn't judge the status: the 401 is returned like any answer. The error arises
// in CheckHttpResponseStatus, so a caller has to make both calls.
TEST_F(LoginPageTest, AFinal401IsAConnectionError)
{
    IAMCurlHttpClient client(TrustingConfig());
    const HttpResponse response = client.MakeHttpRequest(Url("/status/401"), HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(401, response.m_statusCode);
    const std::string text =
        ConnectionErrorText([&] { IAMHttpClient::CheckHttpResponseStatus(response, "Authentication failed."); });
    EXPECT_EQ("Authentication failed. Response code: 401", text);
}

TEST_F(LoginPageTest, AnUntrustedServerFailsUnlessVerificationIsOff)
{
    HttpClientConfig config;
    config.m_caFile = OtherCa();
    IAMCurlHttpClient strict(config);
    const std::string text =
        ConnectionErrorText([&] { strict.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, ""); });
    // A find result of 0 means that the text begins with the prefix. The next check makes sure
    // that a reason follows it.
    EXPECT_EQ(0u, text.find("Failed to authenticate server: ")) << text;
    EXPECT_LT(std::string("Failed to authenticate server: ").size(), text.size());

    // The failed request leaves the handle usable.
    EXPECT_NE(std::string(), ConnectionErrorText([&] {
                  strict.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "");
              }));

    // The foreign CA file stays configured, so it is the switch alone that lets the new client
    // through.
    config.m_verifySsl = false;
    IAMCurlHttpClient lenient(config);
    EXPECT_EQ(200, lenient.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "").m_statusCode);
}

TEST_F(LoginPageTest, ClientsOnOneCaFileReadItOnceAndAnUnusableOneFailsAsBefore)
{
    // A path of its own: no other test of this process has read it.
    const std::string dir = AwsCoreTest::MakeTempDir();
    AwsCoreTest::RunCommand("cp '" + AwsCoreTest::TestCertificates() + "/ca.pem' '" + dir + "/ca.pem'");
    HttpClientConfig config;
    config.m_caFile = dir + "/ca.pem";
    // The counter covers the whole process and other tests raise it too, so the difference is
    // compared and not the total.
    const std::uint64_t before = Aws::Http::GetCaFileLoadCount();
    for (int client = 0; client < 2; ++client)
    {
        IAMCurlHttpClient trusting(config);
        EXPECT_EQ(200, trusting.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "").m_statusCode);
    }
    // Two clients made one after the other add a single load: the second works with what the first
    // one's request had read.
    EXPECT_EQ(before + 1, Aws::Http::GetCaFileLoadCount());

    // A missing file doesn't fail in the constructor here. The error comes with the request, as a
    // connection error in libcurl's own words.
    config.m_caFile = dir + "/missing.pem";
    IAMCurlHttpClient missing(config);
    EXPECT_EQ("Failed to authenticate server: Problem with the SSL CA cert (path? access rights?)",
              ConnectionErrorText([&] { missing.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, ""); }));

    // Refused before libcurl opens it: it would block for ever on a FIFO.
    for (const std::string& notRegular : {dir, std::string("/dev/null")})
    {
        // Both paths exist, so a check for existence alone would let them pass. A directory and a
        // device stand for what isn't a regular file.
        config.m_caFile = notRegular;
        IAMCurlHttpClient refused(config);
        EXPECT_EQ("Failed to authenticate server: error setting certificate file: " + notRegular +
                      " (not a regular file)",
                  ConnectionErrorText(
                      [&] { refused.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, ""); }));
    }
}

// One client makes three requests while its CA file changes from the right CA to a foreign one and
// back. The results must be success, failure and success, which shows that neither the old CA nor
// the failure sticks to the client.
TEST_F(LoginPageTest, AClientsNextNewConnectionVerifiesAgainstTheCaFileAsItIsThen)
{
    const std::string& certificates = AwsCoreTest::TestCertificates();
    const std::vector<std::string> page = {
        "--mode", "login", "--cert", certificates + "/server.pem", "--key", certificates + "/server.key"};
    std::vector<std::string> closing = page;
    // With this option the page ends its connection after answering. Otherwise the second request
    // to the same page could travel over the open connection, with no certificate check at all.
    closing.push_back("--close");
    struct Case
    {
        const char* name;
        bool isSamePage;
    };
    // Where the client connects anew after the file was replaced. The page that ended the first connection
    // would take back that connection's TLS session, which skips the check of its certificate.
    const Case cases[] = {
        {"a login page of its own", false},
        {"the login page of the first connection, which that page ended", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both servers are started afresh for each case, so no connection or TLS session from the
        // case before can play a part.
        AwsCoreTest::PeerProcess first(closing);
        AwsCoreTest::PeerProcess other(page);
        const std::string firstUrl = "https://127.0.0.1:" + std::to_string(first.Port()) + "/echo";
        // Both pages use the same certificate, so the cases differ in where the client reconnects
        // and not in what it has to verify.
        const std::string nextUrl =
            "https://127.0.0.1:" + std::to_string((c.isSamePage ? first : other).Port()) + "/echo";
        // A directory of its own for each case keeps the replacements away from the certificates
        // that the other tests read.
        const std::string caFile = AwsCoreTest::MakeTempDir() + "/ca.pem";
        // Written beside it, then renamed over it, as a deployment does.
        const auto replaceCaFile = [&](const std::string& in_source)
        {
            std::filesystem::copy_file(in_source, caFile + ".new",
                                       std::filesystem::copy_options::overwrite_existing);
            // The rename swaps the file in one step, so a reader finds either the old content or
            // the new, never half a file.
            std::filesystem::rename(caFile + ".new", caFile);
        };
        replaceCaFile(certificates + "/ca.pem");
        HttpClientConfig config;
        config.m_caFile = caFile;
        IAMCurlHttpClient client(config);
        EXPECT_EQ(200, client.MakeHttpRequest(firstUrl, HttpMethod::HTTP_GET, {}, "").m_statusCode);

        // The path in the client's configuration stays the same and only the content behind it
        // changes, so a store cached by path alone would wrongly let the next request pass.
        replaceCaFile(OtherCa());
        const std::string text =
            ConnectionErrorText([&] { client.MakeHttpRequest(nextUrl, HttpMethod::HTTP_GET, {}, ""); });
        EXPECT_EQ(0u, text.find("Failed to authenticate server: ")) << text;

        replaceCaFile(certificates + "/ca.pem");
        // The refused handshake must leave no trace: the same client connects again as soon as the
        // right CA is back.
        EXPECT_EQ(200, client.MakeHttpRequest(nextUrl, HttpMethod::HTTP_GET, {}, "").m_statusCode);
    }
}

TEST_F(LoginPageTest, AProxyFromTheEnvironmentIsNotUsed)
{
    // Nothing listens on this port, so a request sent through the proxy would fail to connect, and
    // a 200 proves the direct way.
    const std::string unused = "http://127.0.0.1:" + std::to_string(AwsCoreTest::UnusedPort());
    // Both spellings are set because libcurl reads either one for https URLs.
    setenv("https_proxy", unused.c_str(), 1);
    setenv("HTTPS_PROXY", unused.c_str(), 1);
    IAMCurlHttpClient client(TrustingConfig());
    const HttpResponse response = client.MakeHttpRequest(Url("/echo"), HttpMethod::HTTP_GET, {}, "");
    // The environment belongs to the whole process, so the variables are removed again for the
    // tests that follow.
    unsetenv("https_proxy");
    unsetenv("HTTPS_PROXY");
    EXPECT_EQ(200, response.m_statusCode);
}

TEST(HttpClientTest, TheConfiguredProxyGetsItsCredentials)
{
    // The '&' in the password shows that the credentials reach the proxy unchanged, without the
    // encoding used in form bodies.
    AwsCoreTest::PeerProcess proxy({"--mode", "proxy", "--proxy-user", "pu", "--proxy-password", "p&w"});
    HttpClientConfig config;
    config.m_proxyHost = "127.0.0.1";
    config.m_proxyPort = static_cast<std::uint16_t>(proxy.Port());
    config.m_proxyUser = "pu";
    config.m_proxyPassword = "p&w";
    config.m_userAgent = "login-flow/1";
    IAMCurlHttpClient client(config);
    // Names under ".invalid" are reserved and never resolve, so an answer can only come from the
    // proxy. As the URL is plain http, no CA file is needed.
    const HttpResponse response =
        client.MakeHttpRequest("http://idp.example.invalid/login", HttpMethod::HTTP_GET, {}, "");
    EXPECT_EQ(200, response.m_statusCode) << response.m_body;
    const Aws::Utils::Json::JsonValue answer(response.m_body);
    EXPECT_TRUE(answer.View().GetBool("proxied"));
    EXPECT_EQ("login-flow/1", answer.View().GetString("agent"));

    config.m_proxyPassword = "wrong";
    IAMCurlHttpClient refused(config);
    // A proxy that refuses the credentials gives an ordinary response with status 407 and not a
    // connection error.
    EXPECT_EQ(407, refused.MakeHttpRequest("http://idp.example.invalid/login", HttpMethod::HTTP_GET, {}, "")
                       .m_statusCode);
}

// The prefix is the same as for a refused certificate, so it doesn't tell a failed connection from
// a failed check. The configuration names no CA file, since no server answers on that port.
TEST(HttpClientTest, NoServerIsAConnectionError)
{
    HttpClientConfig config;
    IAMCurlHttpClient client(config);
    const std::string url = "https://127.0.0.1:" + std::to_string(AwsCoreTest::UnusedPort()) + "/";
    const std::string text =
        ConnectionErrorText([&] { client.MakeHttpRequest(url, HttpMethod::HTTP_GET, {}, ""); });
    EXPECT_EQ(0u, text.find("Failed to authenticate server: ")) << text;
}
