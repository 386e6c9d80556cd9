// The odbc.ini reader over an installer library named by ODBCInstLib, in a program without a driver manager.
#include "ConnectionTestSupport.h"

#include "ODBC/Connection/ODBCIniReader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <sqlext.h>

using Orlek::ODBC::ODBCIniReader;
using Orlek::Support::orlek_wstring;

namespace
{

std::string Value(const ODBCIniReader::KeyValueMap& in_map, const char* in_key)
{
    ODBCIniReader::KeyValueMap::const_iterator found = in_map.find(orlek_wstring(in_key));
    return (in_map.end() == found) ? std::string("<none>") : found->second.GetStringValue();
}

int CallFake(const char* in_function, const char* in_key = nullptr)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the sizes come
    // from the copy the reader called, and -1 means that no copy is loaded.
    void* library = dlopen(ODBC_TEST_FAKE_ODBCINST, RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr == library)
    {
        return -1;
    }
    // The key decides the signature as well as the argument: without one the function is called as
    // taking none, so in_function must name an exported function of the matching shape.
    const int result = (nullptr == in_key)
                           ? reinterpret_cast<int (*)()>(dlsym(library, in_function))()
                           : reinterpret_cast<int (*)(const char*)>(dlsym(library, in_function))(in_key);
    // Gives back the reference that dlopen added, so that this look does not keep the library
    // loaded.
    dlclose(library);
    return result;
}

class FakeInstallerTest : public OdbcTest::DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        UseSettings({{"ODBCInstLib", ODBC_TEST_FAKE_ODBCINST}});
    }

    void TearDown() override
    {
        ODBCIniReader::UnloadODBCInstLib();
        DriverTest::TearDown();
    }

    ODBCIniReader::KeyValueMap Read(const char* in_section)
    {
        // Starts from an empty map because GetKeyValuePairs leaves entries already there in place;
        // the sizes the tests check then count this section alone.
        ODBCIniReader::KeyValueMap section;
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::SOURCE_ODBC_INI, orlek_wstring(in_section), section);
        return section;
    }
};

// ODBCInstLib names a library that is not there until the test links it in.
class MissingInstallerTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig&) override
    {
        // Kept in a member because the test later creates the link under this same path.
        m_libraryPath = m_installerFolder.GetPath() + "libinstaller.so";
        UseSettings({{"ODBCInstLib", m_libraryPath}});
    }

    void TearDown() override
    {
        ODBCIniReader::UnloadODBCInstLib();
        ConnectionTest::TearDown();
    }

    // Destroyed with the fixture, so after TearDown has made its unload call.
    Orlek::DSI::Fake::TemporaryFolder m_installerFolder;
    std::string m_libraryPath;
};

}  // namespace

TEST_F(FakeInstallerTest, KeysAreTrimmedAndValuesAreNot)
{
    const ODBCIniReader::KeyValueMap section = Read("Blanks");
    EXPECT_EQ(2u, section.size());
    // The fake holds another value under the key with its blanks, so 5432 shows that the trimmed
    // key was asked for.
    EXPECT_EQ("5432", Value(section, "Port"));
    EXPECT_EQ(" leading", Value(section, "Name"));
}

TEST_F(FakeInstallerTest, KeysDifferingInCaseKeepTheFirstTextAndTheLastValue)
{
    const ODBCIniReader::KeyValueMap section = Read("Case");
    ASSERT_EQ(1u, section.size());
    EXPECT_EQ(orlek_wstring("Host"), section.begin()->first);
    EXPECT_EQ("second", section.begin()->second.GetStringValue());
}

TEST_F(FakeInstallerTest, ALongListingIsAskedAgainWithADoubledBuffer)
{
    const ODBCIniReader::KeyValueMap section = Read("LongList");
    EXPECT_EQ(834u, section.size());
    // K0833 is the last key listed, so its value shows that the listing was read to its end.
    EXPECT_EQ("v", Value(section, "K0833"));
    EXPECT_EQ(8192, CallFake("FakeOdbcInstLastListSize"));
}

TEST_F(FakeInstallerTest, ALongValueGrowsTheBufferForTheKeysAfterIt)
{
    const ODBCIniReader::KeyValueMap section = Read("LongValue");
    EXPECT_EQ(std::string(5000, 'b'), Value(section, "Big"));
    EXPECT_EQ("s", Value(section, "Small"));
    // Big needs 5001 bytes with its terminator, which 8192 holds. Small is listed after it and is
    // asked for with the buffer already grown.
    EXPECT_EQ(8192, CallFake("FakeOdbcInstValueSize", "Small"));
}

TEST_F(FakeInstallerTest, AValueFillingSixteenKilobytesIsReadWhole)
{
    const ODBCIniReader::KeyValueMap section = Read("Edge");
    EXPECT_EQ(std::string(16383, 'e'), Value(section, "Edge"));
    EXPECT_EQ("a", Value(section, "After"));
    // A count of 16383 in a buffer of 16384 could also be a cut answer, so the reader has to ask
    // again with 32768 to know the value is whole. After is then asked for with that size.
    EXPECT_EQ(32768, CallFake("FakeOdbcInstValueSize", "After"));
}

TEST_F(FakeInstallerTest, AValueBeyondOneMebibyteIsCutAndTheNextKeyStillRead)
{
    const ODBCIniReader::KeyValueMap section = Read("Huge");
    // The value is 2 MiB long; the reader stops growing at MAX_ANSWER_SIZE, and one byte of that
    // goes to the terminator.
    EXPECT_EQ(std::string(ODBCIniReader::MAX_ANSWER_SIZE - 1, 'h'), Value(section, "Huge"));
    EXPECT_EQ("a", Value(section, "After"));
}

TEST_F(FakeInstallerTest, AMissingSectionChangesNothing)
{
    ODBCIniReader::KeyValueMap section;
    // The entry put in beforehand must survive: the fake answers a missing section with the
    // caller's default, and nothing of that may reach the map.
    section[orlek_wstring("Kept")] = orlek_wstring("yes");
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::SOURCE_ODBC_INI, orlek_wstring("Nowhere"), section);
    ASSERT_EQ(1u, section.size());
    EXPECT_EQ("yes", Value(section, "Kept"));
}

TEST_F(MissingInstallerTest, WithoutAnInstallerADataSourceConnectFailsAndTheSearchIsRetried)
{
    // The second attempt must fail in the same way as the first, with the connection left in the
    // same state, ready for another connect.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(SQL_ERROR, Connect("Case"));
        ExpectRecord(1, "HY000", "NoSQLGetPrivateProfileString");
        EXPECT_EQ(2, StateNumber());
    }
    // A string naming the driver first reads no section and needs no installer.
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DRIVER=Fake;UID=u").m_result);
    // The connection must be closed first, since the same handle connects again below.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    // From here the configured path leads to the fake, so the next connect succeeds only if the
    // earlier failures were not remembered.
    ASSERT_EQ(0, symlink(ODBC_TEST_FAKE_ODBCINST, m_libraryPath.c_str()));
    EXPECT_EQ(SQL_SUCCESS, Connect("Case"));
    // Of the values for Host and HOST the last one read wins, here through a whole connect.
    EXPECT_EQ("second", Fake().GetConnectedSettings().find(orlek_wstring("HOST"))->second.GetStringValue());
}
