// The platform services and the product values every test of this program needs, set up as the driver does at entry.
#include "DriverSupportTestSupport.h"
#include "Support/Platform.h"

#include <gtest/gtest.h>

namespace
{

class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Orlek::Support::Platform::InitializePlatform(false);
        // The identity file's path is fixed by the first lookup, which the driver makes only after this.
        DriverSupportTest::SetDiveroProductInfo();
    }
    void TearDown() override { Orlek::Support::Platform::UninitializePlatform(); }
};

const ::testing::Environment* const s_platform = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment());

}  // namespace
