// Handle lookups on one thread while another frees handles: a freed handle is never taken for its old object.
#include "ExportTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace OdbcTest;

namespace
{

const std::chrono::seconds WAIT_LIMIT(20);

// Every query answers two columns.
class HandleLookupConcurrencyTest : public ExportTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig& io_config) override
    {
        ExportTest::Configure(io_config);
        io_config.m_columnCount = 2;
        io_config.m_rows = {{Orlek::Support::orlek_wstring(L"1"), Orlek::Support::orlek_wstring(L"one")}};
    }

    static SQLSMALLINT Columns(SQLHANDLE in_statement, SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLSMALLINT count = -1;
        EXPECT_EQ(in_expected, SQLNumResultCols(in_statement, &count));
        return count;
    }

    // Spins (bounded) until in_flag reaches in_value.
    static bool WaitFor(const std::atomic<int>& in_flag, int in_value)
    {
        const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (in_flag.load() < in_value)
        {
            if (std::chrono::steady_clock::now() > limit)
            {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
};

}  // namespace

// The caller thread keeps its own statement in the lookup cache; the other thread allocates a
// statement, uses it, frees it and hands the freed handle over. The first call with it on the
// caller thread finds no statement, and the caller's own statement is never mistaken for another.
TEST_F(HandleLookupConcurrencyTest, AStatementFreedOnAnotherThreadIsAnInvalidHandleAtTheNextCall)
{
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS));
    const int rounds = 300;
    std::atomic<int> freed{0};
    std::atomic<int> checked{0};
    std::atomic<SQLHANDLE> freedHandle{SQL_NULL_HANDLE};
    std::atomic<int> failures{0};
    std::thread freer(
        [&]()
        {
            for (int round = 1; round <= rounds; ++round)
            {
                SQLHANDLE other = SQL_NULL_HANDLE;
                SQLULEN timeout = 7;
                if ((SQL_SUCCESS != SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other)) ||
                    (SQL_SUCCESS != SQLGetStmtAttrW(other, SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr)) ||
                    (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_STMT, other)))
                {
                    ++failures;
                }
                freedHandle.store(other);
                freed.store(round);
                if (!WaitFor(checked, round))
                {
                    ++failures;
                    return;
                }
            }
        });
    for (int round = 1; round <= rounds; ++round)
    {
        // Calls on the caller's statement run while the other thread allocates and frees.
        while (freed.load() < round)
        {
            ASSERT_EQ(2, Columns(m_stmt));
        }
        EXPECT_EQ(-1, Columns(freedHandle.load(), SQL_INVALID_HANDLE)) << "round " << round;
        EXPECT_EQ(2, Columns(m_stmt));
        checked.store(round);
    }
    freer.join();
    EXPECT_EQ(0, failures.load());
}
