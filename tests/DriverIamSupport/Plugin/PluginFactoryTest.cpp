// The plug-in chosen by name, and the external plug-in's failure without a request.
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMExternalCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPluginFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Orlek::DriverIamSupport;

// Checks how a plug-in name is turned into a plug-in object and how the fallback behaves. The
// factory ignores case but wants the whole name: "Ping" gives the Ping plug-in, while "Ping2",
// "PingFederate" and the empty name fall through to the external one. That plug-in is created
// without complaint and fails when it is asked for credentials.
TEST(PluginFactoryTest, NamesChooseThePluginWithoutRegardToCase)
{
    struct Case
    {
        const wchar_t* name;
        // A type_info cannot be copied, so the row keeps a reference. The object behind typeid
        // lives until the program ends.
        const std::type_info& type;
    };
    const Case cases[] = {
        {L"ADFS", typeid(IAMAdfsCredentialsProvider)},       {L"adfs", typeid(IAMAdfsCredentialsProvider)},
        {L"okta", typeid(IAMOktaCredentialsProvider)},       {L"OKTA", typeid(IAMOktaCredentialsProvider)},
        {L"Okta", typeid(IAMOktaCredentialsProvider)},       {L"Ping", typeid(IAMPingCredentialsProvider)},
        {L"PingFederate", typeid(IAMExternalCredentialsProvider)}, {L"Custom", typeid(IAMExternalCredentialsProvider)},
        {L"Ping2", typeid(IAMExternalCredentialsProvider)},  {L"", typeid(IAMExternalCredentialsProvider)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(IamTest::Utf8(c.name));
        const auto plugin = IAMPluginFactory::CreatePlugin(c.name, nullptr, IAMConfiguration(), {{"x", "y"}});
        ASSERT_NE(nullptr, plugin);
        // For a polymorphic object, typeid of the dereferenced pointer gives the class that was
        // really created, not the pointer's declared type.
        EXPECT_EQ(c.type, typeid(*plugin));
        EXPECT_EQ("y", plugin->GetArgumentsMap().at("x"));
    }
}

TEST(PluginFactoryTest, TheExternalPluginFailsWithoutARequest)
{
    for (const wchar_t* name : {L"Custom", L"PingFederate"})
    {
        SCOPED_TRACE(IamTest::Utf8(name));
        const auto plugin = IAMPluginFactory::CreatePlugin(name, nullptr, IAMConfiguration(), {});
        // The second attempt shows that a failure leaves nothing behind that would change the next
        // answer.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_EQ("Failed to retrieve SAML assertion. Please verify the connection settings.",
                      IamTest::ConnectionErrorText([&] { plugin->GetAWSCredentials(); }));
        }
        EXPECT_FALSE(plugin->CanUseCachedAwsCredentials());
    }
}
