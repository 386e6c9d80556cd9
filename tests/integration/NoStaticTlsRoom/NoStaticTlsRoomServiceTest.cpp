// The Divero driver through a driver manager in a process with no static TLS room left for it (CTest starts
// this program with GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0): the loader then gives the driver's
// thread-locals a block of their own on each thread's first touch, through its slow path. Values the driver
// keeps across a thread-local read (a call's start, a fetched double) come through that path unharmed.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A hang check with room for a loaded machine; the held query ends by itself after HELD_SECONDS, so that a
// call that waits for it fails a check instead of hanging the test.
constexpr milliseconds HANG_LIMIT(20000);
constexpr int HELD_SECONDS = 25;

// Runs in_work on a thread of its own, which has touched none of the driver's thread-locals.
template <typename Work>
void OnFreshThread(Work in_work)
{
    std::thread thread(in_work);
    thread.join();
}

class NoStaticTlsRoomServiceTest : public OwnPathServiceTest
{
protected:
    NoStaticTlsRoomServiceTest() : OwnPathServiceTest("t_tls") {}
};

}  // namespace

// What the other tests stand on: the loader placed the driver's thread-locals outside the static block, so a
// fresh thread has none of them until its first touch.
TEST_F(NoStaticTlsRoomServiceTest, TheDriversThreadLocalsAreMadeOnAThreadsFirstTouch)
{
    void* const driver = dlopen(ODBC_INTERFACE_DRIVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, driver) << "the manager has not loaded " << ODBC_INTERFACE_DRIVER;
    void* block = this;
    OnFreshThread([driver, &block]() { ASSERT_EQ(0, dlinfo(driver, RTLD_DI_TLS_DATA, &block)) << dlerror(); });
    EXPECT_EQ(nullptr, block) << "the driver's thread-locals are in the static block: the tunable did not take";
    dlclose(driver);
}

// Each fresh thread runs a query and reads its doubles: its first calls set its thread-locals up.
TEST_F(NoStaticTlsRoomServiceTest, DoublesFetchedOnFreshThreadsAreTheServicesValues)
{
    Reconnect("");
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, 60);
    for (int round = 0; round < 16; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const double first = 0.25 + round;
        // Short dyadic fractions, which every parser on the way reads exactly.
        const double second = -1024.125 * (round + 1);
        char sql[128];
        std::snprintf(sql, sizeof(sql), "SELECT %.17g AS a, %.17g AS b", first, second);
        OnFreshThread(
            [this, &sql, first, second]()
            {
                ASSERT_EQ(SQL_SUCCESS, ExecDirect(LocalDivero::UniqueSql(sql))) << Record().m_message;
                ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
                double values[2] = {0, 0};
                for (SQLUSMALLINT column = 1; column <= 2; ++column)
                {
                    SQLLEN indicator = 0;
                    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, column, SQL_C_DOUBLE, &values[column - 1],
                                                            0, &indicator))
                        << Record().m_message;
                    EXPECT_EQ(static_cast<SQLLEN>(sizeof(double)), indicator);
                }
                EXPECT_EQ(first, values[0]);
                EXPECT_EQ(second, values[1]);
                EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
            });
    }
}

// An asynchronous statement with a query timeout, called on a fresh thread behind a sibling's run that goes
// on: its timeout counts from its call, whose start the driver keeps across its first thread-local reads, so
// it answers HYT00 no sooner than the timeout after its call and while the sibling still runs.
TEST_F(NoStaticTlsRoomServiceTest, AnAsynchronousTimeoutBehindASiblingsRunCountsFromTheCall)
{
    const std::chrono::seconds timeout(2);
    Reconnect("");
    SQLHSTMT sibling = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &sibling));
    const std::string siblingSql = LocalDivero::UniqueSql("SELECT 5");
    const LocalDivero::Script held(LocalDivero::UniqueName("t_tls"),
                                   R"({"match": ")" + siblingSql + R"(", "states": [{"state": "RUNNING", "seconds": )" +
                                       std::to_string(HELD_SECONDS) + "}]}");
    for (const SQLHSTMT stmt : {sibling, m_stmt})
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }
    SetAttr(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(timeout.count()));
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(sibling, Text(siblingSql), SQL_NTS));
    // The sibling holds the connection once its query has started.
    const Clock::time_point startLimit = Clock::now() + HANG_LIMIT;
    while (LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero.StartQueryExecution").empty() &&
           (Clock::now() < startLimit))
    {
        std::this_thread::sleep_for(milliseconds(5));
    }
    const std::string sql = LocalDivero::UniqueSql("SELECT 6");
    Clock::time_point called;
    SQLRETURN end = SQL_STILL_EXECUTING;
    OnFreshThread(
        [this, &sql, &called, &end]()
        {
            called = Clock::now();
            end = ExecDirect(sql);
        });
    ASSERT_EQ(SQL_STILL_EXECUTING, end) << Record().m_message;
    const Clock::time_point limit = called + HANG_LIMIT;
    while ((SQL_STILL_EXECUTING == end) && (Clock::now() < limit))
    {
        std::this_thread::sleep_for(milliseconds(5));
        OnFreshThread([this, &sql, &end]() { end = ExecDirect(sql); });
    }
    const Clock::time_point ended = Clock::now();
    std::printf("timeout %lld s: answered %lld ms after the call\n", static_cast<long long>(timeout.count()),
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(ended - called).count()));
    ASSERT_EQ(SQL_ERROR, end) << Record().m_message;
    ExpectState("HYT00");
    EXPECT_GE(ended - called, timeout) << "the timeout came early";
    EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(sibling, Text(siblingSql), SQL_NTS))
        << "the sibling's run ended before the timed-out call answered";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(sibling)) << ReadDiagRec(SQL_HANDLE_STMT, sibling).m_message;
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return Api().SQLExecDirect(sibling, Text(siblingSql), SQL_NTS); }));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, sibling));
}
