// The connection setting readers: sources, aliases, fallbacks, typed values, credentials, proxy and the settings log.
#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupportTestSupport.h"
#include "fakes/DriverSupport/SelfCopy.h"
#include "fakes/DriverSupport/TestCipher.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Orlek::DriverSupport;
using namespace DriverSupportTest;
using Orlek::Fake::RecordingLogger;
using Orlek::Support::orlek_wstring;

namespace
{

// Runs the static readers of DSConnectionUtils over a settings map held in memory and checks the
// returned flag, the output value, the error thrown and the lines logged. Each fixture test starts
// with an empty map, a fresh recording logger and properties without aliases, while the constants
// here supply the key names for credentials and proxy. The last two tests form a pair: one writes
// a driver-wide ini file and starts a copy of this program, and the other does the reading inside
// that copy.
const DSEncryptionProperties ENCRYPTION("", "_", "_", nullptr, nullptr, 1, false);
// Takes ENCRYPTION as an argument, as PROXY does. Namespace-scope objects in one source file are
// initialized in the order they are written, so ENCRYPTION has to stay above both.
const DSUidPwdProperties UID_PWD(ENCRYPTION, L"UID", L"PWD", L"EncryptedPWD", true, L"", nullptr);
const DSHttpProxyProperties PROXY(ENCRYPTION, L"UseProxy", L"ProxyHost", L"ProxyPort", L"ProxyUID", L"ProxyPWD",
                                  L"ProxyEncryptedPWD", false, false);

class SettingReadersTest : public ::testing::Test
{
protected:
    // The tests below show what the arguments switch: the first adds the driver-wide section as a
    // source, the second puts it ahead of the connection settings, the third holds the aliases,
    // and the last lets conversion errors out instead of logging them.
    SettingReadersTest() : m_properties(false, false, DSSettingAliases(), false) {}

    // Overwrites the value when the same key is set again, which the loops below rely on.
    void Set(const std::string& in_key, const std::string& in_value) { m_settings[W(in_key)] = W(in_value); }

    DSConnectionUtils::Settings m_settings;
    DSConnectionSettingProperties m_properties;
    RecordingLogger m_log;
};

}  // namespace

TEST_F(SettingReadersTest, BooleansAreTrueOnlyForOneOrTrue)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Only "1" and "true" in upper or lower case give true. The " 1" row shows that the text is
    // not trimmed, and the empty and unknown texts count as false rather than as errors.
    const Case cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"yes", false},
                          {"0", false},   {"", false},    {" 1", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Set("Flag", c.text);
        // Starts as the opposite of the expected result, so a reader that never writes the value
        // fails the row. The key is stored as "Flag" and read as "flag", which also covers the
        // lookup ignoring case.
        bool value = !c.expected;
        EXPECT_TRUE(DSConnectionUtils::ReadBooleanSetting(L"flag", m_settings, value, false, &m_log, m_properties));
        EXPECT_EQ(c.expected, value);
    }
    // The return value says whether the setting was found, not what it holds. An absent key gives
    // false and leaves the caller's default alone.
    bool untouched = true;
    EXPECT_FALSE(DSConnectionUtils::ReadBooleanSetting(L"Absent", m_settings, untouched, false, &m_log, m_properties));
    EXPECT_TRUE(untouched);
}

TEST_F(SettingReadersTest, PortsAreZeroTo65535)
{
    struct Case
    {
        const char* text;
        const char* throwIfInvalid;
        bool valid;
        std::uint16_t expected;
    };
    // A null throwIfInvalid leaves ThrowIfInvalidPort unset. The invalid rows expect 7, the value
    // the port had before the call; a plain narrowing of 70000 to 16 bits would give 4464 instead.
    const Case cases[] = {
        {"443", nullptr, true, 443},   {"+443", nullptr, true, 443}, {"0", nullptr, true, 0},
        {"65535", nullptr, true, 65535}, {"70000", "0", false, 7},   {"-1", "false", false, 7},
        {"http", "0", false, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Without this, a ThrowIfInvalidPort set by one row would still apply to the rows after
        // it.
        m_settings.clear();
        Set("Port", c.text);
        if (nullptr != c.throwIfInvalid)
        {
            Set("ThrowIfInvalidPort", c.throwIfInvalid);
        }
        std::uint16_t port = 7;
        EXPECT_EQ(c.valid, DSConnectionUtils::ReadPort(m_settings, port, false, &m_log, m_properties, L"Port"));
        EXPECT_EQ(c.expected, port);
    }
    // The logger is not emptied between rows, so this proves that at least one invalid row logged
    // the message, not that each of them did.
    EXPECT_TRUE(m_log.Contains("Invalid value specified for Port. Using default value instead.")) << m_log.Dump();
}

TEST_F(SettingReadersTest, AnInvalidPortFailsUnlessToldOtherwise)
{
    // The same three texts as in the test above, now without ThrowIfInvalidPort in the settings:
    // the default is to throw.
    for (const char* text : {"70000", "-1", "http"})
    {
        SCOPED_TRACE(text);
        m_settings.clear();
        Set("ProxyPort", text);
        std::uint16_t port = 7;
        ExpectError([&] { DSConnectionUtils::ReadPort(m_settings, port, false, &m_log, m_properties, L"ProxyPort"); },
                    "DSInvalidPortError", "HY000", 110, {"ProxyPort"});
        // The output must keep its old value when the reader throws, so a caller that catches the
        // error still has its default.
        EXPECT_EQ(7, port);
    }
}

TEST_F(SettingReadersTest, RequiredKeyMissingEverywhereIsNamedEvenWithAFallback)
{
    orlek_wstring value;
    // With neither key present the error names the main key, AwsRegion, and not the fallback
    // Region.
    ExpectError([&] { DSConnectionUtils::ReadSetting(L"AwsRegion", m_settings, value, &m_log, true, m_properties,
                                                     L"Region"); },
                "DSIReqSettingNotFound", "28000", 2, {"AwsRegion"});
    Set("Region", "eu-west-1");
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"AwsRegion", m_settings, value, &m_log, true, m_properties, L"Region"));
    EXPECT_EQ("eu-west-1", Utf8(value));
    // Both keys are now present and the main one wins, even though it is stored in another case.
    Set("awsregion", "us-east-2");
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"AwsRegion", m_settings, value, &m_log, true, m_properties, L"Region"));
    EXPECT_EQ("us-east-2", Utf8(value));
}

TEST_F(SettingReadersTest, AliasesAreTriedInOrderForTheExactSpelling)
{
    // The aliases of a setting form an ordered list, and the first one found in the settings
    // supplies the value.
    const DSConnectionSettingProperties withAliases(
        false, false, DSSettingAliases{{W("MaxCatalogNameLen"), {W("MaxCatalogNameLength"), W("CatLen")}}}, false);
    // Matches the second alias, CatLen, apart from case. It is there to lose: "128" from the first
    // alias must be returned, not "5".
    Set("catlen", "5");
    Set("MaxCatalogNameLength", "128");
    orlek_wstring value;
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"MaxCatalogNameLen", m_settings, value, &m_log, false, withAliases));
    EXPECT_EQ("128", Utf8(value));
    EXPECT_TRUE(m_log.Contains("Successfully read alias MaxCatalogNameLength of MaxCatalogNameLen from connection "
                               "string/DSN."))
        << m_log.Dump();
    // The alias table is searched for the exact spelling of the requested name, so the lower-case
    // name finds no aliases, although keys in the settings are matched in any case.
    EXPECT_FALSE(DSConnectionUtils::ReadSetting(L"maxcatalognamelen", m_settings, value, &m_log, false, withAliases));
    EXPECT_TRUE(m_log.Contains("No alias available for maxcatalognamelen.")) << m_log.Dump();
}

TEST_F(SettingReadersTest, InvalidIntegersWarnOrPassTheErrorOn)
{
    ScopedFakeDriver driver;
    // Trailing text makes the whole value invalid. It is not read as 12, so rows must keep 10.
    Set("Rows", "12x");
    std::int32_t rows = 10;
    EXPECT_FALSE(DSConnectionUtils::ReadInt32Setting(L"Rows", m_settings, rows, false, &m_log, m_properties));
    EXPECT_EQ(10, rows);
    const std::vector<std::string> warnings = m_log.Texts(Orlek::Support::LOG_WARNING);
    ASSERT_EQ(1u, warnings.size()) << m_log.Dump();
    EXPECT_EQ(0u, warnings[0].find("Error occurred while reading setting Rows. Error: ")) << warnings[0];
    // The prefix is fixed but the error text after it is not; this only requires that some text
    // follows.
    EXPECT_LT(std::string("Error occurred while reading setting Rows. Error: ").size(), warnings[0].size());

    // The last argument is now true, so the same bad value leaves the reader as an ErrorException
    // instead of a warning and a false result.
    const DSConnectionSettingProperties rethrow(false, false, DSSettingAliases(), true);
    EXPECT_THROW(DSConnectionUtils::ReadInt32Setting(L"Rows", m_settings, rows, false, &m_log, rethrow),
                 Orlek::Support::ErrorException);

    std::uint32_t count = 3;
    // A negative number must be refused, not wrapped: as an unsigned 32-bit value, -5 would become
    // 4294967291.
    Set("Count", "-5");
    EXPECT_FALSE(DSConnectionUtils::ReadUInt32Setting(L"Count", m_settings, count, false, &m_log, m_properties));
    EXPECT_EQ(3u, count);
    Set("Count", "+42");
    EXPECT_TRUE(DSConnectionUtils::ReadUInt32Setting(L"Count", m_settings, count, false, &m_log, m_properties));
    EXPECT_EQ(42u, count);
}

TEST_F(SettingReadersTest, ClearPasswordWinsOverAnEncryptedOne)
{
    Set("UID", "alice");
    Set("PWD", "clear");
    // This text cannot be decoded as hex, so a successful read shows that the password came from
    // PWD.
    Set("EncryptedPWD", "not hex at all");
    DSUidPwdSettings credentials;
    DSConnectionUtils::ReadUidPwdConnectionSettings(m_settings, credentials, &m_log, UID_PWD, m_properties);
    EXPECT_EQ("alice", credentials.m_user);
    EXPECT_EQ("clear", credentials.m_password);

    // The clear password has to go first, since it would win over the encrypted one again.
    m_settings.erase(W("PWD"));
    Set("EncryptedPWD", Orlek::Fake::EncryptedPasswordHex("from-cipher"));
    DSConnectionUtils::ReadUidPwdConnectionSettings(m_settings, credentials, &m_log, UID_PWD, m_properties);
    EXPECT_EQ("from-cipher", credentials.m_password);

    // With both forms gone the error names PWD, the clear key, and not EncryptedPWD.
    m_settings.erase(W("EncryptedPWD"));
    ExpectError([&] { DSConnectionUtils::ReadUidPwdConnectionSettings(m_settings, credentials, &m_log, UID_PWD,
                                                                      m_properties); },
                "DSIReqSettingNotFound", "28000", 2, {"PWD"});
}

TEST_F(SettingReadersTest, AFallbackKeySetGivesUserAndPassword)
{
    const DSUidPwdProperties fallback(ENCRYPTION, L"UID", L"PWD", L"EncryptedPWD", true, L"", nullptr);
    // The prefix "Idp" is put before the key names, so this set looks for IdpPWD before it turns
    // to the fallback. It is given the address of fallback, which is declared first and therefore
    // outlives it.
    const DSUidPwdProperties own(ENCRYPTION, L"UID", L"PWD", L"EncryptedPWD", true, L"Idp", &fallback);
    // Only keys without the prefix exist at this point, so both user and password must come
    // through the fallback set.
    Set("UID", "bob");
    Set("EncryptedPWD", Orlek::Fake::EncryptedPasswordHex("shared"));
    DSUidPwdSettings credentials;
    DSConnectionUtils::ReadUidPwdConnectionSettings(m_settings, credentials, &m_log, own, m_properties);
    EXPECT_EQ("bob", credentials.m_user);
    EXPECT_EQ("shared", credentials.m_password);

    // A password under the prefixed key beats the encrypted one of the fallback set, which is
    // still present.
    Set("IdpPWD", "own-clear");
    DSConnectionUtils::ReadUidPwdConnectionSettings(m_settings, credentials, &m_log, own, m_properties);
    EXPECT_EQ("own-clear", credentials.m_password);
}

TEST_F(SettingReadersTest, ProxyIsReadOnlyWhenTurnedOn)
{
    DSHttpProxySettings proxy;
    // A recognizable port that must survive the first read: while UseProxy is absent, the reader
    // leaves it alone.
    proxy.m_port = 3128;
    DSConnectionUtils::ReadHttpProxySettings(proxy, m_settings, &m_log, PROXY, m_properties);
    EXPECT_FALSE(proxy.m_useProxy);
    EXPECT_EQ(3128, proxy.m_port);

    // Turning the proxy on makes the host required, so the same call that passed above now throws
    // and names ProxyHost.
    Set("UseProxy", "1");
    ExpectError([&] { DSConnectionUtils::ReadHttpProxySettings(proxy, m_settings, &m_log, PROXY, m_properties); },
                "DSIReqSettingNotFound", "28000", 2, {"ProxyHost"});
    Set("ProxyHost", "proxy.local");
    Set("ProxyPort", "8080");
    Set("ProxyUID", "pu");
    // ProxyPWD is not set, so the proxy password has to come from decrypting this value.
    Set("ProxyEncryptedPWD", Orlek::Fake::EncryptedPasswordHex("proxy-secret"));
    DSConnectionUtils::ReadHttpProxySettings(proxy, m_settings, &m_log, PROXY, m_properties);
    EXPECT_TRUE(proxy.m_useProxy);
    EXPECT_EQ("proxy.local", proxy.m_host);
    EXPECT_EQ(8080, proxy.m_port);
    EXPECT_EQ("pu", proxy.m_credentials.m_user);
    EXPECT_EQ("proxy-secret", proxy.m_credentials.m_password);
    EXPECT_EQ(1, proxy.m_credentialsIndicator);
}

TEST_F(SettingReadersTest, MissingSettingsAreRequestedForPrompting)
{
    DSConnectionUtils::Requests requests;
    // The map is still empty. The calls add to the same requests object, so the checks below see
    // the combined result.
    DSConnectionUtils::VerifyRequiredSetting(L"AwsRegion", m_settings, requests, &m_log, m_properties);
    DSConnectionUtils::UpdateUidPwdConnectionSettings(m_settings, requests, UID_PWD, &m_log, m_properties);
    DSConnectionUtils::UpdateHttpProxyConnectionSettings(m_settings, requests, &m_log, PROXY, m_properties);
    EXPECT_TRUE(requests.count(W("AwsRegion")));
    EXPECT_TRUE(requests.count(W("UID")));
    EXPECT_TRUE(requests.count(W("PWD")));
    EXPECT_TRUE(requests.count(W("UseProxy")));
    // The proxy details are asked for only once UseProxy is on; until then just the switch itself
    // is requested.
    EXPECT_FALSE(requests.count(W("ProxyHost")));

    // Empties the collection, so that the checks below can only be met by the second round of
    // calls.
    requests.DeleteClear();
    Set("Region", "x");
    Set("EncryptedPWD", "abcd");
    Set("UseProxy", "true");
    DSConnectionUtils::VerifyRequiredSetting(L"AwsRegion", m_settings, requests, &m_log, m_properties, L"Region");
    DSConnectionUtils::UpdateUidPwdConnectionSettings(m_settings, requests, UID_PWD, &m_log, m_properties);
    DSConnectionUtils::UpdateHttpProxyConnectionSettings(m_settings, requests, &m_log, PROXY, m_properties);
    EXPECT_TRUE(requests.count(W("ProxyHost")));
    EXPECT_TRUE(requests.count(W("ProxyPort")));
    // Setting EncryptedPWD does not keep PWD from being requested.
    EXPECT_TRUE(requests.count(W("PWD")));
}

TEST_F(SettingReadersTest, SettingsLogMasksTheSensitiveKeys)
{
    Set("UID", "alice");
    Set("pwd", "secret");
    Set("EncryptedPWD", "abcd");
    DSConnectionUtils::LogConnectionSettings(&m_log, m_settings, nullptr, orlek_wstring::CASE_INSENSITIVE_DEFAULT);
    const std::vector<std::string> lines = m_log.Texts(Orlek::Support::LOG_DEBUG);
    // Three settings and one line for the OpenSSL version make four.
    ASSERT_EQ(4u, lines.size()) << m_log.Dump();
    // The lines come out in key order without regard to case: EncryptedPWD, pwd, UID. An order by
    // character code would put the lower-case pwd last. The mask has a fixed text that does not
    // show the length of the password.
    EXPECT_EQ("EncryptedPWD: abcd", lines[0]);
    EXPECT_EQ("pwd: *****", lines[1]);
    EXPECT_EQ("UID: alice", lines[2]);
    EXPECT_EQ(0u, lines[3].find("OpenSSL Version: OpenSSL 3")) << lines[3];

    // The settings are logged at debug level, so a logger set to info must receive nothing at all.
    RecordingLogger quiet(Orlek::Support::LOG_INFO);
    DSConnectionUtils::LogConnectionSettings(&quiet, m_settings, nullptr, orlek_wstring::CASE_INSENSITIVE_DEFAULT);
    EXPECT_TRUE(quiet.m_lines.empty());
}

TEST_F(SettingReadersTest, SensitiveKeysTakeTheirAliasesAlong)
{
    // The table spells the key "pwd" while the list below holds "PWD". WithAliases matches them
    // under the case rule passed in, unlike the exact lookup in ReadSetting.
    const DSConnectionSettingProperties aliased(
        false, false, {{W("pwd"), {W("Secret"), W("Passphrase")}}, {W("Region"), {W("AwsRegion")}}}, false);
    const std::vector<std::string> keys =
        DSConnectionUtils::WithAliases({"PWD", "Token"}, aliased, orlek_wstring::CASE_INSENSITIVE_DEFAULT);
    // The given keys come first in their own order, followed by the aliases in table order. Token
    // has none, and AwsRegion stays out because Region is not among the given keys.
    EXPECT_EQ((std::vector<std::string>{"PWD", "Token", "Secret", "Passphrase"}), keys);
    for (const char* key : {"PWD", "pwd", "TOKEN", "secret", "PASSPHRASE"})
    {
        EXPECT_TRUE(DSConnectionUtils::IsSensitiveKey(W(key), keys, orlek_wstring::CASE_INSENSITIVE_DEFAULT))
            << key;
    }
    // Whole keys are compared, so PWD2 does not match PWD, and an empty key matches nothing.
    for (const char* key : {"Region", "AwsRegion", "PWD2", ""})
    {
        EXPECT_FALSE(DSConnectionUtils::IsSensitiveKey(W(key), keys, orlek_wstring::CASE_INSENSITIVE_DEFAULT))
            << key;
    }
}

// The driver-wide section is read once per process: its cases run in a copy of this program.
TEST(DriverWideSettingsTest, SectionIsASourceInThePolicysOrder)
{
    Orlek::DSI::Fake::TemporaryFolder folder;
    // EmptyWide is present without a value, to tell an empty setting from a missing one. Both is
    // also set by the scenario itself, so the two sources compete for it.
    folder.WriteFile("orlek.diveroodbc.ini", "[Driver]\nBoth=wide\nOnlyWide=w\nEmptyWide=\n");
    std::string output;
    // The filter selects just the scenario test, and the first variable keeps it from skipping
    // itself in the copy.
    const int status = Orlek::Fake::RunSelfCopy(folder.GetPath(), "DriverWideScenario.*",
                                                {"DS_DRIVER_WIDE_SCENARIO=1", "ORLEK_DIVERO_ODBC_INI="}, output);
    EXPECT_EQ(0, status) << output;
    // A skipped test also ends with status 0, so the status alone would not prove that the
    // scenario ran. A second test under DriverWideScenario would change this text to "2 tests" and
    // fail the check.
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

TEST(DriverWideScenario, Sources)
{
    // In an ordinary run the variable is not set and the test steps aside.
    if (nullptr == std::getenv("DS_DRIVER_WIDE_SCENARIO"))
    {
        GTEST_SKIP() << "runs in a copy of the program";
    }
    SetDiveroProductInfo();
    DSConnectionUtils::Settings settings;
    settings[W("Both")] = W("connection");
    RecordingLogger log;
    // These differ only in the first two flags: section ignored, section used after the connection
    // settings, and section used before them. Both therefore reads as "connection" with wide and
    // as "wide" with wideFirst.
    const DSConnectionSettingProperties off(false, false, DSSettingAliases(), false);
    const DSConnectionSettingProperties wide(true, false, DSSettingAliases(), false);
    const DSConnectionSettingProperties wideFirst(true, true, DSSettingAliases(), false);
    orlek_wstring value;
    EXPECT_FALSE(DSConnectionUtils::ReadSetting(L"OnlyWide", settings, value, &log, false, off));
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"onlywide", settings, value, &log, false, wide));
    EXPECT_EQ("w", Utf8(value));
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"Both", settings, value, &log, false, wide));
    EXPECT_EQ("connection", Utf8(value));
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"Both", settings, value, &log, false, wideFirst));
    EXPECT_EQ("wide", Utf8(value));
    // An empty value in the section counts as found: the call returns true and replaces the "wide"
    // left from the read before.
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(L"EmptyWide", settings, value, &log, false, wide));
    EXPECT_EQ("", Utf8(value));

    DSConnectionUtils::Requests requests;
    DSConnectionUtils::VerifyRequiredSetting(L"OnlyWide", settings, requests, &log, wide);
    DSConnectionUtils::VerifyRequiredSetting(L"Missing", settings, requests, &log, wide);
    // These have to be assertions that stop the test, since the lines below dereference the result
    // of find.
    ASSERT_TRUE(requests.count(W("OnlyWide")));
    ASSERT_TRUE(requests.count(W("Missing")));
    // A setting the driver-wide section already supplies is still requested, but as optional; one
    // found nowhere is required.
    EXPECT_FALSE(requests.find(W("OnlyWide"))->second->IsRequired());
    EXPECT_TRUE(requests.find(W("Missing"))->second->IsRequired());
}
