// The AWS layer, started once for the whole test program.
#include "AwsCore/Credentials/AwsTestSupport.h"

static ::testing::Environment* const s_awsApi =
    ::testing::AddGlobalTestEnvironment(new AwsTest::AwsApiEnvironment);
