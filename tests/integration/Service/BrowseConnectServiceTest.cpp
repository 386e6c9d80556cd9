// Browse-connect of the Divero driver through a driver manager: first and later calls that hold the keys.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace InterfaceTest;

namespace
{

SQLCHAR* Narrow(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// A data source whose section holds everything but the credentials, so that browsing asks for them.
const std::string& NoCredentialsDsn()
{
    static const std::string s_name = [] {
        const LocalDivero::Service& service = LocalDivero::Get();
        std::ofstream ini(FilesFolder() + "odbc.ini", std::ios::app);
        ini << "\n[NoCredentials]\nDriver=DiveroUnderTest\nAwsRegion=" << service.region
            << "\nEndpointOverride=" << service.endpoint << "\nStreamingEndpointOverride=" << service.streamEndpoint
            << "\nTrustedCerts=" << service.caFile << "\n";
        return std::string("NoCredentials");
    }();
    return s_name;
}

std::string Credentials(const std::string& in_password)
{
    return "UID=" + LocalDivero::Get().accessKeyId + ";PWD=" + in_password;
}

std::string Secret()
{
    return LocalDivero::Get().secretAccessKey;
}

// What a call answers: its code, the request or result string, and the first record's state ("" for none).
struct Answer
{
    SQLRETURN result;
    std::string text;
    std::string state;
};

Answer Browse(SQLHDBC in_dbc, const std::string& in_text)
{
    SQLCHAR out[4096] = {0};
    SQLSMALLINT length = 0;
    Answer answer;
    answer.result = Api().SQLBrowseConnect(in_dbc, Narrow(in_text), SQL_NTS, out, sizeof(out), &length);
    answer.text = SQL_SUCCEEDED(answer.result) || (SQL_NEED_DATA == answer.result)
                      ? std::string(reinterpret_cast<char*>(out))
                      : std::string();
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, in_dbc);
    answer.state = SQL_SUCCEEDED(record.m_result) ? record.m_state : std::string();
    return answer;
}

// A request names a key it still needs as "KEY:Label=?", an optional one with a leading "*".
bool Asks(const std::string& in_request, const std::string& in_key)
{
    return (0 == in_request.find(in_key + ":")) || (std::string::npos != in_request.find(";" + in_key + ":"));
}

struct Case
{
    const char* name;
    // Sent on a new connection, after a first call of the DSN alone when it is a later call.
    std::string text;
    bool isLaterCall;
    SQLRETURN result;
    std::string state;
    // For SQL_NEED_DATA: whether the request asks again for UID and for PWD.
    bool asksUid;
    bool asksPwd;
};

class BrowseConnectServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if ("unixODBC" != ManagerName())
        {
            // iODBC browses with an output buffer of its own, which a completed string does not fit.
            GTEST_SKIP() << "browse-connect answers are checked through unixODBC";
        }
    }

    void Check(const Case& in_case)
    {
        SCOPED_TRACE(in_case.name);
        Handles handles;
        const std::string dsn = "DSN=" + NoCredentialsDsn();
        if (in_case.isLaterCall)
        {
            const Answer first = Browse(handles.m_dbc, dsn);
            ASSERT_EQ(SQL_NEED_DATA, first.result) << first.state;
            ASSERT_TRUE(Asks(first.text, "UID") && Asks(first.text, "PWD")) << first.text;
        }
        const Answer answer = Browse(handles.m_dbc, in_case.text);
        EXPECT_EQ(in_case.result, answer.result) << answer.state << " " << answer.text;
        EXPECT_EQ(in_case.state, answer.state);
        if (SQL_NEED_DATA == in_case.result)
        {
            EXPECT_EQ(in_case.asksUid, Asks(answer.text, "UID")) << answer.text;
            EXPECT_EQ(in_case.asksPwd, Asks(answer.text, "PWD")) << answer.text;
        }
        if (SQL_SUCCEEDED(answer.result))
        {
            EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(handles.m_dbc));
            return;
        }
        // Whatever the refusal, the exchange goes on: the right pairs complete it.
        const std::string missing = ((SQL_NEED_DATA == answer.result) && !in_case.asksUid)
                                        ? "PWD=" + Secret()
                                        : Credentials(Secret());
        const Answer completed = Browse(handles.m_dbc, missing);
        ASSERT_EQ(SQL_SUCCESS, completed.result) << completed.state << " " << completed.text;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(handles.m_dbc));
    }
};

}  // namespace

// unixODBC hands the driver the first call's string rewritten from its own parse (a value whose "{" is
// never closed arrives whole), and later calls' strings as they are. A string holding every required key
// connects; a refused password asks for the credentials again with its 28000 record; a missing key is asked
// for alone; a later call that does not parse, or names the DSN again, is an error.
TEST_F(BrowseConnectServiceTest, AStringHoldingTheRequiredKeysConnectsAndAnyOtherIsAnsweredForWhatItLacks)
{
    const LocalDivero::Service& service = LocalDivero::Get();
    const std::string dsn = "DSN=" + NoCredentialsDsn() + ";";
    // clang-format off
    const Case cases[] = {
        {"the DSN alone",                dsn,                                      false, SQL_NEED_DATA, "",      true,  true},
        {"the DSN and both keys",        dsn + Credentials(Secret()),              false, SQL_SUCCESS,   "",      false, false},
        {"a wrong password",             dsn + Credentials("wrong"),               false, SQL_NEED_DATA, "28000", true,  true},
        {"the user alone",               dsn + "UID=" + service.accessKeyId,       false, SQL_NEED_DATA, "",      false, true},
        {"an unclosed brace",            dsn + Credentials("{" + Secret()),        false, SQL_SUCCESS,   "",      false, false},
        {"a DSN holding the keys",       "DSN=" + DataSourceName(),                false, SQL_SUCCESS,   "",      false, false},
        {"a driver and every key",       "DRIVER={DiveroUnderTest};AwsRegion=" + service.region +
                                         ";EndpointOverride=" + service.endpoint +
                                         ";StreamingEndpointOverride=" + service.streamEndpoint +
                                         ";TrustedCerts=" + service.caFile + ";" + Credentials(Secret()),
                                                                                   false, SQL_SUCCESS,   "",      false, false},
        {"later: both keys",             Credentials(Secret()),                    true,  SQL_SUCCESS,   "",      false, false},
        {"later: both keys, reversed",   "PWD=" + Secret() + ";UID=" + service.accessKeyId,
                                                                                   true,  SQL_SUCCESS,   "",      false, false},
        {"later: a wrong password",      Credentials("wrong"),                     true,  SQL_NEED_DATA, "28000", true,  true},
        {"later: the user alone",        "UID=" + service.accessKeyId,             true,  SQL_NEED_DATA, "",      true,  true},
        {"later: an unclosed brace",     Credentials("{" + Secret()),              true,  SQL_ERROR,     "HY000", false, false},
        {"later: the DSN again",         dsn + Credentials(Secret()),              true,  SQL_ERROR,     "HY000", false, false},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        Check(c);
    }
}
