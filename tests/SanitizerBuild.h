// Which sanitizer, if any, the test was built with: GCC names its sanitizers by macros, clang (the
// ThreadSanitizer build's compiler) by __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIVERO_TEST_SANITIZED 1
#endif
#if defined(__SANITIZE_THREAD__)
#define DIVERO_TEST_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DIVERO_TEST_SANITIZED 1
#endif
#if __has_feature(thread_sanitizer)
#define DIVERO_TEST_TSAN 1
#endif
#endif
