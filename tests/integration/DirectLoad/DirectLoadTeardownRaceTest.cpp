// Frees racing other threads' calls on what they free, with the test library loaded alone: an explicit
// descriptor that a fetching statement uses as its ARD, and a statement whose asynchronous execute ends.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

const int ROWS = 200;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// The rows ("row<i>", "<i>"), enough that a reading thread is still busy when the free comes.
std::string ManyRows()
{
    std::string rows = "FakeRows=";
    for (int i = 0; i < ROWS; ++i)
    {
        rows += std::string((0 == i) ? "" : "|") + "row" + std::to_string(i) + "," + std::to_string(i);
    }
    return rows + ";";
}

// A call that comes while the descriptor's free waits for the calls under way on the statement is
// refused with HY010 and changes nothing: it is made again.
template <typename Call>
SQLRETURN UntilNotRefused(SQLHSTMT in_stmt, Call in_call)
{
    SQLRETURN result = in_call();
    while ((SQL_ERROR == result) && ("HY010" == ReadDiagRec(SQL_HANDLE_STMT, in_stmt).m_state))
    {
        std::this_thread::yield();
        result = in_call();
    }
    return result;
}

std::string Cell(SQLHSTMT in_stmt, SQLUSMALLINT in_column, SQLRETURN& out_result)
{
    char cell[32] = {0};
    SQLLEN length = 0;
    out_result = UntilNotRefused(
        in_stmt,
        [&]() { return Api().SQLGetData(in_stmt, in_column, SQL_C_CHAR, cell, sizeof(cell), &length); });
    return cell;
}

// What a failed call on a statement that other threads call on and free leaves: its HY010, or no record
// (a later call of another thread cleared it), or no statement any more.
bool IsRefusal(SQLHSTMT in_stmt)
{
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, in_stmt);
    return ("HY010" == record.m_state) || (SQL_NO_DATA == record.m_result) ||
           (SQL_INVALID_HANDLE == record.m_result);
}

class DirectLoadTeardownRaceTest : public ::testing::Test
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

// The free either goes through (the statement falls back to its implicit ARD) or meets a fetch running on
// the statement (HY010, and it goes through afterwards); a fetch or read that comes while the free waits
// is refused (HY010) and made again; every row arrives whole and in order.
TEST_F(DirectLoadTeardownRaceTest, FreeingTheExplicitArdOfAFetchingStatementKeepsItsRowsRight)
{
    const int ROUNDS = 100;
    Handles handles;
    handles.Connect(ManyRows());
    int wrongRows = 0;
    int unexpectedFrees = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLHDESC ard = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, handles.m_dbc, &ard));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, ard, 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(stmt, Text("SELECT rows"), SQL_NTS));
        std::atomic<int> rowsRead{0};
        std::atomic<int> wrong{0};
        std::thread reader(
            [&]()
            {
                int row = 0;
                SQLRETURN fetched = SQL_SUCCESS;
                while (SQL_SUCCESS ==
                       (fetched = UntilNotRefused(stmt, [&]() { return Api().SQLFetch(stmt); })))
                {
                    SQLRETURN name = SQL_ERROR;
                    SQLRETURN number = SQL_ERROR;
                    const bool isRight = ("row" + std::to_string(row) == Cell(stmt, 1, name)) &&
                                         (std::to_string(row) == Cell(stmt, 2, number));
                    wrong += (isRight && (SQL_SUCCESS == name) && (SQL_SUCCESS == number)) ? 0 : 1;
                    rowsRead = ++row;
                }
                wrong += ((SQL_NO_DATA == fetched) && (ROWS == row)) ? 0 : 1;
            });
        const int rowsBeforeTheFree = round % 40;
        while ((rowsRead.load() < rowsBeforeTheFree) && (rowsRead.load() < ROWS))
        {
            std::this_thread::yield();
        }
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_DESC, ard);
        const std::string state = (SQL_ERROR == freed) ? ReadDiagRec(SQL_HANDLE_DESC, ard).m_state : "";
        reader.join();
        wrongRows += wrong.load();
        if (SQL_SUCCESS != freed)
        {
            unexpectedFrees += ((SQL_ERROR == freed) && ("HY010" == state)) ? 0 : 1;
            unexpectedFrees += (SQL_SUCCESS == Api().SQLFreeHandle(SQL_HANDLE_DESC, ard)) ? 0 : 1;
        }
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    }
    EXPECT_EQ(0, wrongRows);
    EXPECT_EQ(0, unexpectedFrees);
}

// Two threads free the statement while its asynchronous execute ends: one free goes through, the other
// meets the live statement (HY010, tried again) or no handle at all (SQL_INVALID_HANDLE), never both through.
TEST_F(DirectLoadTeardownRaceTest, TwoFreesRacingTheEndOfAnAsynchronousExecuteFreeTheStatementOnce)
{
    const int ROUNDS = 100;
    const int FREERS = 2;
    Handles handles;
    handles.Connect();
    int roundsNotFreedOnce = 0;
    int unexpectedAnswers = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string latch = FilesFolder() + "async-free.latch";
        FakeExecutionLatch::Close(latch);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        const std::string query = FakeExecutionLatch::QueryFor(latch);
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(stmt, Text(query), SQL_NTS));
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(latch));
        std::atomic<int> successes{0};
        std::atomic<int> unexpected{0};
        std::atomic<bool> isGo{false};
        std::vector<std::thread> freers;
        for (int freer = 0; freer < FREERS; ++freer)
        {
            freers.emplace_back(
                [&]()
                {
                    while (!isGo.load())
                    {
                        std::this_thread::yield();
                    }
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    SQLRETURN freed = SQL_ERROR;
                    while ((SQL_ERROR == freed) && (std::chrono::steady_clock::now() < end))
                    {
                        freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                        if (SQL_ERROR == freed)
                        {
                            // The other free may have cleared the record meanwhile, or taken the handle with
                            // it.
                            const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, stmt);
                            const bool isGone =
                                (SQL_INVALID_HANDLE == record.m_result) || (SQL_NO_DATA == record.m_result);
                            unexpected += (isGone || ("HY010" == record.m_state)) ? 0 : 1;
                            std::this_thread::yield();
                        }
                    }
                    successes += (SQL_SUCCESS == freed) ? 1 : 0;
                    unexpected += ((SQL_SUCCESS == freed) || (SQL_INVALID_HANDLE == freed)) ? 0 : 1;
                });
        }
        // The frees start just before, at or just after the end of the execute.
        if (0 == round % 2)
        {
            isGo = true;
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 7)));
            FakeExecutionLatch::Open(latch);
        }
        else
        {
            FakeExecutionLatch::Open(latch);
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 7)));
            isGo = true;
        }
        for (std::thread& freer : freers)
        {
            freer.join();
        }
        roundsNotFreedOnce += (1 == successes.load()) ? 0 : 1;
        unexpectedAnswers += unexpected.load();
        FakeExecutionLatch::Close(latch);
    }
    EXPECT_EQ(0, roundsNotFreedOnce);
    EXPECT_EQ(0, unexpectedAnswers);
    // Nothing of the statements is left on the connection.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(handles.m_dbc));
    handles.m_isConnected = false;
}

// Threads that start, call on a statement and end, over and over, while the statement is freed: each call
// runs on the live statement, is refused (HY010) or finds no handle; the free goes through once.
TEST_F(DirectLoadTeardownRaceTest, CallsFromThreadsThatComeAndGoMeetTheFreeOfTheirStatement)
{
    const int ROUNDS = 150;
    const int CALLERS = 3;
    Handles handles;
    handles.Connect(ManyRows());
    std::atomic<int> unexpected{0};
    int unexpectedFrees = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(stmt, Text("SELECT rows"), SQL_NTS));
        std::vector<std::thread> callers;
        for (int caller = 0; caller < CALLERS; ++caller)
        {
            callers.emplace_back(
                [&, caller]()
                {
                    for (int call = 0; call < 20; ++call)
                    {
                        SQLULEN size = 0;
                        SQLSMALLINT columns = 0;
                        const SQLRETURN result =
                            (0 == caller)
                                ? Api().SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr)
                            : (1 == caller) ? Api().SQLNumResultCols(stmt, &columns)
                                            : ReadDiagRec(SQL_HANDLE_STMT, stmt).m_result;
                        if (SQL_INVALID_HANDLE == result)
                        {
                            return;
                        }
                        const bool isAnswered = (SQL_SUCCESS == result) || (SQL_NO_DATA == result);
                        unexpected += (isAnswered || ((SQL_ERROR == result) && IsRefusal(stmt))) ? 0 : 1;
                    }
                });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20 * (round % 6)));
        SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        while (SQL_ERROR == freed)
        {
            unexpectedFrees += IsRefusal(stmt) ? 0 : 1;
            std::this_thread::yield();
            freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        unexpectedFrees += (SQL_SUCCESS == freed) ? 0 : 1;
        for (std::thread& caller : callers)
        {
            caller.join();
        }
    }
    EXPECT_EQ(0, unexpected.load());
    EXPECT_EQ(0, unexpectedFrees);
}

// A statement moves its ARD off an explicit descriptor (to another one, or back to its implicit one) while
// another thread frees that descriptor: the move goes through or is refused (HY010, made again), so is the
// free, and the statement ends on the descriptor it moved to, never on the freed one.
TEST_F(DirectLoadTeardownRaceTest, AStatementMovingItsArdOffADescriptorMeetsTheFreeOfThatDescriptor)
{
    const int ROUNDS = 300;
    // On a machine whose one CPU is kept busy a round can take long: the rounds stop at this bound.
    const auto roundsEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Handles handles;
    handles.Connect();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    SQLHDESC implicitArd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, &implicitArd, 0, nullptr));
    int unexpectedMoves = 0;
    int unexpectedFrees = 0;
    int wrongArds = 0;
    for (int round = 0; (round < ROUNDS) && (std::chrono::steady_clock::now() < roundsEnd); ++round)
    {
        SQLHDESC freed = SQL_NULL_HDESC;
        SQLHDESC next = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, handles.m_dbc, &freed));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, handles.m_dbc, &next));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, freed, 0));
        const SQLHDESC target = (0 == round % 2) ? next : SQL_NULL_HDESC;
        std::atomic<bool> isGo{false};
        SQLRETURN moved = SQL_ERROR;
        std::thread mover(
            [&]()
            {
                while (!isGo.load())
                {
                    std::this_thread::yield();
                }
                moved = UntilNotRefused(
                    stmt, [&]() { return Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, target, 0); });
            });
        isGo = true;
        // The free comes a little later each round, up to 350 microseconds after the move's start.
        const auto freeStart = std::chrono::steady_clock::now() + std::chrono::microseconds(50 * (round % 8));
        while (std::chrono::steady_clock::now() < freeStart)
        {
        }
        SQLRETURN free = Api().SQLFreeHandle(SQL_HANDLE_DESC, freed);
        while (SQL_ERROR == free)
        {
            unexpectedFrees += ("HY010" == ReadDiagRec(SQL_HANDLE_DESC, freed).m_state) ? 0 : 1;
            std::this_thread::yield();
            free = Api().SQLFreeHandle(SQL_HANDLE_DESC, freed);
        }
        mover.join();
        unexpectedFrees += (SQL_SUCCESS == free) ? 0 : 1;
        unexpectedMoves += (SQL_SUCCESS == moved) ? 0 : 1;
        SQLHDESC ard = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
        wrongArds += (((SQL_NULL_HDESC == target) ? implicitArd : next) == ard) ? 0 : 1;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, SQL_NULL_HDESC, 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, next));
    }
    EXPECT_EQ(0, unexpectedMoves);
    EXPECT_EQ(0, unexpectedFrees);
    EXPECT_EQ(0, wrongArds);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
}
