// The connection base: common keys, published identifier lengths, ignored transactions, the ODBC-layer hooks.
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DriverSupport/Core/DSCommonConnection.h"
#include "DriverSupport/Core/DSCommonDriver.h"
#include "DriverSupport/Core/DSODBCSemantics.h"
#include "DriverSupportTestSupport.h"
#include "Support/AttributeData.h"
#include "fakes/DSI/FakeConnectionSettingsRequest.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orlek::DriverSupport;
using namespace DriverSupportTest;
using Orlek::DSI::Fake::FakeConnectionSettingsRequest;
using Orlek::Support::orlek_wstring;

namespace
{

// A data source connection on the base that counts its hooks and logs to a recorder.
class TestConnection : public DSCommonConnection
{
public:
    explicit TestConnection(Orlek::DSI::IEnvironment* in_environment) : DSCommonConnection(in_environment) {}

    Orlek::DSI::IStatement* CreateStatement() override { return nullptr; }
    void Disconnect() override {}
    Orlek::Support::ILogger* GetLog() override { return &m_log; }

    // The alias lets the key MaxCatalogNameLength stand for MaxCatalogNameLen. The publishing test
    // sends 128 under the alias and reads it back as the catalog length.
    DSConnectionSettingProperties* GetConnectionSettingProperties(const Settings*) override
    {
        return new DSConnectionSettingProperties(
            false, false, DSSettingAliases{{W("MaxCatalogNameLen"), {W("MaxCatalogNameLength")}}}, false);
    }
    void HandleConnect(const Settings&) override
    {
        // Counted before the possible throw, so a refused connect still raises m_connects.
        ++m_connects;
        if (m_failConnect)
        {
            throw Orlek::Support::ErrorException(Orlek::Support::DIAG_GENERAL_ERROR, 110, L"DSInvalidPortError",
                                                 {"Port"});
        }
    }
    void HandleDoReset() override { ++m_resets; }
    // Reports AwsRegion as a required setting of the data source. The base adds its own optional
    // keys to the same response map, so one test can compare both kinds.
    void HandleUpdateConnectionSettings(const Settings&, Requests& io_requests) override
    {
        VerifyRequiredSetting(L"AwsRegion", m_connectionSettings, io_requests, true);
    }

    // GetLog() hands out this object's address, so what the base logs through it can be read back
    // from the test.
    Orlek::Fake::RecordingLogger m_log;
    int m_connects = 0;
    int m_resets = 0;
    bool m_failConnect = false;
};

class TestEnvironment : public Orlek::DSI::DSIEnvironment
{
public:
    explicit TestEnvironment(Orlek::DSI::IDriver* in_driver) : DSIEnvironment(in_driver) {}
    using DSIEnvironment::CreateConnection;
    // Declaring this overload hides the base class's other CreateConnection overloads. The
    // using-declaration above brings them back into scope.
    Orlek::DSI::IConnection* CreateConnection() override { return new TestConnection(this); }
};

class CommonConnectionTest : public ::testing::Test
{
protected:
    // Each object takes the address of the one before it, so the members must stay declared in
    // this order: driver, environment, connection. Destruction runs the other way, and the
    // connection goes before the environment it points to.
    CommonConnectionTest() : m_environment(&m_driver), m_connection(&m_environment) {}

    // Fills a request and connects directly, without calling UpdateConnectionSettings first. Tests
    // can therefore leave out AwsRegion, although the hook reports it as required. A key listed
    // twice keeps its last value.
    void Connect(const std::vector<std::pair<std::string, std::string>>& in_settings)
    {
        FakeConnectionSettingsRequest request;
        for (const auto& setting : in_settings)
        {
            request.m_settings[W(setting.first)] = W(setting.second);
        }
        m_connection.Connect(request);
    }

    // Reads the value the connection currently publishes, not the setting text. The property is 16
    // bits wide, so 65535 is the largest length it can hold.
    std::uint16_t Length(Orlek::DSI::DSIConnPropertyKey in_key)
    {
        return m_connection.GetProperty(in_key)->GetUInt16Value();
    }

    // Declared first so that the driver singleton and its message file are in place before the
    // other members are built, and stay until those are destroyed.
    ScopedFakeDriver m_scopedDriver;
    Orlek::DSI::Fake::FakeDriver m_driver;
    TestEnvironment m_environment;
    TestConnection m_connection;
};

}  // namespace

TEST_F(CommonConnectionTest, TransactionsFailUnlessIgnored)
{
    DSODBCSemantics semantics;
    Connect({});
    ExpectError([&] { m_connection.BeginTransaction(); }, "FuncNotSupported", "HY000", 2, {});
    ExpectError([&] { m_connection.Commit(); }, "FuncNotSupported", "HY000", 2, {});
    ExpectError([&] { m_connection.Rollback(); }, "FuncNotSupported", "HY000", 2, {});
    EXPECT_FALSE(semantics.AllowFakeTransactions(&m_connection));

    // The same object connects again, and the new settings replace the earlier ones: the three
    // calls that just failed must now pass without an error.
    Connect({{"IgnoreTransactions", "1"}});
    EXPECT_NO_THROW(m_connection.BeginTransaction());
    EXPECT_NO_THROW(m_connection.Commit());
    EXPECT_NO_THROW(m_connection.Rollback());
    EXPECT_TRUE(semantics.AllowFakeTransactions(&m_connection));
    // With no connection there is no setting to consult, and the answer must be false.
    EXPECT_FALSE(semantics.AllowFakeTransactions(nullptr));
}

TEST_F(CommonConnectionTest, LengthsArePublishedAfterTheDataSourceConnected)
{
    // Taken before connecting, because the default is not a fixed number here; the test just needs
    // it to be unchanged afterwards.
    const std::uint16_t defaultTable = Length(Orlek::DSI::DSI_CONN_MAX_TABLE_NAME_LEN);
    // Covers three forms of input: an alias key, a number with a leading plus sign ("+64" gives
    // 64), and zero, which is published as 0 and not treated as absent. The table length is left
    // out and must keep its default.
    Connect({{"MaxCatalogNameLength", "128"}, {"MaxColumnNameLen", "+64"}, {"MaxSchemaNameLen", "0"}});
    EXPECT_EQ(1, m_connection.m_connects);
    EXPECT_EQ(128, Length(Orlek::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
    EXPECT_EQ(64, Length(Orlek::DSI::DSI_CONN_MAX_COLUMN_NAME_LEN));
    EXPECT_EQ(0, Length(Orlek::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN));
    EXPECT_EQ(defaultTable, Length(Orlek::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));

    // A reset restores the defaults, then publishes the lengths read at connect again.
    m_connection.Reset();
    EXPECT_EQ(1, m_connection.m_resets);
    EXPECT_EQ(128, Length(Orlek::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
    EXPECT_EQ(64, Length(Orlek::DSI::DSI_CONN_MAX_COLUMN_NAME_LEN));
}

TEST_F(CommonConnectionTest, InvalidLengthsWarnAndKeepTheDefault)
{
    const std::uint16_t defaultTable = Length(Orlek::DSI::DSI_CONN_MAX_TABLE_NAME_LEN);
    // 70000 is a number but exceeds the 16-bit limit of 65535; "abc" is no number at all. Both
    // must end in the same kind of warning.
    for (const char* text : {"70000", "abc"})
    {
        SCOPED_TRACE(text);
        // Both rounds share one connection and one log, so the log is emptied to make the count of
        // one warning hold for each round.
        m_connection.m_log.m_lines.clear();
        Connect({{"MaxTableNameLen", text}});
        EXPECT_EQ(defaultTable, Length(Orlek::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
        const std::vector<std::string> warnings = m_connection.m_log.Texts(Orlek::Support::LOG_WARNING);
        ASSERT_EQ(1u, warnings.size()) << m_connection.m_log.Dump();
        const std::string start = std::string("Invalid max table name length value ") + text + ". Error: ";
        // Position 0 means the warning begins with this text. The reason after "Error: " is left
        // open, and the next check demands that some reason follows.
        EXPECT_EQ(0u, warnings[0].find(start)) << warnings[0];
        EXPECT_LT(start.size(), warnings[0].size());
    }
}

TEST_F(CommonConnectionTest, AFailedConnectPublishesNothing)
{
    m_connection.m_failConnect = true;
    EXPECT_THROW(Connect({{"MaxCatalogNameLen", "77"}}), Orlek::Support::ErrorException);
    // The failure is thrown from HandleConnect, before lengths are published. 77 serves as a
    // marker that has to differ from the default for this check to tell anything.
    EXPECT_NE(77, Length(Orlek::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
}

TEST_F(CommonConnectionTest, CommonKeysAreOptionalBeforeTheDataSourcesOwn)
{
    FakeConnectionSettingsRequest request;
    Orlek::DSI::DSIConnSettingResponseMap requests;
    m_connection.UpdateConnectionSettings(request, requests);
    for (const char* key : {"MaxCatalogNameLen", "MaxColumnNameLen", "MaxSchemaNameLen", "MaxTableNameLen",
                            "IgnoreTransactions"})
    {
        SCOPED_TRACE(key);
        // An assertion, not an expectation: the next line dereferences the iterator from find,
        // which would be the end iterator for an absent key.
        ASSERT_TRUE(requests.count(W(key)));
        EXPECT_FALSE(requests.find(W(key))->second->IsRequired());
    }
    ASSERT_TRUE(requests.count(W("AwsRegion")));
    EXPECT_TRUE(requests.find(W("AwsRegion"))->second->IsRequired());
}

TEST(CommonDriverTest, HandsOutTheSharedSemantics)
{
    class Driver : public DSCommonDriver
    {
    public:
        Orlek::DSI::IEnvironment* CreateEnvironment() override { return nullptr; }
    };
    Driver driver;
    std::unique_ptr<Orlek::DSI::ODBCSemantics> semantics(driver.CreateODBCSemantics());
    // The cast checks the concrete type, since the factory returns the general ODBCSemantics
    // interface.
    ASSERT_NE(nullptr, dynamic_cast<DSODBCSemantics*>(semantics.get()));
    EXPECT_EQ(DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver(),
              semantics->GetCaseInsensitiveBehaviourForConnSettings(nullptr));
}
