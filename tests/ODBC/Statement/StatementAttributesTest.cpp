// Statement attributes: defaults, refusals, substitutes restored at cursor close, descriptor-mapped values.
#include "StatementTestSupport.h"

#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace
{

using OdbcTest::StatementTest;

TEST_F(StatementTest, ANewStatementReadsTheForwardOnlyReadOnlyDefaults)
{
    struct Case
    {
        const char* name;
        SQLINTEGER attribute;
        SQLULEN expected;
    };
    // Among the plain numbers, sensitivity 0 is SQL_UNSPECIFIED, metadata id 0 is SQL_FALSE and
    // automatic IPD 1 is SQL_TRUE.
    const Case cases[] = {
        {"cursor type", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY},
        {"concurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY},
        {"rowset size", SQL_ROWSET_SIZE, 1},
        {"bookmarks", SQL_ATTR_USE_BOOKMARKS, SQL_UB_OFF},
        {"sensitivity", SQL_ATTR_CURSOR_SENSITIVITY, 0},
        {"metadata id", SQL_ATTR_METADATA_ID, 0},
        {"automatic IPD", SQL_ATTR_ENABLE_AUTO_IPD, 1},
        {"row array size", SQL_ATTR_ROW_ARRAY_SIZE, 1},
        {"paramset size", SQL_ATTR_PARAMSET_SIZE, 1},
        {"retrieve data", SQL_ATTR_RETRIEVE_DATA, SQL_RD_ON},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ReadUIntAttr(c.attribute));
    }
}

TEST_F(StatementTest, AnUnsupportedCursorTypeIsAWarningAndChangesNothing)
{
    // An unsupported cursor type is replaced, not refused: the application gets a warning and has
    // to read the attribute back to learn what it really has.
    EXPECT_EQ(
        SQL_SUCCESS_WITH_INFO,
        Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    ExpectStmtRecord(1, "01S02", "OptAttrValChangedWarn");
    EXPECT_EQ(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY), ReadUIntAttr(SQL_ATTR_CURSOR_TYPE));
}

TEST_F(StatementTest, ValuesOutsideTheAcceptedOnesAreRefusedWithHY024)
{
    struct Case
    {
        const char* name;
        SQLINTEGER attribute;
        SQLULEN value;
    };
    // These attributes get an error instead of a substitute. Unspecified sensitivity is refused
    // even though it is the value a new statement reads, so a caller cannot save the default and
    // set it again.
    const Case cases[] = {
        {"lock concurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK},
        {"noscan 2", SQL_ATTR_NOSCAN, 2},
        {"sensitivity back to unspecified", SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED},
        {"bookmarks on", SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading before and after shows that a refusal leaves the old value in place.
        const SQLULEN before = ReadUIntAttr(c.attribute);
        EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(c.attribute, reinterpret_cast<SQLPOINTER>(c.value), 0));
        ExpectStmtRecord(1, "HY024", "InvalidAttrVal");
        EXPECT_EQ(before, ReadUIntAttr(c.attribute));
    }
    // Setting the one value already in force succeeds, so it is the lock value that is refused
    // above and not the attribute itself.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_CONCURRENCY,
                                                  reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0));
}

TEST_F(StatementTest, UnknownAndReadOnlyAttributesAreRefused)
{
    // SQL_ATTR_KEYSET_SIZE is attribute 8, the number carried as the message's parameter. The
    // second argument is the return code expected from the read.
    ReadUIntAttr(SQL_ATTR_KEYSET_SIZE, SQL_ERROR);
    ExpectStmtRecord(1, "HY092", "InvalidAttrIdent", {"8"});
    // The row number is a known attribute that cannot be set: the state is the same as for an
    // unknown one, but the message key differs.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_ROW_NUMBER, reinterpret_cast<SQLPOINTER>(1), 0));
    ExpectStmtRecord(1, "HY092", "CannotSetReadOnlyAttr");
    // Implementation descriptors belong to the driver, so replacing one is refused, whatever the
    // value.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_IMP_ROW_DESC, nullptr, 0));
    ExpectStmtRecord(1, "HY017", "CannotSetImpDescHandle");
    // Reading the row number needs an open cursor, and this statement has executed nothing.
    ReadUIntAttr(SQL_ATTR_ROW_NUMBER, SQL_ERROR);
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
}

TEST_F(StatementTest, ASubstitutedMaximumLengthLastsUntilTheCursorCloses)
{
    // This is 2 to the power of 32, one more than 32 bits can hold. The value travels in a pointer
    // argument, so the test needs 64-bit pointers.
    const SQLULEN tooLong = 4294967296ull;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_MAX_LENGTH, reinterpret_cast<SQLPOINTER>(tooLong), 0));
    ExpectStmtRecord(1, "01S02", "OptAttrValChangedWarn");
    // The substitute is the largest 32-bit value, 4294967295.
    EXPECT_EQ(4294967295ull, ReadUIntAttr(SQL_ATTR_MAX_LENGTH));
    // Called directly here, in place of closing a cursor. It brings back the value from before the
    // substitution, 0, and not the one that was asked for.
    Stmt().GetAttributes()->RevertToSavedSettings();
    EXPECT_EQ(0u, ReadUIntAttr(SQL_ATTR_MAX_LENGTH));
}

TEST_F(StatementTest, ArrayAndPointerAttributesLiveInTheDescriptorHeaders)
{
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(10), 0));
    // The attribute has no second copy to keep in step: what is set on the statement is found in
    // the ARD's header, and reads give the same value.
    EXPECT_EQ(10u, Stmt().GetARD()->GetHeader().GetArraySize());
    EXPECT_EQ(10u, ReadUIntAttr(SQL_ATTR_ROW_ARRAY_SIZE));
    SQLULEN processed = 0;
    // By the ODBC mapping this pointer lives in the IPD's header, unlike the array size, which is
    // in the ARD's.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    SQLPOINTER read = nullptr;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &read, 0, nullptr));
    // The address itself comes back, not the count stored behind it.
    EXPECT_EQ(&processed, read);
    SQLPOINTER ird = nullptr;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr));
    // Applications deal in handles, so the comparison is with GetHandle() and not with the
    // descriptor object's address.
    EXPECT_EQ(Stmt().GetIRD()->GetHandle(), ird);
}

TEST_F(StatementTest, FreeingAnExplicitRowDescriptorPutsEveryUserBackOnItsImplicitOne)
{
    SQLHANDLE other = AllocStatement();
    SQLHANDLE desc = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &desc));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, desc, 0));
    // Both statements now share one explicit descriptor, so freeing it has to find more than one
    // user.
    ASSERT_EQ(SQL_SUCCESS, Stmt(other).SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, desc, 0));
    // Set after the explicit descriptor is installed, so the 5 goes into that one and the implicit
    // ARD keeps its 1.
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(5), 0));
    EXPECT_EQ(5u, ReadUIntAttr(SQL_ATTR_ROW_ARRAY_SIZE)) << "the explicit descriptor's array size";
    EXPECT_EQ(desc, Stmt(other).GetARD()->GetHandle());

    // The descriptor is freed through the connection. A statement still pointing at it afterwards
    // would use a freed object.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, desc));
    EXPECT_TRUE(Stmt().IsOriginalImplicitARD(Stmt().GetARD()));
    EXPECT_TRUE(Stmt(other).IsOriginalImplicitARD(Stmt(other).GetARD()));
    // The 5 has gone with the explicit descriptor, and the implicit one answers its own 1 again.
    EXPECT_EQ(1u, ReadUIntAttr(SQL_ATTR_ROW_ARRAY_SIZE));
}

TEST_F(StatementTest, OnlyThisConnectionsApplicationDescriptorsCanBeInstalled)
{
    // The second connection must be connected before a descriptor can be allocated on it.
    SQLHANDLE otherConnection = AllocConnection();
    ASSERT_EQ(SQL_SUCCESS, DriverConnectOn(otherConnection, "DSN=Sales"));
    SQLHANDLE foreign = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn(otherConnection).SQLAllocHandle(SQL_HANDLE_DESC, otherConnection, &foreign));
    // The handle is a real application descriptor; it is refused because it belongs to another
    // connection.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, foreign, 0));
    ExpectStmtRecord(1, "HY024", "ExplAppDescHandleNotFromSameConn");

    // A statement handle is a valid handle of the wrong kind, so it gets the general message and
    // the APD stays as it was.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, m_stmt, 0));
    ExpectStmtRecord(1, "HY024", "InvalidAttrVal");
    EXPECT_TRUE(Stmt().IsOriginalImplicitAPD(Stmt().GetAPD()));

    SQLHANDLE other = AllocStatement();
    // An implicit descriptor may serve just the statement it was made for, even within one
    // connection. That case has its own state, HY017.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, Stmt(other).GetARD()->GetHandle(), 0));
    ExpectStmtRecord(1, "HY017", "ImplicitAppDescHandleNotOrig");
    // A null handle means going back to the implicit descriptor, and it is accepted even when that
    // one is already in use.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, nullptr, 0));
    EXPECT_TRUE(Stmt().IsOriginalImplicitARD(Stmt().GetARD()));
}

}  // namespace

namespace
{

TEST_F(StatementTest, StatementAttributesSetOnTheConnectionReachOldAndNewStatements)
{
    // The statement made by the fixture exists already, so this one call has to do two things:
    // change existing statements and leave a default for later ones.
    ASSERT_EQ(SQL_SUCCESS,
              Conn().SQLSetConnectAttr(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0));
    EXPECT_EQ(30u, ReadUIntAttr(SQL_ATTR_QUERY_TIMEOUT)) << "an existing statement is told";
    SQLHANDLE later = AllocStatement();
    SQLULEN timeout = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt(later).SQLGetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr));
    EXPECT_EQ(30u, timeout) << "a new statement starts from it";
    SQLULEN read = 0;
    // The connection answers for the statement attribute as well, from the value it was given.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetConnectAttr(SQL_ATTR_QUERY_TIMEOUT, &read, 0, nullptr));
    EXPECT_EQ(30u, read);

    ASSERT_EQ(SQL_SUCCESS, Conn().SQLSetConnectAttr(SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(7), 0));
    EXPECT_EQ(7u, ReadUIntAttr(SQL_ATTR_MAX_ROWS));
}

TEST_F(StatementTest, AnUnsupportedCursorTypeOnTheConnectionIsKeptNowhere)
{
    // The connection takes the warning on itself. Were the static cursor type stored, each later
    // statement would start with a type the driver does not support.
    EXPECT_EQ(
        SQL_SUCCESS_WITH_INFO,
        Conn().SQLSetConnectAttr(SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    // ExpectRecord looks at the connection's records, ExpectStmtRecord at the statement's.
    ExpectRecord(1, "01S02", "OptAttrValChangedWarn");
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount()) << "statements are not told";
    SQLHANDLE later = AllocStatement();
    // 99 is no cursor type, so the value compared below must have been written by the read.
    SQLULEN type = 99;
    EXPECT_EQ(SQL_SUCCESS, Stmt(later).SQLGetStmtAttrW(SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY), type);
    // The value 2 is SQL_CONCUR_LOCK. The connection refuses it with the same state and key as a
    // statement does, and the read-only row number after it likewise.
    EXPECT_EQ(SQL_ERROR, Conn().SQLSetConnectAttr(SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(2), 0));
    ExpectRecord(1, "HY024", "InvalidAttrVal");
    EXPECT_EQ(SQL_ERROR, Conn().SQLSetConnectAttr(SQL_ATTR_ROW_NUMBER, reinterpret_cast<SQLPOINTER>(2), 0));
    ExpectRecord(1, "HY092", "CannotSetReadOnlyAttr");
}

}  // namespace

namespace
{

TEST_F(StatementTest, AsynchronousExecutionNeedsTheConnectionsAsyncMode)
{
    // 99 is none of the SQL_AM_ values, so an unwritten answer could not be mistaken for
    // SQL_AM_NONE.
    SQLUINTEGER asyncMode = 99;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_ASYNC_MODE, &asyncMode, sizeof(asyncMode), nullptr));
    const SQLRETURN result =
        Stmt().SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
    // The expected result follows what the driver reports about itself, so the test holds whether
    // or not asynchronous execution is offered.
    if (SQL_AM_NONE == asyncMode)
    {
        EXPECT_EQ(SQL_ERROR, result);
        ExpectStmtRecord(1, "HYC00", "SetAsyncEnabNotSupported");
        // The refused attribute must not leave the statement half switched over.
        EXPECT_FALSE(Stmt().IsAsyncEnabled());
        return;
    }
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_TRUE(Stmt().IsAsyncEnabled());
    EXPECT_EQ(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_ON), ReadUIntAttr(SQL_ATTR_ASYNC_ENABLE));
}

TEST_F(StatementTest, OnlyTheCursorDefiningAttributesAreSpecial)
{
    // The attributes that shape the cursor count as special; a timeout or an array size does not.
    // A new attribute of this kind belongs in this list as well.
    const SQLINTEGER special[] = {SQL_ATTR_CURSOR_SENSITIVITY, SQL_ATTR_CURSOR_SCROLLABLE,
                                  SQL_ATTR_CURSOR_TYPE,        SQL_ATTR_CONCURRENCY,
                                  SQL_ATTR_SIMULATE_CURSOR,    SQL_ATTR_USE_BOOKMARKS};
    for (SQLINTEGER attribute : special)
    {
        EXPECT_TRUE(Orlek::ODBC::Statement::IsSpecialAttrToSetOnStmt(attribute)) << attribute;
    }
    EXPECT_FALSE(Orlek::ODBC::Statement::IsSpecialAttrToSetOnStmt(SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_FALSE(Orlek::ODBC::Statement::IsSpecialAttrToSetOnStmt(SQL_ATTR_ROW_ARRAY_SIZE));
}

}  // namespace

namespace
{

class StatementAttributeLogTest : public OdbcTest::StatementTest
{
protected:
    // The log lines looked for below are read from a run at level INFO.
    void Configure(Orlek::DSI::Fake::FakeDataSourceConfig&) override { UseSettings({{"LogLevel", "INFO"}}); }

    // Frees the environments before reading, so that the log is complete. The statement goes with
    // them, so call this after the last use of Stmt().
    std::string Log()
    {
        FreeAllEnvs();
        return m_files.ReadFile("driver.log");
    }
};

TEST_F(StatementAttributeLogTest, AttributesAreNamedInTheLogAndUnknownOnesAreTheStoresRefusal)
{
    // The name table does not know attribute 8, so the log calls it unknown. Logging does not
    // refuse it, though: the error record comes from the attribute store.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(8, nullptr, 0));
    ExpectStmtRecord(1, "HY092", "InvalidAttrIdent", {"8"});
    SQLULEN value = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ROWSET_SIZE, &value, 0, nullptr));
    // Pins the size of the name table, so adding a name means changing this number.
    EXPECT_EQ(31u, Orlek::ODBC::Statement::GetStmtAttrNameCount());
    const std::string log = Log();
    for (const char* line : {"Statement::SQLSetStmtAttrW: Attribute: Unknown Attribute (8)",
                             "Statement::SQLGetStmtAttrW: Attribute: SQL_ROWSET_SIZE (9)"})
    {
        // A failure prints the whole log, since the file alone shows what was written instead.
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    }
}

}  // namespace
