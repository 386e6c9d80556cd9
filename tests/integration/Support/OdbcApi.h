// The ODBC interface as the tests reach it: a library loaded at run time, its SQLWCHAR width, temporary ini
// files.
#pragma once

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace InterfaceTest
{

// The ODBC functions of one library: the driver itself (no manager), or a
// driver manager that loads the driver from the ini files below.
struct OdbcApi
{
#define ODBC_FUNCTION(Name) decltype(&::Name) Name = nullptr;
#include "integration/Support/ApiFunctions.def"
};

// What this program calls: "direct", "unixODBC" or "iODBC".
const std::string& ManagerName();
bool IsDirect();
// iODBC turns an ANSI call into the driver's wide one and converts the text
// and lengths itself; the others hand ANSI calls to the driver's ANSI exports.
bool IsAnsiReachingTheDriver();
// The process's interface, loaded once after the ini files were written.
OdbcApi& Api();
// Bytes in one SQLWCHAR of the interface: 2 under unixODBC, else 4.
std::size_t WideWidth();

// A DSN on the test library, and the folder of its files and driver log.
const std::string& DataSourceName();
const std::string& FilesFolder();
// The driver log's whole text so far.
std::string DriverLog();
// The driver log and every connection log.
std::string AllLogs();

// Text in the interface's SQLWCHAR width, NUL-terminated.
class WideText
{
public:
    explicit WideText(const std::string& in_utf8);
    explicit WideText(std::size_t in_units);

    SQLWCHAR* Data() { return reinterpret_cast<SQLWCHAR*>(m_bytes.data()); }
    // The units before the first NUL, as UTF-8.
    std::string Utf8() const;

private:
    std::vector<unsigned char> m_bytes;
};

struct DiagRecord
{
    SQLRETURN m_result;
    std::string m_state;
    std::string m_message;
    SQLSMALLINT m_length;
};

DiagRecord ReadDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record = 1,
                       SQLSMALLINT in_bufferLength = 1024);
SQLINTEGER DiagRecordCount(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
// The states of a handle's first four records in order, joined by ",", as ODBC 3 names them (iODBC may hand
// the driver's HY010 over as S1010); "(no record)" when there is none.
std::string RecordStates(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

// Calls in_call until it stops answering SQL_STILL_EXECUTING (bounded).
template <typename Call>
SQLRETURN Poll(Call in_call)
{
    SQLRETURN result = SQL_STILL_EXECUTING;
    for (int i = 0; (i < 5000) && (SQL_STILL_EXECUTING == result); ++i)
    {
        result = in_call();
        if (SQL_STILL_EXECUTING == result)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return result;
}

// An ODBC 3.80 environment and a connection, freed at the end.
class Handles
{
public:
    Handles();
    ~Handles();

    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    // SQLDriverConnect on the test DSN, with in_more ("key=value;...") after
    // it; SQL_SUCCESS expected.
    void Connect(const std::string& in_more = std::string());

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_isConnected = false;
};

// A statement on a connected connection of the test DSN, freed at the end.
class ConnectedStatementTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static SQLCHAR* Text(const char* in_text)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
    }
    static SQLCHAR* Text(const std::string& in_text) { return Text(in_text.c_str()); }

    // The statement's first record has in_state; iODBC may answer its own in the ODBC 2 form.
    void ExpectState(const std::string& in_state);

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

}  // namespace InterfaceTest
