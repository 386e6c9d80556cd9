// The SAML exchange against the local STS behind its recording front: role choice, duration, caching, expiry and errors.
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

#include "Support/ErrorException.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Orlek::DriverIamSupport;
using IamTest::ConnectionErrorText;

namespace
{

// Exercises the step from a SAML assertion to AWS credentials without any identity-provider login.
// A stub plug-in returns a fixed assertion and counts how often it is asked, while the STS front
// records the exchanges, so the tests can tell a cached answer from a new login and a local
// failure from a refused request. The base class does the real work: it checks the arguments,
// picks a role from the assertion, calls STS, and keeps the credentials until they expire.
const std::string ROLE_A = "arn:aws:iam::123456789012:role/A";
const std::string ROLE_B = "arn:aws:iam::123456789012:role/B";
const std::string PRINCIPAL = IamTest::IDP_PRINCIPAL;

// A plug-in whose identity provider hands out a fixed assertion.
class FixedAssertionPlugin : public IAMSamlPluginCredentialsProvider
{
public:
    // The default map names a host that is never contacted, because the exchange refuses to start
    // without idp_host. InitArgumentsMap runs in the body so that the map is complete before first
    // use.
    FixedAssertionPlugin(const std::string& in_assertion, const IAMArgumentsMap& in_args = {{"idp_host", "unused"}},
                         Orlek::Support::ILogger* in_log = nullptr)
        : IAMSamlPluginCredentialsProvider(in_log, IAMConfiguration(), in_args), m_assertion(in_assertion)
    {
        InitArgumentsMap();
    }

    std::string GetSamlAssertion() override
    {
        ++m_logins;
        return m_assertion;
    }

    std::string m_assertion;
    // The counter is atomic because one test calls the plug-in from eight threads.
    std::atomic<int> m_logins{0};
};

class SamlExchangeTest : public IamTest::StsFrontTest<::testing::Test>
{
protected:
    static std::vector<AwsTest::RecordedRequest> SamlCalls() { return StsCalls("AssumeRoleWithSAML"); }
};

}  // namespace

TEST_F(SamlExchangeTest, TheAssertionIsExchangedUnsignedForTheChosenRole)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> roles;
        const char* preferred;
        std::string role;
    };
    // A role value is a pair of ARNs in either order, and blanks around them are trimmed. Without
    // a preference the smallest role ARN wins, so role/A is taken although role/B is listed first.
    // Values such as "a,b,c" and "lonely" do not form a pair and are skipped.
    const Case cases[] = {
        {"principal first", {PRINCIPAL + "," + ROLE_B}, "", ROLE_B},
        {"role first", {ROLE_B + "," + PRINCIPAL}, "", ROLE_B},
        {"smallest ARN without a preference", {ROLE_B + "," + PRINCIPAL, PRINCIPAL + "," + ROLE_A}, "", ROLE_A},
        {"the preferred one", {ROLE_A + "," + PRINCIPAL, ROLE_B + "," + PRINCIPAL}, "arn:aws:iam::123456789012:role/B",
         ROLE_B},
        {"malformed values are ignored", {"a,b,c", "lonely", ROLE_B + ", " + PRINCIPAL}, "", ROLE_B},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing the front's records lets the check for exactly one call hold for each row.
        s_front->Reset();
        IAMArgumentsMap args = {{"idp_host", "unused"}};
        if (*c.preferred)
        {
            args["preferred_role"] = c.preferred;
        }
        FixedAssertionPlugin plugin(IamTest::SamlResponseBase64(c.roles), args);
        const Aws::Auth::AWSCredentials credentials = plugin.GetAWSCredentials();
        EXPECT_FALSE(credentials.IsEmpty());
        EXPECT_FALSE(credentials.GetSessionToken().empty());
        const auto calls = SamlCalls();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(c.role, IamTest::FormValue(calls[0].body, "RoleArn"));
        EXPECT_EQ(PRINCIPAL, IamTest::FormValue(calls[0].body, "PrincipalArn"));
        EXPECT_EQ(plugin.m_assertion, IamTest::FormValue(calls[0].body, "SAMLAssertion"));
        // With no duration argument the field is left out, and STS applies its own default.
        EXPECT_EQ("", IamTest::FormValue(calls[0].body, "DurationSeconds"));
        EXPECT_FALSE(calls[0].HasHeader("authorization"));
    }
}

TEST_F(SamlExchangeTest, ChoiceFailuresMakeNoStsRequest)
{
    struct Case
    {
        const char* name;
        std::string assertion;
        IAMArgumentsMap args;
        const char* text;
    };
    // The rows cover a preference that was not granted, values that form no pair, pairs in which
    // one or both sides are empty, an empty assertion and a missing host. All of them are settled
    // before STS is involved.
    const Case cases[] = {
        {"ungranted preferred role",
         IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}),
         {{"idp_host", "h"}, {"preferred_role", ROLE_B}},
         "Preferred role not found in the SAML assertion."},
        {"no usable role", IamTest::SamlResponseBase64({"a,b,c", "one"}), {{"idp_host", "h"}},
         "No role found in the SAML assertion."},
        {"only values with an empty ARN", IamTest::SamlResponseBase64({PRINCIPAL + ",", ", " + ROLE_A, ","}),
         {{"idp_host", "h"}},
         "No role found in the SAML assertion."},
        {"no assertion", "", {{"idp_host", "h"}},
         "Failed to retrieve SAML assertion. Please verify the connection settings."},
        {"no identity-provider host", IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}), {},
         "Authentication failed, please verify that IDP_HOST is provided."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixedAssertionPlugin plugin(c.assertion, c.args);
        EXPECT_EQ(c.text, ConnectionErrorText([&] { plugin.GetAWSCredentials(); }));
        // A failed attempt must not mark anything as cached, or a later call could hand out empty
        // credentials.
        EXPECT_FALSE(plugin.CanUseCachedAwsCredentials());
    }
    EXPECT_TRUE(SamlCalls().empty());
    // The text is valid once decoded from Base64 but is not well-formed XML, because <b> is never
    // closed. The length of 10 leaves out the terminating NUL. Any non-empty connection error is
    // accepted.
    FixedAssertionPlugin notXml(Aws::Utils::HashingUtils::Base64Encode(Aws::Utils::ByteBuffer(
        reinterpret_cast<const unsigned char*>("<a><b></a>"), 10)));
    EXPECT_FALSE(ConnectionErrorText([&] { notXml.GetAWSCredentials(); }).empty());
}

TEST_F(SamlExchangeTest, DurationIsSentOnlyWhenAboveZero)
{
    // A pair holds the configured duration and the value expected in the request: "900" is passed
    // on, while "0" means that no DurationSeconds is sent.
    for (const auto& duration : std::vector<std::pair<std::string, std::string>>{{"900", "900"}, {"0", ""}})
    {
        SCOPED_TRACE(duration.first);
        s_front->Reset();
        FixedAssertionPlugin plugin(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}),
                                    {{"idp_host", "h"}, {"duration", duration.first}});
        plugin.GetAWSCredentials();
        const auto calls = SamlCalls();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(duration.second, IamTest::FormValue(calls[0].body, "DurationSeconds"));
    }
    // A duration that is not a number is an error and is not treated as zero.
    FixedAssertionPlugin wordy(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}),
                               {{"idp_host", "h"}, {"duration", "abc"}});
    EXPECT_THROW(wordy.GetAWSCredentials(), Orlek::Support::ErrorException);
}

TEST_F(SamlExchangeTest, AnStsRefusalNamesTheErrorAndTheStatus)
{
    // The path does not exist on the front, so the exchange itself succeeds as an HTTP round trip
    // but comes back with a client error.
    m_environment.Set("AWS_ENDPOINT_URL_STS", s_front->Url() + "/no-such-service/");
    FixedAssertionPlugin plugin(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}));
    const std::string text = ConnectionErrorText([&] { plugin.GetAWSCredentials(); });
    EXPECT_NE(std::string::npos, text.find(": ")) << text;
    // Stopping after the "4" accepts any status in the 400 range.
    EXPECT_NE(std::string::npos, text.find(" (HTTP response code: 4")) << text;
    // Calling back() on an empty string is undefined, so a blank stands in for it and the
    // comparison simply fails.
    EXPECT_EQ(')', text.empty() ? ' ' : text.back());
}

TEST_F(SamlExchangeTest, CredentialsAreCachedUntilStsSaysTheyExpire)
{
    // The last argument sets the two plug-ins apart: with 3600 the credentials outlive both calls,
    // and with 1 they run out while the test waits.
    FixedAssertionPlugin lasting(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}, "", 3600));
    const Aws::Auth::AWSCredentials first = lasting.GetAWSCredentials();
    EXPECT_EQ(first, lasting.GetAWSCredentials());
    EXPECT_EQ(1, lasting.m_logins.load());
    // The expiry must be the one STS reported. Credentials left at NeverExpires would stay in the
    // cache for good.
    EXPECT_LT(first.GetExpiration(), Aws::Auth::AWSCredentials::NeverExpires());

    FixedAssertionPlugin brief(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}, "", 1));
    const Aws::Auth::AWSCredentials early = brief.GetAWSCredentials();
    // Until the expiry passes, every poll must return the same credentials. Polling every 100
    // milliseconds avoids a fixed sleep that would have to guess the moment.
    while (!early.IsExpired())
    {
        EXPECT_EQ(early, brief.GetAWSCredentials());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The count is read after the loop, so the next check measures the single call that follows
    // it.
    const int loginsBefore = brief.m_logins.load();
    const Aws::Auth::AWSCredentials later = brief.GetAWSCredentials();
    EXPECT_EQ(loginsBefore + 1, brief.m_logins.load());
    // A different access key id shows that STS was really asked again.
    EXPECT_NE(early.GetAWSAccessKeyId(), later.GetAWSAccessKeyId());
}

TEST_F(SamlExchangeTest, ConcurrentSignersShareOneLogin)
{
    FixedAssertionPlugin plugin(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}));
    // The vector has its full size before the threads start, and each thread writes its own
    // element, so no lock is needed.
    std::vector<Aws::Auth::AWSCredentials> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because all threads are joined before the results are
        // read.
        threads.emplace_back([&, i] { seen[i] = plugin.GetAWSCredentials(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // The first caller logs in while the others wait and then take its result. Without that, up to
    // eight logins and eight STS calls could appear.
    EXPECT_EQ(1, plugin.m_logins.load());
    for (const Aws::Auth::AWSCredentials& credentials : seen)
    {
        EXPECT_EQ(seen[0], credentials);
    }
    EXPECT_EQ(1u, SamlCalls().size());
}

TEST_F(SamlExchangeTest, DatabaseValuesComeFromTheAssertionUnlessGiven)
{
    const std::string extra =
        "<saml:Attribute Name=\"https://redshift.amazon.com/SAML/Attributes/DbGroups\">"
        "<saml:AttributeValue>g1</saml:AttributeValue><saml:AttributeValue>g2</saml:AttributeValue></saml:Attribute>"
        "<saml:Attribute Name=\"https://redshift.amazon.com/SAML/Attributes/AutoCreate\">"
        "<saml:AttributeValue>TRUE</saml:AttributeValue></saml:Attribute>";
    // The extra attributes supply two groups, which are joined as "g1,g2", and "TRUE" in capitals,
    // which switches automatic creation on. The user "tester" comes from the rest of the
    // assertion.
    FixedAssertionPlugin fromAssertion(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}, extra));
    IAMCredentials target;
    fromAssertion.GetConnectionSettings(target);
    EXPECT_EQ("tester", target.GetDbUser());
    EXPECT_EQ("g1,g2", target.GetDbGroups());
    EXPECT_TRUE(target.GetAutoCreate());

    // An entry that is present counts as given even when it is empty, so the empty dbuser is not
    // replaced by "tester". The test is whether the key exists, not whether it has a value.
    FixedAssertionPlugin given(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}, extra),
                               {{"idp_host", "h"}, {"dbuser", ""}, {"dbgroups", "mine"}});
    given.GetAWSCredentials();
    EXPECT_EQ("", given.GetArgumentsMap().at("dbuser"));
    EXPECT_EQ("mine", given.GetArgumentsMap().at("dbgroups"));
}

TEST_F(SamlExchangeTest, NoSecretReachesTheLog)
{
    Orlek::Fake::RecordingLogger log;
    FixedAssertionPlugin plugin(IamTest::SamlResponseBase64({ROLE_A + "," + PRINCIPAL}), {{"idp_host", "h"}}, &log);
    const Aws::Auth::AWSCredentials credentials = plugin.GetAWSCredentials();
    const std::string all = log.Dump();
    // These two lines prove that the exchange was logged at all, so the search for secrets below
    // has something to search.
    EXPECT_NE(std::string::npos, all.find("Saml Assertion: (")) << all;
    EXPECT_NE(std::string::npos, all.find("Using RoleArn: " + ROLE_A)) << all;
    // Beginnings of the assertion and the session token are searched for, so a shortened copy in
    // the log is caught as well.
    for (const std::string& secret : {plugin.m_assertion.substr(0, 40), credentials.GetAWSSecretKey(),
                                      credentials.GetSessionToken().substr(0, 20)})
    {
        EXPECT_EQ(std::string::npos, all.find(secret)) << secret;
    }
}
