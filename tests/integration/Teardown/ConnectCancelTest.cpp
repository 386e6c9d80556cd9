// SQLCancelHandle on a connection ends a connect under way with HY008 at whatever stage it waits, also
// without a request timeout or a connect timeout; the connection is left unconnected, to be freed or
// connected again.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

// The connect waits this long in its stage before the cancel; without one it would wait there far longer
// than HUNG_AFTER (for ever, or an identity provider's 30 s connect timeout).
const milliseconds CANCEL_AFTER(1000);
// A connect not back this long after the cancel was not ended by it (about 1 s is expected).
const milliseconds HUNG_AFTER(15000);

int BoundLoopbackSocket(sockaddr_in& out_address)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    out_address = sockaddr_in();
    out_address.sin_family = AF_INET;
    out_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    out_address.sin_port = 0;
    if ((fd >= 0) && (0 != bind(fd, reinterpret_cast<sockaddr*>(&out_address), sizeof(out_address))))
    {
        close(fd);
        return -1;
    }
    socklen_t length = sizeof(out_address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&out_address), &length);
    return fd;
}

// A loopback port that never answers. ACCEPTING: the kernel completes every TCP connect, and no byte ever
// comes back (a TLS handshake or an answer waits for ever). FULL: the accept queue is full, so the
// kernel drops every further connect's SYN and a TCP connect never completes.
class SilentPort
{
public:
    enum Kind
    {
        ACCEPTING,
        FULL
    };

    explicit SilentPort(Kind in_kind)
    {
        sockaddr_in address;
        m_listener = BoundLoopbackSocket(address);
        m_port = ntohs(address.sin_port);
        if ((m_listener < 0) || (0 != listen(m_listener, (FULL == in_kind) ? 0 : 64)))
        {
            m_port = 0;
            return;
        }
        for (int filler = 0; (FULL == in_kind) && (filler < 4); ++filler)
        {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            fcntl(fd, F_SETFL, O_NONBLOCK);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_fillers.push_back(fd);
        }
        // Lets the fillers' handshakes fill the queue.
        std::this_thread::sleep_for(milliseconds(200));
    }

    ~SilentPort()
    {
        for (const int fd : m_fillers)
        {
            close(fd);
        }
        if (m_listener >= 0)
        {
            close(m_listener);
        }
    }

    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // 0 when the port could not be set up.
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// No bound of the driver's own ends the connect: only the cancel can.
const std::string UNBOUNDED = "RequestTimeout=0;ConnectTimeout=0;";

// A stage where a connect waits: the connection keys that make it wait there (what they need is set up
// and kept alive in io_keep), and whether the handle is connected again after the cancel or freed at once.
struct Stage
{
    const char* name;
    std::function<std::string(std::vector<std::shared_ptr<void>>& io_keep)> keys;
    bool isConnectedAgain;
};

std::string SilentEndpoint(SilentPort::Kind in_kind, std::vector<std::shared_ptr<void>>& io_keep)
{
    const std::shared_ptr<SilentPort> port = std::make_shared<SilentPort>(in_kind);
    io_keep.push_back(port);
    return "EndpointOverride=127.0.0.1:" + std::to_string(port->Port()) + ";";
}

const Stage TCP_CONNECT = {
    "the endpoint's TCP connect",
    [](std::vector<std::shared_ptr<void>>& io_keep) { return SilentEndpoint(SilentPort::FULL, io_keep); },
    false};

const Stage TLS_HANDSHAKE = {
    "the TLS handshake",
    [](std::vector<std::shared_ptr<void>>& io_keep) { return SilentEndpoint(SilentPort::ACCEPTING, io_keep); },
    true};

const Stage IDENTITY_PROVIDER = {
    "an identity provider's login for the first request's credentials",
    [](std::vector<std::shared_ptr<void>>& io_keep)
    {
        const std::shared_ptr<SilentPort> idp = std::make_shared<SilentPort>(SilentPort::ACCEPTING);
        io_keep.push_back(idp);
        return "AuthenticationType=ADFS;UID=someone;PWD=secret;idp_host=127.0.0.1;idp_port=" +
               std::to_string(idp->Port()) + ";";
    },
    false};

const Stage CONNECTION_TEST = {
    "the connection test, whose start the service holds back",
    [](std::vector<std::shared_ptr<void>>& io_keep)
    {
        const std::string schema = LocalDivero::UniqueName("connecttest");
        io_keep.push_back(std::make_shared<LocalDivero::Script>(
            schema, R"({"operation": "StartQueryExecution", "request": {"QueryExecutionContext": )"
                    R"({"Database": ")" +
                        schema + R"("}}, "response_delay_seconds": 600})"));
        return "MetadataRetrievalMethod=Query;ConnectionTest=1;Schema=" + schema + ";";
    },
    true};

SQLRETURN DriverConnect(SQLHDBC in_dbc, const std::string& in_text)
{
    return Api().SQLDriverConnect(in_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str())),
                                  SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

// The connect waits in the stage, SQLCancelHandle ends it with HY008, and the handle is unconnected. A
// connect not back within HUNG_AFTER ends the process, failed: it still runs on handles that cannot be
// freed, and the process lock that it holds would keep every later connect waiting too.
void ExpectConnectCancelled(const Stage& in_stage)
{
    {
        // The driver is loaded (and stays: it is never unmapped) before the stage's connect, so that
        // the connect is inside the driver well before the cancel: unixODBC's SQLCancelHandle reads the
        // driver's functions of the connection, which it sets only once it has loaded the driver, and
        // crashes on a cancel that comes before (slow under a sanitizer on a loaded machine).
        Handles warmUp;
        warmUp.Connect();
    }
    std::vector<std::shared_ptr<void>> keep;
    const std::string keys = in_stage.keys(keep);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));

    const std::string text = "DSN=" + DataSourceName() + ";" + UNBOUNDED + keys;
    std::unique_ptr<BoundedCall> connect(new BoundedCall([dbc, text]() { return DriverConnect(dbc, text); }));
    if (connect->WaitFor(CANCEL_AFTER))
    {
        ADD_FAILURE() << "the connect did not wait in its stage: it answered " << connect->Result() << " "
                      << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        Api().SQLDisconnect(dbc);
        Api().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        Api().SQLFreeHandle(SQL_HANDLE_ENV, env);
        return;
    }
    const Clock::time_point cancelled = Clock::now();
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancelHandle(SQL_HANDLE_DBC, dbc));
    if (!connect->WaitFor(HUNG_AFTER))
    {
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        std::printf("[ figure ] %s, %s: the connect still runs %lld ms after SQLCancelHandle (its free "
                    "answers %d %s)\n",
                    ManagerName().c_str(), in_stage.name, static_cast<long long>(HUNG_AFTER.count()),
                    static_cast<int>(freed), ReadDiagRec(SQL_HANDLE_DBC, dbc).m_state.c_str());
        std::fprintf(stderr, "FAILED: the connect at %s has not returned after SQLCancelHandle\n",
                     in_stage.name);
        std::fflush(stdout);
        std::_Exit(1);
    }
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, dbc);
    std::printf("[ figure ] %s, %s: the connect answered %d %s %lld ms after SQLCancelHandle\n",
                ManagerName().c_str(), in_stage.name, static_cast<int>(connect->Result()),
                record.m_state.c_str(), MillisBetween(cancelled, connect->EndedAt()));
    EXPECT_EQ(SQL_ERROR, connect->Result());
    EXPECT_EQ("HY008", record.m_state) << record.m_message;

    // Unconnected: nothing to disconnect.
    EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(dbc));
    EXPECT_EQ("08003", ReadDiagRec(SQL_HANDLE_DBC, dbc).m_state);
    if (in_stage.isConnectedAgain)
    {
        const SQLRETURN again = DriverConnect(dbc, "DSN=" + DataSourceName() + ";");
        EXPECT_TRUE(SQL_SUCCEEDED(again)) << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));
        EXPECT_EQ(SQL_SUCCESS,
                  Api().SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(dbc));
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DBC, dbc));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_ENV, env));
}

TEST(ConnectCancelTest, EndsTheEndpointsTcpConnect)
{
    ExpectConnectCancelled(TCP_CONNECT);
}

TEST(ConnectCancelTest, EndsTheTlsHandshake)
{
    ExpectConnectCancelled(TLS_HANDSHAKE);
}

TEST(ConnectCancelTest, EndsAnIdentityProvidersLogin)
{
    ExpectConnectCancelled(IDENTITY_PROVIDER);
}

TEST(ConnectCancelTest, EndsAConnectionTestTheServiceHoldsBack)
{
    ExpectConnectCancelled(CONNECTION_TEST);
}

}  // namespace
