// The process's own CPU time, which the benchmark reports beside wall time.
#pragma once

#include <sys/resource.h>

namespace Bench
{
    inline double CpuSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
}
