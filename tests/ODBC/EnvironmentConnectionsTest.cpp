// The environment with connections: E1 and E2, freeing, transaction loops and counting.
#include "ConnectionTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "ODBC/Driver/Driver.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::ODBC::ConnectionHandleMap;
using Orlek::ODBC::Driver;

namespace
{

// Each test starts with one connection, m_dbc, allocated on m_env but not connected; a test that
// needs it connected calls DriverConnect itself.
class EnvironmentConnectionsTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override { io_config.m_hasTransactions = true; }

    Orlek::ODBC::Environment& Environment() { return Env(m_env); }

    // Serves as a probe: the environment refuses this attribute while it has a connection and
    // accepts it once the last one is freed.
    SQLRETURN SetPooling()
    {
        return Environment().SQLSetEnvAttr(SQL_ATTR_CP_MATCH,
                                           reinterpret_cast<SQLPOINTER>(SQL_CP_RELAXED_MATCH), 0);
    }

    std::vector<std::string> EnvStates() { return OdbcTest::ReadStates(Environment().GetDiagManager()); }

    // Autocommit off, and the data source begins a transaction by itself.
    void BeginTransaction(SQLHANDLE in_connection)
    {
        // A failed ASSERT returns from this helper only, so the calling test would run on without
        // its transaction.
        ASSERT_EQ(SQL_SUCCESS,
                  Conn(in_connection)
                      .SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
        Fake(in_connection).BeginOwnTransaction();
    }
};

}  // namespace

TEST_F(EnvironmentConnectionsTest, AttributesAreFixedWhileConnectionsExist)
{
    EXPECT_EQ(SQL_ERROR, SetPooling());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, EnvStates());
    EXPECT_EQ(1u, Environment().NumAssociatedConnections());

    ASSERT_EQ(SQL_SUCCESS, Environment().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc));
    // An admitted call is let through even while a teardown's marks stand, so null here means the
    // handle is gone, not just refused.
    EXPECT_EQ(nullptr, ConnectionHandleMap::MapConnectionHandle(m_dbc, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    EXPECT_EQ(SQL_SUCCESS, SetPooling());
    // E1 again: there is nothing to free and no transaction to end.
    EXPECT_EQ(SQL_ERROR, Environment().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, EnvStates());
    EXPECT_EQ(SQL_ERROR, Environment().SQLEndTran(SQL_COMMIT));
    // The empty list also shows that the HY000 of the failed free does not linger into the next
    // call.
    EXPECT_TRUE(EnvStates().empty());
}

TEST_F(EnvironmentConnectionsTest, OnlyItsOwnConnectionsAreFreed)
{
    SQLHANDLE otherEnvironment = AllocEnv();
    // ODBC wants the version set before a connection can be allocated on the environment.
    ASSERT_EQ(SQL_SUCCESS,
              Env(otherEnvironment)
                  .SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    SQLHANDLE foreign = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Env(otherEnvironment).SQLAllocHandle(SQL_HANDLE_DBC, otherEnvironment, &foreign));
    EXPECT_EQ(SQL_ERROR, Environment().SQLFreeHandle(SQL_HANDLE_DBC, foreign));
    EXPECT_EQ(SQL_ERROR, Environment().SQLFreeHandle(SQL_HANDLE_DBC, reinterpret_cast<SQLHANDLE>(999)));
    // Two frees failed but one record is left: each call starts its diagnostics afresh.
    EXPECT_EQ(std::vector<std::string>{"HY000"}, EnvStates());
    // The refused free must leave the other environment's connection mapped and usable.
    EXPECT_NE(nullptr, ConnectionHandleMap::MapConnectionHandle(foreign, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
}

TEST_F(EnvironmentConnectionsTest, ConnectionsFreedWithTheirEnvironmentLeaveTheHandleMap)
{
    SQLHANDLE second = AllocConnection();
    // Keeps m_env from being the last environment when it goes; its own lookup below shows that
    // the free stops at m_env.
    SQLHANDLE keeper = AllocEnv();
    FreeEnv(m_env);
    EXPECT_EQ(nullptr, ConnectionHandleMap::MapConnectionHandle(m_dbc, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    EXPECT_EQ(nullptr, ConnectionHandleMap::MapConnectionHandle(second, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    EXPECT_NE(nullptr, Driver::GetEnvironment(keeper, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
}

TEST_F(EnvironmentConnectionsTest, EndingTransactionsChecksTheCompletionType)
{
    // SQL_COMMIT is 0 and SQL_ROLLBACK is 1, so 2 is the first value past the valid ones.
    EXPECT_EQ(SQL_ERROR, Environment().SQLEndTran(2));
    EXPECT_EQ(std::vector<std::string>{"HY012"}, EnvStates());
    EXPECT_EQ(SQL_SUCCESS, Environment().SQLEndTran(SQL_COMMIT));
    // m_dbc exists but has no transaction, so the commit succeeds without reaching the data
    // source. With no connection at all the same call is an error.
    EXPECT_EQ(0, Fake().GetCommitCalls());
}

TEST_F(EnvironmentConnectionsTest, CommitEndsTheTransactionOfEveryConnection)
{
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    BeginTransaction(m_dbc);
    // The state goes from 4, connected, to 6, transaction in progress, and back to 4 after the
    // commit.
    EXPECT_EQ(6, StateNumber());
    EXPECT_EQ(SQL_SUCCESS, Environment().SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(1, Fake().GetCommitCalls());
    EXPECT_FALSE(Conn().IsTransactionInProgress());
    EXPECT_EQ(4, StateNumber());
}

TEST_F(EnvironmentConnectionsTest, ASecondTransactionNeedsSeveralActiveTransactions)
{
    SQLHANDLE second = AllocConnection();
    // The limit is set on the connection that will be refused, before it tries to begin.
    Fake(second).SetProperty(
        Orlek::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN,
        Orlek::Support::AttributeData::MakeNewWStringAttributeData(Orlek::Support::orlek_wstring("N")));
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    BeginTransaction(m_dbc);
    // Set here rather than through BeginTransaction, because the begin itself must throw inside
    // the try block.
    ASSERT_EQ(SQL_SUCCESS,
              Conn(second).SQLSetConnectAttr(
                  SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
    try
    {
        Fake(second).BeginOwnTransaction();
        ADD_FAILURE() << "a second transaction was counted";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(Orlek::Support::orlek_wstring("MultipleTransNotSupported"), e.GetMessageKeyOrText());
    }
    // The refusal must come before the connection records a transaction, or it would seem to have
    // one that nobody began.
    EXPECT_FALSE(Conn(second).IsTransactionInProgress());
    // Once the first ends, the second may begin.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK));
    EXPECT_EQ(1, Fake().GetRollbackCalls());
    // The property is still "N": it forbids a transaction beside another one, not a transaction on
    // its own.
    Fake(second).BeginOwnTransaction();
    EXPECT_TRUE(Conn(second).IsTransactionInProgress());
}
