/*
 * Checks how the driver library starts, stops and reads its settings, using a fake data source in
 * place of a real one. The StartupTest cases go through SharedSingletonManager, whose count
 * decides when the shared driver, data factory and pools come and go. The DSIDriverTest cases
 * build a fake driver directly, without a counted start-up, to look at its properties and log
 * prefix. In both, settings must be in place before the driver is made and must last until it is
 * gone. The singletons, the fake's configuration and the log prefix are process-wide, so tests
 * clean up or compare with values read beforehand.
 */
#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/DMCharacteristics.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlCData.h"
#include "Support/SqlDataFactory.h"
#include "Support/ThreadPool.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <memory>
#include <string>

using namespace Orlek::DSI;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::ScopedDriverSettings;
using Orlek::Support::orlek_wstring;

namespace
{

// Brackets the whole run, so the platform layer is up before the first test body and goes down
// after the last one.
class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Orlek::Support::Platform::InitializePlatform(false); }
    void TearDown() override { Orlek::Support::Platform::UninitializePlatform(); }
};

// Registration happens while statics are initialised, ahead of RUN_ALL_TESTS. GoogleTest takes
// ownership of the environment and deletes it, so it must not be freed here.
const ::testing::Environment* const s_platform =
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment());

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

// The driver's log file: a prefix, once a test has built one, stays for the
// process, so tests name the file through it and do not depend on their order.
std::string DriverLogName()
{
    return Utf8(DSIDriver::GetDriverLogPrefix()) + "driver.log";
}

// Start-ups end before the settings they read are emptied.
class StartupTest : public ::testing::Test
{
protected:
    // Replaces the settings in force. Call it before Initialize, and only while no start-up still
    // depends on the earlier settings.
    void UseSettings(const std::vector<std::pair<std::string, std::string>>& in_settings)
    {
        // The old object has to go first: a single reset(new ...) would construct the new settings
        // and then run the old destructor, which could empty what was just set.
        m_settings.reset();
        m_settings.reset(new ScopedDriverSettings(in_settings));
    }

    void TearDown() override
    {
        // Unwinds however many start-ups a test left open, so a test may end, or fail an ASSERT,
        // without balancing its Initialize calls. With the count already at 0 nothing is called.
        while (0 < SharedSingletonManager::GetInitCount())
        {
            SharedSingletonManager::Uninitialize();
        }
        // Process-wide state such as m_failFactory or m_messageFiles would otherwise leak into the
        // next test.
        FakeDataSourceConfig::Reset();
        m_settings.reset();
    }

    // Destroyed with the fixture, after TearDown has run, so the log folder still exists while the
    // driver is being stopped.
    Orlek::DSI::Fake::TemporaryFolder m_files;
    std::unique_ptr<ScopedDriverSettings> m_settings;
};

}  // namespace

// Follows the count through 1, 2, 1, 0 and back to 1. Only the steps 0 to 1 and 1 to 0 may create
// or destroy anything; the steps between must leave the same driver pointer in place.
TEST_F(StartupTest, CountedStartAndStop)
{
    UseSettings({{"LogPath", m_files.GetPath()}});
    // Other tests in the process also start drivers, so factory calls are compared with this
    // starting value and not with fixed totals.
    const std::int32_t callsBefore = FakeDataSourceConfig::FactoryCalls();

    SharedSingletonManager::Initialize(false);
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    ASSERT_NE(nullptr, driver);
    EXPECT_EQ(4242u, driver->GetInstanceID());
    // The second start only raises the count: the factory total stays at callsBefore + 1.
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(callsBefore + 1, FakeDataSourceConfig::FactoryCalls());
    EXPECT_EQ(driver, DSIDriverSingleton::GetDSIDriver());

    // Count goes from 2 to 1, so the driver and its helpers must all still be there.
    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(driver, DSIDriverSingleton::GetDSIDriver());
    EXPECT_TRUE(Orlek::Support::SingletonWrapperT<Orlek::Support::SqlDataFactory>::HasInstance());
    EXPECT_TRUE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::HasInstance());
    EXPECT_NE(nullptr, Orlek::Support::SqlCDataPool::s_poolInstance);

    // Count reaches 0, and this call takes down everything the first start created.
    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
    EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::SqlDataFactory>::HasInstance());
    EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::HasInstance());
    EXPECT_EQ(nullptr, Orlek::Support::SqlCDataPool::s_poolInstance);
    EXPECT_EQ(0, SharedSingletonManager::GetInitCount());

    // A later start-up begins again with a new driver.
    UseSettings({{"LogPath", m_files.GetPath()}});
    // Left open on purpose; TearDown makes the matching Uninitialize call.
    SharedSingletonManager::Initialize(false);
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDSIDriver());
    EXPECT_EQ(callsBefore + 2, FakeDataSourceConfig::FactoryCalls());
}

// Sets ERROR, a level that would normally hold back INFO lines, and expects the version lines in
// the file all the same. The level read afterwards must be ERROR again, so writing them may not
// change it for later messages.
TEST_F(StartupTest, VersionLinesAtInfoWhateverTheLevelWhichStaysAsSet)
{
    UseSettings({{"LogLevel", "ERROR"}, {"LogPath", m_files.GetPath()}});
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(Orlek::Support::LOG_ERROR, DSIDriverSingleton::GetDSIDriver()->GetDriverLog()->GetLogLevel());
    const std::string log = m_files.ReadFile(DriverLogName());
    EXPECT_NE(std::string::npos, log.find(" INFO  ")) << log;
    EXPECT_NE(std::string::npos,
              log.find("SharedSingletonManager::LogVersions: SDK Version: 10.01.17.1129\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("SharedSingletonManager::LogVersions: DSII Version: 10.01.1129\n"))
        << log;
}

// With no LogLevel setting the level is LOG_OFF. The version lines are then not forced out, and
// even the log file is not created.
TEST_F(StartupTest, NoVersionLinesWhenLoggingIsOff)
{
    UseSettings({{"LogPath", m_files.GetPath()}});
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(Orlek::Support::LOG_OFF, DSIDriverSingleton::GetDSIDriver()->GetDriverLog()->GetLogLevel());
    EXPECT_FALSE(m_files.Exists(DriverLogName()));
}

// A start that throws must leave no trace: count 0, no driver and no DMCharacteristics instance.
// If the count stayed at 1, the retry would be taken for a nested start and create no driver.
TEST_F(StartupTest, FailedFirstStartupCanBeRetried)
{
    {
        UseSettings({{"LogPath", m_files.GetPath()}});
        FakeDataSourceConfig::Get().m_failFactory = true;
        EXPECT_THROW(SharedSingletonManager::Initialize(false), std::runtime_error);
        EXPECT_EQ(0, SharedSingletonManager::GetInitCount());
        EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
        EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::DMCharacteristics>::HasInstance());
    }
    UseSettings({{"LogPath", m_files.GetPath()}});
    FakeDataSourceConfig::Get().m_failFactory = false;
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(1, SharedSingletonManager::GetInitCount());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDSIDriver());
}

// Stopping the library does not destroy a thread pool that is still started, unlike the idle pool
// in CountedStartAndStop, which goes with the last stop.
TEST_F(StartupTest, APoolInUseOutlivesTheStop)
{
    UseSettings({{"LogPath", m_files.GetPath()}});
    SharedSingletonManager::Initialize(false);
    Orlek::Support::ThreadPool* pool =
        Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::GetInstance();
    // Marks the pool as in use; without this the final Uninitialize would destroy it and leave the
    // pointer dangling.
    pool->Start();
    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
    ASSERT_TRUE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::HasInstance());
    EXPECT_EQ(pool, Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::s_instance);
    pool->Stop();
    // The count is already 0, so TearDown has no stop left to make; the surviving pool must be
    // removed here or it would reach the next test.
    Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::Destroy();
}

// The chunk sizes are static values filled in when a driver is set. Clearing the driver with a
// null instance must keep them and not reset them.
TEST_F(StartupTest, ChunkSizesSurviveClearingTheDriver)
{
    UseSettings({{"LogPath", m_files.GetPath()}});
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxRetrieveDataChunkSize);
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxPushParamDataChunkSize);
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize);
    // Kept because the singleton gives up its pointer in the next step.
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    DSIDriverSingleton::SetInstance(nullptr, 0);
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxRetrieveDataChunkSize);
    // Puts the driver back under its own instance ID, so that the stop in TearDown finds the state
    // that Initialize left.
    DSIDriverSingleton::SetInstance(driver, 4242);
}

// Traces a message from an XML file to its final text. The vendor name fills the first bracket,
// DefaultComponent the second and NativeErrorCode the parentheses, giving "[Zazire][Divero] (7) a
// p b".
TEST_F(StartupTest, DriverMessagesComeFromItsRegisteredFiles)
{
    // Must exist under the registered base name plus the locale, here "AOMessages" and "en-US", in
    // the folder that ERRORMESSAGESPATH names.
    m_files.WriteFile("AOMessages_en-US.xml",
                      "<Messages><Package DefaultComponent=\"Divero\" ID=\"101\">"
                      "<Error Key=\"K\" NativeErrorCode=\"7\">a %1% b</Error></Package></Messages>");
    UseSettings(
        {{"ERRORMESSAGESPATH", m_files.GetPath()}, {"LogPath", m_files.GetPath()}, {"LogLevel", "WARNING"}});
    // The number 101 has to agree in three places: this registration, the Package ID in the XML
    // and the LoadMessage call.
    FakeDataSourceConfig::Get().m_messageFiles = {{"AOMessages", 101}};
    FakeDataSourceConfig::Get().m_vendorName = "Zazire";
    SharedSingletonManager::Initialize(false);
    Orlek::Support::SharedPtr<Orlek::Support::IMessageSource> source =
        DSIDriverSingleton::GetDSIDriver()->GetMessageSource();
    orlek_wstring text;
    // Placeholders count from 1 but the warning counts from 0: %1% takes "p", and the unused "q"
    // is reported as index 1. LogLevel WARNING lets that line into the log.
    source->LoadMessage("en-US", orlek_wstring(L"K"), 101, {orlek_wstring(L"p"), orlek_wstring(L"q")}, text);
    EXPECT_EQ("[Zazire][Divero] (7) a p b", Utf8(text));
    // Drops the test's reference, so the message source is not kept alive past the driver's stop.
    source = Orlek::Support::SharedPtr<Orlek::Support::IMessageSource>();
    const std::string log = m_files.ReadFile(DriverLogName());
    EXPECT_NE(
        std::string::npos,
        log.find("The parameter with index = 1 has not been used in error message [Zazire][Divero] (7)\n."))
        << log;
}

namespace
{

// The caller owns the result. ScopedDriverSettings must already be in place, as the driver takes
// its property values from them.
Orlek::DSI::Fake::FakeDriver* MakeDriver()
{
    return new Orlek::DSI::Fake::FakeDriver();
}

}  // namespace

TEST(DSIDriverTest, DefaultsAndMissingKeys)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    ScopedDriverSettings settings({{"LogPath", logs.GetPath()}});
    std::unique_ptr<Orlek::DSI::Fake::FakeDriver> driver(MakeDriver());
    for (DSIDriverPropertyKey key :
         {DSI_DRIVER_MAX_EXTRA_RETRIEVE_DATA_CHUNK_SIZE, DSI_DRIVER_MAX_PUSH_PARAM_DATA_CHUNK_SIZE,
          DSI_DRIVER_MAX_RETRIEVE_DATA_CHUNK_SIZE})
    {
        EXPECT_EQ(65532, driver->GetProperty(key)->GetInt32Value()) << key;
    }
    EXPECT_EQ("03.80", Utf8(*driver->GetProperty(DSI_DRIVER_DRIVER_ODBC_VER)->GetWStringValue()));
    EXPECT_EQ("10.01.1129", Utf8(*driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()));
    EXPECT_EQ("1995", Utf8(*driver->GetProperty(DSI_DRIVER_XOPEN_CLI_YEAR)->GetWStringValue()));
    EXPECT_EQ(2u, driver->GetProperty(DSI_DRIVER_ASYNC_MODE)->GetUInt32Value());
    EXPECT_EQ(1, driver->GetProperty(DSI_DRIVER_RETRIEVE_DATA_ORDER)->GetInt16Value());
    EXPECT_EQ(4, driver->GetProperty(DSI_DRIVER_QUERY_LOGGING)->GetInt32Value());
    EXPECT_EQ(1, driver->GetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt16Value());

    // These methods hand over ownership of a raw pointer; the temporary unique_ptr deletes the
    // object at the end of the statement.
    EXPECT_NE(nullptr, std::unique_ptr<ODBCSemantics>(driver->CreateODBCSemantics()).get());
    EXPECT_NE(nullptr, std::unique_ptr<ServerSemantics>(driver->CreateServerSemantics()).get());
    EXPECT_THROW(driver->CreateCredentialFactory(), DSIException);

    // The third number is left out and the fourth is cut to its first four digits: 3, 4, 5, 123456
    // becomes "03.04.1234".
    driver->SetDefaultDriverVersion(3, 4, 5, 123456);
    EXPECT_EQ("03.04.1234", Utf8(*driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()));

    // Once the values are cleared, an ordinary key and an arbitrary 99 must fail alike, with the
    // key's number as the one message parameter.
    driver->ClearPropertyValues();
    for (DSIDriverPropertyKey key : {DSI_DRIVER_ASYNC_MODE, static_cast<DSIDriverPropertyKey>(99)})
    {
        try
        {
            driver->GetProperty(key);
            ADD_FAILURE() << "no exception for " << key;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ("DSIDriverPropNotFound", Utf8(e.GetMessageKeyOrText()));
            ASSERT_EQ(1u, e.GetMessageParams().size());
            EXPECT_EQ(std::to_string(static_cast<int>(key)), Utf8(e.GetMessageParams()[0]));
            EXPECT_EQ(-1, e.GetRowNumber());
            EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        }
    }
}

TEST(DSIDriverTest, MemoryManagerAndSwapSettings)
{
    // Out-of-range or non-numeric text falls back to a default. Strategy "0" and "4" both give 2
    // while "3" is kept; threshold "100" is kept but "101" gives 80; a limit of "0" or "abc" gives
    // 2048. Encryption is on only for exactly "1": "true" and "01" both leave it at 0.
    const struct
    {
        const char* m_strategy;
        const char* m_threshold;
        const char* m_limit;
        const char* m_encrypt;
        std::uint16_t m_expectedStrategy;
        std::uint16_t m_expectedThreshold;
        std::uint64_t m_expectedLimit;
        std::uint32_t m_expectedEncrypt;
    } cases[] = {{"0", "100", "0", "1", 2, 100, 2048, 1},
                 {"4", "101", "abc", "true", 2, 80, 2048, 0},
                 {"3", "abc", "4096", "", 3, 80, 4096, 0},
                 {"", "", "", "01", 2, 80, 2048, 0}};
    Orlek::DSI::Fake::TemporaryFolder logs;
    for (const auto& entry : cases)
    {
        // Declared before the driver, so in each round the driver is destroyed while its settings
        // still stand.
        ScopedDriverSettings settings({{"LogPath", logs.GetPath()},
                                       {"MemoryManagerStrategy", entry.m_strategy},
                                       {"MemoryManagerThresholdPercent", entry.m_threshold},
                                       {"MemoryManagerMemoryLimit", entry.m_limit},
                                       {"EncryptSwapFile", entry.m_encrypt}});
        std::unique_ptr<Orlek::DSI::Fake::FakeDriver> driver(MakeDriver());
        EXPECT_EQ(entry.m_expectedStrategy,
                  driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY)->GetUInt16Value());
        EXPECT_EQ(entry.m_expectedThreshold,
                  driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT)->GetUInt16Value());
        EXPECT_EQ(entry.m_expectedLimit,
                  driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT)->GetUIntNativeValue());
        EXPECT_EQ(entry.m_expectedEncrypt,
                  driver->GetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE)->GetUInt32Value());
    }
}

TEST(DSIDriverPropertiesTest, InfoTypesOfTheDriver)
{
    // Preset to a recognisable value to prove that a failed lookup, here for info type 6, leaves
    // the output argument untouched.
    DSIDriverPropertyKey key = DSI_DRIVER_KEY_38;
    EXPECT_FALSE(DSIDriverProperties::GetInstance().MapDriverInfoKeyToDSIDriverPropKey(6, key));
    EXPECT_EQ(DSI_DRIVER_KEY_38, key);
    const struct
    {
        std::uint16_t m_info;
        DSIDriverPropertyKey m_key;
    } cases[] = {{116, DSI_DRIVER_ACTIVE_ENVIRONMENTS},
                 {10023, DSI_DRIVER_ASYNC_DBC_FUNCTIONS},
                 {10021, DSI_DRIVER_ASYNC_MODE},
                 {77, DSI_DRIVER_DRIVER_ODBC_VER},
                 {84, DSI_DRIVER_FILE_USAGE},
                 {152, DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE},
                 {166, DSI_DRIVER_STANDARD_CLI_CONFORMANCE},
                 {10000, DSI_DRIVER_XOPEN_CLI_YEAR}};
    for (const auto& entry : cases)
    {
        EXPECT_TRUE(DSIDriverProperties::GetInstance().MapDriverInfoKeyToDSIDriverPropKey(entry.m_info, key));
        EXPECT_EQ(entry.m_key, key);
    }
}

namespace
{

// The prefix a log gets in this process: "<user>_<process id>_".
bool IsThisProcessPrefix(const std::string& in_prefix)
{
    // For process 123, "ann_123_" passes. An empty prefix fails the search first, so back() is not
    // reached on an empty string.
    return (std::string::npos != in_prefix.find("_" + std::to_string(getpid()) + "_")) &&
           ('_' == in_prefix.back());
}

}  // namespace

// Once built the prefix stays for the process; until then there is none.
TEST(DSIDriverTest, LogPrefixOnceBuiltStaysForTheProcess)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    {
        ScopedDriverSettings settings({{"LogPath", logs.GetPath()}});
        // An earlier test may already have built the prefix, so both an empty one and a complete
        // one are accepted here.
        const std::string before = Utf8(DSIDriver::GetDriverLogPrefix());
        EXPECT_TRUE(before.empty() || IsThisProcessPrefix(before)) << before;
    }
    ScopedDriverSettings settings(
        {{"LogPath", logs.GetPath()}, {"UseLogPrefix", "true"}, {"LogLevel", "INFO"}});
    const std::string prefix = Utf8(DSIDriver::GetDriverLogPrefix());
    EXPECT_TRUE(IsThisProcessPrefix(prefix)) << prefix;
    std::unique_ptr<Orlek::DSI::Fake::FakeDriver> driver(MakeDriver());
    driver->GetDriverLog()->LogInfo("Orlek::DSI", "C", "F", "%s", "hello");
    EXPECT_TRUE(logs.Exists(prefix + "driver.log"));
    driver.reset();
    // UseLogPrefix is absent from these settings, yet the prefix must come back unchanged.
    ScopedDriverSettings off({{"LogPath", logs.GetPath()}});
    EXPECT_EQ(prefix, Utf8(DSIDriver::GetDriverLogPrefix()));
}
