// A Kerberos exchange through the system's GSS-API library against the local realm of the "kdc" fixture.
#include "Support/ErrorException.h"
#include "Support/ICredentialFactory.h"
#include "Support/ICredentials.h"
#include "Support/ISecurityContext.h"
#include "Support/OrlekSecurity.h"
#include "fakes/Support/ThrownError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

using namespace Orlek::Support;

namespace
{

// The fixture's state file: its principals and the environment a client of the realm sets.
class Realm
{
public:
    // The function-local static reads the state file and sets the environment once, on the first
    // call. SetUp makes that call before it asks for local credentials, so the variables are in
    // place by then.
    static Realm& Get()
    {
        static Realm s_realm;
        return s_realm;
    }

    // Finds the value with a regular expression, not a JSON parser: the first match anywhere in
    // the text wins, whatever its nesting. The key goes into the pattern unescaped, so it must
    // hold no regex metacharacters. A missing key gives an empty string.
    std::string Value(const std::string& in_key) const
    {
        std::smatch match;
        const std::regex pattern("\"" + in_key + "\": (\"([^\"]*)\"|[0-9]+)");
        if (!std::regex_search(m_text, match, pattern))
        {
            return "";
        }
        // Group 1 is the whole value and group 2 the text between quotes. For "port": 88 group 2
        // is unmatched and group 1 gives 88; for a quoted value group 1 would still carry the
        // quotes.
        return match[2].matched ? match[2].str() : match[1].str();
    }

    bool IsUp() const { return !m_text.empty(); }

private:
    Realm()
    {
        // getenv returns null for an unset variable, and building a std::string from null is
        // undefined, hence the fallback to an empty prefix.
        const char* services = std::getenv("DIVERO_SERVICES_DIR");
        std::ifstream file(std::string(services ? services : "") + "/kdc/ports.json");
        std::stringstream text;
        text << file.rdbuf();
        m_text = text.str();
        for (const char* name : {"KRB5_CONFIG", "KRB5CCNAME", "KRB5_KTNAME", "KRB5RCACHETYPE"})
        {
            // The final 1 replaces a value inherited from the caller's environment. A key absent
            // from the file sets its variable to an empty string; it does not unset it.
            setenv(name, Value(name).c_str(), 1);
        }
    }

    // Stays empty when the file cannot be opened, which is what IsUp tests.
    std::string m_text;
};

using Orlek::Support::Fake::ThrownKeyAndParam;

class KerberosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // the null pointers.
        ASSERT_TRUE(Realm::Get().IsUp()) << "the kdc fixture did not start";
        m_factory.reset(m_security.CreateCredentialFactory(nullptr));
        m_local.reset(m_factory->GetLocalCredentials());
    }

    std::string Client() const { return Realm::Get().Value("client"); }

    // Members are destroyed in reverse order, so the credentials go before the factory and the
    // factory before the security object. Keep this order when adding members.
    OrlekSecurity m_security;
    std::unique_ptr<ICredentialFactory> m_factory;
    std::unique_ptr<ICredentials> m_local;
};

TEST_F(KerberosTest, LocalCredentialsNameTheClient)
{
    EXPECT_EQ(orlek_wstring(Client().c_str()), m_local->GetName());
}

// Plays both sides in one process: the context makes the first token, the factory accepts it and
// fills the reply, and the context takes that reply in to finish.
TEST_F(KerberosTest, AMutualExchangeCompletesAndNamesTheClientOnTheAcceptingSide)
{
    std::unique_ptr<ISecurityContext> context(m_local->GetSecurityContext(orlek_wstring("divero/localhost")));
    // The flag has to be set before GetToken, because the setters throw once the exchange has
    // begun, as the end of this test shows.
    context->SetRequestMutualAuthentication(true);
    EXPECT_TRUE(context->GetRequestMutualAuthentication());
    const SecurityToken token = context->GetToken();
    ASSERT_FALSE(token.IsNull());
    EXPECT_LT(0u, token.GetLength());

    SecurityToken reply;
    std::unique_ptr<ICredentials> accepted(m_factory->GetAuthenticatedCredentials(token, reply));
    ASSERT_NE(nullptr, accepted.get());
    ASSERT_FALSE(reply.IsNull()) << "mutual authentication answers the client";

    // A null token here means the client has nothing more to send.
    const SecurityToken last = context->UpdateToken(reply);
    EXPECT_TRUE(last.IsNull());
    EXPECT_EQ(orlek_wstring(Client().c_str()), accepted->GetName());

    // Both setters are refused after the exchange, even the one that would switch a flag off.
    EXPECT_EQ("SecurityContextInProgress",
              ThrownKeyAndParam([&] { context->SetRequestDelegation(true); }).first);
    EXPECT_EQ("SecurityContextInProgress",
              ThrownKeyAndParam([&] { context->SetRequestMutualAuthentication(false); }).first);
    // Accepted credentials give the client's name but neither a handle nor a new context. The
    // error's parameter is the name of the refusing method.
    EXPECT_EQ(std::make_pair(std::string("InvalidOperation"),
                             std::string("OrlekAuthenticatedCredentials::GetCredentialHandle")),
              ThrownKeyAndParam([&] { accepted->GetCredentialHandle(); }));
    EXPECT_EQ(
        "InvalidOperation",
        ThrownKeyAndParam([&] { accepted->GetSecurityContext(orlek_wstring("divero/localhost")); }).first);
}

TEST_F(KerberosTest, WithoutMutualAuthenticationTheAcceptorSendsNothingBack)
{
    std::unique_ptr<ISecurityContext> context(m_local->GetSecurityContext(orlek_wstring("divero/localhost")));
    const SecurityToken token = context->GetToken();
    ASSERT_FALSE(token.IsNull());
    // Starts from a token built with a length, not a default one, so the null check below shows
    // that the call reset it.
    SecurityToken reply(static_cast<std::uint64_t>(3));
    std::unique_ptr<ICredentials> accepted(m_factory->GetAuthenticatedCredentials(token, reply));
    ASSERT_NE(nullptr, accepted.get());
    EXPECT_TRUE(reply.IsNull());
    EXPECT_EQ(orlek_wstring(Client().c_str()), accepted->GetName());
}

TEST_F(KerberosTest, AnUnknownServiceFailsAuthentication)
{
    std::unique_ptr<ISecurityContext> context(
        m_local->GetSecurityContext(orlek_wstring("nosuchservice/localhost")));
    // Creating the context for an unknown service does not throw; the failure surfaces when the
    // first token is requested.
    const std::pair<std::string, std::string> thrown = ThrownKeyAndParam([&] { context->GetToken(); });
    EXPECT_EQ("IntegratedSecurityAuthFailed", thrown.first);
    EXPECT_NE(std::string::npos, thrown.second.find("Major: ")) << thrown.second;
    // No context was made, so the flags can still be set.
    EXPECT_NO_THROW(context->SetRequestDelegation(true));
}

TEST_F(KerberosTest, AGarbledTokenIsRefusedAndTheNextExchangeStartsAfresh)
{
    // The same factory is used for the refused token and for the valid exchange after it, so a
    // failure that left state behind would break the second half.
    SecurityToken garbage(static_cast<std::uint64_t>(16));
    SecurityToken reply;
    EXPECT_EQ("IntegratedSecurityAuthFailed",
              ThrownKeyAndParam([&] { m_factory->GetAuthenticatedCredentials(garbage, reply); }).first);

    std::unique_ptr<ISecurityContext> context(m_local->GetSecurityContext(orlek_wstring("divero/localhost")));
    std::unique_ptr<ICredentials> accepted(
        m_factory->GetAuthenticatedCredentials(context->GetToken(), reply));
    ASSERT_NE(nullptr, accepted.get());
}

TEST_F(KerberosTest, DefaultCredentialsReuseTheHandleCachedForTheirPrincipal)
{
    OrlekSecurity security;
    std::unique_ptr<ICredentialFactory> factory(security.CreateCredentialFactory(nullptr));
    std::unique_ptr<ICredentials> local(factory->GetLocalCredentials());
    // The handle is first requested by name. The later calls, by the same name and with no name,
    // must return the same pointer, not an equal copy.
    gss_cred_id_struct* named = local->GetCredentialHandle(orlek_wstring(Client().c_str()));
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(named, local->GetCredentialHandle(orlek_wstring(Client().c_str())));
    EXPECT_EQ(named, local->GetCredentialHandle());

    std::unique_ptr<ISecurityContext> context(
        local->GetSecurityContext(orlek_wstring(Client().c_str()), orlek_wstring("divero/localhost")));
    EXPECT_FALSE(context->GetToken().IsNull());
}

TEST_F(KerberosTest, ExecuteAsRunsTheActionForLocalCredentials)
{
    struct Action : ICredentials::PrivilegedAction
    {
        // Returning its own address lets the test see both that this object ran and that ExecuteAs
        // passes the result through.
        void* Run() override { return this; }
    } action;
    EXPECT_EQ(&action, m_local->ExecuteAs(action));
}

}  // namespace
