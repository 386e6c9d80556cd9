// What connections write to the driver log: settings with secrets masked, attribute and information names.
#include "ConnectionTestSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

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

}  // namespace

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
