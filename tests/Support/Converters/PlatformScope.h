#pragma once

#include "Support/Platform.h"

// Keeps the process platform alive for one test.
class PlatformScope
{
public:
    PlatformScope() { Orlek::Support::Platform::InitializePlatform(false); }
    ~PlatformScope() { Orlek::Support::Platform::UninitializePlatform(); }
};
