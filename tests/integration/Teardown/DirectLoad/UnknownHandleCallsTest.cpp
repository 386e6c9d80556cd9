// Calls on numbers that name no handle, from threads that never pause, while the process's last
// environment is freed and the next one allocated: they answer SQL_INVALID_HANDLE and hold up neither.
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

// A free or an allocation takes a few milliseconds of its own CPU time, and well under a second on
// idle CPUs (printed); on one CPU shared with the callers and a busy process it waits seconds for them
// to be scheduled. The limit is a hang check: a step held up by the stream of calls never returns
// while the stream goes on; one that is only slow returns well within it.
#ifdef DIVERO_TEST_TSAN
const int ROUNDS = 50;
#else
const int ROUNDS = 200;
#endif
const milliseconds STEP_LIMIT(30000);
const int CALLERS = 8;
// On few CPUs the callers slow every round down: the rounds stop at a time limit once the least ran.
const int LEAST_ROUNDS = 50;
const std::chrono::seconds TIME_LIMIT(10);

// Far above any number a test issues, and within the table's first chunk.
SQLHANDLE const NEVER_ISSUED = reinterpret_cast<SQLHANDLE>(static_cast<std::uintptr_t>(1000));

enum class UnknownCall
{
    ANSI_DIAG_REC,
    WIDE_DIAG_REC,
    ENV_ATTR
};

SQLRETURN CallOn(UnknownCall in_call, SQLHANDLE in_handle)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    switch (in_call)
    {
        case UnknownCall::ANSI_DIAG_REC:
        {
            SQLCHAR state[6] = {0};
            SQLCHAR message[128] = {0};
            return Api().SQLGetDiagRec(SQL_HANDLE_ENV, in_handle, 1, state, &native, message, sizeof(message),
                                       &length);
        }
        case UnknownCall::WIDE_DIAG_REC:
        {
            WideText state(6);
            WideText message(128);
            return Api().SQLGetDiagRecW(SQL_HANDLE_ENV, in_handle, 1, state.Data(), &native, message.Data(), 128,
                                        &length);
        }
        case UnknownCall::ENV_ATTR:
        default:
        {
            SQLINTEGER version = 0;
            return Api().SQLGetEnvAttr(in_handle, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr);
        }
    }
}

}  // namespace

// Each caller calls in turn on the number the last environment had (and the next one may have again)
// and on one never issued.
TEST(UnknownHandleCallsTest, NeitherTheLastEnvironmentsFreeNorTheNextAllocationWaitsForThem)
{
    // The process's first start-up reads its files once; the rounds measure the later ones.
    ExpectANewConnectionToQuery("ConnectionTest=0;");
    std::atomic<bool> isDone{false};
    std::atomic<SQLHANDLE> lastEnvironment{NEVER_ISSUED};
    std::atomic<long> calls{0};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> callers;
    const ThreadsJoinedOnExit joinCallers(callers, isDone);
    for (int caller = 0; caller < CALLERS; ++caller)
    {
        callers.emplace_back(
            [&, caller]()
            {
                const UnknownCall call = static_cast<UnknownCall>(caller % 3);
                for (long n = 0; !isDone.load(std::memory_order_relaxed); ++n)
                {
                    const bool isNeverIssued = (0 == (n + caller) % 2);
                    const SQLHANDLE handle = isNeverIssued ? NEVER_ISSUED : lastEnvironment.load();
                    const SQLRETURN result = CallOn(call, handle);
                    // A number of a live environment answers as that environment does.
                    if ((SQL_INVALID_HANDLE != result) &&
                        (isNeverIssued || ((SQL_NO_DATA != result) && (SQL_SUCCESS != result) && (SQL_ERROR != result))))
                    {
                        ++unexpected;
                    }
                    ++calls;
                }
            });
    }
    milliseconds longestFree(0);
    milliseconds longestAllocation(0);
    const long callsBefore = calls.load();
    const Clock::time_point end = Clock::now() + TIME_LIMIT;
    int round = 0;
    for (; (round < ROUNDS) && ((round < LEAST_ROUNDS) || (Clock::now() < end)); ++round)
    {
        SQLHENV env = SQL_NULL_HENV;
        SQLRETURN result = SQL_ERROR;
        milliseconds took(0);
        ASSERT_TRUE(WithinLimit([&]() { return Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env); },
                                STEP_LIMIT, result, took))
            << "round " << round << ": the allocation of an environment did not return";
        ASSERT_EQ(SQL_SUCCESS, result);
        longestAllocation = std::max(longestAllocation, took);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        lastEnvironment = env;
        ASSERT_TRUE(WithinLimit([&]() { return Api().SQLFreeHandle(SQL_HANDLE_ENV, env); }, STEP_LIMIT, result, took))
            << "round " << round << ": the free of the last environment did not return";
        // A short SQLGetEnvAttr under way on the live environment is waited for; none can keep it.
        ASSERT_EQ(SQL_SUCCESS, result) << "round " << round;
        longestFree = std::max(longestFree, took);
    }
    // The callers went on calling through the rounds.
    EXPECT_LT(callsBefore, calls.load());
    isDone = true;
    EXPECT_EQ(0, unexpected.load());
    std::cout << round << " rounds under " << CALLERS << " callers (" << calls.load()
              << " calls): longest free " << longestFree.count() << " ms, longest allocation "
              << longestAllocation.count() << " ms (under 1 s each on idle CPUs)" << std::endl;
    RecordProperty("rounds", round);
    RecordProperty("longestFreeMs", static_cast<int>(longestFree.count()));
    RecordProperty("longestAllocationMs", static_cast<int>(longestAllocation.count()));

    // The driver serves the next environment: it connects and queries.
    ExpectANewConnectionToQuery("ConnectionTest=0;");
}

// Only the wide forms write "Invalid handle." to the driver log for a number that names no handle.
TEST(UnknownHandleCallsTest, OnlyTheWideDiagnosticFormsLogAnUnknownHandle)
{
    Handles handles;
    handles.Connect("ConnectionTest=0;");
    const std::string::size_type before = DriverLog().size();
    EXPECT_EQ(SQL_INVALID_HANDLE, CallOn(UnknownCall::ANSI_DIAG_REC, NEVER_ISSUED));
    SQLINTEGER number = 0;
    EXPECT_EQ(SQL_INVALID_HANDLE,
              Api().SQLGetDiagField(SQL_HANDLE_ENV, NEVER_ISSUED, 0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    EXPECT_EQ(std::string::npos, DriverLog().find("Invalid handle.", before)) << DriverLog().substr(before);
    EXPECT_EQ(SQL_INVALID_HANDLE, CallOn(UnknownCall::WIDE_DIAG_REC, NEVER_ISSUED));
    EXPECT_NE(std::string::npos, DriverLog().find("Invalid handle.", before));
}
