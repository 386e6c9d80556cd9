#include <gtest/gtest.h>

#include "AwsCore/Aws.h"

namespace
{
// The client layer is started once for the program, as the driver does before its first client.
class AwsApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Aws::InitAPI(m_options); }
    void TearDown() override { Aws::ShutdownAPI(m_options); }

private:
    Aws::SDKOptions m_options;
};

const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new AwsApiEnvironment);
}  // namespace
