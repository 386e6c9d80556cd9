// S3OutputEncOption through a driver manager against the local Divero service: every spelling the driver
// accepts reaches the service's request as its encryption option, and any other is refused at connect.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Connects with one spelling of S3OutputEncOption after another and checks what becomes of it. For
// accepted spellings a query is run, and LastSentOption reads the option back from the newest
// query start logged under the test's own path. For unknown ones the fixture's connection is
// closed first, and each connect on the bare handle has to fail with a message that lists the
// accepted spellings.
class EncryptionOptionServiceTest : public OwnPathServiceTest
{
protected:
    EncryptionOptionServiceTest() : OwnPathServiceTest("t_encryption") {}

    // The encryption option of this test's last query start, "" when it had none.
    std::string LastSentOption() const
    {
        const std::vector<Aws::Utils::Json::JsonValue> starts =
            LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero.StartQueryExecution");
        if (starts.empty())
        {
            // A text no case expects, so that a missing request also fails the cases that expect
            // "".
            return "no query start";
        }
        // The log holds the request body as a string, which is parsed a second time here. The
        // document needs a name of its own, because the views below point into it.
        const Aws::Utils::Json::JsonValue body(starts.back().View().GetString("body"));
        const Aws::Utils::Json::JsonView result = body.View().GetObject("ResultConfiguration");
        if (!result.ValueExists("EncryptionConfiguration"))
        {
            return "";
        }
        return result.GetObject("EncryptionConfiguration").GetString("EncryptionOption");
    }
};

TEST_F(EncryptionOptionServiceTest, EveryAcceptedSpellingReachesTheService)
{
    struct Case
    {
        const char* given;
        const char* sent;
    };
    const Case cases[] = {
        {"SSE_S3", "SSE_S3"},   {"SSE-S3", "SSE_S3"},
        {"sse-s3", "SSE_S3"},   {"SSE_KMS", "SSE_KMS"},
        {"SSE-KMS", "SSE_KMS"}, {"sse_kms", "SSE_KMS"},
        {"CSE-KMS", "CSE_KMS"}, {"cse_kms", "CSE_KMS"},
        {"NOT_SET", ""},        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // The key goes along with each spelling, also with NOT_SET and the empty one, which must
        // still send no option.
        Reconnect(std::string("S3OutputEncOption=") + c.given + ";S3OutputEncKMSKey=key-1");
        // A fatal failure inside Reconnect returns only from Reconnect, so the test has to stop
        // itself.
        if (HasFatalFailure())
        {
            return;
        }
        // The option travels with a query start, not with the connect, so a query has to run
        // before the log is read.
        ASSERT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(LocalDivero::UniqueSql("SELECT 1")); }))
            << Record().m_message;
        EXPECT_EQ(c.sent, LastSentOption());
    }
}

TEST_F(EncryptionOptionServiceTest, AnUnknownOptionIsRefusedAtConnectNamingTheAcceptedOnes)
{
    Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    // These calls go past the fixture, so its members are brought in line by hand; they would
    // otherwise name a freed statement and an open connection.
    m_stmt = SQL_NULL_HSTMT;
    Api().SQLDisconnect(m_handles.m_dbc);
    m_handles.m_isConnected = false;
    // NOT-SET is among them because the hyphen accepted in the other names is not accepted in
    // NOT_SET.
    for (const char* given : {"AES256", "SSE S3", "NOT-SET", "rot13"})
    {
        SCOPED_TRACE(given);
        const std::string text = "DSN=" + DataSourceName() + ";S3OutputEncOption=" + given;
        const SQLRETURN result = Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Text(text), SQL_NTS,
                                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_EQ(SQL_ERROR, result);
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc);
        EXPECT_EQ("HY000", record.m_state);
        // The message has to repeat the refused value as well as name the accepted ones.
        for (const char* named :
             {given, "NOT_SET", "SSE_S3", "SSE-S3", "SSE_KMS", "SSE-KMS", "CSE_KMS", "CSE-KMS"})
        {
            EXPECT_NE(std::string::npos, record.m_message.find(named)) << named << " in " << record.m_message;
        }
    }
}

}  // namespace
