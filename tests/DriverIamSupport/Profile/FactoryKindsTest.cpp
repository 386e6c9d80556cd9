// The credentials factory's profile and plug-in kinds: the provider built and the settings it is given.
#include "DriverIamSupport/Core/IAMFactory.h"
#include "DriverIamSupport/Core/IAMProfileCredentialsProvider.h"
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMExternalCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Orlek::DriverIamSupport;

namespace
{
// Builds credentials providers through IAMFactory and checks both their class and the settings
// that reach them. PluginSettings fills the connection settings for the plug-in kind and leaves
// the plug-in's name to the caller, so one set of values serves several plug-ins. The factory
// returns a base pointer, which the tests examine with dynamic_cast or typeid. Values such as "my
// app" and "urn:p" hold characters that show in the arguments map whether they were
// percent-encoded.
DriverIamSettings PluginSettings(const std::string& in_pluginName)
{
    DriverIamSettings settings("/tmp/ca.pem");
    settings.m_authType = IAM_AUTH_PLUGIN;
    settings.m_pluginName = in_pluginName;
    settings.m_idpHost = "idp.example";
    settings.m_idpPort = 8443;
    settings.m_idpUser = "alice";
    settings.m_idpPassword = "pw";
    settings.m_appId = "app1";
    settings.m_appName = "my app";
    settings.m_preferredRole = "arn:aws:iam::1:role/R";
    settings.m_partnerSpId = "urn:p";
    settings.m_isSslInsecure = true;
    settings.m_dbUser = "dbu";
    settings.m_isAutoCreateDbUser = true;
    return settings;
}
}  // namespace

TEST(IAMFactoryKindsTest, TheProfileKindBuildsTheProfileProviderForTheNamedProfile)
{
    DriverIamSettings settings("/tmp/ca.pem");
    settings.m_authType = IAM_AUTH_PROFILE;
    settings.m_profileName = "dev";
    const auto provider = IAMFactory::CreateCredentialsProvider(settings, nullptr);
    const auto* profile = dynamic_cast<IAMProfileCredentialsProvider*>(provider.get());
    // The cast gives null for any other class, so the test has to stop here before the name is
    // read.
    ASSERT_NE(nullptr, profile);
    EXPECT_EQ("dev", profile->GetProfileName());
}

TEST(IAMFactoryKindsTest, ThePluginKindBuildsTheNamedPlugin)
{
    struct Case
    {
        const char* name;
        // Held by reference because type_info cannot be copied; the objects typeid refers to last
        // until the program ends.
        const std::type_info& type;
    };
    // An empty name selects AD FS. Okta is matched in any case but names are matched whole, so
    // "PingFederate" is not Ping and goes to the external plug-in, as "Custom" does.
    const Case cases[] = {{"", typeid(IAMAdfsCredentialsProvider)},
                          {"okta", typeid(IAMOktaCredentialsProvider)},
                          {"OKTA", typeid(IAMOktaCredentialsProvider)},
                          {"Ping", typeid(IAMPingCredentialsProvider)},
                          {"PingFederate", typeid(IAMExternalCredentialsProvider)},
                          {"Custom", typeid(IAMExternalCredentialsProvider)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto provider = IAMFactory::CreateCredentialsProvider(PluginSettings(c.name), nullptr);
        ASSERT_NE(nullptr, provider);
        // Dereferencing makes typeid report the object's actual class, and a class derived from
        // the expected one would not pass.
        EXPECT_EQ(c.type, typeid(*provider));
    }
}

TEST(IAMFactoryKindsTest, ThePluginGetsTheConnectionsIdentityProviderSettings)
{
    DriverIamSettings settings = PluginSettings("Okta");
    const auto okta = IAMFactory::CreateCredentialsProvider(settings, nullptr);
    // Comparing the whole map also proves what is absent: partner_spid, dbuser and autocreate are
    // filled in the settings but do not reach Okta here.
    const IAMArgumentsMap expected = {{"app_id", "app1"},           {"app_name", "my%20app"},
                                      {"idp_host", "idp.example"},  {"idp_port", "8443"},
                                      {"password", "pw"},           {"preferred_role", "arn:aws:iam::1:role/R"},
                                      {"ssl_insecure", "1"},        {"user", "alice"}};
    EXPECT_EQ(expected, dynamic_cast<IAMPluginCredentialsProvider&>(*okta).GetArgumentsMap());

    settings.m_pluginName = "Ping";
    // With this switch on, the database user and the auto-create flag are passed too, the flag as
    // "1". A missing key makes at() throw, which fails the test.
    settings.m_useDbSettings = true;
    const auto ping = IAMFactory::CreateCredentialsProvider(settings, nullptr);
    const IAMArgumentsMap& args = dynamic_cast<IAMPluginCredentialsProvider&>(*ping).GetArgumentsMap();
    EXPECT_EQ("urn%3Ap", args.at("partner_spid"));
    EXPECT_EQ("dbu", args.at("dbuser"));
    EXPECT_EQ("1", args.at("autocreate"));
}

TEST(IAMFactoryKindsTest, TheExternalPluginFailsAtTheFirstRequest)
{
    // An unknown name is no error while the provider is built; the failure waits until credentials
    // are requested.
    const auto provider = IAMFactory::CreateCredentialsProvider(PluginSettings("Custom"), nullptr);
    EXPECT_EQ("Failed to retrieve SAML assertion. Please verify the connection settings.",
              IamTest::ConnectionErrorText([&] { provider->GetAWSCredentials(); }));
}
