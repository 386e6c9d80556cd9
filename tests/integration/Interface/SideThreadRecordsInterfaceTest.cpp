// Every SQL_ERROR of a statement keeps its record while other threads work on the same connection.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// Not an ODBC return code: the prepare that an execution needs was refused, which counts as unexpected.
const SQLRETURN PREPARE_REFUSED = -77;

SQLRETURN PrepareAndExecute(SQLHSTMT in_stmt, const char* in_text)
{
    Api().SQLFreeStmt(in_stmt, SQL_CLOSE);
    if (SQL_SUCCESS != Api().SQLPrepare(in_stmt, Text(in_text), SQL_NTS))
    {
        return PREPARE_REFUSED;
    }
    return Api().SQLExecute(in_stmt);
}

// One call on the main thread's statement, and whether it is meant to fail.
struct Case
{
    const char* name;
    bool isFailing;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> s_cases = {
        {"SQLExecDirect failing", true,
         [](SQLHSTMT in_stmt) { return Api().SQLExecDirect(in_stmt, Text("THROW refused"), SQL_NTS); }},
        {"SQLExecute failing", true, [](SQLHSTMT in_stmt) { return PrepareAndExecute(in_stmt, "THROW refused"); }},
        {"SQLExecDirect", false,
         [](SQLHSTMT in_stmt) { return Api().SQLExecDirect(in_stmt, Text("UPDATE"), SQL_NTS); }},
        {"SQLExecute", false, [](SQLHSTMT in_stmt) { return PrepareAndExecute(in_stmt, "UPDATE"); }},
    };
    return s_cases;
}

// What a side thread does with each statement it allocates, before freeing it: an execution that succeeds,
// one that leaves a cursor open, a catalog call (which takes the connection's lock) and one that fails.
const std::vector<std::function<void(SQLHSTMT)>>& SideWork()
{
    static const std::vector<std::function<void(SQLHSTMT)>> s_work = {
        [](SQLHSTMT in_stmt) { Api().SQLExecDirect(in_stmt, Text("UPDATE"), SQL_NTS); },
        [](SQLHSTMT in_stmt)
        {
            Api().SQLExecDirect(in_stmt, Text("SELECT rows"), SQL_NTS);
            Api().SQLFetch(in_stmt);
        },
        [](SQLHSTMT in_stmt) { Api().SQLTables(in_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
        [](SQLHSTMT in_stmt) { Api().SQLExecDirect(in_stmt, Text("THROW side"), SQL_NTS); },
    };
    return s_work;
}

class SideThreadRecordsTest : public ::testing::Test
{
protected:
    // The rows are the process's: the next test finds none again.
    void TearDown() override
    {
        Handles reset;
        reset.Connect("FakeRows=;");
    }
};

}  // namespace

// Side threads allocate, execute and free their own statements on the connection while the main thread runs
// executions that fail and executions that succeed: each failure is read back with its record, and no
// execution meant to succeed fails.
TEST_F(SideThreadRecordsTest, EveryErrorOfAnExecutionHasItsRecordWhileSiblingsComeAndGo)
{
    const int ROUNDS = 400;
    const int SIDE_THREADS = 3;
    Handles handles;
    handles.Connect("FakeRows=a,1|b,2|c,3;");
    std::atomic<bool> isDone{false};
    std::atomic<int> sideCalls{0};
    std::vector<std::thread> sides;
    for (int i = 0; i < SIDE_THREADS; ++i)
    {
        sides.emplace_back(
            [&]()
            {
                while (!isDone.load())
                {
                    SQLHSTMT stmt = SQL_NULL_HSTMT;
                    if (SQL_SUCCESS != Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt))
                    {
                        continue;
                    }
                    SideWork()[sideCalls.load() % SideWork().size()](stmt);
                    Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                    ++sideCalls;
                }
            });
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    std::map<std::string, int> withoutRecord;
    std::map<std::string, int> unexpected;
    std::map<std::string, std::string> unexpectedStates;
    int errors = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        const Case& c = Cases()[round % Cases().size()];
        const SQLRETURN result = c.call(stmt);
        if (c.isFailing != (SQL_ERROR == result))
        {
            ++unexpected[c.name];
        }
        if (SQL_ERROR != result)
        {
            continue;
        }
        ++errors;
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, stmt);
        if (!SQL_SUCCEEDED(record.m_result))
        {
            ++withoutRecord[c.name];
        }
        else if (!c.isFailing)
        {
            unexpectedStates[c.name] += record.m_state + " " + record.m_message + "; ";
        }
    }
    isDone = true;
    for (std::thread& side : sides)
    {
        side.join();
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    EXPECT_LT(0, sideCalls.load());
    EXPECT_LT(0, errors);
    for (const auto& entry : withoutRecord)
    {
        ADD_FAILURE() << entry.first << ": " << entry.second << " SQL_ERROR without a record";
    }
    for (const auto& entry : unexpected)
    {
        ADD_FAILURE() << entry.first << ": " << entry.second << " unexpected results "
                      << unexpectedStates[entry.first];
    }
}
