// Two threads call the driver on the handles of one connection, every pair of calls of the table in turn:
// no pair may hang, crash or make a sanitizer report.
//
// Each pair gets a fresh connection; its two threads call their calls in a loop for CALL_PAIRS_SECONDS
// (0.1 by default; longer for a manual run), statement calls on one statement, and, for two statement
// calls, once more with the second thread on a second statement. A pair where no call returns for
// CALL_PAIRS_HANG_SECONDS (10) has hung: its child process prints every thread's stack and ends, and the
// next child goes on from the pair after it. The failures are listed at the end, each with how long into
// the pair it came.
//
// CALL_PAIRS_FILTER picks pairs by name, as a gtest filter does ("SQLSetCursorName*+*ASYNC_ENABLE",
// either call first; "*" and "?" wildcards, patterns separated by ':', then '-' and the pairs to leave
// out); CALL_PAIRS_VERBOSE=1 prints each pair's rounds. Through a driver manager, the pairs that crash in
// the manager's own code are left out by name (ManagerFaults.cpp).
#include "integration/Pairs/ManagerFaults.h"
#include "integration/Pairs/PairCalls.h"
#include "integration/Pairs/PairRun.h"
#include "integration/Pairs/PairSupervisor.h"
#include "integration/Pairs/PairTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace InterfaceTest;

namespace
{

std::string Environment(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return (nullptr == value) ? std::string() : std::string(value);
}

std::string ThisTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

TEST(CallPairsTest, NoTwoCallsOnOneConnectionHangCrashOrRace)
{
    const PairSettings settings = ReadPairSettings();
    const std::vector<CallPair> runnable = SelectPairs(AllPairs(), "-" + ManagerFaultPatterns(ManagerName()));
    const std::vector<CallPair> pairs = SelectPairs(runnable, Environment("CALL_PAIRS_FILTER"));
    const std::string child = Environment(CALL_PAIRS_CHILD);
    if (!child.empty())
    {
        const std::size_t comma = child.find(',');
        RunPairs(pairs, std::stoul(child.substr(0, comma)), std::stoi(child.substr(comma + 1)), settings);
        return;
    }
    if (nullptr != std::getenv("CALL_PAIRS_VERBOSE"))
    {
        for (const ManagerFault& fault : ManagerFaults(ManagerName()))
        {
            std::printf("left out through %s: %s (%s)\n", ManagerName().c_str(), fault.m_pairs.c_str(),
                        fault.m_reason.c_str());
        }
    }
    ASSERT_FALSE(pairs.empty()) << "no pair matches CALL_PAIRS_FILTER=" << Environment("CALL_PAIRS_FILTER");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<PairFailure> failures = SupervisePairs(pairs, ThisTestName(), settings);
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "call pairs (%s): %zu pairs of %zu calls (%zu left out as the manager's own crashes), %.3f s "
        "each, in %lld s: %zu failed\n",
        ManagerName().c_str(), pairs.size(), PairCalls().size(), AllPairs().size() - runnable.size(),
        settings.m_seconds, seconds, failures.size());
    std::string list;
    for (const PairFailure& failure : failures)
    {
        list += "  " + failure.m_pair + ": " + failure.m_what + "\n";
    }
    EXPECT_TRUE(failures.empty()) << "the failed pairs (CALL_PAIRS_FILTER='<pair>' runs one again):\n"
                                  << list;
}
