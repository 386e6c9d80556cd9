// What connections write to the driver log: settings with secrets masked, attribute and information names.
#include "ConnectionTestSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeSetting;

namespace
{

// The data source settles the password itself.
class ConnectionLogTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        UseSettings({{"LogLevel", "INFO"}});
        io_config.m_settings = {FakeSetting{"PWD", "", {"hunter2"}, false, true}};
    }

    std::string Log()
    {
        FreeAllEnvs();
        return m_files.ReadFile("driver.log");
    }
};

// The same data source with the log off (and the trace off, as every test runs).
class ConnectionLogOffTest : public ConnectionLogTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        ConnectionLogTest::Configure(io_config);
        UseSettings({{"LogLevel", "0"}});
    }

    // The keys the driver asked the data source about while connecting, then disconnects.
    std::vector<std::string> QuestionsOf(const std::function<SQLRETURN()>& in_connect)
    {
        const std::vector<std::string>& asked = Fake().GetSensitivityQuestions();
        const std::size_t before = asked.size();
        EXPECT_EQ(SQL_SUCCESS, in_connect());
        EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
        return std::vector<std::string>(asked.begin() + static_cast<std::ptrdiff_t>(before), asked.end());
    }
};

}  // namespace

// A settings line asks the data source whether its key is a secret before it shows the value: with the
// log off, only the data source's hook for the sensitive values of its DSN section asks.
TEST_F(ConnectionLogOffTest, NoSettingIsFormattedWhileTheLogIsOff)
{
    struct Case
    {
        const char* name;
        std::function<SQLRETURN()> connect;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"SQLConnect", [&] { return Connect("Sales", "bob", "pw"); }, {}},
        {"a DSN's connection string",
         [&] { return DriverConnect("DSN=Sales;PWD=typed;Extra=1").m_result; },
         {"Region", "UID"}},
        {"a driver's connection string",
         [&] { return DriverConnect("DRIVER={Fake};PWD=typed;Extra=1").m_result; },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.asked, QuestionsOf(c.connect));
    }
    EXPECT_EQ(std::string(), Log());
}

// What the test above counts: at INFO, the lines ask about the keys of the string, of the DSN and of the
// section "ODBC".
TEST_F(ConnectionLogTest, EverySettingsLineAsksAboutItsKey)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales;PWD=typed;Extra=1").m_result);
    const std::vector<std::string>& asked = Fake().GetSensitivityQuestions();
    for (const char* key : {"EXTRA", "PWD", "Region", "Trace", "UID"})
    {
        EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), key))
            << key << ": " << ::testing::PrintToString(asked);
    }
}

TEST_F(ConnectionLogTest, SecretsAreMaskedInEverySettingsLine)
{
    const OdbcTest::ConnectAnswer answer = DriverConnect("DSN=Sales;PWD=typed");
    ASSERT_EQ(SQL_SUCCESS, answer.m_result);
    EXPECT_EQ(
        "hunter2",
        Fake().GetConnectedSettings().find(Orlek::Support::orlek_wstring("PWD"))->second.GetStringValue());
    const std::string log = Log();
    for (const char* line : {"ConnString setting: \"PWD\" = \"***\"", "Master setting: \"UID\" = \"***\"",
                             "Sales setting: \"Region\" = \"x\"", "Processed setting: \"PWD\" = \"***\"",
                             "ODBC setting: \"Trace\" = \"No\""})
    {
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    }
    EXPECT_EQ(std::string::npos, log.find("typed"));
    EXPECT_EQ(std::string::npos, log.find("hunter2"));
    EXPECT_EQ(std::string::npos, log.find("alice"));
}

TEST_F(ConnectionLogTest, AttributesAndInformationTypesAreNamed)
{
    SQLUINTEGER value = 0;
    Conn().SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr);
    Conn().SQLGetConnectAttr(4321, &value, 0, nullptr);
    Conn().SQLGetInfoW(SQL_OWNER_TERM, nullptr, 0, nullptr);
    Conn().SQLGetInfoW(20000, nullptr, 0, nullptr);
    const std::string log = Log();
    for (const char* line : {"Connection::SQLGetConnectAttr: Attribute: SQL_ATTR_AUTOCOMMIT (102)",
                             "Connection::SQLGetConnectAttr: Attribute: Unknown Attribute (4321)",
                             "Connection::SQLGetInfoW: InfoType: SQL_OWNER_TERM (39)",
                             "Connection::SQLGetInfoW: InfoType: Unknown InfoType (20000)"})
    {
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    }
}
