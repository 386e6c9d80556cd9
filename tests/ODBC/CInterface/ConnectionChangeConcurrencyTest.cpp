// A connection's changes (its attributes set, a connect) beside allocations and frees of its statements
// and descriptors, which take no connection lock: under ThreadSanitizer, nothing either side shares is
// touched without a lock both take.
#include "ExportTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace OdbcTest;

namespace
{

const std::chrono::milliseconds RACE(1000);

class ConnectionChangeConcurrencyTest : public ExportTest
{
};

}  // namespace

// The statements' attribute stores listen to the connection's: they join and leave while another thread
// sets a connection attribute that is passed on to them, or a statement attribute set on the connection,
// whose value each new statement copies while the set replaces (and deletes) it.
TEST_F(ConnectionChangeConcurrencyTest, StatementsComeAndGoWhileAConnectionAttributeIsSet)
{
    const struct
    {
        SQLINTEGER m_attribute;
        SQLULEN m_values;
    } CASES[] = {{SQL_ATTR_CONNECTION_TIMEOUT, 100}, {SQL_ATTR_ASYNC_ENABLE, 2}};
    for (const auto& change : CASES)
    {
        SCOPED_TRACE(change.m_attribute);
        std::atomic<bool> isDone{false};
        std::atomic<long> sets{0};
        std::atomic<long> rounds{0};
        std::thread setter(
            [&]()
            {
                for (SQLULEN round = 1; !isDone.load(); ++round)
                {
                    const SQLRETURN result = SQLSetConnectAttr(
                        m_dbc, change.m_attribute, reinterpret_cast<SQLPOINTER>(round % change.m_values), 0);
                    sets += SQL_SUCCEEDED(result) ? 1 : 0;
                }
            });
        std::vector<std::thread> allocators;
        for (int i = 0; i < 2; ++i)
        {
            allocators.emplace_back(
                [&]()
                {
                    while (!isDone.load())
                    {
                        SQLHANDLE statement = SQL_NULL_HANDLE;
                        if (SQL_SUCCESS == SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement))
                        {
                            SQLFreeHandle(SQL_HANDLE_STMT, statement);
                            ++rounds;
                        }
                    }
                });
        }
        std::this_thread::sleep_for(RACE);
        isDone = true;
        setter.join();
        for (std::thread& allocator : allocators)
        {
            allocator.join();
        }
        EXPECT_LT(0, sets.load());
        EXPECT_LT(0, rounds.load());
    }
}

// A connect sets the connection's locale, which an explicit descriptor's allocation reads.
TEST_F(ConnectionChangeConcurrencyTest, DescriptorsComeAndGoWhileTheConnectionConnects)
{
    SQLHANDLE connection = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &connection));
    std::atomic<bool> isDone{false};
    std::atomic<long> connects{0};
    std::atomic<long> descriptors{0};
    std::thread connector(
        [&]()
        {
            while (!isDone.load())
            {
                if (SQL_SUCCEEDED(DriverConnectOn(connection, "DSN=Sales")))
                {
                    ++connects;
                    SQLDisconnect(connection);
                }
            }
        });
    std::thread allocator(
        [&]()
        {
            while (!isDone.load())
            {
                SQLHANDLE descriptor = SQL_NULL_HANDLE;
                if (SQL_SUCCESS == SQLAllocHandle(SQL_HANDLE_DESC, connection, &descriptor))
                {
                    SQLFreeHandle(SQL_HANDLE_DESC, descriptor);
                    ++descriptors;
                }
            }
        });
    std::this_thread::sleep_for(RACE);
    isDone = true;
    connector.join();
    allocator.join();
    EXPECT_LT(0, connects.load());
    EXPECT_LT(0, descriptors.load());
    SQLDisconnect(connection);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}
