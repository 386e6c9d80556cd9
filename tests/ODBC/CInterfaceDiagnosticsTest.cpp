// SQLGetDiagField and SQLGetDiagRec cores: finding each handle's diagnostics, unknown handles, statement-only
// fields.
#include "ConnectionTestSupport.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/HeldDiagnostics.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/MessageKey.h"

#include <gtest/gtest.h>

#include <string>

using OdbcTest::WideBuffer;
using Orlek::ODBC::CInterfaceUtilities;
using Orlek::ODBC::DiagManager;
using Orlek::ODBC::Driver;

namespace
{

// Reads diagnostics back through the SQLGetDiagRec and SQLGetDiagField cores and checks which
// manager a pair of handle type and handle leads to. The fixture posts one distinct error on the
// environment and another on the connection, and the tests recognise the manager by the state that
// comes back. ReadRec and ReadField wrap the two cores with their buffers, so a test compares only
// return codes and text. The failing reads cover wrong handles, record numbers out of range and
// fields that belong to statements.
struct RecRead
{
    SQLRETURN m_result;
    std::string m_state;
    SQLINTEGER m_native;
};

class CInterfaceDiagnosticsTest : public OdbcTest::ConnectionTest
{
protected:
    void SetUp() override
    {
        OdbcTest::ConnectionTest::SetUp();
        // The two errors differ on purpose: this one reads back as HY010 and the connection's as
        // 25000, so a lookup that reached the wrong manager would show the wrong state. Each
        // manager holds exactly one record, which the record-number test relies on.
        Env(m_env).GetDiagManager().PostError(Orlek::Support::DIAG_FUNC_SQNCE_ERR, Orlek::Support::ODBC_ERROR,
                                              MSG_KEY("FuncSeqErr"), -1, -1);
        ConnDiag().PostError(Orlek::Support::DIAG_INVALID_TRANSACTION_STATE, Orlek::Support::ODBC_ERROR,
                             MSG_KEY("InvalidTransState"), -1, -1);
    }

    static RecRead ReadRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record = 1)
    {
        // Five characters of SQLSTATE and the terminator.
        WideBuffer state(6);
        WideBuffer text(256);
        // The state stays empty and the native code -1 unless the call fills them in.
        RecRead read{SQL_SUCCESS, "", -1};
        SQLSMALLINT length = 0;
        read.m_result = CInterfaceUtilities::DoGetDiagRecW(in_handleType, in_handle, in_record, state.Data(),
                                                           &read.m_native, text.Data(), 256, &length);
        // The buffer is read only after a success, since a failed call need not have written a
        // state.
        if (SQL_SUCCEEDED(read.m_result))
        {
            read.m_state = state.Text();
        }
        return read;
    }

    // Asks for record 1 in all cases, and clears out_text on failure so that a caller reusing the
    // string never sees the text of an earlier read.
    static SQLRETURN ReadField(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_identifier,
                               std::string& out_text)
    {
        WideBuffer value(64);
        SQLSMALLINT length = 0;
        // The buffer length is given in bytes here, while DoGetDiagRecW above takes its text
        // length in characters.
        const SQLRETURN result =
            CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, 1, in_identifier, value.Data(),
                                                 static_cast<SQLSMALLINT>(value.ByteSize()), &length);
        out_text = SQL_SUCCEEDED(result) ? value.Text() : std::string();
        return result;
    }
};

TEST_F(CInterfaceDiagnosticsTest, EachHandleKindFindsItsOwnManager)
{
    // Addresses are compared, not contents: the lookup must give the very manager the connection
    // or environment owns. The temporary lives until the end of the comparison.
    EXPECT_EQ(&Env(m_env).GetDiagManager(), Orlek::ODBC::HeldDiagnostics(SQL_HANDLE_ENV, m_env).Get());
    EXPECT_EQ(&ConnDiag(), Orlek::ODBC::HeldDiagnostics(SQL_HANDLE_DBC, m_dbc).Get());

    const RecRead environment = ReadRec(SQL_HANDLE_ENV, m_env);
    EXPECT_EQ(SQL_SUCCESS, environment.m_result);
    EXPECT_EQ("HY010", environment.m_state);
    const RecRead connection = ReadRec(SQL_HANDLE_DBC, m_dbc);
    EXPECT_EQ(SQL_SUCCESS, connection.m_result);
    EXPECT_EQ("25000", connection.m_state);

    std::string state;
    EXPECT_EQ(SQL_SUCCESS, ReadField(SQL_HANDLE_DBC, m_dbc, SQL_DIAG_SQLSTATE, state));
    EXPECT_EQ("25000", state);
}

TEST_F(CInterfaceDiagnosticsTest, RecordNumbersAreTheManagersToAnswer)
{
    // With one record posted, 2 is past the end and gives no data, while 0 is an error because
    // records count from 1.
    EXPECT_EQ(SQL_NO_DATA, ReadRec(SQL_HANDLE_DBC, m_dbc, 2).m_result);
    EXPECT_EQ(SQL_ERROR, ReadRec(SQL_HANDLE_DBC, m_dbc, 0).m_result);
}

TEST_F(CInterfaceDiagnosticsTest, UnknownHandlesAndTypesAreInvalidHandles)
{
    struct Case
    {
        const char* name;
        SQLSMALLINT handleType;
        SQLHANDLE handle;
    };
    // Several rows pass a live handle under the wrong type, so the lookup has to respect the type
    // and not merely find the handle somewhere.
    const Case cases[] = {
        {"handle type 5", 5, m_dbc},
        {"connection handle as an environment", SQL_HANDLE_ENV, m_dbc},
        {"environment handle as a connection", SQL_HANDLE_DBC, m_env},
        {"null connection", SQL_HANDLE_DBC, nullptr},
        {"unknown statement", SQL_HANDLE_STMT, m_dbc},
        {"unknown descriptor", SQL_HANDLE_DESC, m_dbc},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, Orlek::ODBC::HeldDiagnostics(c.handleType, c.handle).Get());
        EXPECT_EQ(SQL_INVALID_HANDLE, ReadRec(c.handleType, c.handle).m_result);
        std::string state;
        EXPECT_EQ(SQL_INVALID_HANDLE, ReadField(c.handleType, c.handle, SQL_DIAG_SQLSTATE, state));
    }
    // The row and column fields are statements' own: for a statement type the
    // handle is looked up like any other.
    std::string row;
    EXPECT_EQ(SQL_INVALID_HANDLE, ReadField(SQL_HANDLE_STMT, m_dbc, SQL_DIAG_ROW_NUMBER, row));
}

TEST_F(CInterfaceDiagnosticsTest, RowAndColumnOfOtherHandlesAreErrorsWithoutRecords)
{
    const SQLSMALLINT fields[] = {SQL_DIAG_ROW_NUMBER, SQL_DIAG_COLUMN_NUMBER};
    for (const SQLSMALLINT field : fields)
    {
        SCOPED_TRACE(field);
        std::string text;
        // The same call on a connection handle with SQL_DIAG_SQLSTATE succeeds, so the error comes
        // from the field.
        EXPECT_EQ(SQL_ERROR, ReadField(SQL_HANDLE_DBC, m_dbc, field, text));
        EXPECT_EQ(SQL_ERROR, ReadField(SQL_HANDLE_ENV, m_env, field, text));
        // The connection handle is no descriptor, and asking for its SQLSTATE this way gives
        // SQL_INVALID_HANDLE; SQL_ERROR here shows that the field is refused before the handle is
        // looked up.
        EXPECT_EQ(SQL_ERROR, ReadField(SQL_HANDLE_DESC, m_dbc, field, text));
    }
    // Still just the error posted in SetUp: the refused reads added nothing to either manager.
    EXPECT_EQ(std::vector<std::string>{"25000"}, OdbcTest::ReadStates(ConnDiag()));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, OdbcTest::ReadStates(Env(m_env).GetDiagManager()));
}

}  // namespace
