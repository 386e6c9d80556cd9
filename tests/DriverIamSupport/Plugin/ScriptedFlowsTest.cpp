// The plug-ins' flows against scripted pages: where forms are posted, which fields go, and how answers are read.
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"
#include "fakes/DriverIamSupport/ScriptedHttpClient.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;
using Orlek::Fake::ScriptedPlugin;
using IamTest::ConnectionErrorText;

namespace
{

// Each test gives a plug-in a scripted HTTP client, queues the pages it will be served, runs the
// sign-in and then inspects the recorded requests and the client configuration. Login supplies the
// settings the tests share, and ASSERTION_PAGE is the final answer wherever a sign-in is meant to
// succeed. Answers are queued before the flow starts and are used in order, so requests[0] got the
// first page and requests[1] the second. The value in the page is HTML-escaped; unescaped it reads
// QUJD+ZA==.
const std::string ASSERTION_PAGE = "<form><input type=\"hidden\" name=\"SAMLResponse\" value=\"QUJD&#x2b;ZA&#x3d;&#x3d;\"/>";

// The port differs from the HTTPS default, so the expected addresses show whether a flow uses it:
// AD FS and Ping do, Okta does not.
IAMConfiguration Login()
{
    IAMConfiguration configuration;
    configuration.SetUser("alice");
    configuration.SetPassword("pw");
    configuration.SetIdpHost("idp.example");
    configuration.SetIdpPort(8443);
    return configuration;
}

}  // namespace

TEST(ScriptedFlowsTest, AdfsPostsToTheSignOnPageUnlessTheActionIsAPath)
{
    const std::string signOn = "https://idp.example:8443/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices";
    struct Case
    {
        const char* name;
        std::string page;
        std::string postedTo;
    };
    // An action that is a path is joined to the configured host and port after unescaping, so
    // "/adfs/ls/?a=1&amp;b=2" ends in "?a=1&b=2". With an absolute action the form still goes to
    // the sign-on page, which keeps the password from a host named by the page. The first case has
    // no form element at all, and its inputs are still posted.
    const Case cases[] = {
        {"no form", "<input name=\"UserName\"/><input name=\"Password\"/>", signOn},
        {"an absolute action", "<form action=\"https://elsewhere.example/adfs/ls/\"><input name=\"UserName\"/>", signOn},
        {"a path", "<form action=\"/adfs/ls/?a=1&amp;b=2\"><input name=\"UserName\"/>",
         "https://idp.example:8443/adfs/ls/?a=1&b=2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPlugin<IAMAdfsCredentialsProvider> plugin(Login());
        plugin.m_client->Answer(200, c.page).Answer(200, ASSERTION_PAGE);
        // AD FS hands the assertion on as it stands in the page, still escaped, while the Okta
        // test gets the decoded text from the same page.
        EXPECT_EQ("QUJD&#x2b;ZA&#x3d;&#x3d;", plugin.GetSamlAssertion());
        const auto& requests = plugin.m_client->m_requests;
        ASSERT_EQ(2u, requests.size());
        EXPECT_EQ(signOn, requests[0].m_url);
        EXPECT_EQ(Aws::Http::HttpMethod::HTTP_GET, requests[0].m_method);
        EXPECT_EQ(c.postedTo, requests[1].m_url);
        EXPECT_EQ(Aws::Http::HttpMethod::HTTP_POST, requests[1].m_method);
        // The whole map is compared, so an additional header fails the test as well.
        EXPECT_EQ((HttpFields{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}}),
                  requests[1].m_headers);
        // Login sets neither option, so these are the defaults; the Ping test shows verification
        // being switched off.
        EXPECT_TRUE(plugin.m_config.m_verifySsl);
        EXPECT_TRUE(plugin.m_config.m_followRedirects);
    }
}

TEST(ScriptedFlowsTest, AdfsStatusFailuresNameTheirStep)
{
    ScriptedPlugin<IAMAdfsCredentialsProvider> unreachable(Login());
    // One answer is enough, because the status of the first request already ends the flow.
    unreachable.m_client->Answer(404, "");
    EXPECT_EQ("Connection to the AD FS server failed. Please check the IdP Host and IdP Port. Response code: 404",
              ConnectionErrorText([&] { unreachable.GetSamlAssertion(); }));
}

TEST(ScriptedFlowsTest, OktaReadsTheTokenAndDecodesTheAssertion)
{
    IAMConfiguration configuration = Login();
    configuration.SetAppId("0oaX");
    ScriptedPlugin<IAMOktaCredentialsProvider> plugin(configuration);
    plugin.m_client->Answer(200, "{\"status\": \"SUCCESS\", \"sessionToken\": \"tok\"}").Answer(200, ASSERTION_PAGE);
    // The check passes by not throwing. The second plug-in below signs in without calling it
    // first.
    plugin.ValidateArgumentsMap();
    EXPECT_EQ("QUJD+ZA==", plugin.GetSamlAssertion());
    const auto& requests = plugin.m_client->m_requests;
    ASSERT_EQ(2u, requests.size());
    // The port setting plays no part in Okta's addresses.
    EXPECT_EQ("https://idp.example/api/v1/authn", requests[0].m_url);
    EXPECT_EQ((HttpFields{{"Accept", "application/json"},
                          {"Cache-Control", "no-cache"},
                          {"Content-Type", "application/json; charset=utf-8"}}),
              requests[0].m_headers);
    // The sessionToken of the first answer comes back here as onetimetoken.
    EXPECT_EQ("https://idp.example/home/zazire_aws/0oaX?onetimetoken=tok", requests[1].m_url);

    // A status other than SUCCESS does not stop the flow here. The token stays empty, the second
    // request is still sent, and the failure shows only when the page holds no assertion.
    ScriptedPlugin<IAMOktaCredentialsProvider> further(configuration);
    further.m_client->Answer(200, "{\"status\": \"MFA_REQUIRED\"}").Answer(200, "<html>sign in</html>");
    EXPECT_EQ("SAML assertion not found.", ConnectionErrorText([&] { further.GetSamlAssertion(); }));
    ASSERT_EQ(2u, further.m_client->m_requests.size());
    EXPECT_EQ("https://idp.example/home/zazire_aws/0oaX?onetimetoken=", further.m_client->m_requests[1].m_url);

    EXPECT_EQ("Invalid HttpClient Exception.", ConnectionErrorText([&] { plugin.GetAuthSessionToken(nullptr); }));
}

TEST(ScriptedFlowsTest, PingFieldsAreMatchedWithCase)
{
    ScriptedPlugin<IAMPingCredentialsProvider> plugin(Login(), {{"ssl_insecure", "true"}});
    // Username keeps its own value because the capital letter prevents a match, and Userid,
    // unmatched and without a value, is dropped, as is the field with an empty value. my.email
    // receives the user, pf.pass the password, and state is passed through. The body lists the
    // fields in byte order, which puts the capital U first.
    plugin.m_client
        ->Answer(200,
                 "<form action=\"/elsewhere\"><input name=\"Username\" value=\"kept\"/><input name=\"Userid\"/>"
                 "<input name=\"pf.pass\"/><input type=\"hidden\" name=\"state\" value=\"s1\"/>"
                 "<input name=\"empty\" value=\"\"/><input name=\"my.email\"/>")
        .Answer(200, ASSERTION_PAGE);
    plugin.GetSamlAssertion();
    const auto& requests = plugin.m_client->m_requests;
    ASSERT_EQ(2u, requests.size());
    // The form's action, "/elsewhere", is not followed; the post returns to the start address.
    EXPECT_EQ("https://idp.example:8443/idp/startSSO.ping?PartnerSpId=urn%3Azazire%3Awebservices", requests[1].m_url);
    EXPECT_EQ("Username=kept&my.email=alice&pf.pass=pw&state=s1", requests[1].m_body);
    EXPECT_FALSE(plugin.m_config.m_verifySsl);
}

TEST(ScriptedFlowsTest, TheLoginClientUsesTheProxyOnlyWhenAskedTo)
{
    struct Case
    {
        const char* name;
        bool proxyInUse;
        bool forIdp;
        // An empty host means no proxy is expected, and it also selects the expected port, user
        // and password below.
        const char* host;
    };
    const Case cases[] = {
        {"proxy for the identity provider", true, true, "proxy.example"},
        {"proxy for AWS alone", true, false, ""},
        {"no proxy", false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IAMConfiguration configuration = Login();
        configuration.SetCaFile("/etc/ca.pem");
        configuration.SetUsingHTTPSProxy(c.proxyInUse);
        configuration.SetUseProxyIdpAuth(c.forIdp);
        configuration.SetHTTPSProxyHost("proxy.example");
        configuration.SetHTTPSProxyPort(3128);
        configuration.SetHTTPSProxyUser("pu");
        configuration.SetHTTPSProxyPassword("pp");
        ScriptedPlugin<IAMAdfsCredentialsProvider> plugin(configuration);
        plugin.m_client->Answer(500, "");
        // The 500 ends the sign-in after the client has been configured, which is all this test
        // needs. The error text is caught and ignored.
        ConnectionErrorText([&] { plugin.GetSamlAssertion(); });
        EXPECT_EQ("/etc/ca.pem", plugin.m_config.m_caFile);
        EXPECT_EQ(c.host, plugin.m_config.m_proxyHost);
        EXPECT_EQ(*c.host ? 3128 : 0, plugin.m_config.m_proxyPort);
        EXPECT_EQ(*c.host ? "pu" : "", plugin.m_config.m_proxyUser);
        EXPECT_EQ(*c.host ? "pp" : "", plugin.m_config.m_proxyPassword);
    }
}
