/* Preloaded (LD_PRELOAD) into a program to make every clock_gettime a system call, as on a machine whose
 * clock source the vDSO cannot read: the suite's time checks must judge the driver there too. */
#define _GNU_SOURCE
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

__attribute__((visibility("default"))) int clock_gettime(clockid_t in_clock, struct timespec* out_time)
{
    return (int)syscall(SYS_clock_gettime, in_clock, out_time);
}
