// The free of the process's only environment racing other threads' calls on it, with the driver loaded
// alone: each call runs on the live environment or finds no handle, the free goes through once no
// connection is left, and the driver serves a new environment afterwards.
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Each round sets the driver up and tears it down again, logging at TRACE: some 5 ms on an idle core,
// several times that when the racers share one CPU with it, and twenty times that under
// ThreadSanitizer, which finds the race within the first rounds. The rounds stop at a time limit
// once the least of them have run, so that the test takes about as long on any number of CPUs.
#ifdef DIVERO_TEST_TSAN
const int ROUNDS = 300;
#else
const int ROUNDS = 2000;
#endif
const int LEAST_ROUNDS = 200;
const std::chrono::seconds TIME_LIMIT(15);
const int RACERS = 2;

// One call on the environment; false for an answer the race does not allow.
struct RacingCall
{
    const char* name;
    std::function<bool(SQLHENV)> call;
};

bool IsRunOrNoHandle(SQLRETURN in_result, SQLRETURN in_ran)
{
    return (in_ran == in_result) || (SQL_INVALID_HANDLE == in_result);
}

// A call other than the diagnostics that comes while the free waits for the calls under way is
// refused with HY010 (on the environment, which is still there).
bool IsRunRefusedOrNoHandle(SQLRETURN in_result, SQLRETURN in_ran)
{
    return IsRunOrNoHandle(in_result, in_ran) || (SQL_ERROR == in_result);
}

const RacingCall RACING_CALLS[] = {
    {"SQLGetDiagRec",
     [](SQLHENV in_env)
     {
         SQLCHAR state[6] = {0};
         SQLCHAR message[256] = {0};
         SQLINTEGER native = 0;
         SQLSMALLINT length = 0;
         // A new environment has no records.
         return IsRunOrNoHandle(Api().SQLGetDiagRec(SQL_HANDLE_ENV, in_env, 1, state, &native, message,
                                                    sizeof(message), &length),
                                SQL_NO_DATA);
     }},
    {"SQLGetEnvAttr",
     [](SQLHENV in_env)
     {
         SQLINTEGER version = 0;
         return IsRunRefusedOrNoHandle(Api().SQLGetEnvAttr(in_env, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr),
                                       SQL_SUCCESS);
     }},
    // A connection made before the free keeps the environment (HY010) until it is freed.
    {"SQLAllocHandle(SQL_HANDLE_DBC) and SQLFreeHandle",
     [](SQLHENV in_env)
     {
         SQLHDBC dbc = SQL_NULL_HDBC;
         const SQLRETURN allocated = Api().SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
         if (SQL_SUCCESS != allocated)
         {
             return IsRunRefusedOrNoHandle(allocated, SQL_SUCCESS);
         }
         return SQL_SUCCESS == Api().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
     }},
    // Calls whose outer frame holds nothing (the environment's number names no connection or
    // statement): they answer SQL_INVALID_HANDLE, also while the driver shuts down under them.
    {"SQLEndTran and SQLCancelHandle on handles that name no object of their kind",
     [](SQLHENV in_env)
     {
         return (SQL_INVALID_HANDLE == Api().SQLEndTran(SQL_HANDLE_DBC, in_env, SQL_COMMIT)) &&
                (SQL_INVALID_HANDLE == Api().SQLCancelHandle(SQL_HANDLE_STMT, in_env));
     }},
};

class EnvironmentFreeRaceTest : public ::testing::TestWithParam<RacingCall>
{
};

// The free comes anywhere from before the first call to well into them. A free that met a connection
// answers HY010, and goes through once the racers have stopped.
TEST_P(EnvironmentFreeRaceTest, CallsRacingTheFreeOfTheOnlyEnvironmentRunOrFindNoHandle)
{
    const RacingCall& racing = GetParam();
    int wrongAnswers = 0;
    int refusedFrees = 0;
    int failedFrees = 0;
    std::atomic<int> rounds{0};
    const StallWatchdog watchdog(rounds, milliseconds(20000), "the rounds of environment frees");
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    int round = 0;
    for (; (round < ROUNDS) && ((round < LEAST_ROUNDS) || (Clock::now() < end)); ++round, ++rounds)
    {
        SQLHENV env = SQL_NULL_HENV;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        std::atomic<int> calls{0};
        std::atomic<bool> isFreeCalled{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> racers;
        for (int racer = 0; racer < RACERS; ++racer)
        {
            racers.emplace_back(
                [&]()
                {
                    // One call after the free was called, and no more: the handle may name another
                    // environment by the next round.
                    for (bool isLast = false; !isLast;)
                    {
                        isLast = isFreeCalled.load();
                        wrong += racing.call(env) ? 0 : 1;
                        ++calls;
                    }
                });
        }
        const int callsBeforeTheFree = round % 16;
        while (calls.load() < callsBeforeTheFree)
        {
            std::this_thread::yield();
        }
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_ENV, env);
        isFreeCalled = true;
        for (std::thread& racer : racers)
        {
            racer.join();
        }
        wrongAnswers += wrong.load();
        if (SQL_SUCCESS == freed)
        {
            continue;
        }
        ++refusedFrees;
        failedFrees += (SQL_ERROR == freed) ? 0 : 1;
        failedFrees += (SQL_SUCCESS == Api().SQLFreeHandle(SQL_HANDLE_ENV, env)) ? 0 : 1;
    }
    RecordProperty("rounds", round);
    EXPECT_EQ(0, wrongAnswers) << racing.name;
    EXPECT_EQ(0, failedFrees) << racing.name;
    if (0 != std::string(racing.name).find("SQLAllocHandle"))
    {
        EXPECT_EQ(0, refusedFrees) << "only a connection keeps the environment";
    }

    // The driver serves the next environment: it connects and queries.
    ExpectANewConnectionToQuery("ConnectionTest=0;");
}

std::string CallName(const ::testing::TestParamInfo<RacingCall>& in_info)
{
    const char* const names[] = {"GetDiagRec", "GetEnvAttr", "AllocAndFreeConnection", "EndTranAndCancelHandle"};
    return names[in_info.index];
}

INSTANTIATE_TEST_SUITE_P(EachCall, EnvironmentFreeRaceTest, ::testing::ValuesIn(RACING_CALLS), CallName);

}  // namespace
