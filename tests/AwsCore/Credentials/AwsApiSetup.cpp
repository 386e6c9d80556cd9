#include "AwsCore/Credentials/AwsTestSupport.h"

// The layer is started once for the whole test program.
static ::testing::Environment* const s_awsApi =
    ::testing::AddGlobalTestEnvironment(new AwsTest::AwsApiEnvironment);
