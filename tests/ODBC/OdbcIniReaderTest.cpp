// The odbc.ini reader through the driver manager's own installer library.
#include "ConnectionTestSupport.h"

#include "ODBC/Connection/ODBCIniReader.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using Orlek::ODBC::ODBCIniReader;
using Orlek::Support::orlek_wstring;

namespace
{

// Looks up sections of the ODBC_INI source and checks the key and value pairs that come back, then
// frees and rebuilds the environment to show that a connection can still find its settings. Read
// fills a fresh map for each lookup, so pairs from two sections cannot mix.
class OdbcIniReaderTest : public OdbcTest::ConnectionTest
{
protected:
    ODBCIniReader::KeyValueMap Read(const char* in_section)
    {
        ODBCIniReader::KeyValueMap section;
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::SOURCE_ODBC_INI, orlek_wstring(in_section), section);
        return section;
    }
};

}  // namespace

TEST_F(OdbcIniReaderTest, TheInstallerOfTheDriverManagerAnswers)
{
    const ODBCIniReader::KeyValueMap sales = Read("Sales");
    ASSERT_EQ(2u, sales.size());
    EXPECT_EQ("alice", sales.find(orlek_wstring("uid"))->second.GetStringValue());
    EXPECT_EQ("x", sales.find(orlek_wstring("REGION"))->second.GetStringValue());
    // An unknown section gives an empty map, not an exception.
    EXPECT_TRUE(Read("Nowhere").empty());
}

TEST_F(OdbcIniReaderTest, FreeingTheLastEnvironmentUnloadsTheInstallerAndItIsFoundAgain)
{
    FreeAllEnvs();
    // The fixture's own environment went with the others, and ODBC wants the version set on the
    // new one before a connection is allocated.
    m_env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS,
              Env(m_env).SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    m_dbc = AllocConnection();
    ASSERT_EQ(SQL_SUCCESS, Connect("Sales"));
    EXPECT_EQ("alice", Fake().GetConnectedSettings().find(orlek_wstring("UID"))->second.GetStringValue());
}
