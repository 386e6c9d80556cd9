// Browse-connect: the request string, later pairs, refusals, rejected passwords and 01S00 restarts.
#include "ConnectionTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeSetting;

namespace
{

// Drives browse-connect against a fake data source, from a first call naming the DSN to later
// calls that supply the requested pairs. The state number follows the progress: 3 while more data
// is needed, 4 once connected and 2 after disconnecting. This constant is the request for the
// configured settings: a question mark takes any value, braces list the allowed ones, and an
// asterisk marks an optional setting.
const char* const REQUEST = "PWD:PWD=?;UID:UID=?;*ROLE:Role={reader,writer};";

// UID and PWD required with any value, ROLE optional among reader and writer;
// only the password "secret" is accepted; BADKEY is flagged with 01S00.
class BrowseConnectTest : public OdbcTest::ConnectionTest
{
protected:
    // The request does not follow the order given here: PWD comes before UID in REQUEST.
    void Configure(FakeDataSourceConfig& io_config) override
    {
        io_config.m_settings = {FakeSetting{"UID", "UID", {"?"}, true},
                                FakeSetting{"PWD", "PWD", {"?"}, true},
                                FakeSetting{"ROLE", "Role", {"reader", "writer"}, false}};
        io_config.m_acceptedPassword = "secret";
        io_config.m_invalidSettings = {"BADKEY"};
    }

    // Brings the connection to state 3 for the tests that start from there. A failed ASSERT leaves
    // only this helper, so the calling test still runs on.
    void StartBrowsing()
    {
        const OdbcTest::ConnectAnswer first = Browse("DSN=Other");
        ASSERT_EQ(SQL_NEED_DATA, first.m_result);
        ASSERT_EQ(REQUEST, first.m_text);
        ASSERT_EQ(3, StateNumber());
    }
};

}  // namespace

TEST_F(BrowseConnectTest, TheFirstCallAnswersWithWhatIsStillNeeded)
{
    const OdbcTest::ConnectAnswer first = Browse("DSN=Other");
    EXPECT_EQ(SQL_NEED_DATA, first.m_result);
    EXPECT_EQ(REQUEST, first.m_text);
    // The length counts the characters of the request without its terminator.
    EXPECT_EQ(static_cast<SQLSMALLINT>(std::string(REQUEST).size()), first.m_length);
    EXPECT_EQ(3, StateNumber());
    EXPECT_FALSE(Fake().IsConnected());
}

TEST_F(BrowseConnectTest, AllowedValuesAreCheckedAndTheRequestRepeated)
{
    StartBrowsing();
    // In turn: a value outside the list, a missing password, nothing at all, and an allowed value
    // in the wrong case. None is an error, and none of the pairs is kept, as the full request
    // comes back each time.
    for (const char* refused : {"UID=u;PWD=secret;ROLE=admin", "UID=u", "", "UID=u;PWD=secret;ROLE=Reader"})
    {
        const OdbcTest::ConnectAnswer again = Browse(refused);
        EXPECT_EQ(SQL_NEED_DATA, again.m_result) << refused;
        EXPECT_EQ(REQUEST, again.m_text) << refused;
        EXPECT_EQ(3, StateNumber());
    }
    const OdbcTest::ConnectAnswer done = Browse("UID=u;PWD=secret;ROLE=reader");
    EXPECT_EQ(SQL_SUCCESS, done.m_result);
    // The finished string lists the pairs sorted by key, including the DSN from the first call.
    EXPECT_EQ("DSN=Other;PWD=secret;ROLE=reader;UID=u;", done.m_text);
    EXPECT_EQ(4, StateNumber());
    EXPECT_TRUE(Fake().IsConnected());
}

TEST_F(BrowseConnectTest, KeysNeverAskedForAreRefused)
{
    StartBrowsing();
    // An unknown key is an error, unlike an unsuitable value, which just repeats the request.
    EXPECT_EQ(SQL_ERROR, Browse("UID=u;PWD=p;ROLEX=1").m_result);
    ExpectRecord(1, "HY000", "NonRequestedConnAttr", {"ROLEX"});
    // DSN is refused for another reason: the first call already supplied it.
    EXPECT_EQ(SQL_ERROR, Browse("UID=u;PWD=p;DSN=Sales").m_result);
    ExpectRecord(1, "HY000", "ConnAttrAlreadyPresent", {"DSN"});
    EXPECT_EQ(3, StateNumber());
    // The refusals changed nothing: the request still stands.
    EXPECT_EQ(SQL_SUCCESS, Browse("UID=u;PWD=secret").m_result);
}

TEST_F(BrowseConnectTest, ARejectedPasswordBringsBackTheRequest)
{
    StartBrowsing();
    // A wrong password gives SQL_NEED_DATA together with a 28000 record, not SQL_ERROR, so the
    // application can simply try again.
    const OdbcTest::ConnectAnswer refused = Browse("UID=u;PWD=wrong");
    EXPECT_EQ(SQL_NEED_DATA, refused.m_result);
    EXPECT_EQ(REQUEST, refused.m_text);
    ExpectRecord(1, "28000", "CredentialMissing", {"{[PWD]}"});
    EXPECT_EQ(3, StateNumber());
    EXPECT_EQ(SQL_SUCCESS, Browse("UID=u;PWD=secret").m_result);
    EXPECT_EQ(4, StateNumber());
}

TEST_F(BrowseConnectTest, ARejectedPasswordOnTheFirstCallDropsTheCredentials)
{
    const OdbcTest::ConnectAnswer refused = Browse("DSN=Other;UID=u;PWD=wrong");
    EXPECT_EQ(SQL_NEED_DATA, refused.m_result);
    EXPECT_EQ(REQUEST, refused.m_text);
    ExpectRecord(1, "28000", "CredentialMissing", {"{[PWD]}"});
    // The DSN is remembered from the refused call, but the user is not: UID was requested again
    // and may now be a different one.
    EXPECT_EQ(SQL_SUCCESS, Browse("UID=v;PWD=secret").m_result);
}

TEST_F(BrowseConnectTest, ACompleteButCutFirstAnswerStillNeedsData)
{
    // Ten characters hold "DSN=Other" and its terminator. Nothing required is missing, yet the cut
    // answer keeps the connection from being opened.
    const OdbcTest::ConnectAnswer cut = Browse("DSN=Other;UID=u;PWD=secret", 10);
    EXPECT_EQ(SQL_NEED_DATA, cut.m_result);
    EXPECT_EQ("DSN=Other", cut.m_text);
    ExpectRecord(1, "01004", "StrRightTruncWarn");
    EXPECT_EQ(3, StateNumber());
    EXPECT_FALSE(Fake().IsConnected());
}

TEST_F(BrowseConnectTest, AFlaggedAttributeRestartsFromTheDataSourceAlone)
{
    // The flagged key discards the valid credentials sent with it as well, so the request lists
    // UID and PWD again.
    const OdbcTest::ConnectAnswer restarted = Browse("DSN=Other;BADKEY=1;UID=u;PWD=secret");
    EXPECT_EQ(SQL_NEED_DATA, restarted.m_result);
    EXPECT_EQ(REQUEST, restarted.m_text);
    EXPECT_EQ("01S00", OdbcTest::ReadDiagRec(ConnDiag(), 1).m_state);
    EXPECT_EQ(3, StateNumber());
}

TEST_F(BrowseConnectTest, ConnectFunctionsAreRefusedWhileBrowsing)
{
    StartBrowsing();
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Other;UID=u;PWD=secret").m_result);
    ExpectRecord(1, "08002", "ConnAlreadyEst");
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr));
    ExpectRecord(1, "HY010", "FuncSeqErr");
    // Disconnecting is the way to give up browsing; it returns the connection from state 3 to 2.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_EQ(2, StateNumber());
}
