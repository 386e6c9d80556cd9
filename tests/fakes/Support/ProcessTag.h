// A tag of this test process for names shared with other processes through the local services.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

namespace TestSupport
{
// The process id and a random part: ids wrap within one run of the suite on a busy machine, and a
// later process with the same id must not meet the users, paths and tables an earlier one left.
inline const std::string& ProcessTag()
{
    static const std::string s_tag = []
    {
        char random[9];
        std::snprintf(random, sizeof(random), "%08x", static_cast<unsigned>(std::random_device()()));
        return std::to_string(::getpid()) + "x" + random;
    }();
    return s_tag;
}
}  // namespace TestSupport
