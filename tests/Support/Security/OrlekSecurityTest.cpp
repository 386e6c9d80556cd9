// The process-wide use count of the security services.
#include "Support/OrlekSecurity.h"

#include <gtest/gtest.h>

using Orlek::Support::OrlekSecurity;

TEST(OrlekSecurityTest, CountsUsersUpAndDown)
{
    const std::int32_t before = OrlekSecurity::GetAPIRefCount();
    OrlekSecurity::AddRefAPI();
    OrlekSecurity::AddRefAPI();
    EXPECT_EQ(before + 2, OrlekSecurity::GetAPIRefCount());
    OrlekSecurity::ReleaseRefAPI();
    EXPECT_EQ(before + 1, OrlekSecurity::GetAPIRefCount());
    OrlekSecurity::ReleaseRefAPI();
    EXPECT_EQ(before, OrlekSecurity::GetAPIRefCount());
}

TEST(OrlekSecurityDeathTest, AReleaseWithoutAUserEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(0, OrlekSecurity::GetAPIRefCount());
    EXPECT_DEATH(OrlekSecurity::ReleaseRefAPI(), "Assertion Failed");
}
