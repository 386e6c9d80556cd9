// What the conversion checks through a driver manager share: the calls that bind and read values, a
// statement, read cells rendered as text.
#pragma once

#include "fakes/Conversion/ApplicationStructs.h"
#include "integration/Support/OdbcApi.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ConversionTest
{

// The calls beyond the interface tests' own, from the same library.
struct ConversionApi
{
    decltype(&::SQLBindCol) SQLBindCol = nullptr;
    decltype(&::SQLBindParameter) SQLBindParameter = nullptr;
    decltype(&::SQLDescribeParam) SQLDescribeParam = nullptr;
    decltype(&::SQLFreeStmt) SQLFreeStmt = nullptr;
    decltype(&::SQLGetData) SQLGetData = nullptr;
    decltype(&::SQLGetStmtAttr) SQLGetStmtAttr = nullptr;
    decltype(&::SQLParamData) SQLParamData = nullptr;
    decltype(&::SQLPutData) SQLPutData = nullptr;
    decltype(&::SQLSetDescField) SQLSetDescField = nullptr;
};

ConversionApi& Calls();

// The first diagnostic record of a statement, with its native code, which
// names the message (3004 "StrRightTruncErr", 3005 "NumericValOutOfRange"...).
struct Diagnostic
{
    std::string m_state;
    SQLINTEGER m_native = 0;
    std::string m_message;
};
Diagnostic FirstDiagnostic(SQLHSTMT in_stmt);

// A value's bytes as a C buffer holds it, and the application's interval and numeric structures.
using Orlek::Support::Fake::DaySecondStruct;
using Orlek::Support::Fake::NumericStruct;
using Orlek::Support::Fake::StructBytes;
using Orlek::Support::Fake::YearMonthStruct;

// A GUID and its text form, for the checks that need one.
const SQLGUID SAMPLE_GUID = {0x6F9619FF, 0x8B86, 0xD011, {0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF}};
const char SAMPLE_GUID_TEXT[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// The wide encoding code the manager does not use (UTF-32 under a 2-byte
// SQLWCHAR, else UTF-16), as the descriptor's encoding field takes it.
SQLINTEGER OtherWideEncoding();

// Text in the manager's SQLWCHAR width, without a terminator.
std::string WideBytes(const std::string& in_utf8);

// A C buffer rendered as text, by C type: numbers in decimal, CHAR up to its
// NUL, WCHAR as UTF-8, BINARY in hex, dates "2024-01-31", times "13:05:09",
// timestamps "2024-01-31 12:34:56.789000000", GUIDs in their text form,
// intervals "INTERVAL <type> <sign> <fields>", NUMERIC "p,s,sign,val".
std::string Render(SQLSMALLINT in_cType, const std::vector<unsigned char>& in_buffer, SQLLEN in_indicator);

// What one read of a cell gave.
struct CellRead
{
    SQLRETURN m_result = SQL_ERROR;
    Diagnostic m_diagnostic;
    SQLLEN m_indicator = -99;
    std::string m_text;
};

// What reading one cell into a C type must give. For SQL_C_WCHAR the
// buffer length and the indicator count SQLWCHAR units, so that one case
// holds for 2- and 4-byte SQLWCHAR. An indicator of NO_INDICATOR is not checked.
struct FetchExpectation
{
    SQLSMALLINT m_cType;
    SQLLEN m_length;
    SQLRETURN m_result;
    const char* m_state;
    const char* m_text;
    SQLLEN m_indicator;
};
const SQLLEN NO_INDICATOR = -99;

// How the cell is read: SQLGetData after SQLFetch, or SQLBindCol before it.
enum class ReadMode
{
    GET_DATA,
    BIND_COL
};
const char* NameOf(ReadMode in_mode);

// A connected statement on the test library (or, with a connection string,
// on another driver), freed at the end.
class Statement
{
public:
    Statement();
    explicit Statement(const std::string& in_connectionString);
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT Handle() const { return m_stmt; }
    SQLRETURN ExecDirect(const std::string& in_query);
    SQLRETURN Prepare(const std::string& in_query);
    // SQLGetData of one cell of the current row into a buffer of in_length bytes.
    CellRead GetData(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLLEN in_length);
    // SQLBindCol of one cell, then SQLFetch of the next row. With an
    // encoding, the application descriptor's encoding field (16386) is set
    // to it between the two.
    CellRead BindAndFetch(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLLEN in_length,
                          SQLINTEGER in_descriptorEncoding = -1);
    // Binds in_value (in_length bytes, or SQL_NTS) as parameter 1 of the
    // given types and runs the test library's ECHO, which answers it back.
    SQLRETURN Echo(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_digits,
                   void* in_value, SQLLEN in_length);
    // Ends the cursor and every binding, so the statement runs again.
    void Reset();
    // Reads the first column of the executed statement's first row as the
    // mode says and checks it against the expectation.
    void ExpectFirstCell(const FetchExpectation& in_expected, ReadMode in_mode);

private:
    InterfaceTest::Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    // The length of the value ECHO answers, bound by address.
    SQLLEN m_echoLength = 0;
};

}  // namespace ConversionTest
