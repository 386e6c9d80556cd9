// The exported functions' frame: handle lookups, the outputs of unknown handles, failures as records.
#include "ExportTestSupport.h"

#include <cstring>

using namespace OdbcTest;

namespace
{

// Adds no state to ExportTest; it only gives these tests a suite name. They call the exports on
// the inherited m_env, m_dbc and m_stmt and judge three things: the return code, what was written
// to the output arguments, and how many diagnostic records the handle then carries.
class CallFrameExportTest : public ExportTest
{
};

// A non-null value that stands for a handle no allocation returned. The tests only pass or compare
// it, so nothing here reads memory through it.
SQLHANDLE Unknown()
{
    return reinterpret_cast<SQLHANDLE>(0x7777);
}

}  // namespace

TEST_F(CallFrameExportTest, AnEnvironmentWithAnInputHandleOrAnUnknownTypeIsRefused)
{
    // The output starts non-null, so finding SQL_NULL_HANDLE afterwards proves that the refused
    // call wrote it. It is reset before the second call for the same reason.
    SQLHANDLE output = Unknown();
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLAllocHandle(SQL_HANDLE_ENV, m_env, &output));
    EXPECT_EQ(SQL_NULL_HANDLE, output);
    output = Unknown();
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(5, m_env, &output));
    EXPECT_EQ(SQL_NULL_HANDLE, output);
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_ENV, m_env));
    // ODBC numbers its handle types from 1 (environment) to 4 (descriptor), so 0 and 5 lie just
    // outside on either side. A bad type gives SQL_ERROR, a bad handle of a good type
    // SQL_INVALID_HANDLE.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(0, m_env));
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(5, m_env));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(SQL_HANDLE_ENV, Unknown()));
}

TEST_F(CallFrameExportTest, AStatementLivesFromItsAllocationToItsDrop)
{
    SQLHANDLE statement = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
    // The options of SQLFreeStmt run from 0 (SQL_CLOSE) to 3 (SQL_RESET_PARAMS), so 4 is the first
    // undefined one. Its refusal must leave the statement usable for the calls below.
    EXPECT_EQ(SQL_ERROR, SQLFreeStmt(statement, 4));
    EXPECT_EQ("HY092", StateOf(SQL_HANDLE_STMT, statement));
    // No cursor is open here: SQL_CLOSE succeeds anyway, unlike SQLCloseCursor, which reports
    // 24000 in that case.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_DROP));
    // After the drop the old value must fail the lookup in both freeing functions.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(SQL_HANDLE_STMT, statement));
}

TEST_F(CallFrameExportTest, AnExplicitDescriptorIsAllocatedAndFreedThroughItsConnection)
{
    SQLHANDLE descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
    // Starts at -1 so that the 0 of a descriptor without records is seen to be written.
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(descriptor, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDescFieldW(descriptor, 0, SQL_DESC_COUNT, &count, 0, nullptr));
}

TEST_F(CallFrameExportTest, AStatementFunctionOnAConnectionHandleLeavesTheConnectionAlone)
{
    SQLUINTEGER value = 1;
    // Plants one record on the connection. The two misdirected statement calls below must neither
    // clear it nor add another, which the count, the state and the attribute number in the message
    // confirm.
    ASSERT_EQ(SQL_ERROR, SQLSetConnectAttr(m_dbc, 99999, &value, SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFetch(m_dbc));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLExecDirect(m_dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>("x")), SQL_NTS));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ("HY092", StateOf(SQL_HANDLE_DBC, m_dbc));
    EXPECT_NE(std::string::npos, MessageOf(SQL_HANDLE_DBC, m_dbc).find("99999"));
}

TEST_F(CallFrameExportTest, UnknownHandlesLeaveTheOutputsOdbcDefines)
{
    SQLLEN rowCount = 77;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLRowCount(Unknown(), &rowCount));
    // An unknown row count is -1 in ODBC; the other outputs of this test are reset to 0.
    EXPECT_EQ(-1, rowCount);

    SQLULEN fetched = 77;
    // The rowset size belongs to the statement, so without one only the first element is reset:
    // {7, 7} becomes {0, 7}.
    SQLUSMALLINT statuses[2] = {7, 7};
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLExtendedFetch(Unknown(), SQL_FETCH_NEXT, 0, &fetched, statuses));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(0, statuses[0]);
    EXPECT_EQ(7, statuses[1]);

    // On a valid handle this function id fills a far longer array. Three elements are enough only
    // because an unknown handle gets a single element written.
    SQLUSMALLINT supported[3] = {7, 7, 7};
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetFunctions(Unknown(), SQL_API_ODBC3_ALL_FUNCTIONS, supported));
    EXPECT_EQ(0, supported[0]);
    EXPECT_EQ(7, supported[1]);

    SQLWCHAR name[4] = {'a', 'b', 'c', 0};
    SQLSMALLINT nameLength = 7, type = 7, subType = 7, precision = 7, scale = 7, nullable = 7;
    SQLLEN length = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDescRecW(Unknown(), 1, name, 4, &nameLength, &type, &subType, &length,
                                                 &precision, &scale, &nullable));
    // Before the call the six values add up to 42; if just one were left alone, the sum would
    // still be 7.
    EXPECT_EQ(0, nameLength + type + subType + precision + scale + nullable);
    EXPECT_EQ(0, length);
    EXPECT_EQ('a', name[0]);

    SQLSMALLINT cursorLength = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetCursorName(Unknown(), nullptr, 0, &cursorLength));
    EXPECT_EQ(0, cursorLength);
}

TEST_F(CallFrameExportTest, CancelHandleAndEndTranByHandleType)
{
    // The handle is a live connection, not a descriptor, yet the answer is SQL_ERROR and not
    // SQL_INVALID_HANDLE: the type is refused first.
    EXPECT_EQ(SQL_ERROR, SQLCancelHandle(SQL_HANDLE_DESC, m_dbc));
    EXPECT_EQ(SQL_ERROR, SQLCancelHandle(SQL_HANDLE_ENV, m_env));
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
    // The statement is live, but transactions end on connections and environments only, so its
    // type counts as an invalid handle.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_STMT, m_stmt, SQL_COMMIT));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_ENV, Unknown(), SQL_COMMIT));
    // Nothing has been executed, so both calls also show that ending a transaction succeeds when
    // there is none to end.
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_ENV, m_env, SQL_ROLLBACK));
}

TEST_F(CallFrameExportTest, AnsiLengthChecksAddTheirRecordToThoseThere)
{
    SQLHANDLE ird = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_stmt, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr));
    SQLCHAR name[16] = "untouched";
    // The call is made twice on purpose: a count of 2 shows that the length check keeps the record
    // of the call before it.
    EXPECT_EQ(SQL_ERROR, SQLGetDescField(ird, 1, SQL_DESC_NAME, name, -1, nullptr));
    EXPECT_EQ(SQL_ERROR, SQLGetDescField(ird, 1, SQL_DESC_NAME, name, -1, nullptr));
    EXPECT_EQ(2, RecordCount(SQL_HANDLE_DESC, ird));
    EXPECT_EQ("HY090", StateOf(SQL_HANDLE_DESC, ird));
    EXPECT_EQ(std::string("untouched"), reinterpret_cast<char*>(name));

    SQLCHAR text[16];
    EXPECT_EQ(SQL_ERROR, SQLGetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, text, -1, nullptr));
    EXPECT_EQ("HY090", StateOf(SQL_HANDLE_DBC, m_dbc));
    // The length is valid here, so the unknown attribute is the only reason to refuse.
    EXPECT_EQ(SQL_ERROR, SQLGetStmtAttr(m_stmt, 99999, text, 16, nullptr));
    EXPECT_EQ("HY092", StateOf(SQL_HANDLE_STMT, m_stmt));
}

TEST_F(CallFrameExportTest, AnUnknownInformationTypeOfTheAnsiFormIsOneGeneralError)
{
    SQLCHAR value[16];
    SQLSMALLINT length = 0;
    // Buffer and length are valid, which leaves the information type as the only cause of the
    // single record.
    EXPECT_EQ(SQL_ERROR, SQLGetInfo(m_dbc, 9999, value, sizeof(value), &length));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ("HY000", StateOf(SQL_HANDLE_DBC, m_dbc));
}

TEST_F(CallFrameExportTest, AnsiTextOfTheStatementRoundTripsThroughTheWideMethods)
{
    ASSERT_EQ(SQL_SUCCESS, SQLSetCursorName(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("Cürsor")), SQL_NTS));
    SQLCHAR name[32] = {0};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetCursorName(m_stmt, name, sizeof(name), &length));
    EXPECT_EQ(std::string("Cürsor"), reinterpret_cast<char*>(name));
    // The length counts bytes: in UTF-8 the ü takes two, so six characters give 7.
    EXPECT_EQ(7, length);
    // Two bytes and a NUL: the cut never splits the ü.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetCursorName(m_stmt, name, 3, &length));
    EXPECT_EQ(std::string("C"), reinterpret_cast<char*>(name));
    // The lower bound admits the full name counted in characters (6) as well as in bytes (7).
    EXPECT_LE(6, length);
    // The record count serves as record number, so the last record is the one read.
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_STMT, m_stmt, RecordCount(SQL_HANDLE_STMT, m_stmt))) << MessageOf(SQL_HANDLE_STMT, m_stmt);
}

TEST_F(CallFrameExportTest, DiagnosticFunctionsRefuseWithoutAddingRecords)
{
    SQLCHAR message[16];
    SQLSMALLINT length = 0;
    // Record numbers start at 1, so 0 is refused, as is the negative buffer length in the next
    // call.
    EXPECT_EQ(SQL_ERROR, SQLGetDiagRec(SQL_HANDLE_DBC, m_dbc, 0, nullptr, nullptr, message, 16, &length));
    EXPECT_EQ(SQL_ERROR, SQLGetDiagRec(SQL_HANDLE_DBC, m_dbc, 1, nullptr, nullptr, message, -1, &length));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDiagRec(SQL_HANDLE_DBC, Unknown(), 1, nullptr, nullptr, message, 16, &length));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDiagFieldW(SQL_HANDLE_STMT, Unknown(), 1, SQL_DIAG_NUMBER, &length, 0, nullptr));
    SQLLEN row = 0;
    // The connection has no record 1, yet the answer is SQL_ERROR and not SQL_NO_DATA: a row
    // number is a field of statements, and that is judged first.
    EXPECT_EQ(SQL_ERROR, SQLGetDiagField(SQL_HANDLE_DBC, m_dbc, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_DBC, m_dbc));
}

TEST_F(CallFrameExportTest, AnEnvironmentWithConnectionsIsNotFreed)
{
    // m_dbc still belongs to this environment. The version read below shows that the refused free
    // left the environment working.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_ENV, m_env));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_ENV, m_env));
    SQLINTEGER version = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr));
}

TEST_F(CallFrameExportTest, AnEmptyAnsiBufferGetsNothingButTheLengthAndTheWarning)
{
    SQLCHAR value[4] = "xyz";
    SQLSMALLINT length = 0;
    // With a buffer length of 0 not even a NUL may be written, so "xyz" stays whole. The length
    // still reports the 5 characters of a version in the form ##.##.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetInfo(m_dbc, SQL_DRIVER_ODBC_VER, value, 0, &length));
    EXPECT_EQ(std::string("xyz"), reinterpret_cast<char*>(value));
    EXPECT_EQ(5, length);
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_DBC, m_dbc, RecordCount(SQL_HANDLE_DBC, m_dbc)));
}

TEST_F(CallFrameExportTest, ANegativeAnsiInputLengthOtherThanNtsIsRefused)
{
    SQLCHAR name[] = "cursor";
    // SQL_NTS is -3, the one negative length with a meaning for input text; -5 here and -7 below
    // are refused on a statement and on a connection alike.
    EXPECT_EQ(SQL_ERROR, SQLSetCursorName(m_stmt, name, -5));
    EXPECT_EQ("HY090", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    SQLCHAR value[] = "catalog";
    EXPECT_EQ(SQL_ERROR, SQLSetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, value, -7));
    EXPECT_EQ("HY090", StateOf(SQL_HANDLE_DBC, m_dbc));
}
