// The shared credential utilities and the base credentials provider's cache.
#include "DriverIamSupport/Core/IAMCredentialsProvider.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Orlek::DriverIamSupport;
using Orlek::Support::orlek_wstring;

TEST(IAMUtilsTest, BooleansAreTrueOnlyForTrueOrOne)
{
    struct Case
    {
        const wchar_t* text;
        bool expected;
    };
    // Surrounding blanks and letter case are ignored, as " TRUE " shows. Other words and numbers,
    // such as "yes" and "2", are false rather than an error.
    const Case cases[] = {{L" TRUE ", true}, {L"1", true},      {L"true", true}, {L"0", false},
                          {L"false", false}, {L"yes", false}, {L"", false},    {L"2", false}};
    for (const Case& c : cases)
    {
        // Adds the current input to a failure message, since all cases share the same two checks.
        SCOPED_TRACE(orlek_wstring(c.text).GetAsAnsiString(Orlek::Support::ENC_UTF8));
        EXPECT_EQ(c.expected, IAMUtils::ConvertWStringToBool(c.text));
        // The narrow-string version has to agree with the wide one on each input.
        EXPECT_EQ(c.expected,
                  IAMUtils::ConvertStringToBool(orlek_wstring(c.text).GetAsAnsiString(Orlek::Support::ENC_UTF8)));
    }
}

TEST(IAMUtilsTest, SettingsSplitIntoTrimmedPieces)
{
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), IAMUtils::TokenizeSetting(L"a, b", L","));
    // Empty input gives one empty piece, not an empty list, so a caller can't take an empty result
    // to mean an unset setting.
    EXPECT_EQ((std::vector<std::string>{""}), IAMUtils::TokenizeSetting(L"", L","));
    EXPECT_EQ((std::vector<std::string>{"whole"}), IAMUtils::TokenizeSetting(L"  whole ", L","));
    // The setting text is a\,b,c: the comma after the backslash doesn't split, so there are two
    // pieces instead of three.
    EXPECT_EQ(2u, IAMUtils::TokenizeSetting(L"a\\,b,c", L",").size());
}

TEST(IAMUtilsTest, ConnectionErrorsAre08S01OfTheCredentialsComponent)
{
    try
    {
        IAMUtils::ThrowConnectionExceptionWithInfo(L"the text", "IAMConnectionError");
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_STREQ("08S01", e.GetCustomState().c_str());
        EXPECT_EQ(860, e.GetComponentId());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("the text", e.GetMessageParams()[0].GetAsAnsiString(Orlek::Support::ENC_UTF8));
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    const std::string caFile = IAMUtils::GetDefaultCaFile().GetAsAnsiString(Orlek::Support::ENC_UTF8);
    // "cacerts.pem" has 11 characters, so finding it at size minus 11 means that the path ends
    // with it.
    EXPECT_EQ(caFile.size() - 11, caFile.rfind("cacerts.pem"));
}

namespace
{

// A provider whose login flow hands out numbered credentials, or fails.
class FlowProvider : public IAMCredentialsProvider
{
public:
    FlowProvider() : IAMCredentialsProvider(nullptr, IAMConfiguration()) {}

    // Uses the cache when it can, and otherwise runs a login: count it, fail if asked to, build
    // the credentials, then store the database settings and the credentials for later callers.
    Aws::Auth::AWSCredentials GetAWSCredentials() override
    {
        if (CanUseCachedAwsCredentials())
        {
            return IAMCredentialsProvider::GetAWSCredentials();
        }
        // Counted before the failure check, so failed logins count too.
        ++m_flows;
        if (m_fail)
        {
            throw std::runtime_error("login failed");
        }
        // Read once into n, so the three parts of one result share a number, such as AK1, SK1 and
        // ST1, even if another thread raises the counter meanwhile.
        const std::string n = std::to_string(m_flows.load());
        // Expired from the start (1000 ms after the epoch), which lets the tests show that expiry
        // doesn't stop the cache from being used.
        const Aws::Auth::AWSCredentials obtained("AK" + n, "SK" + n, "ST" + n, Aws::Utils::DateTime(int64_t(1000)));
        {
            // m_credentials is shared between calling threads, so it is written under the cache
            // lock. The block releases the lock before SaveSettings is called.
            Orlek::Support::CriticalSectionLock lock(m_cacheLock);
            m_credentials.SetDbUser("dbuser");
            m_credentials.SetAutoCreate(m_autoCreate);
        }
        SaveSettings(obtained);
        return obtained;
    }

    // Atomic because the concurrency test runs logins from several threads at once.
    std::atomic<int> m_flows{0};
    bool m_fail = false;
    bool m_autoCreate = false;
};

}  // namespace

TEST(IAMCredentialsProviderTest, AnEmptyCacheGivesEmptyCredentialsWithoutThrowing)
{
    IAMCredentialsProvider provider(nullptr, IAMConfiguration());
    Aws::Auth::AWSCredentials credentials;
    ASSERT_NO_THROW(credentials = provider.GetAWSCredentials());
    EXPECT_TRUE(credentials.IsEmpty());
    EXPECT_EQ("", credentials.GetSessionToken());
    EXPECT_EQ(Aws::Auth::AWSCredentials::NeverExpires(), credentials.GetExpiration());
    EXPECT_FALSE(provider.CanUseCachedAwsCredentials());

    // An access key without a secret isn't usable from the cache, while key and secret without a
    // session token are, as the next save shows.
    provider.SaveSettings(Aws::Auth::AWSCredentials("AK", "", "tok"));
    EXPECT_FALSE(provider.CanUseCachedAwsCredentials());
    provider.SaveSettings(Aws::Auth::AWSCredentials("AK", "SK", ""));
    EXPECT_TRUE(provider.CanUseCachedAwsCredentials());
    EXPECT_EQ("SK", provider.GetAWSCredentials().GetAWSSecretKey());
    EXPECT_EQ("AK", provider.GetIAMCredentials().GetAccessId());
}

TEST(IAMCredentialsProviderTest, ObtainedCredentialsAreKeptAfterTheirExpiry)
{
    FlowProvider provider;
    const Aws::Auth::AWSCredentials first = provider.GetAWSCredentials();
    EXPECT_TRUE(first.IsExpired());
    // The second call has to come from the cache although the credentials have expired; a new
    // login would give AK2 and raise the counter to 2.
    EXPECT_EQ(first, provider.GetAWSCredentials());
    EXPECT_EQ(1, provider.m_flows.load());
}

TEST(IAMCredentialsProviderTest, ConnectionSettingsCopyOnlyWhatTheCacheHolds)
{
    FlowProvider provider;
    IAMCredentials target;
    // Preset values that the provider's cache doesn't hold: no groups are set there, and its
    // auto-create flag is false.
    target.SetDbGroups("keep");
    target.SetAutoCreate(true);
    // The cache is still empty, so this call runs the login first and then copies the settings.
    provider.GetConnectionSettings(target);
    EXPECT_EQ(1, provider.m_flows.load());
    EXPECT_EQ("dbuser", target.GetDbUser());
    EXPECT_EQ("keep", target.GetDbGroups());
    // A false flag in the cache doesn't clear a true one in the target.
    EXPECT_TRUE(target.GetAutoCreate());

    FlowProvider failing;
    failing.m_fail = true;
    IAMCredentials untouched;
    // The login's exception reaches the caller unchanged, and the target is left as it was.
    EXPECT_THROW(failing.GetConnectionSettings(untouched), std::runtime_error);
    EXPECT_EQ("", untouched.GetDbUser());
}

// Eight threads read 50 times each, racing the first logins against cache reads; key, secret and
// token always have to come from the same login.
TEST(IAMCredentialsProviderTest, ConcurrentCallersNeverSeeAMixture)
{
    FlowProvider provider;
    std::vector<std::thread> threads;
    std::atomic<int> mixtures{0};
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back(
            [&]
            {
                for (int j = 0; j < 50; ++j)
                {
                    const Aws::Auth::AWSCredentials c = provider.GetAWSCredentials();
                    // Drops the "AK" prefix: AK3 leaves 3, so the secret has to be SK3 and the
                    // token ST3.
                    const std::string n = c.GetAWSAccessKeyId().substr(2);
                    if (c.GetAWSSecretKey() != "SK" + n || c.GetSessionToken() != "ST" + n)
                    {
                        ++mixtures;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // The threads use provider and mixtures by reference, so they have to end before the
        // counts are read and those locals are destroyed.
        thread.join();
    }
    EXPECT_EQ(0, mixtures.load());
    // Threads that find the cache empty at the same time may each log in, so only a lower bound on
    // the logins is certain.
    EXPECT_LE(1, provider.m_flows.load());
}
