// What the connection tests share: an odbc.ini for the process, a fixture with one connection, wide calls.
#include "ConnectionTestSupport.h"

#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Environment/Environment.h"

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

namespace OdbcTest
{

using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

// Kept for the process, as the installers cache what they read; removed at its exit.
struct ProcessOdbcIni
{
    // Both files are written before the variables are set, so no variable ever names a file that
    // is not there. The file names are appended to the folder's path with no separator between
    // them, so GetPath has to end in one.
    ProcessOdbcIni()
    {
        m_folder.WriteFile("odbc.ini", "[ODBC]\nTrace=No\n\n[Sales]\nUID=alice\nRegion=x\n\n[Other]\nRegion=y\n");
        m_folder.WriteFile("odbcinst.ini", "[ODBC]\nTrace=No\n");
        const std::string folder = m_folder.GetPath();
        // The last argument, 1, overwrites a value inherited from the shell; with 0 a developer's
        // own odbc.ini would be read instead and [Sales] might be missing. ODBCSYSINI takes the
        // folder, the other two take the full path of a file.
        setenv("ODBCINI", (folder + "odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINSTINI", (folder + "odbcinst.ini").c_str(), 1);
    }

    const Orlek::DSI::Fake::TemporaryFolder m_folder;
};

}  // namespace

void UseProcessOdbcIni()
{
    // A function-local static is built on the first call and kept until the process exits, so
    // later calls change nothing and the folder outlives every fixture that relies on it.
    static const ProcessOdbcIni s_odbcIni;
}

// The order matters: the ini variables and the fake's configuration are in place before the
// environment is allocated, and the connection comes last because it is allocated on that
// environment. A subclass changes the configuration by overriding Configure, not after this method
// has returned.
void ConnectionTest::SetUp()
{
    DriverTest::SetUp();
    UseProcessOdbcIni();
    Configure(FakeDataSourceConfig::Get());
    m_env = AllocEnv();
    // ODBC wants the version declared on an environment before a connection is allocated on it.
    // The version travels in the pointer argument itself, not in memory it points to. If this
    // fails, the assertion leaves SetUp and m_dbc stays null.
    ASSERT_EQ(SQL_SUCCESS, Env(m_env).SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION,
                                                    reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    m_dbc = AllocConnection();
}

// The new connection belongs to m_env, so a test that calls this again gets a second connection
// beside m_dbc in the same environment. A failure is recorded but does not stop the caller, who
// then holds the null set here unless the call wrote something else.
SQLHANDLE ConnectionTest::AllocConnection()
{
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_SUCCESS, Env(m_env).SQLAllocHandle(SQL_HANDLE_DBC, m_env, &handle));
    return handle;
}

// Turns a handle into its connection object through the driver's own handle map; a null handle
// stands for m_dbc. The reference is of use only as long as that handle stays allocated.
Orlek::ODBC::Connection& ConnectionTest::Conn(SQLHANDLE in_handle)
{
    Orlek::ODBC::Connection* connection =
        Orlek::ODBC::ConnectionHandleMap::MapConnectionHandle((nullptr == in_handle) ? m_dbc : in_handle, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get();
    // A fatal gtest assertion cannot be used in a function that returns a value, so an unknown
    // handle is reported by an exception, which ends the test as failed instead of dereferencing
    // null.
    if (nullptr == connection)
    {
        throw std::runtime_error("no such connection");
    }
    return *connection;
}

Orlek::DSI::Fake::FakeOdbcConnection& ConnectionTest::Fake(SQLHANDLE in_handle)
{
    // A cast to a reference throws std::bad_cast when the connection underneath is not the fake
    // one, so callers need no null check.
    return dynamic_cast<Orlek::DSI::Fake::FakeOdbcConnection&>(Conn(in_handle).GetDSIConnection());
}

ConnectAnswer ConnectionTest::DriverConnect(const std::string& in_connectionString,
                                            SQLUSMALLINT in_completion, SQLSMALLINT in_bufferChars)
{
    // The text is held as bytes, so one terminating character takes SqlWCharSize zero bytes. The
    // length passed to the driver leaves the terminator out and counts characters, not bytes: 9
    // for "DSN=Sales", whatever the width of SQLWCHAR. It is taken from the narrow string, so it
    // is right only for text with one byte per character.
    std::vector<unsigned char> input = ToSqlWChar(in_connectionString);
    input.insert(input.end(), SqlWCharSize(), 0);
    WideBuffer output(static_cast<std::size_t>(in_bufferChars));
    ConnectAnswer answer;
    // No real length is negative, so a test that still finds -99 knows that the driver did not
    // write the length.
    answer.m_length = -99;
    answer.m_result =
        Conn().SQLDriverConnectW(nullptr, reinterpret_cast<SQLWCHAR*>(input.data()),
                                 static_cast<SQLSMALLINT>(in_connectionString.size()), output.Data(),
                                 in_bufferChars, &answer.m_length, in_completion);
    answer.m_text = output.Text();
    return answer;
}

// Works as DriverConnect does, but without a window or a completion mode. ODBC browsing may take
// several calls on the same connection: SQL_NEED_DATA in m_result means that m_text lists what is
// still wanted, and the next call supplies it.
ConnectAnswer ConnectionTest::Browse(const std::string& in_connectionString, SQLSMALLINT in_bufferChars)
{
    std::vector<unsigned char> input = ToSqlWChar(in_connectionString);
    input.insert(input.end(), SqlWCharSize(), 0);
    WideBuffer output(static_cast<std::size_t>(in_bufferChars));
    ConnectAnswer answer;
    answer.m_length = -99;
    answer.m_result = Conn().SQLBrowseConnectW(reinterpret_cast<SQLWCHAR*>(input.data()),
                                               static_cast<SQLSMALLINT>(in_connectionString.size()),
                                               output.Data(), in_bufferChars, &answer.m_length);
    answer.m_text = output.Text();
    return answer;
}

// Keeps a missing user name or password apart from an empty one. Null reaches the driver as a null
// pointer, "" as a pointer to a lone terminator, both with length 0.
SQLRETURN ConnectionTest::Connect(const std::string& in_dataSourceName, const char* in_userName,
                                  const char* in_password)
{
    std::vector<unsigned char> dsn = ToSqlWChar(in_dataSourceName);
    // A std::string cannot be made from null, so "" takes its place here; the buffer built from it
    // is then not passed on.
    std::vector<unsigned char> uid = ToSqlWChar((nullptr == in_userName) ? "" : in_userName);
    std::vector<unsigned char> pwd = ToSqlWChar((nullptr == in_password) ? "" : in_password);
    // An empty text is still a text: the buffers must not be null.
    for (std::vector<unsigned char>* text : {&dsn, &uid, &pwd})
    {
        text->insert(text->end(), SqlWCharSize(), 0);
    }
    return Conn().SQLConnectW(
        reinterpret_cast<SQLWCHAR*>(dsn.data()), static_cast<SQLSMALLINT>(in_dataSourceName.size()),
        (nullptr == in_userName) ? nullptr : reinterpret_cast<SQLWCHAR*>(uid.data()),
        (nullptr == in_userName) ? 0 : static_cast<SQLSMALLINT>(std::string(in_userName).size()),
        (nullptr == in_password) ? nullptr : reinterpret_cast<SQLWCHAR*>(pwd.data()),
        (nullptr == in_password) ? 0 : static_cast<SQLSMALLINT>(std::string(in_password).size()));
}

void ConnectionTest::ExpectRecord(SQLSMALLINT in_record, const std::string& in_state,
                                  const std::string& in_key, const std::vector<std::string>& in_params)
{
    ExpectRecordOn(ConnDiag(), in_record, in_state, in_key, in_params);
}

void ConnectionTest::ExpectRecordOn(Orlek::ODBC::DiagManager& io_diagnostics, SQLSMALLINT in_record,
                                    const std::string& in_state, const std::string& in_key,
                                    const std::vector<std::string>& in_params)
{
    const DiagRecordRead read = ReadDiagRec(io_diagnostics, in_record);
    // Without a record there is no state or text worth comparing, so the check ends here. Only
    // this function is left: the test that called it runs on.
    ASSERT_EQ(SQL_SUCCESS, read.m_result) << "record " << in_record;
    EXPECT_EQ(in_state, read.m_state);
    const std::string text = MessageFor(in_key, in_params);
    // An empty text is found at position 0 of any string, so without this line a key that has no
    // message would pass the search below.
    EXPECT_FALSE(text.empty()) << in_key;
    // The message only has to contain the text, since it may carry more around it.
    EXPECT_NE(std::string::npos, read.m_text.find(text)) << read.m_text << " lacks " << text;
}

// Reads the state from the dynamic type of the state object. The tests see 2 after a disconnect, 4
// when connected, 5 with a statement, and 6 with an open cursor or transaction; 0 means none of
// the five types, or no state object at all.
int ConnectionTest::StateNumber()
{
    Orlek::ODBC::ConnectionState* state = Conn().GetStateManager().GetCurrentState();
    if (nullptr != dynamic_cast<Orlek::ODBC::ConnectionState2*>(state))
    {
        return 2;
    }
    if (nullptr != dynamic_cast<Orlek::ODBC::ConnectionState3*>(state))
    {
        return 3;
    }
    if (nullptr != dynamic_cast<Orlek::ODBC::ConnectionState4*>(state))
    {
        return 4;
    }
    if (nullptr != dynamic_cast<Orlek::ODBC::ConnectionState5*>(state))
    {
        return 5;
    }
    return (nullptr != dynamic_cast<Orlek::ODBC::ConnectionState6*>(state)) ? 6 : 0;
}

}  // namespace OdbcTest
