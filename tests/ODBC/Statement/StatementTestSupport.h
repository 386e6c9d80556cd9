// What the statement tests share: a connected connection with one statement over the fake data source.
#pragma once

#include "../ConnectionTestSupport.h"
#include "ODBC/Statement/Statement.h"
#include "fakes/DSI/FakeOdbcStatement.h"

#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
class DSIResultSetColumns;
}  // namespace DSI
}  // namespace Orlek

namespace OdbcTest
{

// One column of a result the tests describe: name, SQL type, size or precision, scale.
struct ColumnShape
{
    std::string m_name;
    SQLSMALLINT m_sqlType;
    std::uint32_t m_size;
    SQLSMALLINT m_scale;
};

class StatementTest : public ConnectionTest
{
protected:
    void SetUp() override;

    SQLHANDLE AllocStatement();
    SQLRETURN DriverConnectOn(SQLHANDLE in_connection, const std::string& in_connectionString);
    Orlek::ODBC::Statement& Stmt(SQLHANDLE in_handle = nullptr);
    Orlek::DSI::Fake::FakeOdbcStatement& FakeStmt(SQLHANDLE in_handle = nullptr);
    void ExpectStmtRecord(SQLSMALLINT in_record, const std::string& in_state, const std::string& in_key,
                          const std::vector<std::string>& in_params = {});
    SQLULEN ReadUIntAttr(SQLINTEGER in_attribute, SQLRETURN in_expected = SQL_SUCCESS);
    // The text goes wide and stays alive in m_text for the statement.
    SQLRETURN ExecDirect(const std::string& in_text, SQLINTEGER in_length = SQL_NTS);
    SQLRETURN Prepare(const std::string& in_text);

    template <typename State>
    bool IsIn()
    {
        return nullptr != dynamic_cast<State*>(&Stmt().GetState());
    }
    // Columns made with the connection's type services, owned by the caller.
    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> MakeColumns(const std::vector<ColumnShape>& in_columns);

    SQLHANDLE m_stmt = nullptr;
    std::vector<unsigned char> m_text;
};

}  // namespace OdbcTest
