// The security object and the GSS-API wrapper without a realm: loading, status texts, user count.
#include "Support/ErrorException.h"
#include "Support/GSSAPIWrapper.h"
#include "Support/ICredentialFactory.h"
#include "Support/ICredentials.h"
#include "Support/OrlekSecurity.h"
#include "fakes/Support/ThrownError.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Orlek::Support;

namespace
{

// The key and the first parameter of what in_call throws.
using Orlek::Support::Fake::ThrownKeyAndParam;

TEST(GSSAPIWrapperTest, StatusZeroGivesOnlyTheClosingPart)
{
    GSSAPIWrapper wrapper("libnot-there-at-all.so");
    EXPECT_EQ(orlek_wstring("Major: 0 Minor: 0"), wrapper.GetErrorMessage(0, 0));
    EXPECT_FALSE(wrapper.IsLoaded());
}

TEST(GSSAPIWrapperTest, SupplementaryBitsAloneAreNoFailure)
{
    EXPECT_FALSE(GSSAPIWrapper::IsFailure(GSS_S_COMPLETE));
    EXPECT_FALSE(GSSAPIWrapper::IsFailure(GSS_S_CONTINUE_NEEDED));
    EXPECT_FALSE(GSSAPIWrapper::IsFailure(GSS_S_CONTINUE_NEEDED | GSS_S_DUPLICATE_TOKEN));
    EXPECT_TRUE(GSSAPIWrapper::IsFailure(GSS_S_NO_CRED));
    EXPECT_TRUE(GSSAPIWrapper::IsFailure(GSS_S_CALL_BAD_STRUCTURE));
}

TEST(GSSAPIWrapperTest, StatusTextNamesEachPartInOrder)
{
    GSSAPIWrapper wrapper;
    const std::string text =
        wrapper.GetErrorMessage(GSS_S_NO_CRED | GSS_S_CALL_BAD_STRUCTURE | GSS_S_CONTINUE_NEEDED, 0)
            .GetAsAnsiString(ENC_UTF8);
    const std::size_t routine = text.find("Routine Error: \n");
    const std::size_t calling = text.find("\nCalling Error: \n");
    const std::size_t supplementary = text.find("\nSupplementary Info: \n");
    const std::size_t closing = text.find(
        "\nMajor: " + std::to_string(GSS_S_NO_CRED | GSS_S_CALL_BAD_STRUCTURE | GSS_S_CONTINUE_NEEDED) +
        " Minor: 0");
    EXPECT_EQ(0u, routine) << text;
    ASSERT_NE(std::string::npos, calling) << text;
    ASSERT_NE(std::string::npos, supplementary) << text;
    ASSERT_NE(std::string::npos, closing) << text;
    EXPECT_LT(calling, supplementary);
    EXPECT_LT(supplementary, closing);
    EXPECT_EQ(std::string::npos, text.find("Mechanism Info"));
    EXPECT_TRUE(wrapper.IsLoaded());
}

TEST(GSSAPIWrapperTest, AMissingLibraryThrowsWithItsNameAndIsTriedAgain)
{
    char folder[] = "/tmp/gssapi-wrapper-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/libgss-later.so";
    GSSAPIWrapper wrapper(path);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(std::make_pair(std::string("GSSAPILoadFailed"), path),
                  ThrownKeyAndParam([&] { wrapper.CheckDelayLoad(); }));
        EXPECT_FALSE(wrapper.IsLoaded());
    }
    // The library turns up: the next call loads it.
    ASSERT_EQ(0, symlink("/usr/lib/x86_64-linux-gnu/libgssapi_krb5.so.2", path.c_str()));
    EXPECT_NO_THROW(wrapper.CheckDelayLoad());
    EXPECT_TRUE(wrapper.IsLoaded());
    wrapper.Unload();
    EXPECT_FALSE(wrapper.IsLoaded());
    unlink(path.c_str());
    rmdir(folder);
}

TEST(GSSAPIWrapperTest, ALibraryWithoutTheFunctionsIsNotKept)
{
    GSSAPIWrapper wrapper("libm.so.6");
    EXPECT_EQ(std::make_pair(std::string("GSSAPILoadFailed"), std::string("libm.so.6")),
              ThrownKeyAndParam([&] { wrapper.CheckDelayLoad(); }));
    EXPECT_FALSE(wrapper.IsLoaded());
}

TEST(OrlekSecurityTest, TheLastUserUnloadsTheLibrary)
{
    GSSAPIWrapper* wrapper = new GSSAPIWrapper();
    OrlekSecurity security{AutoPtr<GSSAPIWrapper>(wrapper)};
    std::unique_ptr<ICredentialFactory> factory(security.CreateCredentialFactory(nullptr));
    ASSERT_NE(nullptr, factory.get());
    EXPECT_FALSE(wrapper->IsLoaded());

    security.AddRefAPI();
    security.AddRefAPI();
    EXPECT_EQ(2, security.GetAPIRefCount());
    wrapper->CheckDelayLoad();
    security.ReleaseRefAPI();
    EXPECT_TRUE(wrapper->IsLoaded());
    security.ReleaseRefAPI();
    EXPECT_EQ(0, security.GetAPIRefCount());
    EXPECT_FALSE(wrapper->IsLoaded());
    // The next call that needs the library loads it again.
    EXPECT_NE(std::string::npos,
              wrapper->GetErrorMessage(GSS_S_NO_CRED, 0).GetAsAnsiString(ENC_UTF8).find("Routine Error"));
    EXPECT_TRUE(wrapper->IsLoaded());
}

TEST(OrlekSecurityTest, WithoutACredentialCacheLocalCredentialsCannotBeNamed)
{
    setenv("KRB5CCNAME", "FILE:/nonexistent/orlek-no-such-cache", 1);
    setenv("KRB5_CONFIG", "/dev/null", 1);
    OrlekSecurity security;
    std::unique_ptr<ICredentialFactory> factory(security.CreateCredentialFactory(nullptr));
    std::unique_ptr<ICredentials> local(factory->GetLocalCredentials());
    const std::pair<std::string, std::string> thrown = ThrownKeyAndParam([&] { local->GetName(); });
    EXPECT_EQ("FailedToAcquireCredentials", thrown.first);
    EXPECT_NE(std::string::npos, thrown.second.find("Major: ")) << thrown.second;
}

TEST(OrlekSecurityDeathTest, AReleaseWithoutAUserEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OrlekSecurity security;
    EXPECT_DEATH(security.ReleaseRefAPI(), "Assertion Failed");
}

}  // namespace
