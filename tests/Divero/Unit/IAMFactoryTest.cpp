// The credentials provider chosen by credential kind: default chain, static keys, instance profile.
#include "AwsCore/Auth/AWSCredentialsProviderChain.h"
#include "AwsCore/Auth/InstanceProfileCredentialsProvider.h"
#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "Divero/AOErrorMatchers.h"
#include "DriverIamSupport/Core/IAMFactory.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;

namespace
{
// The keys are filled in for every kind, so a result other than the simple provider comes from the
// kind and not from missing keys.
std::shared_ptr<Aws::Auth::AWSCredentialsProvider> Create(std::int32_t in_kind)
{
    DriverIamSettings settings("/tmp/cacerts.pem");
    settings.m_authType = in_kind;
    settings.m_accessKeyId = "AKIDEXAMPLE";
    settings.m_secretAccessKey = "secret";
    settings.m_sessionToken = "token";
    return IAMFactory::CreateCredentialsProvider(settings, nullptr);
}
}  // namespace

TEST(IAMFactoryTest, StaticKeysGiveASimpleProviderOverThem)
{
    std::shared_ptr<Aws::Auth::AWSCredentialsProvider> provider = Create(IAM_AUTH_STATIC_KEYS);
    // The cast gives null both for a null provider and for one of another type. The ASSERT stops
    // the test before the provider is used below.
    ASSERT_NE(nullptr, dynamic_cast<Aws::Auth::SimpleAWSCredentialsProvider*>(provider.get()));
    const Aws::Auth::AWSCredentials credentials = provider->GetAWSCredentials();
    EXPECT_EQ("AKIDEXAMPLE", credentials.GetAWSAccessKeyId());
    EXPECT_EQ("secret", credentials.GetAWSSecretKey());
    EXPECT_EQ("token", credentials.GetSessionToken());
}

// The kind alone decides: with the key fields never set, the factory still doesn't fall back to
// the default chain, and the provider hands out an empty access key.
TEST(IAMFactoryTest, EmptyStaticKeysStillGiveASimpleProvider)
{
    DriverIamSettings settings("/tmp/cacerts.pem");
    settings.m_authType = IAM_AUTH_STATIC_KEYS;
    std::shared_ptr<Aws::Auth::AWSCredentialsProvider> provider =
        IAMFactory::CreateCredentialsProvider(settings, nullptr);
    ASSERT_NE(nullptr, dynamic_cast<Aws::Auth::SimpleAWSCredentialsProvider*>(provider.get()));
    EXPECT_EQ("", provider->GetAWSCredentials().GetAWSAccessKeyId());
}

TEST(IAMFactoryTest, TheInstanceProfileKindGivesTheInstanceProfileProvider)
{
    // The temporary shared_ptr lives until the end of the whole statement, so the raw pointer is
    // still valid when it is compared.
    EXPECT_NE(nullptr, dynamic_cast<Aws::Auth::InstanceProfileCredentialsProvider*>(
                           Create(IAM_AUTH_INSTANCE_PROFILE).get()));
}

TEST(IAMFactoryTest, KindZeroAndUnknownKindsGiveTheDefaultChain)
{
    // Kinds without a provider of their own, negative ones included, are no error but end up where
    // 0 does.
    for (std::int32_t kind : {0, 5, -1, 99})
    {
        SCOPED_TRACE(kind);
        EXPECT_NE(nullptr, dynamic_cast<Aws::Auth::DefaultAWSCredentialsProviderChain*>(Create(kind).get()));
    }
}
