// Connecting and disconnecting: SQLDriverConnect, SQLConnect, odbc.ini, prompting, result strings.
#include "ConnectionTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <regex>

#include <sqlext.h>

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeSetting;

namespace
{

std::string Setting(const Orlek::DSI::DSIConnSettingRequestMap& in_settings, const char* in_key)
{
    Orlek::DSI::DSIConnSettingRequestMap::const_iterator found =
        in_settings.find(Orlek::Support::orlek_wstring(in_key));
    return (in_settings.end() == found) ? std::string("<none>") : found->second.GetStringValue();
}

class DriverConnectTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        // The entry is appended, so a derived fixture that wants this property as well has to call
        // this Configure from its own.
        io_config.m_driverProperties.emplace_back(Orlek::DSI::DSI_DRIVER_UPDATE_SETTINGS_BEFORE_CONNECT, 1);
    }
};

// The data source names no locale: the driver-wide one is used.
class NoLocaleTest : public DriverConnectTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        DriverConnectTest::Configure(io_config);
        io_config.m_hasLocale = true;
        io_config.m_locale = "";
    }
};

// Transactions appear only once the data source is connected.
class LateTransactionsTest : public DriverConnectTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        DriverConnectTest::Configure(io_config);
        // Until the connect, turning autocommit off is refused with TransNotSupported; the
        // autocommit test below depends on that.
        io_config.m_hasTransactionsOnceConnected = true;
    }
};

// The data source asks for UID and PWD, any value.
class CredentialsTest : public DriverConnectTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        DriverConnectTest::Configure(io_config);
        // The assignment replaces the whole list. Error messages name a setting by its first
        // string, and they list [PWD] before [UID] although UID comes first here.
        io_config.m_settings = {FakeSetting{"UID", "UID", {"?"}, true},
                                FakeSetting{"PWD", "PWD", {"?"}, true}};
    }
};

// The data source settles a setting but gives it no value (a processed setting holds one at most).
class ValuelessProcessedSettingTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        io_config.m_settings = {FakeSetting{"Region", "", {}, false, true}};
    }
};

}  // namespace

TEST_F(DriverConnectTest, TheDataSourceSectionFillsWhatTheStringLacks)
{
    const OdbcTest::ConnectAnswer answer = DriverConnect("DSN=Sales;UID=bob");
    ASSERT_EQ(SQL_SUCCESS, answer.m_result);
    // The result holds just the caller's own pairs, each closed by a semicolon: 17 characters went
    // in and 18 come back. Region, which the section supplies, is not added to it.
    EXPECT_EQ("DSN=Sales;UID=bob;", answer.m_text);
    EXPECT_EQ(18, answer.m_length);
    // The section has a UID of its own, alice, as a later test shows, so this proves that the
    // string wins over the section.
    EXPECT_EQ("bob", Setting(Fake().GetConnectedSettings(), "UID"));
    EXPECT_EQ("x", Setting(Fake().GetConnectedSettings(), "Region"));
    // Trace comes from the section "ODBC" and is handed over in a map of its own; it must not leak
    // into the connection settings.
    EXPECT_EQ("No", Setting(Fake().GetConnectedOdbcSection(), "Trace"));
    EXPECT_EQ("<none>", Setting(Fake().GetConnectedSettings(), "Trace"));
    EXPECT_EQ(4, StateNumber());
}

TEST_F(DriverConnectTest, ADriverBeforeTheDataSourceReadsNoSection)
{
    // The order of the two keys decides. With DRIVER first, the DSN pair is still echoed in the
    // result, but it brings in neither Region nor UID from the section.
    const OdbcTest::ConnectAnswer answer = DriverConnect("DRIVER={Some Driver};DSN=Sales");
    ASSERT_EQ(SQL_SUCCESS, answer.m_result);
    EXPECT_EQ("DRIVER={Some Driver};DSN=Sales;", answer.m_text);
    EXPECT_EQ("<none>", Setting(Fake().GetConnectedSettings(), "Region"));
    EXPECT_EQ("<none>", Setting(Fake().GetConnectedSettings(), "UID"));
    EXPECT_TRUE(Fake().GetConnectedOdbcSection().empty());
}

TEST_F(DriverConnectTest, KeysComeBackUpperCasedAndADataSourceAfterTheDriverReadsItsSection)
{
    // The reverse order of the test above: the UID alice can only come from the section, so it was
    // read. Only the keys change case; the value Sales keeps its own.
    const OdbcTest::ConnectAnswer answer = DriverConnect("dsn=Sales;driver=X");
    ASSERT_EQ(SQL_SUCCESS, answer.m_result);
    EXPECT_EQ("DSN=Sales;DRIVER=X;", answer.m_text);
    EXPECT_EQ("alice", Setting(Fake().GetConnectedSettings(), "UID"));
}

TEST_F(DriverConnectTest, AStringWithoutDataSourceOrDriverIsRefused)
{
    EXPECT_EQ(SQL_ERROR, DriverConnect("UID=bob").m_result);
    ExpectRecord(1, "HY000", "InvalidConnStr");
    // No second record: the refusal is reported once, and the connection stays in state 2.
    EXPECT_EQ(SQL_NO_DATA, OdbcTest::ReadDiagRec(ConnDiag(), 2).m_result);
    EXPECT_EQ(2, StateNumber());
}

TEST_F(DriverConnectTest, ACutResultStringIsAWarningWithTheWholeLength)
{
    // Room for 10 characters means 9 and the terminating null, which is just "DSN=Sales". The
    // length still reports all 18 so that the caller can size a new buffer, and the connection is
    // made despite the warning.
    const OdbcTest::ConnectAnswer answer = DriverConnect("DSN=Sales;UID=bob", SQL_DRIVER_NOPROMPT, 10);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, answer.m_result);
    EXPECT_EQ("DSN=Sales", answer.m_text);
    EXPECT_EQ(18, answer.m_length);
    ExpectRecord(1, "01004", "StrRightTruncWarn");
    EXPECT_EQ(4, StateNumber());
}

TEST_F(DriverConnectTest, ASecondConnectIsRefusedAndDisconnectReturnsToC2)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // Neither refused connect may disturb the open connection: the disconnect further down still
    // has to succeed. Each refusal is expected as record 1 because a new call discards the records
    // of the one before.
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Sales").m_result);
    ExpectRecord(1, "08002", "ConnAlreadyEst");
    EXPECT_EQ(SQL_ERROR, Connect("Sales"));
    ExpectRecord(1, "08002", "ConnAlreadyEst");
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_FALSE(Fake().IsConnected());
    EXPECT_EQ(2, StateNumber());
    EXPECT_EQ(SQL_ERROR, Conn().SQLDisconnect());
    ExpectRecord(1, "08003", "NoEstConn");
}

TEST_F(DriverConnectTest, SQLConnectReadsTheSectionButNotTheOdbcSection)
{
    ASSERT_EQ(SQL_SUCCESS, Connect("Sales", "bob", ""));
    // The user argument arrives as the setting UID and replaces the section's alice, while Region
    // still comes from the section. Unlike SQLDriverConnect, this path hands over no "ODBC"
    // section.
    EXPECT_EQ("bob", Setting(Fake().GetConnectedSettings(), "UID"));
    EXPECT_EQ("", Setting(Fake().GetConnectedSettings(), "PWD"));
    EXPECT_EQ("x", Setting(Fake().GetConnectedSettings(), "Region"));
    EXPECT_TRUE(Fake().GetConnectedOdbcSection().empty());
}

TEST_F(DriverConnectTest, SQLConnectWithAnEmptyNameIsRefusedBeforeAnythingIsRead)
{
    EXPECT_EQ(SQL_ERROR, Connect(""));
    ExpectRecord(1, "IM002", "InvalidDSN");
    EXPECT_EQ(2, StateNumber());
}

TEST_F(DriverConnectTest, TheDataSourceNameIsTheOneOfTheLatestConnect)
{
    ASSERT_EQ(SQL_SUCCESS, Connect("Sales"));
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    // Both connects use the same handle, so a name kept from the first one would show up as Sales.
    ASSERT_EQ(SQL_SUCCESS, Connect("Other"));
    OdbcTest::WideBuffer name(32);
    SQLSMALLINT length = -1;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_DATA_SOURCE_NAME, name.Data(),
                                              static_cast<SQLSMALLINT>(name.ByteSize()), &length));
    EXPECT_EQ("Other", name.Text());
    // The length counts bytes without the terminating null: 5 characters give 10 bytes where
    // SQLWCHAR has two bytes and 20 where it has four.
    EXPECT_EQ(static_cast<SQLSMALLINT>(5 * OdbcTest::SqlWCharSize()), length);
}

TEST_F(NoLocaleTest, ErrorsAfterADriverConnectCarryTheirTexts)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // A second connect is a simple way to raise an error once the first has gone through. The
    // message is searched for, not compared, so whatever surrounds it in the text does not matter.
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Sales").m_result);
    const OdbcTest::DiagRecordRead read = OdbcTest::ReadDiagRec(ConnDiag(), 1);
    EXPECT_NE(std::string::npos, read.m_text.find(MessageFor("ConnAlreadyEst"))) << read.m_text;
    EXPECT_EQ("en-US", Conn().GetLocale());
}

TEST_F(CredentialsTest, MissingCredentialsWithoutPromptingAreTwoErrors)
{
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Other").m_result);
    // The first record names the missing credentials, the second all missing settings. Nothing but
    // credentials is missing here, so both lists are the same.
    ExpectRecord(1, "28000", "CredentialMissing", {"{[PWD] [UID]}"});
    ExpectRecord(2, "08001", "UnableToEstConn", {"{[PWD] [UID]}"});
    EXPECT_EQ(2, StateNumber());
    EXPECT_FALSE(Fake().IsConnected());
}

TEST_F(CredentialsTest, PromptingWithoutADialogIsNoData)
{
    EXPECT_EQ(SQL_NO_DATA, DriverConnect("DSN=Other", SQL_DRIVER_PROMPT).m_result);
    EXPECT_EQ(SQL_NO_DATA, OdbcTest::ReadDiagRec(ConnDiag(), 1).m_result);
    // The data source was asked to prompt, and SQL_NO_DATA, the ODBC answer for a cancelled
    // dialog, leaves no record behind. The counter keeps running, so the second call below brings
    // it to 2.
    EXPECT_EQ(1, Fake().GetPromptCalls());
    EXPECT_EQ(2, StateNumber());
    EXPECT_EQ(SQL_NO_DATA, DriverConnect("DSN=Other", SQL_DRIVER_COMPLETE).m_result);
    EXPECT_EQ(2, Fake().GetPromptCalls());
}

TEST_F(CredentialsTest, ACompleteStringConnectsWithoutADialog)
{
    // SQL_DRIVER_COMPLETE prompts only when something required is missing; with UID and PWD both
    // given, the prompt counter stays at 0.
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DSN=Other;UID=u;PWD=p", SQL_DRIVER_COMPLETE).m_result);
    EXPECT_EQ(0, Fake().GetPromptCalls());
    EXPECT_EQ(4, StateNumber());
}

TEST_F(CredentialsTest, SQLConnectReportsTheMissingSettings)
{
    EXPECT_EQ(SQL_ERROR, Connect("Other", "u"));
    // SQLConnect gives the single 08001 record, without the 28000 record that SQLDriverConnect
    // puts before it. UID was passed as an argument, so only PWD is listed.
    ExpectRecord(1, "08001", "UnableToEstConn", {"{[PWD]}"});
    EXPECT_EQ(SQL_NO_DATA, OdbcTest::ReadDiagRec(ConnDiag(), 2).m_result);
}

TEST_F(CredentialsTest, OnlyCredentialsAreNamedAsMissingCredentials)
{
    // ROLE is required but is no credential. It therefore appears only in the 08001 list, and once
    // PWD is given the 28000 record disappears and 08001 moves up to record 1.
    FakeDataSourceConfig::Get().m_settings.push_back(FakeSetting{"ROLE", "Role", {"?"}, true});
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Other;UID=u").m_result);
    ExpectRecord(1, "28000", "CredentialMissing", {"{[PWD]}"});
    ExpectRecord(2, "08001", "UnableToEstConn", {"{[PWD] [ROLE]}"});
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Other;UID=u;PWD=p").m_result);
    ExpectRecord(1, "08001", "UnableToEstConn", {"{[ROLE]}"});
    EXPECT_EQ(SQL_NO_DATA, OdbcTest::ReadDiagRec(ConnDiag(), 2).m_result);
}

TEST_F(LateTransactionsTest, AutocommitOffAskedBeforeTheConnectIsAppliedAtEachConnect)
{
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                       SQL_IS_UINTEGER));
    ExpectRecord(1, "HYC00", "TransNotSupported");
    // Two rounds show that the remembered request outlives a disconnect and is applied again by
    // the next connect.
    for (int connect = 0; connect < 2; ++connect)
    {
        ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
        // 99 is neither SQL_AUTOCOMMIT_OFF (0) nor SQL_AUTOCOMMIT_ON (1), so a call that wrote
        // nothing would be noticed.
        SQLUINTEGER autocommit = 99;
        ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr));
        EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_OFF), autocommit);
        EXPECT_FALSE(Conn().GetTransactionManager().GetAutoCommitEnabled());
        ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    }
}

TEST_F(ValuelessProcessedSettingTest, IsAnInvalidArgumentNamingWhereItWasRefused)
{
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Sales").m_result);
    const OdbcTest::DiagRecordRead read = OdbcTest::ReadDiagRec(ConnDiag(), 1);
    ASSERT_EQ(SQL_SUCCESS, read.m_result);
    EXPECT_EQ("HY000", read.m_state);
    EXPECT_EQ(3032, read.m_native);
    // The pattern accepts a directory before the file name and any line number, so edits to
    // ConnectionSettings.cpp that move the check do not break this test.
    EXPECT_TRUE(std::regex_search(read.m_text, std::regex("Invalid argument in \\S*ConnectionSettings\\.cpp at line [0-9]+\\.")))
        << read.m_text;
}
