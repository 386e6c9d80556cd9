// SQLCancelHandle against a running connect and against a non-cancelable call.
#include "ConnectionTestSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

// One thread waits inside the data source until the test lets it go.
class Gate
{
public:
    // Reports the arrival, then blocks. The wait gives up the mutex, so the test thread can get
    // into WaitUntilEntered and Open. Nothing closes the gate again, so a later Enter passes
    // straight through.
    void Enter()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_isEntered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_isOpen; });
    }

    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The flag is checked before waiting, so an arrival that came first is not missed.
        m_changed.wait(lock, [this] { return m_isEntered; });
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isOpen = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_isEntered = false;
    bool m_isOpen = false;
};

class ConnectionCancelTest : public OdbcTest::ConnectionTest
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a closed gate.
    Gate m_gate;
};

}  // namespace

TEST_F(ConnectionCancelTest, ACancelReachesARunningConnectOnce)
{
    FakeDataSourceConfig::Get().m_onConnect = [this] { m_gate.Enter(); };
    // Written by the connecting thread and read only after join, so it needs no lock.
    SQLRETURN connectResult = SQL_ERROR;
    std::thread connecting([&] { connectResult = DriverConnect("DSN=Sales").m_result; });
    m_gate.WaitUntilEntered();
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLCancelHandle());
    EXPECT_EQ(1, Fake().GetCancelCalls());
    m_gate.Open();
    connecting.join();
    EXPECT_EQ(SQL_SUCCESS, connectResult);
    EXPECT_EQ(1, Fake().GetCancelCalls());
    // The next call settles the pending cancel with the data source.
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr));
    EXPECT_EQ(1, Fake().GetClearCancelCalls());
}

TEST_F(ConnectionCancelTest, ACancelWaitsForANonCancelableCallAndThenReachesNothing)
{
    FakeDataSourceConfig::Get().m_onGetConnectionProperty = [this](Orlek::DSI::DSIConnPropertyKey in_key)
    {
        // Only this property blocks; other properties read meanwhile pass through.
        if (Orlek::DSI::DSI_CONN_TXN_CAPABLE == in_key)
        {
            m_gate.Enter();
        }
    };
    std::thread asking(
        [this]
        {
            SQLUSMALLINT capable = 0;
            EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_TXN_CAPABLE, &capable, sizeof(capable), nullptr));
        });
    m_gate.WaitUntilEntered();
    std::atomic<bool> isCancelled(false);
    std::thread cancelling(
        [&]
        {
            EXPECT_EQ(SQL_SUCCESS, Conn().SQLCancelHandle());
            isCancelled = true;
        });
    // Gives the cancelling thread time to finish too early. A slow start cannot fail the test, as
    // the flag is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(isCancelled.load());
    m_gate.Open();
    asking.join();
    cancelling.join();
    EXPECT_TRUE(isCancelled.load());
    // When the cancel gets its turn the call is over, so the data source hears nothing of it.
    EXPECT_EQ(0, Fake().GetCancelCalls());
}
