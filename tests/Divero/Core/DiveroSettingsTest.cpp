// The Divero connection settings: defaults, the reading of every key and the keys requested when missing.
#include "DSI/DSIConnPropertyKey.h"
#include "Divero/Core/AOConnection.h"
#include "Divero/Core/AOKeySets.h"
#include "Divero/Core/AOSettingsReader.h"
#include "Divero/Core/DiveroSettings.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DriverSupport/TestCipher.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Orlek::Divero;
using Orlek::DriverSupport::DSConnectionSettingProperties;
using Orlek::DriverSupport::DSSettingAliases;
using Orlek::Fake::RecordingLogger;
using Orlek::Support::orlek_wstring;

namespace
{

// An ordered list instead of a map: Read applies the pairs in turn, so a later pair with the same
// key wins.
typedef std::vector<std::pair<std::string, std::string>> Keys;

// Compared with a std::string, so the match is on the text and not on the pointer. This lets it
// pass through Keys like a normal value.
const char ABSENT[] = "<absent>";

orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Orlek::Support::ENC_UTF8);
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

class DiveroSettingsTest : public ::testing::Test
{
protected:
    DiveroSettingsTest() : m_properties(false, false, DSSettingAliases(), false)
    {
        // The product info is set before the settings record is built; the default user agent
        // checked in the first test carries this same version.
        Orlek::DriverSupport::DSProductHelper::SetProductInfo(
            L"DiveroODBC.did", L"Orlek Divero ODBC Driver", L"1.1.0.0001", "Orlek Divero ODBC Driver",
            L"_DIVERO_ODBC_INI", L".diveroodbc.ini", L"Orlek");
        m_settings.reset(new DiveroSettings(&m_driverLog));
    }

    // Reads the keys on top of the current settings, with a region and static keys
    // unless they are given; the value ABSENT leaves a key out.
    void Read(const Keys& in_keys, Orlek::DSI::IConnection* in_connection = nullptr)
    {
        // Starts with a complete static-key login, so a test names just the keys it is about.
        // Leaving out a default takes an explicit ABSENT, since an empty value would still count
        // as a key that is present.
        Orlek::DSI::DSIConnSettingRequestMap settings;
        settings[W("AwsRegion")] = W("us-east-1");
        settings[W("UID")] = W("AKID");
        settings[W("PWD")] = W("secret");
        for (const auto& key : in_keys)
        {
            if (ABSENT == key.second)
            {
                settings.erase(W(key.first));
            }
            else
            {
                settings[W(key.first)] = W(key.second);
            }
        }
        // The record isn't reset first, so a value from an earlier Read stays unless this one
        // replaces it. Several tests rely on that, and those that need defaults build a new record
        // beforehand. The reader logs to m_log, not to the log the record was built with.
        ReadDiveroSettings(settings, m_properties, in_connection, &m_log, *m_settings);
    }

    // Runs a read expected to fail and returns the message key and first parameter.
    std::string Failure(const Keys& in_keys)
    {
        // What the reader stored before it threw stays in m_settings, which lets a test check how
        // far a failed read got. The result joins the key and the first parameter with a space,
        // such as "DSIReqSettingNotFound UID".
        try
        {
            Read(in_keys);
        }
        catch (const Orlek::Support::ErrorException& e)
        {
            const std::string parameter = e.GetMessageParams().empty() ? "" : Utf8(e.GetMessageParams()[0]);
            return Utf8(e.GetMessageKeyOrText()) + " " + parameter;
        }
        return "no error";
    }

    DSConnectionSettingProperties m_properties;
    // The log handed to the record's constructor, kept apart from m_log so that warnings from a
    // read can be counted alone. Both logs are declared before m_settings, which holds a pointer
    // to this one, and so outlive it.
    RecordingLogger m_driverLog;
    RecordingLogger m_log;
    std::unique_ptr<DiveroSettings> m_settings;
};

// The same values that Read fills in by default, so passing them states the credentials openly
// without changing the outcome.
const Keys STATIC_KEYS = {{"UID", "AKID"}, {"PWD", "secret"}};

// Takes the first list by value and appends to the copy, which leaves shared lists such as
// STATIC_KEYS untouched. Appended pairs come last and so override earlier ones when Read applies
// them.
Keys With(Keys in_keys, const Keys& in_more)
{
    in_keys.insert(in_keys.end(), in_more.begin(), in_more.end());
    return in_keys;
}

}  // namespace

TEST_F(DiveroSettingsTest, DefaultsOfAFreshRecord)
{
    // No key has been read at this point, so these values come from the constructor alone.
    const DiveroSettings& s = *m_settings;
    EXPECT_EQ("AwsDataCatalog", s.m_catalog);
    EXPECT_EQ("default", s.m_schema);
    EXPECT_EQ("444", s.m_streamingClientPort);
    EXPECT_EQ(10000, s.m_rowsToFetchPerBlock);
    EXPECT_EQ(20000, s.m_streamQueueSize);
    EXPECT_EQ("OrlekDiveroODBCDriver/1.1.0.0001-preview", s.m_userAgent);
    EXPECT_EQ(AO_METADATA_PROXY_API, s.m_metadataRetrievalMethod);
    EXPECT_EQ("HTTP", s.m_proxyScheme);
    EXPECT_EQ(2u, s.m_resultSetBuffers);
    EXPECT_EQ(1800000u, s.m_maxPollInterval);
    EXPECT_EQ(5u, s.m_minPollInterval);
    // The pointer is the one passed to the constructor.
    EXPECT_EQ(&m_driverLog, s.m_log);
    // The file name is appended without a separator, so a separator has to come with the directory
    // path.
    EXPECT_EQ(Utf8(Orlek::DriverSupport::DSProductHelper::GetDirectoryPath()) + "cacerts.pem",
              s.m_iamSettings.m_caFile);
    EXPECT_TRUE(s.m_useResultsetStreaming && s.m_verifySsl && s.m_connectionTest && s.m_useMultipleBuffering);
    EXPECT_FALSE(s.m_isConnected || s.m_useStreamingFallback || s.m_isOdbc2Application);
}

TEST_F(DiveroSettingsTest, StaticKeysAreTheDefaultCredentialKind)
{
    // No AuthenticationType is given, so the static kind checked below is what the reader picks on
    // its own. UID and PWD become the access key and its secret.
    Read(With(STATIC_KEYS, {{"SessionToken", "tok"}}));
    // A reference into the record, which stays valid for the second Read because that updates the
    // record in place.
    const Orlek::DriverIamSupport::DriverIamSettings& iam = m_settings->m_iamSettings;
    EXPECT_EQ("us-east-1", m_settings->m_region);
    EXPECT_EQ(Orlek::DriverIamSupport::IAM_AUTH_STATIC_KEYS, iam.m_authType);
    EXPECT_EQ("AKID", iam.m_accessKeyId);
    EXPECT_EQ("secret", iam.m_secretAccessKey);
    EXPECT_EQ("tok", iam.m_sessionToken);

    // PWD has to be removed for this case, as Read supplies it by default. The encrypted value
    // then has to come back as the plain secret.
    Read({{"PWD", ABSENT}, {"EncryptedPWD", Orlek::Fake::EncryptedPasswordHex("from-cipher")}});
    EXPECT_EQ("from-cipher", iam.m_secretAccessKey);
}

TEST_F(DiveroSettingsTest, CredentialKinds)
{
    struct Case
    {
        const char* name;
        Keys keys;
        // Compared with m_authType after the read, also when the read fails.
        std::int32_t kind;
        // Null when the read must succeed.
        const char* failure;
    };
    // An unknown type such as "Nonsense" is treated as static keys, so it demands UID and PWD and
    // ends as kind 1. For okta and ADFS the kind is already 3 when the missing key is found, so
    // the kind is stored before the provider's own keys are checked. With no region it stays 0, so
    // the region is demanded before a kind is stored.
    const Case cases[] = {
        {"IAM Profile", {{"AuthenticationType", "iam profile"}, {"AwsProfile", "dev"}}, 2, nullptr},
        {"Instance Profile", {{"AuthenticationType", "Instance Profile"}}, 4, nullptr},
        {"Nonsense requires UID", {{"AuthenticationType", "Nonsense"}, {"UID", ABSENT}}, 1,
         "DSIReqSettingNotFound UID"},
        {"Nonsense requires PWD", {{"AuthenticationType", "Nonsense"}, {"PWD", ABSENT}}, 1,
         "DSIReqSettingNotFound PWD"},
        {"Nonsense is static keys", With(STATIC_KEYS, {{"AuthenticationType", "Nonsense"}}), 1, nullptr},
        {"okta without app_id", With(STATIC_KEYS, {{"AuthenticationType", "okta"}}), 3,
         "DSIReqSettingNotFound app_id"},
        {"ADFS without idp_host", With(STATIC_KEYS, {{"AuthenticationType", "ADFS"}}), 3,
         "DSIReqSettingNotFound idp_host"},
        {"missing region", {{"AwsRegion", ABSENT}}, 0, "DSIReqSettingNotFound AwsRegion"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new record per case, so that the kind stored by the previous case can't pass for this
        // one's.
        m_settings.reset(new DiveroSettings(&m_driverLog));
        if (nullptr == c.failure)
        {
            Read(c.keys);
        }
        else
        {
            EXPECT_EQ(c.failure, Failure(c.keys));
        }
        EXPECT_EQ(c.kind, m_settings->m_iamSettings.m_authType);
    }
}

TEST_F(DiveroSettingsTest, ARequiredRegionIsNamed)
{
    // Calls the reader directly with an empty map, because Read would supply a region. UID and PWD
    // are missing too, yet the region is the one reported.
    Orlek::DSI::DSIConnSettingRequestMap settings;
    try
    {
        ReadDiveroSettings(settings, m_properties, nullptr, &m_log, *m_settings);
        ADD_FAILURE() << "no exception";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ("DSIReqSettingNotFound", Utf8(e.GetMessageKeyOrText()));
        EXPECT_EQ(Orlek::Support::DIAG_INVALID_AUTH_SPEC, e.GetStateKey());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("AwsRegion", Utf8(e.GetMessageParams()[0]));
    }
}

TEST_F(DiveroSettingsTest, DefaultCredentialsDropTheKeysOfAnEarlierConnect)
{
    // One record goes through four reads, switching between static keys and the default chain.
    // Read still supplies UID and PWD when the type is "Default Credentials" or "default", so
    // their presence must not pull the kind back to static keys.
    Read(STATIC_KEYS);
    ASSERT_EQ(Orlek::DriverIamSupport::IAM_AUTH_STATIC_KEYS, m_settings->m_iamSettings.m_authType);
    Read({{"AuthenticationType", "Default Credentials"}});
    EXPECT_EQ(Orlek::DriverIamSupport::IAM_AUTH_DEFAULT_CHAIN, m_settings->m_iamSettings.m_authType);
    Read(STATIC_KEYS);
    Read({{"AuthenticationType", "default"}});
    EXPECT_EQ(Orlek::DriverIamSupport::IAM_AUTH_DEFAULT_CHAIN, m_settings->m_iamSettings.m_authType);
}

TEST_F(DiveroSettingsTest, IdentityProvidersReadTheirKeys)
{
    // For an identity provider, UID and PWD are the login at the provider, not an AWS key pair.
    // They land in m_idpUser and m_idpPassword, and m_accessKeyId stays empty.
    Read(With(STATIC_KEYS, {{"AuthenticationType", "Okta"}, {"app_id", "0oa1"}, {"app_name", "divero"},
                            {"idp_host", "idp.example.com"}, {"preferred_role", "arn:role"}, {"ssl_insecure", "1"}}));
    const Orlek::DriverIamSupport::DriverIamSettings& iam = m_settings->m_iamSettings;
    EXPECT_EQ(Orlek::DriverIamSupport::IAM_AUTH_PLUGIN, iam.m_authType);
    EXPECT_EQ("Okta", iam.m_pluginName);
    EXPECT_EQ("AKID", iam.m_idpUser);
    EXPECT_EQ("secret", iam.m_idpPassword);
    EXPECT_EQ("0oa1", iam.m_appId);
    EXPECT_EQ("divero", iam.m_appName);
    EXPECT_EQ("idp.example.com", iam.m_idpHost);
    // No idp_port was given, so this is the default; the second read below replaces it with 8443.
    EXPECT_EQ(443, iam.m_idpPort);
    EXPECT_EQ("arn:role", iam.m_preferredRole);
    EXPECT_TRUE(iam.m_isSslInsecure);
    EXPECT_EQ("", iam.m_accessKeyId);

    // The type is matched without regard to case, and the plugin name is stored in the provider's
    // fixed spelling: "adfs" becomes "ADFS".
    Read(With(STATIC_KEYS, {{"AuthenticationType", "adfs"}, {"idp_host", "adfs.local"}, {"idp_port", "8443"}}));
    EXPECT_EQ("ADFS", iam.m_pluginName);
    EXPECT_EQ(8443, iam.m_idpPort);
}

TEST_F(DiveroSettingsTest, RowsPerBlockAndQueueSize)
{
    struct Case
    {
        const char* name;
        Keys keys;
        std::int32_t rows;
        std::int32_t queue;
        // Number of warnings expected in m_log for the read.
        std::size_t warnings;
    };
    // Without an explicit size the queue holds twice the rows per block, worked out after the rows
    // are raised to the minimum of 1: "-3" gives 1 row, a queue of 2 and one warning. Turning
    // streaming off lowers the default rows to 1000, hence 2000. The doubling is capped at the
    // largest 32-bit integer: 1073741824 doubled is 2147483648, one too many, so the queue gets
    // 2147483647. An explicit queue size is taken as it is.
    const Case cases[] = {
        {"streaming off", {{"UseResultsetStreaming", "0"}}, 1000, 2000, 0},
        {"zero rows", {{"RowsToFetchPerBlock", "0"}}, 1, 2, 1},
        {"negative rows", {{"RowsToFetchPerBlock", "-3"}}, 1, 2, 1},
        {"explicit queue", {{"RowsToFetchPerBlock", "50"}, {"StreamingResultQueueSize", "7"}}, 50, 7, 0},
        {"nothing given", {}, 10000, 20000, 0},
        {"the largest block", {{"RowsToFetchPerBlock", "2147483647"}}, 2147483647, 2147483647, 0},
        {"just over half the largest", {{"RowsToFetchPerBlock", "1073741824"}}, 1073741824, 2147483647, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_settings.reset(new DiveroSettings(&m_driverLog));
        // Warnings pile up in the shared log, so it is emptied to count those of this case alone.
        m_log.m_lines.clear();
        Read(c.keys);
        EXPECT_EQ(c.rows, m_settings->m_rowsToFetchPerBlock);
        EXPECT_EQ(c.queue, m_settings->m_streamQueueSize);
        const std::vector<std::string> warnings = m_log.Texts(Orlek::Support::LOG_WARNING);
        ASSERT_EQ(c.warnings, warnings.size()) << m_log.Dump();
    }
    // Runs the zero-rows case once more to check the wording, which names both the rejected value
    // and the one used instead.
    m_settings.reset(new DiveroSettings(&m_driverLog));
    m_log.m_lines.clear();
    Read({{"RowsToFetchPerBlock", "0"}});
    EXPECT_EQ(std::vector<std::string>{"Invalid value 0 specified for RowsToFetchPerBlock. Setting to allowed minimum "
                                       "value 1."},
              m_log.Texts(Orlek::Support::LOG_WARNING));
}

TEST_F(DiveroSettingsTest, OnlyAPlainNoTurnsCertificateCheckingOff)
{
    struct Case
    {
        const char* value;
        bool verify;
        // Whether a warning is expected. It separates values that clearly mean yes from values
        // that aren't understood and so leave checking on.
        bool warned;
    };
    // Surrounding blanks and letter case don't matter. After trimming, 0 and false turn checking
    // off, 1 and true keep it on silently, and other text keeps it on with a warning. That
    // includes words such as "no" and "off", and numbers such as "00" that equal zero but aren't
    // spelled as a plain 0. A key that is left out keeps checking on without a warning.
    const Case cases[] = {
        {"0", false, false},   {"false", false, false}, {"FALSE", false, false}, {" False\t", false, false},
        {" 0 ", false, false}, {"1", true, false},      {"1 ", true, false},     {"TRUE", true, false},
        {"yes", true, true},   {"on", true, true},      {"no", true, true},      {"off", true, true},
        {"2", true, true},     {"garbage", true, true}, {"", true, true},        {"   ", true, true},
        {"0x0", true, true},   {"00", true, true},      {"f", true, true},       {ABSENT, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("VerifySSL=\"") + c.value + "\"");
        m_settings.reset(new DiveroSettings(&m_driverLog));
        m_log.m_lines.clear();
        Read({{"VerifySSL", c.value}});
        EXPECT_EQ(c.verify, m_settings->m_verifySsl);
        const std::vector<std::string> warnings = m_log.Texts(Orlek::Support::LOG_WARNING);
        ASSERT_EQ(c.warned ? 1u : 0u, warnings.size()) << m_log.Dump();
        if (c.warned)
        {
            // The warning quotes the value as it was given, with its blanks, so "   " shows up
            // with all three of them.
            EXPECT_EQ(
                std::string("Invalid value \"") + c.value +
                    "\" specified for VerifySSL. Certificates are verified; only 0 or false turns that off.",
                warnings[0]);
        }
    }
    // An earlier connect's "0" does not outlive a value that is not a plain no.
    Read({{"VerifySSL", "0"}});
    // The first read turned checking off on the same record. An unclear value must turn it on
    // again instead of leaving the stored value alone.
    Read({{"VerifySSL", "nein"}});
    EXPECT_TRUE(m_settings->m_verifySsl);
}

TEST_F(DiveroSettingsTest, PollingAndGlueDetectionBounds)
{
    // Values below the allowed range are replaced instead of refused: an interval of 0 ends up as
    // 5, a multiplier of 1 as 2 and a retry count of -1 as 5. The scale factor of 3 is within
    // range and is kept.
    Read({{"MinQueryExecutionPollingInterval", "0"}, {"QueryExecutionPollingIntervalMultiplier", "1"},
          {"GlueDetectionMaxRetry", "-1"}, {"GlueDetectionScaleFactor", "3"}});
    EXPECT_EQ(5u, m_settings->m_minPollInterval);
    EXPECT_EQ(2u, m_settings->m_pollIntervalMultiplier);
    EXPECT_EQ(5, m_settings->m_glueDetectionMaxRetry);
    EXPECT_EQ(3, m_settings->m_glueDetectionScaleFactor);

    // Both intervals are valid by themselves but contradict each other. The minimum wins, so the
    // maximum of 100 is raised to 500. A multiplier of 0 is replaced by 2, as 1 was before.
    Read({{"MinQueryExecutionPollingInterval", "500"}, {"MaxQueryExecutionPollingInterval", "100"},
          {"QueryExecutionPollingIntervalMultiplier", "0"}});
    EXPECT_EQ(500u, m_settings->m_minPollInterval);
    EXPECT_EQ(500u, m_settings->m_maxPollInterval);
    EXPECT_EQ(2u, m_settings->m_pollIntervalMultiplier);
}

TEST_F(DiveroSettingsTest, EncryptionOptionAndKmsKey)
{
    Read({{"S3OutputEncOption", "sse_kms"}, {"S3OutputEncKMSKey", "key-1"}});
    EXPECT_EQ(AO_ENC_SSE_KMS, m_settings->m_encryptionOption);
    EXPECT_EQ("key-1", m_settings->m_kmsKey);
    // The key is taken along with SSE_KMS but ignored with SSE_S3, so "key-1" from the first read
    // is still stored.
    Read({{"S3OutputEncOption", "SSE_S3"}, {"S3OutputEncKMSKey", "key-2"}});
    EXPECT_EQ(AO_ENC_SSE_S3, m_settings->m_encryptionOption);
    EXPECT_EQ("key-1", m_settings->m_kmsKey);
    // An empty option is neither an error nor a reset; the option from the previous read stays.
    Read({{"S3OutputEncOption", ""}});
    EXPECT_EQ(AO_ENC_SSE_S3, m_settings->m_encryptionOption);
}

// The service's own hyphenated spellings count as the underscore ones; anything else is refused.
TEST_F(DiveroSettingsTest, EncryptionOptionSpellings)
{
    struct Case
    {
        const char* text;
        std::int32_t option;  // -1: refused
    };
    // Letter case is ignored, but blanks are not trimmed, so "SSE_S3 " is refused. The hyphen is
    // accepted just in the names the service itself writes that way, which is why "NOT-SET" fails
    // while "SSE-S3" passes.
    const Case cases[] = {
        {"NOT_SET", AO_ENC_NOT_SET},
        {"not_set", AO_ENC_NOT_SET},
        {"SSE_S3", AO_ENC_SSE_S3},
        {"SSE-S3", AO_ENC_SSE_S3},
        {"sse-s3", AO_ENC_SSE_S3},
        {"SSE_KMS", AO_ENC_SSE_KMS},
        {"SSE-KMS", AO_ENC_SSE_KMS},
        {"Cse-Kms", AO_ENC_CSE_KMS},
        {"CSE_KMS", AO_ENC_CSE_KMS},
        {"rot13", -1},
        {"NOT-SET", -1},
        {"SSE S3", -1},
        {"SSE_S3 ", -1},
        {"AES256", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Puts the option back to a known value on the shared record, so an accepted spelling has
        // to set it anew.
        Read({{"S3OutputEncOption", "NOT_SET"}});
        if (0 <= c.option)
        {
            Read({{"S3OutputEncOption", c.text}});
            EXPECT_EQ(c.option, m_settings->m_encryptionOption);
            continue;
        }
        // The error's parameter is the text as given, including a trailing blank.
        EXPECT_EQ(std::string("AOInvalidEncryptionOption ") + c.text,
                  Failure({{"S3OutputEncOption", c.text}}));
    }
}

TEST_F(DiveroSettingsTest, MetadataMethodTableTypesAndPort)
{
    // The list is trimmed as a whole, split at commas, and its parts are trimmed in turn. That
    // leaves "TABLE", an empty part, "VIEW" and another empty part; the empty ones are dropped, so
    // two types remain. The log line checked below shows the text after the outer trim only.
    Read({{"MetadataRetrievalMethod", "glue"}, {"TableTypesList", "  TABLE , ,VIEW ,  "},
          {"StreamingClientPort", "8443"}});
    EXPECT_EQ(AO_METADATA_GLUE, m_settings->m_metadataRetrievalMethod);
    ASSERT_EQ(2u, m_settings->m_tableTypes.size());
    EXPECT_EQ("TABLE", Utf8(m_settings->m_tableTypes[0]));
    EXPECT_EQ("VIEW", Utf8(m_settings->m_tableTypes[1]));
    EXPECT_EQ("8443", m_settings->m_streamingClientPort);
    EXPECT_TRUE(m_log.Contains("User defined custom table types list: [TABLE , ,VIEW ,]")) << m_log.Dump();

    // The three settings treat poor input differently: an unknown method keeps the earlier one, a
    // blank list clears the table types, and a port that isn't given keeps its earlier value.
    Read({{"MetadataRetrievalMethod", "Sometimes"}, {"TableTypesList", "   "}});
    EXPECT_EQ(AO_METADATA_GLUE, m_settings->m_metadataRetrievalMethod);
    EXPECT_TRUE(m_settings->m_tableTypes.empty());
    EXPECT_EQ("8443", m_settings->m_streamingClientPort);
    // 70000 is above 65535, the highest port number, and unlike an unknown method it makes the
    // read fail.
    EXPECT_EQ("DSInvalidPortError StreamingClientPort", Failure({{"StreamingClientPort", "70000"}}));
}

TEST_F(DiveroSettingsTest, ProxyIsCopiedIntoTheCredentialSettings)
{
    // The proxy details are checked on the credential settings, because fetching credentials may
    // need the same proxy. UseProxyForIdP is a switch of its own for calls to the identity
    // provider.
    Read({{"UseProxy", "1"}, {"ProxyHost", "proxy.local"}, {"ProxyPort", "3128"}, {"ProxyUID", "pu"},
          {"ProxyEncryptedPWD", Orlek::Fake::EncryptedPasswordHex("pp")}, {"ProxyScheme", "HTTPS"},
          {"UseProxyForIdP", "true"}});
    const Orlek::DriverIamSupport::DriverIamSettings& iam = m_settings->m_iamSettings;
    EXPECT_EQ("HTTPS", m_settings->m_proxyScheme);
    EXPECT_TRUE(iam.m_useProxy);
    EXPECT_EQ("proxy.local", iam.m_proxyHost);
    EXPECT_EQ(3128, iam.m_proxyPort);
    EXPECT_EQ("pu", iam.m_proxyUser);
    EXPECT_EQ("pp", iam.m_proxyPassword);
    EXPECT_TRUE(iam.m_isProxyUsingCredentials);
    EXPECT_TRUE(iam.m_useProxyForIdp);
    // The record still holds port 3128 from the read above, yet the read fails. With the proxy on,
    // the port has to be among the keys of the current read.
    EXPECT_EQ("DSIReqSettingNotFound ProxyPort", Failure({{"UseProxy", "1"}, {"ProxyHost", "proxy.local"}}));
}

TEST_F(DiveroSettingsTest, CatalogAndTimeoutMeetTheConnection)
{
    // The driver, environment and connection are each made from the one before, and the order of
    // declaration destroys them in reverse.
    Orlek::DSI::Fake::FakeDriver driver;
    std::unique_ptr<Orlek::DSI::IEnvironment> environment(driver.CreateEnvironment());
    std::unique_ptr<Orlek::DSI::IConnection> connection(environment->CreateConnection());
    // Set before the read because the reader takes its default timeout from here: with no
    // ConnectTimeout key, m_connectTimeout becomes 30. The key given in the second read takes
    // precedence and makes it 9.
    connection->SetProperty(Orlek::DSI::DSI_CONN_CONNECTION_TIMEOUT,
                            Orlek::Support::AttributeData::MakeNewUInt32AttributeData(30));

    // The default catalog's own spelling leaves the connection's catalog as it was.
    Read({{"Catalog", "AwsDataCatalog"}}, connection.get());
    const Orlek::Support::AttributeValue untouched =
        connection->GetProperty(Orlek::DSI::DSI_CONN_CURRENT_CATALOG);
    // A property that was left alone may be missing or hold an empty string, and both are
    // accepted.
    EXPECT_TRUE(untouched == nullptr || Utf8(*untouched->GetWStringValue()).empty());
    EXPECT_EQ(30, m_settings->m_connectTimeout);

    // Unlike most names here, the default catalog is compared with regard to case, so this
    // spelling counts as another catalog and is passed on to the connection as typed.
    Read({{"Catalog", "awsdatacatalog"}, {"ConnectTimeout", "9"}}, connection.get());
    ASSERT_NE(nullptr, connection->GetProperty(Orlek::DSI::DSI_CONN_CURRENT_CATALOG));
    EXPECT_EQ("awsdatacatalog",
              Utf8(*connection->GetProperty(Orlek::DSI::DSI_CONN_CURRENT_CATALOG)->GetWStringValue()));
    EXPECT_EQ(9, m_settings->m_connectTimeout);
}

TEST_F(DiveroSettingsTest, SettingsLogMasksEverySecret)
{
    // The map is filled directly, so the log shows just these nine keys and none of the defaults
    // that Read adds.
    Orlek::DSI::DSIConnSettingRequestMap settings;
    const Keys keys = {{"UID", "alice"},        {"PWD", "p1"},           {"EncryptedPWD", "abcd"},
                       {"ProxyUID", "pu"},      {"ProxyPWD", "p2"},      {"ProxyEncryptedPWD", "ef01"},
                       {"SessionToken", "tok"}, {"AwsRegion", "eu-1"},   {"ProxyHost", "http://pu:pp@proxy.local"}};
    for (const auto& key : keys)
    {
        settings[W(key.first)] = W(key.second);
    }
    Orlek::DriverSupport::DSConnectionUtils::LogConnectionSettings(
        &m_log, settings, &AO_SETTINGS_BLUR_IN_LOG(), orlek_wstring::CASE_INSENSITIVE_DEFAULT);
    const std::vector<std::string> lines = m_log.Texts(Orlek::Support::LOG_DEBUG);
    // Nine settings and a closing line with the OpenSSL version. The lines follow the map's order,
    // which ignores case; that is why ProxyUID comes before PWD.
    ASSERT_EQ(10u, lines.size()) << m_log.Dump();
    EXPECT_EQ("AwsRegion: eu-1", lines[0]);
    EXPECT_EQ("EncryptedPWD: *****", lines[1]);
    EXPECT_EQ("ProxyEncryptedPWD: *****", lines[2]);
    // The host isn't masked as a whole, since the address helps when tracing a connection problem.
    // Just the user and password before the '@' are replaced.
    EXPECT_EQ("ProxyHost: http://***@proxy.local", lines[3]);
    EXPECT_EQ("ProxyPWD: *****", lines[4]);
    EXPECT_EQ("ProxyUID: *****", lines[5]);
    EXPECT_EQ("PWD: *****", lines[6]);
    EXPECT_EQ("SessionToken: *****", lines[7]);
    EXPECT_EQ("UID: *****", lines[8]);
    // Only the start is compared, because the rest depends on the library in use.
    EXPECT_EQ(0u, lines[9].find("OpenSSL Version: "));
}

// Every settings line asks the connection which values to mask. A key the driver does not read may hold a
// secret's tail: a ';' in a password written without braces starts a key of its own, or glues the text
// before it to the next key.
TEST_F(DiveroSettingsTest, TheConnectionMasksSecretsAndEveryKeyItDoesNotRead)
{
    Orlek::DSI::Fake::FakeDriver driver;
    std::unique_ptr<Orlek::DSI::IEnvironment> environment(driver.CreateEnvironment());
    // Built as the concrete class rather than through the environment, so that its
    // IsSensitiveAttribute can be called.
    AOConnection connection(environment.get());
    struct Case
    {
        const char* name;
        const char* key;
        bool isMasked;
    };
    // A key is shown only if it is known and harmless; unknown ones are masked. With
    // PWD=Abc;tail=Val the connection string splits into PWD and a key "tail" whose value is the
    // rest of the password, so that value must not be shown. Letter case makes no difference for
    // either group, and an alias is treated like the key it stands for.
    const Case cases[] = {
        {"a key read and shown", "AwsRegion", false},
        {"another spelling of it", "AWSREGION", false},
        {"an address, whose user part the line masks itself", "ProxyHost", false},
        {"the DSN's description", "Description", false},
        {"an alias of a key read", "MaxCatalogNameLength", false},
        {"the password", "PWD", true},
        {"the user name", "uid", true},
        {"the proxy's user name, as the user name inside ProxyHost", "PROXYUID", true},
        {"a session token", "SessionToken", true},
        {"a password's tail that holds '=' (PWD=Abc;tail=Val)", "TAIL", true},
        {"a stray word glued to the password's key", "STRAY;PWD", true},
        {"a key of another driver", "ServerName", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.isMasked, connection.IsSensitiveAttribute(W(c.key))) << c.key;
    }
}

// The logs show a value only under a key on the shown list, so a key the readers take and the lists
// forget would hide a value that could be shown, and a listed secret must never be on the shown list.
TEST_F(DiveroSettingsTest, EveryKeyReadIsListedAsSecretOrShown)
{
    // Opens the optional branches, as keys such as ProxyPort or S3OutputEncKMSKey are read only
    // when the proxy or that encryption option is on. The loop over the credential kinds then
    // covers the keys that belong to a single kind.
    const Keys everyPath = {{"UseProxy", "1"},          {"ProxyHost", "proxy.local"}, {"ProxyPort", "3128"},
                            {"S3OutputEncOption", "SSE_KMS"}, {"app_id", "0oa1"},     {"idp_host", "idp.local"}};
    std::set<std::string> read;
    for (const char* kind : {"IAM Credentials", "IAM Profile", "Default Credentials", "Instance Profile", "ADFS",
                             "Okta"})
    {
        SCOPED_TRACE(kind);
        // A read that threw would stop early and leave later keys out of the set, so a failure
        // ends the test.
        ASSERT_NO_THROW(Read(With(everyPath, {{"AuthenticationType", kind}})));
        for (const std::string& line : m_log.Texts(Orlek::Support::LOG_DEBUG))
        {
            // Takes the key out of log lines of the form "Reading KEY from ...". For UID the
            // prefix is 8 characters long and " from " starts at position 11, so 3 characters are
            // cut out. The log isn't emptied between kinds; repeated keys collapse in the set.
            const std::string prefix = "Reading ";
            const std::size_t end = line.find(" from ");
            if ((0 == line.compare(0, prefix.size(), prefix)) && (std::string::npos != end))
            {
                read.insert(line.substr(prefix.size(), end - prefix.size()));
            }
        }
    }
    // Guards the loops below: if the wording of the log lines changed, the set would be nearly
    // empty and the checks on it would pass without testing much.
    EXPECT_LT(40u, read.size());
    // Both lists are searched with the same matching, which ignores case.
    const auto isListed = [](const std::string& in_key, const std::vector<std::string>& in_keys)
    {
        return Orlek::DriverSupport::DSConnectionUtils::IsSensitiveKey(W(in_key), in_keys,
                                                                       orlek_wstring::CASE_INSENSITIVE_DEFAULT);
    };
    for (const std::string& key : read)
    {
        // The two results must differ, so the key has to be on exactly one of the lists; being on
        // both or on neither fails.
        EXPECT_NE(isListed(key, AO_SETTINGS_BLUR_IN_LOG()), isListed(key, AO_SETTINGS_SHOWN_IN_LOG())) << key;
    }
    // Goes through the secret list itself, which also covers secrets that none of the reads above
    // asked for.
    for (const std::string& key : AO_SETTINGS_BLUR_IN_LOG())
    {
        EXPECT_FALSE(isListed(key, AO_SETTINGS_SHOWN_IN_LOG())) << key;
    }
}

TEST_F(DiveroSettingsTest, MissingKeysAreRequested)
{
    struct Case
    {
        const char* name;
        Keys keys;
        std::vector<const char*> required;
        // Keys that must not be requested in this case at all, not even as optional ones.
        std::vector<const char*> absent;
    };
    // With nothing given, the requests match static keys: region, user and password. Okta adds its
    // application and host, while an instance profile needs no login keys. The proxy's host and
    // port are demanded only once UseProxy is on.
    const Case cases[] = {
        {"nothing given", {}, {"AwsRegion", "UID", "PWD"}, {"ProxyHost", "idp_host"}},
        {"okta", {{"AuthenticationType", "Okta"}}, {"AwsRegion", "UID", "PWD", "app_id", "idp_host"}, {}},
        {"instance profile", {{"AuthenticationType", "Instance Profile"}}, {"AwsRegion"}, {"UID", "PWD", "app_id"}},
        {"encrypted password given", {{"EncryptedPWD", "ab"}}, {"UID"}, {}},
        {"proxy on", {{"UseProxy", "1"}}, {"ProxyHost", "ProxyPort"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds just the case's own keys; the defaults that Read adds would hide the missing ones.
        Orlek::DSI::DSIConnSettingRequestMap settings;
        for (const auto& key : c.keys)
        {
            settings[W(key.first)] = W(key.second);
        }
        Orlek::DSI::DSIConnSettingResponseMap requests;
        UpdateDiveroSettingsRequests(settings, requests, &m_log, m_properties);
        for (const char* key : c.required)
        {
            SCOPED_TRACE(key);
            // Stops the test if the key is absent, since the next line uses the iterator that find
            // returns.
            ASSERT_TRUE(requests.count(W(key)));
            EXPECT_TRUE(requests.find(W(key))->second->IsRequired());
        }
        for (const char* key : c.absent)
        {
            SCOPED_TRACE(key);
            EXPECT_FALSE(requests.count(W(key)));
        }
        // Requested in every case, whatever the credential kind. Only its presence is checked, not
        // whether it is required.
        EXPECT_TRUE(requests.count(W("ConnectionTest")));
    }
}
