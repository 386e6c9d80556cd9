// Reading diagnostic records and fields through the exported interface.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace InterfaceTest;

namespace
{

// A connection holding one error record: the refused attribute 99999.
class DiagnosticsInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        SQLUINTEGER value = 1;
        ASSERT_EQ(SQL_ERROR, Api().SQLSetConnectAttr(m_handles.m_dbc, 99999, &value, SQL_IS_UINTEGER));
        m_record = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc);
        ASSERT_EQ(SQL_SUCCESS, m_record.m_result);
    }

    Handles m_handles;
    DiagRecord m_record;
};

}  // namespace

TEST_F(DiagnosticsInterfaceTest, OnePastTheLastRecordIsNoDataWithBuffersUntouched)
{
    SQLCHAR state[6] = "xxxxx";
    SQLCHAR message[16] = "untouched";
    SQLINTEGER native = 77;
    SQLSMALLINT length = 77;
    EXPECT_EQ(SQL_NO_DATA,
              Api().SQLGetDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc, 2, state, &native, message, 16, &length));
    if (!IsDirect())
    {
        // A driver manager may fill the buffers for SQL_NO_DATA itself.
        return;
    }
    EXPECT_EQ(std::string("xxxxx"), reinterpret_cast<char*>(state));
    EXPECT_EQ(std::string("untouched"), reinterpret_cast<char*>(message));
    EXPECT_EQ(77, native);
    EXPECT_EQ(77, length);
}

TEST_F(DiagnosticsInterfaceTest, RecordNumberZeroIsAnError)
{
    EXPECT_EQ(SQL_ERROR, ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc, 0).m_result);
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_DBC, m_handles.m_dbc));
}

TEST_F(DiagnosticsInterfaceTest, AMessageIntoTenBytesIsCutWithoutAddingARecord)
{
    ASSERT_LT(10u, m_record.m_message.size());
    const DiagRecord cut = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc, 1, 10);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, cut.m_result);
    EXPECT_EQ(m_record.m_message.substr(0, 9), cut.m_message);
    EXPECT_EQ(static_cast<SQLSMALLINT>(m_record.m_message.size()), cut.m_length);
    EXPECT_EQ("HY092", cut.m_state);
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_DBC, m_handles.m_dbc));
}

TEST_F(DiagnosticsInterfaceTest, WideAndAnsiRecordsAgree)
{
    WideText state(5);
    WideText message(1023);
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDiagRecW(SQL_HANDLE_DBC, m_handles.m_dbc, 1, state.Data(), &native,
                                                message.Data(), 1023, &length));
    EXPECT_EQ("HY092", state.Utf8());
    EXPECT_EQ(m_record.m_message, message.Utf8());
    EXPECT_EQ(m_record.m_length, length);
}

TEST_F(DiagnosticsInterfaceTest, StringFieldsAreNarrowedAndCountedInBytes)
{
    SQLCHAR state[64] = {0};
    SQLSMALLINT length = 0;
    // iODBC offers the driver's wide form the application's byte count, too
    // few for six wide characters in six bytes.
    const SQLSMALLINT bufferLength = IsAnsiReachingTheDriver() ? 6 : 64;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDiagField(SQL_HANDLE_DBC, m_handles.m_dbc, 1, SQL_DIAG_SQLSTATE, state,
                                                 bufferLength, &length));
    EXPECT_EQ(std::string("HY092"), reinterpret_cast<char*>(state));
    EXPECT_EQ(5, length);
}

// On a connection made through a DSN, every record's server name is the data source name that
// SQL_DATA_SOURCE_NAME gives, on the connection and on a statement of it.
TEST_F(DiagnosticsInterfaceTest, TheServerNameIsTheDataSourceName)
{
    if ("iODBC" == ManagerName())
    {
        // iODBC answers this field itself through SQLGetInfo, under a lock it already holds: on a
        // statement the call never returns.
        GTEST_SKIP() << "iODBC answers SQL_DIAG_SERVER_NAME itself";
    }
    auto expectServerName = [](SQLSMALLINT in_handleType, SQLHANDLE in_handle)
    {
        SCOPED_TRACE(in_handleType);
        SQLCHAR server[64] = {0};
        SQLSMALLINT serverLength = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDiagField(in_handleType, in_handle, 1, SQL_DIAG_SERVER_NAME,
                                                     server, sizeof(server), &serverLength));
        EXPECT_EQ(DataSourceName(), reinterpret_cast<char*>(server));
        EXPECT_EQ(static_cast<SQLSMALLINT>(DataSourceName().size()), serverLength);
    };
    expectServerName(SQL_HANDLE_DBC, m_handles.m_dbc);
    // Read after the record: a call on the connection clears its records.
    SQLCHAR source[64] = {0};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLGetInfo(m_handles.m_dbc, SQL_DATA_SOURCE_NAME, source, sizeof(source), &length));
    EXPECT_EQ(DataSourceName(), reinterpret_cast<char*>(source));

    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &stmt));
    SQLUINTEGER value = 1;
    ASSERT_EQ(SQL_ERROR, Api().SQLSetStmtAttr(stmt, 99999, &value, SQL_IS_UINTEGER));
    expectServerName(SQL_HANDLE_STMT, stmt);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(DiagnosticsInterfaceTest, TheRowNumberOfAConnectionRecordIsAnError)
{
    SQLLEN row = 0;
    EXPECT_EQ(SQL_ERROR,
              Api().SQLGetDiagField(SQL_HANDLE_DBC, m_handles.m_dbc, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
}

// The record's text came from the installed message files, found at the first place looked.
TEST_F(DiagnosticsInterfaceTest, FindingTheMessageFilesLogsNoError)
{
    EXPECT_NE(std::string::npos, m_record.m_message.find("[ODBC]")) << m_record.m_message;
    const std::string log = DriverLog();
    EXPECT_EQ(std::string::npos, log.find("Failed to open file")) << log;
}
