#ifndef DIVERO_TESTS_SUPPORT_CONVERTERS_PLATFORMSCOPE_H
#define DIVERO_TESTS_SUPPORT_CONVERTERS_PLATFORMSCOPE_H

#include "Support/Platform.h"

// Keeps the process platform alive for one test.
class PlatformScope
{
public:
    PlatformScope() { Orlek::Support::Platform::InitializePlatform(false); }
    ~PlatformScope() { Orlek::Support::Platform::UninitializePlatform(); }
};

#endif
