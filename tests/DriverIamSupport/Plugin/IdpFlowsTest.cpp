// The AD FS, Okta and PingFederate plug-ins against the local identity provider and the local STS.
#include "AwsCore/peers/PeerProcess.h"
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"

#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;
using IamTest::ConnectionErrorText;
using IamTest::IdpService;
using IamTest::ScopedIdpUser;

namespace
{

// Runs the three browser-style plug-ins through whole sign-ins and checks both ends of the
// conversation. A test creates an identity-provider user, builds a plug-in from that user's
// configuration and calls GetAWSCredentials, which logs in, scrapes the SAML assertion and
// exchanges it at STS. The requests recorded under the user's name then show what the provider
// received, and the recorded AssumeRoleWithSAML calls show what reached STS. Failures are checked
// by their exact text or its fixed beginning, because users see these messages.
class IdpFlowsTest : public IamTest::StsFrontTest<::testing::Test>
{
protected:
    void SetUp() override
    {
        StsFrontTest::SetUp();
        // Both spellings are cleared because HTTP clients commonly honour either one. A proxy
        // inherited from the machine would otherwise stand between the plug-ins and the local
        // servers.
        m_environment.Set("HTTPS_PROXY", std::nullopt);
        m_environment.Set("https_proxy", std::nullopt);
    }

    static std::vector<AwsTest::RecordedRequest> SamlCalls() { return StsCalls("AssumeRoleWithSAML"); }

    static IAMConfiguration OktaConfiguration(const ScopedIdpUser& in_user)
    {
        // The host string carries its port with it. The application id becomes the last path
        // segment of the page opened after sign-in, as in /home/zazire_aws/0oa1divero.
        IAMConfiguration configuration = in_user.Configuration();
        configuration.SetIdpHost(IdpService::HostAndPort());
        configuration.SetAppId("0oa1divero");
        return configuration;
    }

};

}  // namespace

TEST_F(IdpFlowsTest, AdfsPostsTheFormBackWithItsCookieAndExchangesTheAssertion)
{
    ScopedIdpUser user;
    IAMAdfsCredentialsProvider plugin(nullptr, user.Configuration(), {});
    const Aws::Auth::AWSCredentials credentials = plugin.GetAWSCredentials();
    EXPECT_FALSE(credentials.IsEmpty());

    // Three requests are expected: the sign-on page, the posted form, and the address that the 302
    // answer redirects to. The size is asserted first because the lines below index into the list.
    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_EQ(3u, flow.size());
    EXPECT_EQ("GET", flow[0].method);
    EXPECT_EQ("/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices", flow[0].Target());
    EXPECT_EQ("POST", flow[1].method);
    // The form goes to the address named by its own action, which differs from the address the
    // page was read from.
    EXPECT_EQ("/adfs/ls/?SAMLRequest=x&RelayState=y", flow[1].Target());
    EXPECT_EQ("application/x-www-form-urlencoded; charset=utf-8", flow[1].Header("content-type"));
    // The fields come in name order because the scraped form is kept in a std::map. The user name
    // and password are joined in unencoded, so this comparison holds as long as form encoding
    // leaves them unchanged.
    EXPECT_EQ("AuthMethod=FormsAuthentication&Kmsi=true&Password=" + user.Password() + "&UserName=" + user.Name(),
              flow[1].body);
    ASSERT_EQ(1u, flow[0].issued.size());
    // The login cookie issued with the page must come back with the form, so the plug-in has to
    // keep cookies between its requests.
    EXPECT_EQ("MSISLoginSession=" + flow[0].issued[0], flow[1].Header("cookie"));
    EXPECT_EQ(302, flow[1].status);
    // A find result of zero means that the path starts with this prefix. The rest of the path is
    // left open.
    EXPECT_EQ(0u, flow[2].path.find("/adfs/ls/assertion/"));

    const auto calls = SamlCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(IamTest::READER_ROLE, IamTest::FormValue(calls[0].body, "RoleArn"));
}

TEST_F(IdpFlowsTest, AdfsFailures)
{
    ScopedIdpUser user;
    IAMConfiguration noPassword = user.Configuration();
    // An empty password selects integrated authentication, which fails here with a fixed message.
    // The empty request list below shows that the plug-in gives up before contacting the provider.
    noPassword.SetPassword("");
    IAMAdfsCredentialsProvider windowsOnly(nullptr, noPassword, {});
    EXPECT_EQ("ADFS Integrated Authentication is only supported on Windows. Please use Form Based ADFS Authentication.",
              ConnectionErrorText([&] { windowsOnly.GetAWSCredentials(); }));
    EXPECT_TRUE(IdpService::RequestsOf(user.Name()).empty());

    IAMConfiguration wrongPassword = user.Configuration();
    wrongPassword.SetPassword("not-the-password");
    IAMAdfsCredentialsProvider refused(nullptr, wrongPassword, {});
    // A refused password shows up as a missing assertion and not as a status error, unlike the
    // server error in the next test. The STS check after it covers both failures.
    EXPECT_EQ("SAML assertion not found.", ConnectionErrorText([&] { refused.GetAWSCredentials(); }));
    EXPECT_TRUE(SamlCalls().empty());
}

TEST_F(IdpFlowsTest, AServerErrorAtLoginNamesTheStep)
{
    // The argument is a JSON fragment that makes the provider answer this user's login with status
    // 500. That number must reappear in the message.
    ScopedIdpUser user("\"faults\": {\"login_status\": 500}");
    IAMAdfsCredentialsProvider plugin(nullptr, user.Configuration(), {});
    EXPECT_EQ("Authentication failed on the AD FS server. Please check the user and password. Response code: 500",
              ConnectionErrorText([&] { plugin.GetAWSCredentials(); }));
}

TEST_F(IdpFlowsTest, TransportFailuresAreReportedAndTheCaCanBeWaived)
{
    ScopedIdpUser user;
    IAMConfiguration closed = user.Configuration();
    // Nothing listens on this port, so the connection itself fails and no HTTP status exists to
    // report.
    closed.SetIdpPort(static_cast<std::uint16_t>(AwsCoreTest::UnusedPort()));
    IAMAdfsCredentialsProvider unreachable(nullptr, closed, {});
    // Just the beginning is compared, because the rest of the text describes the transport error.
    // An empty text fails too, since find then returns npos and not zero.
    EXPECT_EQ(0u, ConnectionErrorText([&] { unreachable.GetAWSCredentials(); }).find("Failed to authenticate server: "));

    IAMConfiguration untrusted = user.Configuration();
    // A real CA, but not the one that signed the identity provider's certificate.
    untrusted.SetCaFile(AwsCoreTest::TestCertificates() + "/ca.pem");
    IAMAdfsCredentialsProvider unverified(nullptr, untrusted, {});
    EXPECT_EQ(0u, ConnectionErrorText([&] { unverified.GetAWSCredentials(); }).find("Failed to authenticate server: "));
    // Neither attempt got as far as a request: one had no listener, and the other stopped at
    // certificate verification, which comes before any HTTP data is sent.
    EXPECT_TRUE(IdpService::RequestsOf(user.Name()).empty());

    // The wrong CA file stays in place and one flag changes, so the success that follows can come
    // from nothing but the waived verification.
    untrusted.SetSslInsecure(true);
    IAMAdfsCredentialsProvider insecure(nullptr, untrusted, {});
    EXPECT_FALSE(insecure.GetAWSCredentials().IsEmpty());
}

TEST_F(IdpFlowsTest, OktaSignsInThroughTheApiAndOpensTheAppPage)
{
    ScopedIdpUser user;
    Orlek::Fake::RecordingLogger log;
    IAMOktaCredentialsProvider plugin(&log, OktaConfiguration(user), {});
    const Aws::Auth::AWSCredentials credentials = plugin.GetAWSCredentials();
    EXPECT_FALSE(credentials.IsEmpty());

    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_EQ(2u, flow.size());
    EXPECT_EQ("POST", flow[0].method);
    EXPECT_EQ("/api/v1/authn", flow[0].Target());
    // The body is parsed and read by member, so the order of the JSON members does not matter.
    const Aws::Utils::Json::JsonValue body(flow[0].body);
    EXPECT_EQ(user.Name(), body.View().GetString("username"));
    EXPECT_EQ(user.Password(), body.View().GetString("password"));
    EXPECT_EQ("application/json", flow[0].Header("accept"));
    EXPECT_EQ("application/json; charset=utf-8", flow[0].Header("content-type"));
    // The session token, then the session cookie.
    ASSERT_EQ(2u, flow[0].issued.size());
    // The session token from the sign-in answer is passed on as the one-time token. No application
    // name was set, so the path holds the default, zazire_aws.
    EXPECT_EQ("/home/zazire_aws/0oa1divero?onetimetoken=" + flow[0].issued[0], flow[1].Target());

    // The page writes "+" and "=" as character references; STS receives the Base64 text.
    const auto calls = SamlCalls();
    ASSERT_EQ(1u, calls.size());
    const std::string sent = IamTest::FormValue(calls[0].body, "SAMLAssertion");
    EXPECT_NE(std::string::npos, sent.find('+'));
    EXPECT_EQ('=', sent.back());
    EXPECT_EQ(std::string::npos, sent.find("&#x"));
    // AssumeRoleWithSAML is an unsigned call: the assertion proves the identity, and there are no
    // AWS credentials to sign with yet.
    EXPECT_FALSE(calls[0].HasHeader("authorization"));

    const std::string all = log.Dump();
    // This proves that the answer's headers did reach the log. Without it, the search for secrets
    // below would also pass on an empty log.
    EXPECT_NE(std::string::npos, all.find("Set-Cookie")) << "the answer's headers are logged by name";
    // The list holds the password, the session token, the session cookie, the start of the
    // assertion and the AWS secret key. Forty characters of the assertion are enough to catch a
    // log line that cuts it short.
    for (const std::string& secret : {user.Password(), flow[0].issued[0], flow[0].issued[1], sent.substr(0, 40),
                                      credentials.GetAWSSecretKey()})
    {
        EXPECT_EQ(std::string::npos, all.find(secret)) << secret;
    }
}

TEST_F(IdpFlowsTest, OktaAnswers)
{
    // One row is one sign-in. An empty text means that the sign-in must succeed, and an empty
    // fault leaves the provider's behaviour as it is.
    struct Case
    {
        const char* name;
        std::string fault;
        bool wrongPassword;
        std::string appName;
        const char* text;
    };
    // The rows separate the stages: 401 comes from the sign-in call and 404 from the application
    // page. A status of MFA_REQUIRED ends as a missing assertion, while "success" in lower case is
    // accepted, so the status is compared without regard to case.
    const Case cases[] = {
        {"wrong password", "", true, "",
         "Connection or authentication failed to the Okta server. Please check the IdP Host, user and password. "
         "Response code: 401"},
        {"a further sign-in step", "\"faults\": {\"okta_status\": \"MFA_REQUIRED\"}", false, "",
         "SAML assertion not found."},
        {"a lower-case success", "\"faults\": {\"okta_status\": \"success\"}", false, "", ""},
        {"an answer that is not JSON", "\"faults\": {\"not_json\": true}", false, "",
         "Failed to retrieve Okta session token. Please verify the connection settings."},
        {"an unknown application", "", false, "other_app",
         "Failed to retrieve SAML assertion from the Okta server. Please check App ID and App Name. Response code: 404"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new user for each row keeps one row's fault from affecting the next.
        ScopedIdpUser user(c.fault);
        IAMConfiguration configuration = OktaConfiguration(user);
        if (c.wrongPassword)
        {
            configuration.SetPassword("wrong");
        }
        configuration.SetAppName(c.appName);
        IAMOktaCredentialsProvider plugin(nullptr, configuration, {});
        if (*c.text)
        {
            EXPECT_EQ(c.text, ConnectionErrorText([&] { plugin.GetAWSCredentials(); }));
        }
        else
        {
            EXPECT_FALSE(plugin.GetAWSCredentials().IsEmpty());
        }
    }
}

TEST_F(IdpFlowsTest, OktaAppNamesAreEncodedAndAnAppIdIsRequired)
{
    ScopedIdpUser user;
    IAMConfiguration spaced = OktaConfiguration(user);
    spaced.SetAppName("divero app");
    spaced.SetAppId("0oa2spaced");
    IAMOktaCredentialsProvider plugin(nullptr, spaced, {});
    EXPECT_FALSE(plugin.GetAWSCredentials().IsEmpty());
    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_EQ(2u, flow.size());
    // The space in the application name must arrive as %20. The path is compared without its
    // query, which carries the changing one-time token.
    EXPECT_EQ("/home/divero%20app/0oa2spaced", flow[1].path);

    IAMConfiguration noApp = OktaConfiguration(user);
    // Without an application id no page address can be built, so an empty one is reported as a
    // missing attribute.
    noApp.SetAppId("");
    IAMOktaCredentialsProvider missing(nullptr, noApp, {});
    EXPECT_EQ("Missing required connection attribute: app_id", ConnectionErrorText([&] { missing.GetAWSCredentials(); }));
}

TEST_F(IdpFlowsTest, PingPostsTheLoginFieldsToTheStartAddress)
{
    ScopedIdpUser user;
    IAMPingCredentialsProvider plugin(nullptr, user.Configuration(), {});
    EXPECT_FALSE(plugin.GetAWSCredentials().IsEmpty());

    const auto flow = IdpService::RequestsOf(user.Name());
    ASSERT_EQ(2u, flow.size());
    // The partner id is percent-encoded here, each colon becoming %3A, whereas the AD FS address
    // above carries its colons as they are. The form is posted back to this same address.
    const std::string start = "/idp/startSSO.ping?PartnerSpId=urn%3Azazire%3Awebservices";
    EXPECT_EQ("GET", flow[0].method);
    EXPECT_EQ(start, flow[0].Target());
    EXPECT_EQ("POST", flow[1].method);
    EXPECT_EQ(start, flow[1].Target());
    // The user name fills both login.email and login.user, and pf.adapterId is sent along with
    // them. The order is again that of the field names.
    EXPECT_EQ("login.email=" + user.Name() + "&login.pass=" + user.Password() + "&login.user=" + user.Name() +
                  "&pf.adapterId=DiveroForm",
              flow[1].body);

    // The failures below use plug-ins of their own, because the first one now holds cached
    // credentials and could answer without logging in.
    IAMConfiguration wrong = user.Configuration();
    wrong.SetPassword("wrong");
    IAMPingCredentialsProvider refused(nullptr, wrong, {});
    EXPECT_EQ("SAML assertion not found.", ConnectionErrorText([&] { refused.GetAWSCredentials(); }));

    IAMConfiguration partner = user.Configuration();
    // An unknown partner is turned away with status 400, so the message points at the host, port
    // and partner id and not at the password.
    partner.SetPartnerSpId("urn:someone:else");
    IAMPingCredentialsProvider unknownPartner(nullptr, partner, {});
    EXPECT_EQ("Connection to the Ping server failed. Please check the IdP Host, IdP Port and Partner SPID. "
              "Response code: 400",
              ConnectionErrorText([&] { unknownPartner.GetAWSCredentials(); }));
}
