// ThreadSanitizer leaves alone the allocations unixODBC makes and frees itself: two threads on one handle
// race on its diagnostic records in unixODBC's code alone (ManagerFaults.cpp), beside any call that leaves
// a record there, with neither stack in the driver. The driver's memory, and the test's, stay watched.
#include "SanitizerBuild.h"

#ifdef DIVERO_TEST_TSAN
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libodbc.so.2\n";
}
#endif
