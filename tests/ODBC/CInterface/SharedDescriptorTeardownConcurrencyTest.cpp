// The free of a statement beside another statement's run on an explicit descriptor they share, raced by
// binding calls of the freed statement that wait for that descriptor, cancels, a disconnect, the run's end
// and frees of the statement's own other descriptor.
#include "ExportTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

using Clock = std::chrono::steady_clock;

// A hang check with room for a loaded machine: every call here answers at once on an idle one.
const std::chrono::seconds HANG_LIMIT(20);
// The rounds end by count or by time, whichever comes first, whatever the scheduler does.
const int ROUNDS = 64;
const std::chrono::seconds RACE_TIME(6);

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// What else happens while the idle statement is freed.
enum class Race
{
    // Nothing: the run stays held until the free and the binding calls have answered.
    NONE,
    // SQL_CLOSE first, then the free, the run held as well.
    CLOSE_FIRST,
    // A cancel of the running statement ends the run meanwhile.
    RUN_CANCELLED,
    // Disconnects of the connection, and the run's latch opened meanwhile.
    DISCONNECT,
    // Frees of the idle statement's own explicit descriptor (its other one) while its binding calls wait:
    // refused while one waits, as they do not give way to it.
    OWN_DESCRIPTOR_FREED
};
const int RACES = 5;

const char* RaceName(Race in_race)
{
    switch (in_race)
    {
        case Race::NONE:
            return "the run held";
        case Race::CLOSE_FIRST:
            return "SQL_CLOSE first, the run held";
        case Race::RUN_CANCELLED:
            return "the run cancelled meanwhile";
        case Race::DISCONNECT:
            return "disconnects and the run's end meanwhile";
        case Race::OWN_DESCRIPTOR_FREED:
            return "frees of the idle statement's own descriptor meanwhile";
    }
    return "";
}

// What the application saw in all rounds.
struct Tally
{
    std::atomic<long> m_bindings{0};
    // Answered SQL_ERROR: given up to the free's mark, or refused while it stood.
    std::atomic<long> m_bindingsRefused{0};
    std::atomic<long> m_cancels{0};
    std::atomic<long> m_disconnectsRefused{0};
    std::atomic<long> m_descriptorFreesRefused{0};
    std::atomic<long> m_unexpected{0};
    // The first unexpected answer: the call, its return code and the handle's first record.
    std::mutex m_firstLock;
    std::string m_firstUnexpected;
    double m_slowestFree = 0;
};

// Counts an answer in_call gave that no rule of the race allows, keeping the first for the report.
void NoteUnexpected(Tally& io_tally, const char* in_call, SQLRETURN in_result, SQLSMALLINT in_handleType,
                    SQLHANDLE in_handle)
{
    ++io_tally.m_unexpected;
    SQLCHAR state[6] = {0};
    SQLCHAR message[256] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN read =
        SQLGetDiagRec(in_handleType, in_handle, 1, state, &native, message, sizeof(message), &length);
    std::lock_guard<std::mutex> lock(io_tally.m_firstLock);
    if (io_tally.m_firstUnexpected.empty())
    {
        io_tally.m_firstUnexpected = std::string(in_call) + " answered " + std::to_string(in_result) +
                                     (SQL_SUCCEEDED(read) ? std::string(", ") + reinterpret_cast<char*>(state) +
                                                                " " + reinterpret_cast<char*>(message)
                                                          : std::string(", no record"));
    }
}

class SharedDescriptorTeardownConcurrencyTest : public LatchedExecutionTest
{
protected:
    SQLHANDLE Alloc(SQLSMALLINT in_type, SQLHANDLE in_parent)
    {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(in_type, in_parent, &handle));
        return handle;
    }

    void RunRound(int in_round, Tally& io_tally);
};

// One round on a connection of its own: a statement runs holding the explicit descriptor it uses as its
// APD; another one, using it as its APD or ARD, has binding calls that wait for it while this thread frees
// that statement.
void SharedDescriptorTeardownConcurrencyTest::RunRound(int in_round, Tally& io_tally)
{
    const Race race = static_cast<Race>(in_round % RACES);
    SCOPED_TRACE(std::string("round ") + std::to_string(in_round) + ": " + RaceName(race));
    std::mt19937 random(static_cast<unsigned>(in_round));
    const SQLHANDLE connection = Alloc(SQL_HANDLE_DBC, m_env);
    ASSERT_EQ(SQL_SUCCESS, DriverConnectOn(connection, "DSN=Sales"));
    const SQLHANDLE descriptor = Alloc(SQL_HANDLE_DESC, connection);
    const SQLHANDLE runner = Alloc(SQL_HANDLE_STMT, connection);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(runner, SQL_ATTR_APP_PARAM_DESC, descriptor, 0));
    const SQLHANDLE idle = Alloc(SQL_HANDLE_STMT, connection);
    const bool isIdleArd = (0 != (in_round / RACES) % 2);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(idle, isIdleArd ? SQL_ATTR_APP_ROW_DESC : SQL_ATTR_APP_PARAM_DESC,
                                          descriptor, 0));
    // The idle statement's own explicit descriptor, as its other one.
    SQLHANDLE own = SQL_NULL_HANDLE;
    std::atomic<bool> isOwnFreed{false};
    if (Race::OWN_DESCRIPTOR_FREED == race)
    {
        own = Alloc(SQL_HANDLE_DESC, connection);
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(idle, isIdleArd ? SQL_ATTR_APP_PARAM_DESC : SQL_ATTR_APP_ROW_DESC,
                                              own, 0));
    }

    const std::string latch = m_latch + "-" + std::to_string(in_round);
    FakeExecutionLatch::Close(latch);
    const std::string query = FakeExecutionLatch::QueryFor(latch, 60);
    std::future<SQLRETURN> run =
        std::async(std::launch::async, [&]() { return SQLExecDirect(runner, Text(query), SQL_NTS); });
    // Whatever way the round ends, the run ends before its statement goes.
    struct LatchOpened
    {
        const std::string& m_latch;
        ~LatchOpened() { FakeExecutionLatch::Open(m_latch); }
    } const opened{latch};
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(latch));

    std::atomic<bool> isStopped{false};
    std::atomic<bool> isBindingDone{false};
    std::atomic<bool> isIdleInvalid{false};
    std::atomic<bool> isDisconnected{false};
    std::vector<std::thread> threads;
    // The binding calls, until one finds the statement gone: each answers, or gives way to the free.
    threads.emplace_back(
        [&]()
        {
            static SQLINTEGER value = 0;
            static SQLLEN indicator = 0;
            for (int call = 0; !isStopped.load(); ++call)
            {
                SQLRETURN result = SQL_SUCCESS;
                switch (call % 3)
                {
                    case 0:
                        result = SQLBindParameter(idle, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                  &value, 0, &indicator);
                        break;
                    case 1:
                        result = SQLBindCol(idle, 1, SQL_C_SLONG, &value, 0, &indicator);
                        break;
                    default:
                        result =
                            SQLSetStmtAttr(idle, isIdleArd ? SQL_ATTR_ROW_ARRAY_SIZE : SQL_ATTR_PARAMSET_SIZE,
                                           reinterpret_cast<SQLPOINTER>(1), 0);
                        break;
                }
                ++io_tally.m_bindings;
                if (SQL_INVALID_HANDLE == result)
                {
                    isIdleInvalid = true;
                    break;
                }
                if (SQL_ERROR == result)
                {
                    ++io_tally.m_bindingsRefused;
                }
                else if (SQL_SUCCESS != result)
                {
                    NoteUnexpected(io_tally, (call % 3 == 0)   ? "SQLBindParameter"
                                             : (call % 3 == 1) ? "SQLBindCol"
                                                               : "SQLSetStmtAttr",
                                   result, SQL_HANDLE_STMT, idle);
                }
            }
            isBindingDone = true;
        });
    // Cancels of the idle statement; in one race, of the runner once.
    const int cancelRunnerAfter = static_cast<int>(random() % 20);
    const int openLatchAfter = static_cast<int>(random() % 20);
    threads.emplace_back(
        [&]()
        {
            for (int turn = 0; !isStopped.load(); ++turn)
            {
                const SQLRETURN result = SQLCancel(idle);
                ++io_tally.m_cancels;
                if ((SQL_SUCCESS != result) && (SQL_INVALID_HANDLE != result))
                {
                    NoteUnexpected(io_tally, "SQLCancel of the idle statement", result, SQL_HANDLE_STMT, idle);
                }
                if ((Race::RUN_CANCELLED == race) && (cancelRunnerAfter == turn))
                {
                    const SQLRETURN cancelled = SQLCancel(runner);
                    if (SQL_SUCCESS != cancelled)
                    {
                        NoteUnexpected(io_tally, "SQLCancel of the run", cancelled, SQL_HANDLE_STMT, runner);
                    }
                }
                if ((Race::DISCONNECT == race) && (openLatchAfter == turn))
                {
                    FakeExecutionLatch::Open(latch);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    if (Race::DISCONNECT == race)
    {
        threads.emplace_back(
            [&]()
            {
                while (!isStopped.load())
                {
                    const SQLRETURN result = SQLDisconnect(connection);
                    if (SQL_SUCCESS == result)
                    {
                        isDisconnected = true;
                        break;
                    }
                    ++io_tally.m_disconnectsRefused;
                    if (SQL_ERROR != result)
                    {
                        NoteUnexpected(io_tally, "SQLDisconnect", result, SQL_HANDLE_DBC, connection);
                    }
                    std::this_thread::yield();
                }
            });
    }
    if (Race::OWN_DESCRIPTOR_FREED == race)
    {
        threads.emplace_back(
            [&]()
            {
                while (!isStopped.load())
                {
                    const SQLRETURN result = SQLFreeHandle(SQL_HANDLE_DESC, own);
                    if (SQL_SUCCESS == result)
                    {
                        isOwnFreed = true;
                        break;
                    }
                    ++io_tally.m_descriptorFreesRefused;
                    if (SQL_ERROR != result)
                    {
                        NoteUnexpected(io_tally, "SQLFreeHandle of the idle statement's own descriptor", result,
                                       SQL_HANDLE_DESC, own);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            });
    }
    struct Joined
    {
        std::vector<std::thread>& m_threads;
        std::atomic<bool>& m_isStopped;
        ~Joined() { JoinAll(); }
        void JoinAll()
        {
            m_isStopped = true;
            for (std::thread& thread : m_threads)
            {
                if (thread.joinable())
                {
                    thread.join();
                }
            }
        }
    } joined{threads, isStopped};

    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    const Clock::time_point start = Clock::now();
    std::future<SQLRETURN> freed = std::async(
        std::launch::async,
        [&]()
        {
            if (Race::CLOSE_FIRST == race)
            {
                const SQLRETURN closed = SQLFreeStmt(idle, SQL_CLOSE);
                if (SQL_SUCCESS != closed)
                {
                    return closed;
                }
            }
            // A disconnect's marks, or the own descriptor's free's, may stand on the statement for a moment:
            // that free is refused, and made again.
            const bool isRefusedAMoment = (Race::DISCONNECT == race) || (Race::OWN_DESCRIPTOR_FREED == race);
            SQLRETURN result = SQLFreeHandle(SQL_HANDLE_STMT, idle);
            while (isRefusedAMoment && (SQL_ERROR == result) && (Clock::now() - start < HANG_LIMIT))
            {
                std::this_thread::yield();
                result = SQLFreeHandle(SQL_HANDLE_STMT, idle);
            }
            return result;
        });
    if (std::future_status::ready != freed.wait_for(HANG_LIMIT))
    {
        // The run ends now, and with it what waits for it.
        FakeExecutionLatch::Open(latch);
        FAIL() << "the free waits for the run";
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    io_tally.m_slowestFree = std::max(io_tally.m_slowestFree, took);
    const bool isRunHeld = !FakeExecutionLatch::HasEnded(latch);
    const SQLRETURN result = freed.get();
    if (Race::DISCONNECT == race)
    {
        // A disconnect that went through ended the statement before its thread could say so.
        const Clock::time_point said = Clock::now() + HANG_LIMIT;
        while ((SQL_INVALID_HANDLE == result) && !isDisconnected.load() && (Clock::now() < said))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE((SQL_SUCCESS == result) || ((SQL_INVALID_HANDLE == result) && isDisconnected.load()))
            << result;
    }
    else
    {
        EXPECT_EQ(SQL_SUCCESS, result) << StateOf(SQL_HANDLE_STMT, idle);
    }
    if ((Race::NONE == race) || (Race::CLOSE_FIRST == race) || (Race::OWN_DESCRIPTOR_FREED == race))
    {
        EXPECT_TRUE(isRunHeld) << "the free waited for the run";
        // The binding calls end with the free, not with the run.
        const Clock::time_point end = Clock::now() + HANG_LIMIT;
        while (!isBindingDone.load() && (Clock::now() < end))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(isBindingDone.load()) << "a binding call waits for the run past the free";
        EXPECT_FALSE(FakeExecutionLatch::HasEnded(latch)) << "the binding calls ended with the run";
    }

    FakeExecutionLatch::Open(latch);
    ASSERT_EQ(std::future_status::ready, run.wait_for(HANG_LIMIT)) << "the run did not end with its latch";
    const SQLRETURN ran = run.get();
    EXPECT_TRUE(SQL_SUCCEEDED(ran) || (SQL_NO_DATA == ran) || ((Race::NONE != race) && (SQL_ERROR == ran)))
        << ran;
    const Clock::time_point end = Clock::now() + HANG_LIMIT;
    while ((Race::DISCONNECT == race) && !isDisconnected.load() && (Clock::now() < end))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The racing threads end before the handles go: a free of the own descriptor still under way would
    // meet the last one.
    joined.JoinAll();
    // A handle that no successful free ended never answers SQL_INVALID_HANDLE.
    EXPECT_TRUE(!isIdleInvalid.load() || (SQL_SUCCESS == result) || isDisconnected.load());
    if (!isDisconnected.load())
    {
        if ((Race::OWN_DESCRIPTOR_FREED == race) && !isOwnFreed.load())
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, own));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, runner));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

}  // namespace

// Each round ends with every call answered: the idle statement's free goes through beside the run (the run
// still held when it does, unless the race ends it), the binding calls waiting for the descriptor give way
// to it, and cancels, disconnects and frees of its own descriptor meanwhile answer as they may (SQLCancel
// succeeds or finds the statement gone, a disconnect is refused while the run goes, the free of the own
// descriptor is refused while a binding call waits or its marks meet the free's, and goes through once
// nothing waits); none waits for the run.
TEST_F(SharedDescriptorTeardownConcurrencyTest, TheIdleStatementsFreeRacesBindingsCancelsAndDisconnects)
{
    Tally tally;
    const Clock::time_point end = Clock::now() + RACE_TIME;
    int rounds = 0;
    for (; (rounds < ROUNDS) && ((rounds < 2 * RACES) || (Clock::now() < end)); ++rounds)
    {
        RunRound(rounds, tally);
        if (HasFatalFailure())
        {
            break;
        }
    }
    std::printf(
        "%d rounds: %ld binding calls, %ld of them refused beside the free; %ld cancels; %ld disconnects "
        "refused; %ld frees of the own descriptor refused; slowest free %.3f s (hang check %lld s)\n",
        rounds, tally.m_bindings.load(), tally.m_bindingsRefused.load(), tally.m_cancels.load(),
        tally.m_disconnectsRefused.load(), tally.m_descriptorFreesRefused.load(), tally.m_slowestFree,
        static_cast<long long>(HANG_LIMIT.count()));
    EXPECT_EQ(0, tally.m_unexpected.load()) << "the first: " << tally.m_firstUnexpected;
    EXPECT_GT(tally.m_bindingsRefused.load(), 0) << "no binding call ever met the free";
}
