// The pairs run in a child process of the test: each pair on a fresh connection, its two calls on two
// threads for a bounded time, watched for a hang; every step reported to the supervising process.
#pragma once

#include "integration/Pairs/PairTable.h"

#include <string>
#include <vector>

namespace InterfaceTest
{

struct PairSettings
{
    // How long each thread calls its call (CALL_PAIRS_SECONDS, 0.1 by default).
    double m_seconds;
    // How long no call may return before the pair counts as hung (CALL_PAIRS_HANG_SECONDS, 10 by default).
    double m_hangSeconds;
};

PairSettings ReadPairSettings();

// The lines a child writes to the supervisor, one per event, each at most a pipe's atomic write:
//   begin <pair>                 the pair's connection is being made
//   end <pair> <rounds> <rounds> the pair is done, with each thread's rounds
//   fail <pair> <text>           the pair's handles could not be made or freed
//   hang <pair> <ms> <detail>    the pair hung <ms> after the start (what each thread did): the process
//                                ends
//   report <pair> <ms> <summary> a sanitizer reported at <ms> after the start
//   crash <pair> <ms>            a crash (without a sanitizer) came at <ms> after the start
// Runs in_pairs from in_first on and returns; a hang ends the process after the stacks are printed.
void RunPairs(const std::vector<CallPair>& in_pairs, std::size_t in_first, int in_reportFd,
              const PairSettings& in_settings);

}  // namespace InterfaceTest
