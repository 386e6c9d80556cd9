// The grammar of the AWS shared configuration and credentials files as the profile provider reads them.
#include "DriverIamSupport/Core/IAMProfileConfigLoader.h"
#include "DriverIamSupport/IamTestSupport.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;

namespace
{

// Feeds short texts to IAMConfigFileProfileConfigLoader and compares the profiles it finds with
// the expected ones. Read writes the text to a file in the test's scratch directory, loads it and
// returns a copy of the profiles, since the loader ends with the call. The tests go from the
// grammar of single lines to the typed fields drawn from the pairs, then to a missing file and to
// profiles written and read back.
class ProfileFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = AwsTest::MakeScratchDirectory("profiles"); }
    void TearDown() override { AwsTest::RemoveScratchDirectory(m_dir); }

    IAMProfiles Read(const std::string& in_text)
    {
        AwsTest::WriteFile(m_dir + "/file", in_text);
        IAMConfigFileProfileConfigLoader loader(m_dir + "/file", false);
        // Constructing the loader reads nothing; profiles appear only with Load.
        EXPECT_EQ(!loader.GetProfiles().empty(), false);
        const bool loaded = loader.Load();
        // Load succeeds exactly when it found a profile, so a text without a usable section counts
        // as a failure.
        EXPECT_EQ(loaded, !loader.GetProfiles().empty());
        return loader.GetProfiles();
    }

    std::string m_dir;
};

}  // namespace

TEST_F(ProfileFileTest, SectionsAndPairsFollowTheLineGrammar)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::map<std::string, std::map<std::string, std::string>> expected;
    };
    // A line is split at "=" and empty pieces are dropped: "token=abc==" leaves two pieces and is
    // a pair, "a=b=c" leaves three and "key =" one, so both are skipped. Keys are lower-cased and
    // blanks around keys and values removed. "profile " with a single blank is cut out wherever it
    // stands in a header, which turns "myprofile x" into "myx" and leaves one blank in " dev". An
    // empty header "[]" does not close the section before it, so a=1 still belongs to s.
    const Case cases[] = {
        {"a section without pairs is dropped", "[a]\n[b]\nkey=v\n", {{"b", {{"key", "v"}}}}},
        {"profile prefix and spaces", "[profile dev]\n Region = eu-west-1 \n", {{"dev", {{"region", "eu-west-1"}}}}},
        {"prefix inside a name", "[myprofile x]\nk=v\n", {{"myx", {{"k", "v"}}}}},
        {"two blanks keep one", "[profile  dev]\nk=v\n", {{" dev", {{"k", "v"}}}}},
        {"trailing = are empty pieces", "[t]\ntoken=abc==\n", {{"t", {{"token", "abc"}}}}},
        {"an inner = voids the line", "[t]\na=b=c\nkey =\nx=1\n", {{"t", {{"x", "1"}}}}},
        {"lines before the first header", "k=v\n[s]\nk2=v2\n", {{"s", {{"k2", "v2"}}}}},
        {"short lines are skipped", "[s]\n[]\nk=\na=1\n", {{"s", {{"a", "1"}}}}},
        {"carriage returns", "[s]\r\nk=v\r\n", {{"s", {{"k", "v"}}}}},
        {"a later section replaces an earlier one whole", "[s]\na=1\nb=2\n[s]\nc=3\n", {{"s", {{"c", "3"}}}}},
        {"a closing bracket first names what follows the opening one",
         "[s]\nk=v\n]odd[x\nk2=v2\n",
         {{"s", {{"k", "v"}}}, {"x", {{"k2", "v2"}}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const IAMProfiles profiles = Read(c.text);
        // Reduced to names and raw pairs, so the typed fields play no part in this comparison.
        std::map<std::string, std::map<std::string, std::string>> pairs;
        for (const auto& profile : profiles)
        {
            EXPECT_EQ(profile.first, profile.second.m_name);
            pairs[profile.first] = profile.second.m_allPairs;
        }
        EXPECT_EQ(c.expected, pairs);
    }
}

TEST_F(ProfileFileTest, KeysRoleAndRegionAreReadInAnyCase)
{
    const IAMProfiles profiles =
        Read("[k]\nAWS_Access_Key_ID=AK\naws_secret_access_key=SK\naws_session_token=ST\nregion=r\n"
             "[role]\nrole_arn=arn:aws:iam::1:role/x\nsource_profile=k\n");
    const IAMProfile& keys = profiles.at("k");
    EXPECT_EQ(Aws::Auth::AWSCredentials("AK", "SK", "ST"), keys.m_credentials);
    EXPECT_EQ("r", keys.m_region);
    const IAMProfile& role = profiles.at("role");
    // A role profile without keys holds empty credentials that never expire, so the lack of keys
    // shows in IsEmpty and not in the expiration.
    EXPECT_TRUE(role.m_credentials.IsEmpty());
    EXPECT_EQ(Aws::Auth::AWSCredentials::NeverExpires(), role.m_credentials.GetExpiration());
    EXPECT_EQ("arn:aws:iam::1:role/x", role.m_roleArn);
    EXPECT_EQ("k", role.m_sourceProfile);
}

TEST_F(ProfileFileTest, AMissingFileHoldsNoProfiles)
{
    IAMConfigFileProfileConfigLoader loader(m_dir + "/absent", false);
    EXPECT_FALSE(loader.Load());
    EXPECT_TRUE(loader.GetProfiles().empty());
}

TEST_F(ProfileFileTest, WrittenProfilesReadBackTheSame)
{
    // The profile's own name is left unset; the section name comes from the map key passed to
    // Persist.
    IAMProfile profile;
    profile.m_credentials = Aws::Auth::AWSCredentials("AK", "SK");
    profile.m_region = "eu-west-1";
    profile.m_roleArn = "arn:aws:iam::1:role/x";
    IAMConfigFileProfileConfigLoader writer(m_dir + "/written", true);
    ASSERT_TRUE(writer.Persist({{"dev", profile}}));
    // No line is written for the empty session token, and a blank line closes the section.
    EXPECT_EQ("[profile dev]\naws_access_key_id=AK\naws_secret_access_key=SK\nregion=eu-west-1\n"
              "role_arn=arn:aws:iam::1:role/x\n\n",
              AwsTest::ReadFile(m_dir + "/written"));
    // A loader made with false still understands the "profile " prefix that the writer put in the
    // header.
    IAMConfigFileProfileConfigLoader reader(m_dir + "/written", false);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(profile.m_credentials, reader.GetProfiles().at("dev").m_credentials);
    EXPECT_EQ("arn:aws:iam::1:role/x", reader.GetProfiles().at("dev").m_roleArn);
    // Persist reports an unwritable path by its result and does not create the missing
    // directories.
    EXPECT_FALSE(IAMConfigFileProfileConfigLoader(m_dir + "/no/such/dir", true).Persist({{"dev", profile}}));
}
