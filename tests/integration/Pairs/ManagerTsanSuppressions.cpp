// ThreadSanitizer leaves alone the allocations unixODBC makes and frees itself: two threads on one handle
// race on its diagnostic records in unixODBC's code alone (ManagerFaults.cpp), beside any call that leaves
// a record there, with neither stack in the driver. The driver's memory, and the test's, stay watched.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAIRS_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PAIRS_TSAN 1
#endif

#ifdef PAIRS_TSAN
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libodbc.so.2\n";
}
#endif
