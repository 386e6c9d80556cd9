// SQLGetFunctions and SQLGetInfo of a connection.
#include "ConnectionTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <vector>

using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

// Asks a connection which functions it supports and what it reports about itself, and checks the
// answers with and without a connect and for both ODBC versions. Function questions need a
// connection, so those tests call DriverConnect first, while the information values here are read
// without one. The helpers start from values no correct answer has, so an output left unwritten
// shows. Derived fixtures change the data retrieval property or move to a connection of an ODBC 2
// environment.
class ConnectionInfoTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        io_config.m_driverProperties.emplace_back(Orlek::DSI::DSI_DRIVER_RETRIEVE_DATA_ORDER, 1);
    }

    SQLUINTEGER GetInfoNumber(SQLUSMALLINT in_infoType, SQLSMALLINT* out_length = nullptr)
    {
        SQLUINTEGER value = 0xDEADBEEF;
        EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(in_infoType, &value, sizeof(value), out_length))
            << in_infoType;
        return value;
    }

    SQLUSMALLINT Supported(SQLUSMALLINT in_function)
    {
        // 99 is neither SQL_TRUE nor SQL_FALSE, so the answer must have been written by the call.
        SQLUSMALLINT supported = 99;
        EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetFunctions(in_function, &supported));
        return supported;
    }
};

class InOrderRetrievalTest : public ConnectionInfoTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        // The base Configure is not called, so the property is not also added with the value 1.
        io_config.m_driverProperties.emplace_back(Orlek::DSI::DSI_DRIVER_RETRIEVE_DATA_ORDER, 0);
    }
};

class ODBC2InfoTest : public ConnectionInfoTest
{
protected:
    void SetUp() override
    {
        ConnectionInfoTest::SetUp();
        // The version is fixed once a connection exists: a second environment declares 2.
        m_env2 = AllocEnv();
        ASSERT_EQ(SQL_SUCCESS, Env(m_env2).SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION,
                                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
        // The new handle overwrites the inherited m_dbc, so the test body works on the connection
        // of the ODBC 2 environment.
        ASSERT_EQ(SQL_SUCCESS, Env(m_env2).SQLAllocHandle(SQL_HANDLE_DBC, m_env2, &m_dbc));
    }

    SQLHANDLE m_env2 = nullptr;
};

}  // namespace

TEST_F(ConnectionInfoTest, FunctionsAreAnsweredOnlyWhenConnected)
{
    SQLUSMALLINT supported = 0;
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetFunctions(SQL_API_SQLCONNECT, &supported));
    ExpectRecord(1, "HY010", "FuncSeqErr");
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLCONNECT));
}

TEST_F(ConnectionInfoTest, TheODBC3BitmapMarksEverySupportedFunction)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // All bits start set, so a clear bit proves that the call wrote that word.
    std::vector<SQLUSMALLINT> words(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0xFFFF);
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, words.data()));
    EXPECT_TRUE(SQL_FUNC_EXISTS(words.data(), SQL_API_SQLCANCELHANDLE));
    // A word covers 16 functions: an id sits in word id / 16 at bit id % 16. Word 63 with bit 14
    // is therefore id 63 * 16 + 14 = 1022, and the loop below requires everything from id 1024 on
    // to be clear.
    EXPECT_EQ(1 << 14, words[63] & (1 << 14));
    for (std::size_t word = 64; word < words.size(); ++word)
    {
        EXPECT_EQ(0, words[word]) << word;
    }
    EXPECT_TRUE(SQL_FUNC_EXISTS(words.data(), SQL_API_SQLBROWSECONNECT));
    EXPECT_FALSE(SQL_FUNC_EXISTS(words.data(), SQL_API_SQLSETPOS));
    // ODBC 2 functions are not in the bitmap.
    EXPECT_FALSE(SQL_FUNC_EXISTS(words.data(), SQL_API_SQLERROR));
}

TEST_F(ConnectionInfoTest, TheODBC2ArrayHasOneHundredEntries)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // The function id is the index into this array, which has 100 entries. The extra one keeps its
    // 0x7777 only if the call stops at entry 99, which the last check confirms.
    std::vector<SQLUSMALLINT> entries(101, 0x7777);
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetFunctions(SQL_API_ALL_FUNCTIONS, entries.data()));
    for (SQLUSMALLINT function : {SQL_API_SQLALLOCCONNECT, SQL_API_SQLERROR, SQL_API_SQLTRANSACT})
    {
        EXPECT_EQ(SQL_TRUE, entries[function]) << function;
    }
    for (SQLUSMALLINT function : {SQL_API_SQLSETPOS, SQL_API_SQLSETSCROLLOPTIONS})
    {
        EXPECT_EQ(SQL_FALSE, entries[function]) << function;
    }
    EXPECT_EQ(0x7777, entries[100]);
}

TEST_F(ConnectionInfoTest, ODBC2FunctionsAnswerThroughTheirReplacements)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // Asked one at a time, an ODBC 2 function is reported as supported, although the bitmap leaves
    // such functions out. SQLSetPos stays unsupported either way.
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLALLOCCONNECT));
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLPARAMOPTIONS));
    EXPECT_EQ(SQL_FALSE, Supported(SQL_API_SQLSETPOS));
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLBINDPARAM));
}

TEST_F(ODBC2InfoTest, AnODBC2EnvironmentAcceptsODBC2Functions)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLBINDPARAM));
    EXPECT_EQ(SQL_TRUE, Supported(SQL_API_SQLSETPARAM));
    EXPECT_EQ(SQL_FALSE, Supported(SQL_API_SQLSETPOS));
}

TEST_F(ConnectionInfoTest, TheLayersOwnInformationValues)
{
    OdbcTest::WideBuffer text(8);
    SQLSMALLINT length = -1;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_NEED_LONG_DATA_LEN, text.Data(),
                                              static_cast<SQLSMALLINT>(text.ByteSize()), &length));
    EXPECT_EQ("N", text.Text());
    // The length is in bytes without the terminating null: one wide character for "N".
    EXPECT_EQ(static_cast<SQLSMALLINT>(OdbcTest::SqlWCharSize()), length);
    // These extensions go with the retrieval property set to 1 in Configure; InOrderRetrievalTest
    // sets 0 and gets none.
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND),
              GetInfoNumber(SQL_GETDATA_EXTENSIONS));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_SO_FORWARD_ONLY), GetInfoNumber(SQL_SCROLL_OPTIONS));
    // Reset because the earlier call left its own length here. The 4 expected below is the size in
    // bytes of a SQLUINTEGER.
    length = -1;
    EXPECT_EQ(0u, GetInfoNumber(SQL_ASYNC_NOTIFICATION, &length));
    EXPECT_EQ(4, length);
}

TEST_F(InOrderRetrievalTest, InOrderRetrievalOffersNoExtension)
{
    EXPECT_EQ(0u, GetInfoNumber(SQL_GETDATA_EXTENSIONS));
}

TEST_F(ConnectionInfoTest, AnUnknownInformationTypeIsRefused)
{
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetInfoW(20000, &value, sizeof(value), nullptr));
    // The refusal names the unknown type by its number.
    ExpectRecord(1, "HY096", "GetInfoPropNotFound", {"20000"});
}

TEST_F(ConnectionInfoTest, NativeSqlNeedsAConnection)
{
    std::vector<unsigned char> text = OdbcTest::ToSqlWChar("SELECT 1");
    // Room for 4 characters means three and the terminating null, hence "SEL". The length still
    // reports the whole statement, here in characters (8) and not in bytes as SQLGetInfoW does.
    OdbcTest::WideBuffer output(4);
    SQLINTEGER length = -1;
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLNativeSqlW(reinterpret_cast<SQLWCHAR*>(text.data()), 8, output.Data(), 4, &length));
    ExpectRecord(1, "08003", "NoEstConn");
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Conn().SQLNativeSqlW(reinterpret_cast<SQLWCHAR*>(text.data()), 8, output.Data(), 4, &length));
    EXPECT_EQ("SEL", output.Text());
    EXPECT_EQ(8, length);
}
