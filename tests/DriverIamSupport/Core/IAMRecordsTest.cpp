// The credential settings, credentials and configuration records that the providers read.
#include "DriverIamSupport/Core/DriverIamSettings.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Core/IAMCredentials.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;

TEST(IAMConfigurationTest, FreshConfigurationAnswersItsDefaults)
{
    // Declared const, so the getters have to supply the defaults without storing anything first.
    const IAMConfiguration configuration;
    EXPECT_EQ("ADFS", configuration.GetPluginName());
    EXPECT_EQ(0, configuration.GetIdpPort());
    EXPECT_EQ(0, configuration.GetHTTPSProxyPort());
    EXPECT_FALSE(configuration.GetSslInsecure());
    EXPECT_FALSE(configuration.GetUseProxyIdpAuth());
    EXPECT_FALSE(configuration.GetUsingHTTPSProxy());
    // The braced list deduces a single element type, so a getter added here has to return
    // std::string like the others.
    for (const std::string& text :
         {configuration.GetProfileName(), configuration.GetUser(), configuration.GetPassword(),
          configuration.GetIdpHost(), configuration.GetPreferredRole(), configuration.GetAppId(),
          configuration.GetAppName(), configuration.GetPartnerSpId(), configuration.GetCaFile(),
          configuration.GetHTTPSProxyHost(), configuration.GetHTTPSProxyUser(),
          configuration.GetHTTPSProxyPassword(), configuration.GetAccessId(), configuration.GetDbUser()})
    {
        EXPECT_EQ("", text);
    }
    // An unset setting is a null variant when read by key, although GetUser gives an empty string
    // for it; callers can tell unset from empty only through GetSetting.
    EXPECT_EQ(Orlek::Support::VARIANT_NULL, configuration.GetSetting("user").GetValueType());
}

TEST(IAMConfigurationTest, SettingsReadBackAsWritten)
{
    IAMConfiguration configuration;
    // Writing an empty plugin name doesn't blank it: the getter still answers the default, ADFS.
    configuration.SetPluginName("");
    EXPECT_EQ("ADFS", configuration.GetPluginName());
    configuration.SetPluginName("Okta");
    EXPECT_EQ("Okta", configuration.GetPluginName());
    configuration.SetIdpPort(443);
    EXPECT_EQ(443, configuration.GetIdpPort());
    // The bytes C3 BC are the UTF-8 form of one non-ASCII letter, which has to survive the round
    // trip. The hex escape ends at "r" because that is no hex digit; a letter from a to f there
    // would be read as part of it.
    configuration.SetUser("j\xC3\xBCrgen@example.com");
    EXPECT_EQ("j\xC3\xBCrgen@example.com", configuration.GetUser());
    configuration.SetSslInsecure(true);
    EXPECT_TRUE(configuration.GetSslInsecure());
    configuration.SetUsingHTTPSProxy(true);
    configuration.SetHTTPSProxyPort(3128);
    configuration.SetAutoCreate(true);
    configuration.SetDbGroups("g1,g2");

    // Copied after all the writes, so text, number and boolean settings are each shown to carry
    // over to the copy.
    const IAMConfiguration copy(configuration);
    EXPECT_EQ("Okta", copy.GetPluginName());
    EXPECT_EQ(3128, copy.GetHTTPSProxyPort());
    EXPECT_TRUE(copy.GetUsingHTTPSProxy());
    EXPECT_TRUE(copy.GetAutoCreate());
    EXPECT_EQ("g1,g2", copy.GetDbGroups());
}

// Credentials built from three strings carry no expiry, which reads back as the NeverExpires value
// rather than as zero or an empty date.
TEST(IAMCredentialsTest, KeysFromThreeStringsNeverExpire)
{
    IAMCredentials credentials("AKID", "secret", "token");
    const Aws::Auth::AWSCredentials aws = credentials.GetAWSCredentials();
    EXPECT_EQ("AKID", aws.GetAWSAccessKeyId());
    EXPECT_EQ("secret", aws.GetAWSSecretKey());
    EXPECT_EQ("token", aws.GetSessionToken());
    EXPECT_FALSE(aws.IsExpired());
    EXPECT_EQ(Aws::Auth::AWSCredentials::NeverExpires(), aws.GetExpiration());
    EXPECT_FALSE(credentials.GetAutoCreate());

    // Replaces the whole key set: the empty session token overwrites "token" instead of leaving
    // the old one. The expiry is 1000 ms after the 1970 epoch, long past, so the credentials count
    // as expired at once.
    credentials.SetAWSCredentials(Aws::Auth::AWSCredentials("A2", "S2", "", Aws::Utils::DateTime(int64_t(1000))));
    EXPECT_EQ("A2", credentials.GetAccessId());
    EXPECT_EQ("", credentials.GetSessionToken());
    EXPECT_TRUE(credentials.GetAWSCredentials().IsExpired());
}

// The defaults differ between the two records: the identity provider port starts at 443 here but
// at 0 in a fresh IAMConfiguration.
TEST(DriverIamSettingsTest, DefaultsLeaveTheDatabaseFieldsUnset)
{
    const DriverIamSettings settings("/opt/divero/cacerts.pem");
    EXPECT_EQ("/opt/divero/cacerts.pem", settings.m_caFile);
    EXPECT_EQ(443, settings.m_idpPort);
    EXPECT_EQ(IAM_AUTH_DEFAULT_CHAIN, settings.m_authType);
    EXPECT_EQ("", settings.m_dbUser);
    EXPECT_EQ("", settings.m_dbGroups);
    EXPECT_EQ("", settings.m_partnerSpId);
    EXPECT_FALSE(settings.m_useDbSettings);
    EXPECT_FALSE(settings.m_isAutoCreateDbUser);
    EXPECT_FALSE(settings.m_useProxy);
}
