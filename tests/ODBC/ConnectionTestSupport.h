// What the connection tests share: an odbc.ini for the process, a fixture with one connection, wide calls.
#pragma once

#include "ODBC/Connection/Connection.h"
#include "OdbcTestSupport.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeOdbcConnection.h"

#include <string>

namespace OdbcTest
{

// The installers cache what they read for the life of the process, so every
// test reads one odbc.ini, written once: [Sales] with UID=alice and
// Region=x, [Other] with Region=y, and the section "ODBC" with Trace=No.
// The variables of both installers name it.
void UseProcessOdbcIni();

// The answer of a connect function that writes a connection string.
struct ConnectAnswer
{
    SQLRETURN m_result;
    std::string m_text;
    SQLSMALLINT m_length;
};

// A driver over the fake data source with one ODBC 3.80 environment and one
// connection; Configure runs before the driver starts.
class ConnectionTest : public DriverTest
{
protected:
    void SetUp() override;
    virtual void Configure(Orlek::DSI::Fake::FakeDataSourceConfig&) {}

    SQLHANDLE AllocConnection();
    Orlek::ODBC::Connection& Conn(SQLHANDLE in_handle = nullptr);
    Orlek::DSI::Fake::FakeOdbcConnection& Fake(SQLHANDLE in_handle = nullptr);
    Orlek::ODBC::DiagManager& ConnDiag() { return Conn().GetDiagManager(); }

    ConnectAnswer DriverConnect(const std::string& in_connectionString,
                                SQLUSMALLINT in_completion = SQL_DRIVER_NOPROMPT,
                                SQLSMALLINT in_bufferChars = 256);
    ConnectAnswer Browse(const std::string& in_connectionString, SQLSMALLINT in_bufferChars = 256);
    SQLRETURN Connect(const std::string& in_dataSourceName, const char* in_userName = nullptr,
                      const char* in_password = nullptr);

    // Record n has this SQLSTATE and the text of this message key.
    void ExpectRecord(SQLSMALLINT in_record, const std::string& in_state, const std::string& in_key,
                      const std::vector<std::string>& in_params = {});
    // The same on any handle's diagnostics.
    void ExpectRecordOn(Orlek::ODBC::DiagManager& io_diagnostics, SQLSMALLINT in_record, const std::string& in_state,
                        const std::string& in_key, const std::vector<std::string>& in_params = {});
    // The connection's state object, C2 to C6.
    int StateNumber();

    SQLHANDLE m_env = nullptr;
    SQLHANDLE m_dbc = nullptr;
};

}  // namespace OdbcTest
