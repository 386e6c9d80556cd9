// The dispatcher on a connection: a second thread waits for a dispatched call in progress; no connection function becomes a task.
#include "../ConnectionTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace OdbcTest;

namespace
{

// A connect held inside the data source until the test opens the gate.
struct Gate
{
    // Guards both flags. The connecting thread and the test thread each take it before they read
    // or write them.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_isInside = false;
    bool m_isOpen = false;
};

// A function-local static is built once even when two threads ask first, so the connect hook and
// the test see the same gate.
Gate& TheGate()
{
    static Gate s_gate;
    return s_gate;
}

class DispatchConcurrencyTest : public ConnectionTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override
    {
        Gate& gate = TheGate();
        {
            // The gate outlives a test, so its flags are cleared here. An m_isInside left true by
            // an earlier test would make WaitUntilInside return before this test's connect has
            // begun.
            std::lock_guard<std::mutex> lock(gate.m_mutex);
            gate.m_isInside = false;
            gate.m_isOpen = false;
        }
        io_config.m_onConnect = []() {
            Gate& held = TheGate();
            std::unique_lock<std::mutex> lock(held.m_mutex);
            held.m_isInside = true;
            held.m_changed.notify_all();
            // Waiting gives up the mutex, which lets Open take it. After 10 seconds the connect
            // goes on even with the gate shut, so a failed test cannot hang here.
            held.m_changed.wait_for(lock, std::chrono::seconds(10), [&held]() { return held.m_isOpen; });
        };
    }

    void TearDown() override
    {
        Open();
        ConnectionTest::TearDown();
    }

    static void Open()
    {
        std::lock_guard<std::mutex> lock(TheGate().m_mutex);
        TheGate().m_isOpen = true;
        TheGate().m_changed.notify_all();
    }

    static bool WaitUntilInside()
    {
        std::unique_lock<std::mutex> lock(TheGate().m_mutex);
        return TheGate().m_changed.wait_for(lock, std::chrono::seconds(10), []() { return TheGate().m_isInside; });
    }

    SQLRETURN ConnectThroughTheExport()
    {
        SQLCHAR text[] = "DSN=Sales;";
        return SQLDriverConnect(m_dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
};

}  // namespace

TEST_F(DispatchConcurrencyTest, ASecondCallWaitsForTheDispatchedCallInProgress)
{
    std::future<SQLRETURN> connect = std::async(std::launch::async, [this]() { return ConnectThroughTheExport(); });
    // If this fails, leaving the test destroys the future from std::async, which blocks until the
    // connect returns. The hook's 10 second bound ends that wait.
    ASSERT_TRUE(WaitUntilInside());
    std::future<SQLRETURN> attribute = std::async(std::launch::async, [this]() {
        return SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    });
    EXPECT_EQ(std::future_status::timeout, attribute.wait_for(std::chrono::milliseconds(100)));
    Open();
    ASSERT_EQ(std::future_status::ready, connect.wait_for(std::chrono::seconds(10)));
    ASSERT_EQ(std::future_status::ready, attribute.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(SQL_SUCCESS, connect.get());
    EXPECT_EQ(SQL_SUCCESS, attribute.get());
}

TEST_F(DispatchConcurrencyTest, ConnectionFunctionsStaySynchronousWithAsynchronousConnectionFunctionsOn)
{
    // The connect below runs on this thread, so nobody could open the gate once it is inside.
    // Opened beforehand, the hook's condition already holds and the wait returns at once.
    Open();
    EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_dbc, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                                             reinterpret_cast<SQLPOINTER>(SQL_ASYNC_DBC_ENABLE_ON), 0));
    // SQL_SUCCESS instead of SQL_STILL_EXECUTING shows that the call completed within itself
    // although the attribute is on.
    EXPECT_EQ(SQL_SUCCESS, ConnectThroughTheExport());
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));
}
