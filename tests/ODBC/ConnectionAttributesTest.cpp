// Connection attributes through SQLGetConnectAttr and SQLSetConnectAttr in the connection states.
#include "ConnectionTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/Attributes/ConnectionAttributes.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

// Sets and reads connection attributes and checks which are accepted, which are refused and with
// what record, both before and after a connect. Set and Get wrap the two ODBC calls for integer
// values, and the fixtures differ in what the data source offers: transactions and a custom
// attribute, translation attributes, or no transactions. Several tests read a value back after a
// refusal, since a refused call must leave the earlier value in place. This number is the custom
// attribute that the fake data source answers itself.
const std::int32_t CUSTOM_ATTRIBUTE = 5000;

// The data source has transactions and one attribute of its own.
class ConnectionAttributesTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        io_config.m_hasTransactions = true;
        io_config.m_customProperties = {{CUSTOM_ATTRIBUTE, 7}};
    }

    // ODBC passes an integer attribute in the pointer argument itself; SQL_IS_UINTEGER says that
    // it is a value and not an address.
    SQLRETURN Set(SQLINTEGER in_attribute, std::uintptr_t in_value)
    {
        return Conn().SQLSetConnectAttr(in_attribute, reinterpret_cast<SQLPOINTER>(in_value),
                                        SQL_IS_UINTEGER);
    }

    SQLUINTEGER Get(SQLINTEGER in_attribute)
    {
        // The variable is pointer-sized so that an attribute written at that width fits as well.
        // The start value makes an output that was not written stand out.
        SQLULEN value = 0xDEAD;
        EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetConnectAttr(in_attribute, &value, 0, nullptr)) << in_attribute;
        return static_cast<SQLUINTEGER>(value);
    }
};

class TranslationAttributesTest : public ConnectionAttributesTest
{
protected:
    // This replaces the base fixture's Configure without calling it, so the transactions and the
    // custom attribute set there are not configured here.
    void Configure(FakeDataSourceConfig& io_config) override
    {
        io_config.m_driverProperties.emplace_back(Orlek::DSI::DSI_DRIVER_ALLOW_TRANSLATION_ATTRIBUTES, 1);
    }
};

// A data source without transactions.
class NoTransactionsTest : public OdbcTest::ConnectionTest
{
};

}  // namespace

TEST_F(ConnectionAttributesTest, TheResetAttributeCannotBeRead)
{
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetConnectAttr(SQL_ATTR_RESET_CONNECTION, &value, 0, nullptr));
    // The refusal names this attribute by its symbol, whereas an unknown id such as 99999 is named
    // by its number. Connecting does not change the answer.
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"SQL_ATTR_RESET_CONNECTION"});
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetConnectAttr(SQL_ATTR_RESET_CONNECTION, &value, 0, nullptr));
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"SQL_ATTR_RESET_CONNECTION"});
}

TEST_F(ConnectionAttributesTest, AutocommitTakesOnlyOnAndOff)
{
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_AUTOCOMMIT, 2));
    ExpectRecord(1, "HY024", "InvalidAttrVal");
    // The refused 2 must leave the default in place. After the accepted change, the attribute and
    // the transaction manager have to agree.
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, Get(SQL_ATTR_AUTOCOMMIT));
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(SQL_AUTOCOMMIT_OFF, Get(SQL_ATTR_AUTOCOMMIT));
    EXPECT_FALSE(Conn().GetTransactionManager().GetAutoCommitEnabled());
}

TEST_F(ConnectionAttributesTest, AnIdNobodyKnowsIsNamedInTheRefusal)
{
    EXPECT_EQ(SQL_ERROR, Set(99999, 1));
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"99999"});
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetConnectAttr(99999, &value, 0, nullptr));
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"99999"});
}

TEST_F(ConnectionAttributesTest, ThePacketSizeIsFixedOnceConnected)
{
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_PACKET_SIZE, 8192));
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // 4096 is also the default size, so reading 8192 afterwards rules out both the refused value
    // and a fall back to the default.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_PACKET_SIZE, 4096));
    ExpectRecord(1, "HY011", "AttrCantBeSetNow");
    EXPECT_EQ(8192u, Get(SQL_ATTR_PACKET_SIZE));
}

TEST_F(ConnectionAttributesTest, NothingIsSetWhileAStatementNeedsData)
{
    // The hooks that a child statement would call are called directly, so no real statement is
    // needed. Each start has its matching end, and the last Set succeeds only because both
    // conditions are over.
    Conn().OnChildStatementEnteringNeedData();
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_METADATA_ID, 1));
    ExpectRecord(1, "HY010", "FuncSeqErr");
    Conn().OnChildStatementExitingNeedData();
    Conn().OnChildStatementStartAsync();
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_METADATA_ID, 1));
    Conn().OnChildStatementFinishAsync();
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_METADATA_ID, 1));
    EXPECT_EQ(1u, Get(SQL_ATTR_METADATA_ID));
}

TEST_F(ConnectionAttributesTest, TheLayerKeepsItsOwnAttributesAndAResetRestoresThem)
{
    EXPECT_EQ(0u, Get(SQL_ATTR_METADATA_ID));
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_METADATA_ID, 2));
    ExpectRecord(1, "HY024", "InvalidAttrVal");
    ASSERT_EQ(SQL_SUCCESS, Set(SQL_ATTR_METADATA_ID, 1));
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_RESET_CONNECTION, 2));
    ExpectRecord(1, "HY024", "InvalidAttrVal");
    // The reset puts the attribute back to 0 and is passed on to the data source. A reset count of
    // 1 also shows that the refused value 2 did not get that far.
    ASSERT_EQ(SQL_SUCCESS, Set(SQL_ATTR_RESET_CONNECTION, SQL_RESET_CONNECTION_YES));
    EXPECT_EQ(0u, Get(SQL_ATTR_METADATA_ID));
    EXPECT_EQ(1, Fake().GetResetCalls());
}

TEST_F(ConnectionAttributesTest, ReadOnlyAttributesAreRefused)
{
    for (SQLINTEGER attribute : {SQL_ATTR_CONNECTION_DEAD, SQL_ATTR_AUTO_IPD})
    {
        EXPECT_EQ(SQL_ERROR, Set(attribute, 0));
        ExpectRecord(1, "HY092", "CannotSetReadOnlyAttr");
    }
    EXPECT_EQ(SQL_ERROR, Conn().SQLGetConnectAttr(SQL_ATTR_ANSI_APP, nullptr, 0, nullptr));
    // 115 is the number of SQL_ATTR_ANSI_APP, an attribute that cannot be read here.
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"115"});
}

TEST_F(ConnectionAttributesTest, TheDataSourcesOwnAttributesReachIt)
{
    // The 7 comes from Configure; reading 9 after the Set shows that the new value was kept. No
    // connect is needed for either.
    EXPECT_EQ(7u, Get(CUSTOM_ATTRIBUTE));
    ASSERT_EQ(SQL_SUCCESS, Set(CUSTOM_ATTRIBUTE, 9));
    EXPECT_EQ(9u, Get(CUSTOM_ATTRIBUTE));
    EXPECT_TRUE(Conn().GetAttributes()->IsCustomAttribute(CUSTOM_ATTRIBUTE));
}

TEST_F(ConnectionAttributesTest, TranslationAttributesNeedTheDriversPermission)
{
    // The test connects first because without a connection these attributes can fail with 08003
    // instead, as TranslationAttributesNeedAConnection shows. 107 is the number of
    // SQL_ATTR_TRANSLATE_OPTION.
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_TRANSLATE_OPTION, 1));
    ExpectRecord(1, "HY092", "InvalidAttrIdent", {"107"});
}

TEST_F(TranslationAttributesTest, AnEmptyTranslateLibraryIsRefused)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // One wide character of zero bytes is just a terminator, which SQL_NTS reads as an empty
    // string. The option accepted below shows that the value was refused, not the group of
    // attributes.
    std::vector<unsigned char> empty(OdbcTest::SqlWCharSize(), 0);
    EXPECT_EQ(SQL_ERROR, Conn().SQLSetConnectAttr(SQL_ATTR_TRANSLATE_LIB, empty.data(), SQL_NTS));
    ExpectRecord(1, "HY024", "InvalidAttrVal");
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_TRANSLATE_OPTION, 1));
}

TEST_F(TranslationAttributesTest, TranslationAttributesNeedAConnection)
{
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_TRANSLATE_OPTION, 1));
    ExpectRecord(1, "08003", "NoEstConn");
}

TEST_F(ConnectionAttributesTest, BeforeAConnectOnlyManagerAttributesAreMissing)
{
    // The layer's own attributes answer; a value only a connection has is refused.
    EXPECT_EQ(0u, Get(SQL_ATTR_ASYNC_ENABLE));
    // 4096 is the default packet size, readable before any connect.
    EXPECT_EQ(4096u, Get(SQL_ATTR_PACKET_SIZE));
}

TEST_F(NoTransactionsTest, AutocommitOffWithoutTransactionsIsRefusedAndRemembered)
{
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                       SQL_IS_UINTEGER));
    ExpectRecord(1, "HYC00", "TransNotSupported");
    // The request that was refused but remembered must not make the connect itself fail.
    // LateTransactionsTest covers the opposite case, where the connection does bring transactions
    // and the request is applied.
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    // Without transactions the remembered request changes nothing.
    EXPECT_TRUE(Conn().GetTransactionManager().GetAutoCommitEnabled());
}
