// The test's own process: runs the pairs in child processes, one child after another, each from the pair
// after the one its predecessor failed on, so that a hang or a crash fails its pair and not the table.
#pragma once

#include "integration/Pairs/PairRun.h"
#include "integration/Pairs/PairTable.h"

#include <string>
#include <vector>

namespace InterfaceTest
{

struct PairFailure
{
    std::string m_pair;
    std::string m_what;
};

// Runs in_pairs in children of this program that run in_testName; every failure, each as it is found.
std::vector<PairFailure> SupervisePairs(const std::vector<CallPair>& in_pairs, const std::string& in_testName,
                                        const PairSettings& in_settings);

// The environment variable that makes a process a child: "<first pair>,<report fd>".
extern const char* const CALL_PAIRS_CHILD;

}  // namespace InterfaceTest
