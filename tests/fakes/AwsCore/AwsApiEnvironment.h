// The AWS layer started once for a test program, as the driver starts it before its first client.
#pragma once

#include "AwsCore/Aws.h"

#include <gtest/gtest.h>

namespace Orlek
{
namespace Fake
{
// Register it once per program, before any environment whose clients it serves.
class AwsApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Aws::InitAPI(m_options); }
    void TearDown() override { Aws::ShutdownAPI(m_options); }

private:
    Aws::SDKOptions m_options;
};
}  // namespace Fake
}  // namespace Orlek
