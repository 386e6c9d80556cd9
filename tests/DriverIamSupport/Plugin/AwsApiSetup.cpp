// The AWS layer, started once for the whole test program.
#include "fakes/AwsCore/AwsApiEnvironment.h"

static ::testing::Environment* const s_awsApi =
    ::testing::AddGlobalTestEnvironment(new Orlek::Fake::AwsApiEnvironment);
