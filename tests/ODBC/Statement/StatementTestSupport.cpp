// What the statement tests share: a connected connection with one statement over the fake data source.
#include "StatementTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IConnection.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"

#include <stdexcept>

namespace OdbcTest
{

// Connects and then allocates, since AllocStatement works on the connection behind m_dbc. A failed
// ASSERT_EQ leaves SetUp at once, so m_stmt then stays null.
void StatementTest::SetUp()
{
    ConnectionTest::SetUp();
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    m_stmt = AllocStatement();
}

// Uses EXPECT_EQ because an ASSERT macro cannot stand in a function that returns a value. A
// failure is recorded and the caller goes on with whatever is in handle.
SQLHANDLE StatementTest::AllocStatement()
{
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle));
    return handle;
}

SQLRETURN StatementTest::DriverConnectOn(SQLHANDLE in_connection, const std::string& in_connectionString)
{
    // DriverConnect takes no handle and works on m_dbc, so the member is swapped for the call and
    // put back. Later AllocStatement calls then use the fixture's own connection again.
    SQLHANDLE current = m_dbc;
    m_dbc = in_connection;
    const SQLRETURN result = DriverConnect(in_connectionString).m_result;
    m_dbc = current;
    return result;
}

Orlek::ODBC::Statement& StatementTest::Stmt(SQLHANDLE in_handle)
{
    // A null handle stands for m_stmt. What the map returns lives to the end of this expression,
    // and the caller gets a bare reference, so it must not be used once the handle is freed.
    Orlek::ODBC::Statement* statement =
        Orlek::ODBC::StatementHandleMap::MapStatementHandle((nullptr == in_handle) ? m_stmt : in_handle, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get();
    if (nullptr == statement)
    {
        // A reference cannot be null, so an unknown handle throws, and GoogleTest reports the
        // exception as a failure.
        throw std::runtime_error("no such statement");
    }
    return *statement;
}

Orlek::DSI::Fake::FakeOdbcStatement& StatementTest::FakeStmt(SQLHANDLE in_handle)
{
    // A cast to a reference type throws std::bad_cast if the statement is not backed by the fake.
    return dynamic_cast<Orlek::DSI::Fake::FakeOdbcStatement&>(Stmt(in_handle).GetDSIStatement());
}

void StatementTest::ExpectStmtRecord(SQLSMALLINT in_record, const std::string& in_state,
                                     const std::string& in_key, const std::vector<std::string>& in_params)
{
    ExpectRecordOn(Stmt().GetDiagManager(), in_record, in_state, in_key, in_params);
}

SQLULEN StatementTest::ReadUIntAttr(SQLINTEGER in_attribute, SQLRETURN in_expected)
{
    // A recognisable start value: if the call leaves the output alone, the test gets 12345 back.
    SQLULEN value = 12345;
    EXPECT_EQ(in_expected, Stmt().SQLGetStmtAttrW(in_attribute, &value, 0, nullptr))
        << "attribute " << in_attribute;
    return value;
}

SQLRETURN StatementTest::ExecDirect(const std::string& in_text, SQLINTEGER in_length)
{
    m_text = ToSqlWChar(in_text);
    // The eight zero bytes end the text for SQL_NTS, whether SQLWCHAR has two or four bytes.
    m_text.resize(m_text.size() + 8, 0);
    return Stmt().SQLExecDirectW(reinterpret_cast<SQLWCHAR*>(m_text.data()), in_length);
}

SQLRETURN StatementTest::Prepare(const std::string& in_text)
{
    m_text = ToSqlWChar(in_text);
    // The length is the char count of the narrow text, which matches the wide units for ASCII
    // text.
    return Stmt().SQLPrepareW(reinterpret_cast<SQLWCHAR*>(m_text.data()),
                              static_cast<SQLINTEGER>(in_text.size()));
}

std::unique_ptr<Orlek::DSI::DSIResultSetColumns> StatementTest::MakeColumns(
    const std::vector<ColumnShape>& in_columns)
{
    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> columns(new Orlek::DSI::DSIResultSetColumns());
    Orlek::Support::SqlTypeMetadataFactory& factory = *Conn().GetDSIConnection().GetSqlTypeMetadataFactory();
    for (const ColumnShape& shape : in_columns)
    {
        Orlek::Support::SqlTypeMetadata* metadata = factory.CreateNewSqlTypeMetadata(shape.m_sqlType);
        if (metadata->IsExactNumericType())
        {
            // For exact numerics m_size is the precision: size 10 with scale 2 gives precision 10,
            // scale 2. The cast limits it to 32767.
            metadata->SetPrecision(static_cast<std::int16_t>(shape.m_size));
            metadata->SetScale(shape.m_scale);
        }
        Orlek::DSI::DSIColumnMetadata* columnMetadata = new Orlek::DSI::DSIColumnMetadata();
        columnMetadata->m_name = Orlek::Support::orlek_wstring(shape.m_name);
        columnMetadata->m_label = Orlek::Support::orlek_wstring(shape.m_name);
        columnMetadata->m_charOrBinarySize = shape.m_size;
        columnMetadata->m_unnamed = shape.m_name.empty();
        columns->AddColumn(new Orlek::DSI::DSIColumn(metadata, columnMetadata));
    }
    return columns;
}

}  // namespace OdbcTest
