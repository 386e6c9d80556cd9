// SQL text as applications write it, through a driver manager against the local Divero service: prepared
// SHOW and DESCRIBE answer their first execution with their rows, a closing semicolon followed by comments
// prepares, a SELECT after a long comment returns its rows, and texts that once took seconds to read are
// read at once, cancelled or not, and rewrite into bounded text.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A hang check with room for a loaded machine: the texts below are read in milliseconds, and took up to
// 15 s of processor time when their reading backtracked.
constexpr milliseconds HANG_LIMIT(8000);

class SqlTextServiceTest : public OwnPathServiceTest
{
protected:
    SqlTextServiceTest() : OwnPathServiceTest("t_sqltext") {}

    void SetUp() override
    {
        ServiceTest::SetUp();
        Reconnect("");
    }

    // The rows of the statement's result set, read to the end; the first column of each as text.
    std::vector<std::string> FirstColumn()
    {
        std::vector<std::string> values;
        for (;;)
        {
            const SQLRETURN fetched = Api().SQLFetch(m_stmt);
            if (SQL_NO_DATA == fetched)
            {
                return values;
            }
            EXPECT_EQ(SQL_SUCCESS, fetched) << Record().m_message;
            if (SQL_SUCCESS != fetched)
            {
                return values;
            }
            char value[256] = {};
            SQLLEN length = 0;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, value, sizeof(value), &length))
                << Record().m_message;
            values.push_back(value);
        }
    }

    std::size_t Logged(const std::string& in_operation) const
    {
        return LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero." + in_operation).size();
    }
};

TEST_F(SqlTextServiceTest, APreparedShowOrDescribeAnswersItsFirstExecuteWithItsRows)
{
    struct Case
    {
        const char* sql;
        const char* row;
    };
    const Case cases[] = {
        {"SHOW TABLES", "sample"},
        {"SHOW SCHEMAS", "default"},
        {"/* listed */ DESCRIBE sample", "id"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text(c.sql), SQL_NTS)) << Record().m_message;
        const std::size_t startsAfterPrepare = Logged("StartQueryExecution");
        // As an application that prepares everything (isql, for one) executes it.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt))
            << DiagRecordCount(SQL_HANDLE_STMT, m_stmt) << " records: " << Record().m_message;
        EXPECT_EQ(startsAfterPrepare, Logged("StartQueryExecution")) << "the prepare-time run is the first's";
        const std::vector<std::string> rows = FirstColumn();
        EXPECT_NE(rows.end(), std::find_if(rows.begin(), rows.end(),
                                           [&c](const std::string& in_row)
                                           { return std::string::npos != in_row.find(c.row); }))
            << rows.size() << " rows";
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));

        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt)) << Record().m_message;
        EXPECT_EQ(startsAfterPrepare + 1, Logged("StartQueryExecution")) << "a second execute runs it again";
        EXPECT_EQ(rows, FirstColumn());
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

TEST_F(SqlTextServiceTest, AStatementEndingInASemicolonAndCommentsPreparesAndRunsAsItDoesDirectly)
{
    const char* const texts[] = {
        "SELECT 1 AS x; -- the end",
        "SELECT 1 AS x;\n-- one\n/* two */\n\n",
        "SELECT 1 AS x /* ; */ ;   ",
        "SELECT 1 AS x -- ;\n",
    };
    for (const char* sql : texts)
    {
        SCOPED_TRACE(sql);
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
        EXPECT_EQ(std::vector<std::string>{"1"}, FirstColumn());
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));

        ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text(sql), SQL_NTS)) << Record().m_message;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt)) << Record().m_message;
        EXPECT_EQ(std::vector<std::string>{"1"}, FirstColumn());
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

TEST_F(SqlTextServiceTest, ASelectAfterA60000CharacterCommentReturnsItsRows)
{
    const std::string body(60000, '-');
    const std::string texts[] = {"-- " + body + "\nSELECT 1 AS x", "/* " + body + " */ SELECT 1 AS x"};
    for (const std::string& sql : texts)
    {
        SCOPED_TRACE(sql.substr(0, 2));
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
        SQLSMALLINT columns = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLNumResultCols(m_stmt, &columns));
        EXPECT_EQ(1, columns) << "a query with rows, not a statement with a count";
        EXPECT_EQ(std::vector<std::string>{"1"}, FirstColumn());
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

// A SQLCancel from another thread a moment into the call: the call ends well within the hang check,
// with its row when the text was read and run before the cancel came, or with HY008.
TEST_F(SqlTextServiceTest, TenThousandCommentMarkersInLiteralsAreReadAtOnceAndACancelEndsTheCall)
{
    std::string sql = "SELECT 1 AS x WHERE 'a' NOT IN ('--'";
    for (int i = 1; i < 10000; ++i)
    {
        sql += ",'--'";
    }
    sql += ")";

    const Clock::time_point plainStart = Clock::now();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text(sql), SQL_NTS)) << Record().m_message;
    const milliseconds plain = std::chrono::duration_cast<milliseconds>(Clock::now() - plainStart);
    std::printf("prepared %zu characters in %lld ms\n", sql.size(), static_cast<long long>(plain.count()));
    EXPECT_LT(plain, HANG_LIMIT);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));

    std::atomic<bool> isCalling(false);
    std::thread canceller(
        [this, &isCalling]()
        {
            while (!isCalling.load())
            {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(milliseconds(50));
            Api().SQLCancel(m_stmt);
        });
    const Clock::time_point started = Clock::now();
    isCalling.store(true);
    const SQLRETURN result = ExecDirect(sql);
    const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    canceller.join();
    std::printf("cancelled call returned %d after %lld ms\n", static_cast<int>(result),
                static_cast<long long>(took.count()));
    EXPECT_LT(took, HANG_LIMIT);
    if (SQL_ERROR == result)
    {
        ExpectState("HY008");
    }
    else
    {
        EXPECT_EQ(SQL_SUCCESS, result) << Record().m_message;
    }
}

TEST_F(SqlTextServiceTest, NestedRepeatsAreRefusedBeforeTheirTextIsBuilt)
{
    const std::string sql = "SELECT {fn REPEAT({fn REPEAT({fn REPEAT('x', 10000)}, 10000)}, 10000)} AS x";
    const std::size_t starts = Logged("StartQueryExecution");
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(SQL_ERROR, ExecDirect(sql));
    const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    std::printf("refused after %lld ms\n", static_cast<long long>(took.count()));
    ExpectState("HY000");
    EXPECT_NE(std::string::npos, Record().m_message.find("262144")) << Record().m_message;
    EXPECT_LT(took, HANG_LIMIT);
    EXPECT_EQ(starts, Logged("StartQueryExecution")) << "nothing was sent";
}

}  // namespace
