// The platform services every test of this program needs.
#include "Support/Platform.h"

#include <gtest/gtest.h>

namespace
{

class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Orlek::Support::Platform::InitializePlatform(false); }
    void TearDown() override { Orlek::Support::Platform::UninitializePlatform(); }
};

const ::testing::Environment* const s_platform = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment());

}  // namespace
