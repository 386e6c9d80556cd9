/*
 * Checks driver-manager detection from outside and from inside. The first tests run probe
 * programs, linked with one driver manager, with another or with none, and compare the line they
 * print, because what detection finds depends on the process it runs in. The others call
 * DMCharacteristics here, on libraries named by path and on a code address, and try the library
 * path pattern on its own.
 */
#include "Support/DMCharacteristics.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

using namespace Orlek::Support;

namespace
{
// Collects all that the command prints. A line longer than 255 characters arrives in several
// pieces and is joined again; if the pipe can't be opened the result is empty, which no
// expectation below accepts.
std::string RunProbe(const char* in_path)
{
    std::string output;
    if (FILE* pipe = popen(in_path, "r"))
    {
        char buffer[256];
        while (nullptr != fgets(buffer, sizeof(buffer), pipe))
        {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

bool MatchesLibraryPattern(const char* in_path)
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    return orlek_wstring(in_path).RegexMatch(orlek_wstring(DM_LIBRARY_PATTERN), start, length,
                                             ORLEK_REGEX_CASE_INSENSITIVE);
}
}  // namespace

TEST(DetectionTest, ProgramLinkedWithUnixOdbc)
{
    EXPECT_EQ("unixODBC|2.2.14 or 2.3.x branch|1|libodbcinst.so.2\n", RunProbe(DM_PROBE_UNIXODBC));
}

TEST(DetectionTest, ProgramLinkedWithIodbc)
{
    const std::string output = RunProbe(DM_PROBE_IODBC);
    // A find result of 0 means that the output starts with this text, so whatever follows 3.52 in
    // the version may vary.
    EXPECT_EQ(0u, output.find("iODBC|3.52")) << output;
    EXPECT_NE(std::string::npos, output.find("|3|libiodbcinst.so.2\n")) << output;
}

TEST(DetectionTest, ProgramLinkedWithNeither)
{
    EXPECT_EQ("Unknown|Unknown|3|libiodbcinst.so.2\n", RunProbe(DM_PROBE_NONE));
}

TEST(DetectionTest, LibraryByPath)
{
    AutoPtr<DMCharacteristics::DMInfo> iodbc =
        DMCharacteristics::CheckLibrary(DM_LIB_DIR "/libiodbc.so.2", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_FALSE(iodbc.IsNull());
    EXPECT_EQ("iODBC", iodbc->m_name);
    EXPECT_EQ(0u, iodbc->m_version.find("3.52"));

    AutoPtr<DMCharacteristics::DMInfo> unixOdbc =
        DMCharacteristics::CheckLibrary(DM_LIB_DIR "/libodbc.so.2", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_FALSE(unixOdbc.IsNull());
    EXPECT_EQ("unixODBC", unixOdbc->m_name);
    EXPECT_EQ(UNIXODBC_VERSION_NEW, unixOdbc->m_version);

    // Null is the answer both for an installer library and for a path that doesn't exist.
    EXPECT_TRUE(
        DMCharacteristics::CheckLibrary(DM_LIB_DIR "/libodbcinst.so.2", RTLD_LAZY | RTLD_LOCAL).IsNull());
    EXPECT_TRUE(
        DMCharacteristics::CheckLibrary("/nonexistent/libodbc.so.2", RTLD_LAZY | RTLD_LOCAL).IsNull());
}

TEST(DetectionTest, StackAddressInsideADriverManager)
{
    // A return address inside the driver manager's library, as the stack of
    // an application thread shows it while the driver manager calls a driver.
    void* handle = dlopen(DM_LIB_DIR "/libodbc.so.2", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle);
    void* address = dlsym(handle, "SQLAllocHandle");
    ASSERT_NE(nullptr, address);

    DMCharacteristics::ScanState state;
    // The address of this program's own function has to be refused first; the same state must then
    // still accept the library's address.
    EXPECT_FALSE(DMCharacteristics::CheckAddress(reinterpret_cast<void*>(&RunProbe), 0, state));
    EXPECT_TRUE(DMCharacteristics::CheckAddress(address, 0, state));
    EXPECT_EQ("unixODBC", state.m_result->m_name);
    EXPECT_EQ(DM_LIB_DIR "/libodbc.so.2", state.m_lastPath);
    dlclose(handle);

    // A library loaded privately is not seen by the global scope of this process.
    DMCharacteristics characteristics;
    EXPECT_EQ(DRIVERMANAGER_UNKNOWN, characteristics.GetName());
}

TEST(DetectionTest, LibraryPathPattern)
{
    for (const char* path : {"/usr/lib/libodbc.so.2", "/usr/lib/libiodbc.so.2", "/opt/LIBODBC.2.DYLIB",
                             "/x/libiodbc.2.dylib", "/x/libodbc.a"})
    {
        EXPECT_TRUE(MatchesLibraryPattern(path)) << path;
    }
    // Installer libraries begin with the same letters, as libodbcinst does with libodbc, and must
    // not pass for driver managers.
    for (const char* path : {"/usr/lib/libodbcinst.so.2", "/usr/lib/libiodbcinst.so.2", "/usr/lib/libc.so.6"})
    {
        EXPECT_FALSE(MatchesLibraryPattern(path)) << path;
    }
}
