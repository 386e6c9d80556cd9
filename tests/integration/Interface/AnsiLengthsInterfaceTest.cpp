// The lengths the ANSI functions report for non-ASCII text: the bytes of the text they would write, whatever
// the buffer, so that an application that asks the length first reads the whole text on its second call.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Two-byte and three-byte UTF-8 characters, so that bytes and characters differ.
const std::string NON_ASCII = "Grüße aus Zürich, 東京 und Ωmega";

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// One ANSI call that writes a text into (buffer, buffer length) and its length into the slot.
using TextCall = std::function<SQLRETURN(SQLCHAR*, SQLSMALLINT, SQLSMALLINT*)>;

class AnsiLengthsInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!IsAnsiReachingTheDriver())
        {
            GTEST_SKIP() << ManagerName() << " converts ANSI text and its lengths itself";
        }
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_stmt)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
    }

    // Every way of asking gives the byte length of the whole text: a null buffer, one too short for it
    // (cut inside a character, and at 1 byte), and the buffer that length asks for, which gets it whole.
    void ExpectByteLengths(const TextCall& in_call, const std::string& in_contained)
    {
        std::vector<SQLCHAR> whole(4096, 0);
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQL_SUCCESS, in_call(whole.data(), static_cast<SQLSMALLINT>(whole.size()), &length));
        const std::string text(reinterpret_cast<const char*>(whole.data()));
        ASSERT_NE(std::string::npos, text.find(in_contained)) << text;
        EXPECT_EQ(static_cast<SQLSMALLINT>(text.size()), length) << text;

        length = -1;
        EXPECT_TRUE(SQL_SUCCEEDED(in_call(nullptr, 0, &length)));
        EXPECT_EQ(static_cast<SQLSMALLINT>(text.size()), length) << "null buffer";
        for (const SQLSMALLINT shortLength :
             {SQLSMALLINT(1), SQLSMALLINT(8), static_cast<SQLSMALLINT>(text.size())})
        {
            SCOPED_TRACE(shortLength);
            std::vector<SQLCHAR> cut(static_cast<std::size_t>(shortLength), 0);
            length = -1;
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, in_call(cut.data(), shortLength, &length));
            EXPECT_EQ(static_cast<SQLSMALLINT>(text.size()), length);
        }

        // The two-call pattern: the length, then a buffer of that length and its terminator.
        length = -1;
        ASSERT_TRUE(SQL_SUCCEEDED(in_call(nullptr, 0, &length)));
        ASSERT_LT(0, length);
        std::vector<SQLCHAR> asked(static_cast<std::size_t>(length) + 1, 0xFF);
        SQLSMALLINT again = -1;
        EXPECT_EQ(SQL_SUCCESS, in_call(asked.data(), static_cast<SQLSMALLINT>(asked.size()), &again));
        EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(asked.data())));
        EXPECT_EQ(length, again);
    }

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

TEST_F(AnsiLengthsInterfaceTest, DiagnosticMessages)
{
    ASSERT_EQ(SQL_ERROR, Api().SQLExecDirect(m_stmt, Text("THROW " + NON_ASCII), SQL_NTS));
    ExpectByteLengths(
        [this](SQLCHAR* io_buffer, SQLSMALLINT in_length, SQLSMALLINT* out_length)
        {
            SQLCHAR state[6] = {0};
            SQLINTEGER native = 0;
            return Api().SQLGetDiagRec(SQL_HANDLE_STMT, m_stmt, 1, state, &native, io_buffer, in_length,
                                       out_length);
        },
        NON_ASCII);
    ExpectByteLengths(
        [this](SQLCHAR* io_buffer, SQLSMALLINT in_length, SQLSMALLINT* out_length)
        {
            return Api().SQLGetDiagField(SQL_HANDLE_STMT, m_stmt, 1, SQL_DIAG_MESSAGE_TEXT, io_buffer,
                                         in_length, out_length);
        },
        NON_ASCII);
}

TEST_F(AnsiLengthsInterfaceTest, ColumnNames)
{
    const std::string name = "Größe_東京";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("COLUMNS " + name + " INTEGER ROWS 1"), SQL_NTS));
    ExpectByteLengths(
        [this](SQLCHAR* io_buffer, SQLSMALLINT in_length, SQLSMALLINT* out_length)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            return Api().SQLDescribeCol(m_stmt, 1, io_buffer, in_length, out_length, &type, &size, &digits,
                                        &nullable);
        },
        name);
    for (const SQLUSMALLINT field : {SQLUSMALLINT(SQL_DESC_NAME), SQLUSMALLINT(SQL_DESC_LABEL)})
    {
        SCOPED_TRACE(field);
        ExpectByteLengths(
            [this, field](SQLCHAR* io_buffer, SQLSMALLINT in_length, SQLSMALLINT* out_length)
            { return Api().SQLColAttribute(m_stmt, 1, field, io_buffer, in_length, out_length, nullptr); },
            name);
    }
}

TEST_F(AnsiLengthsInterfaceTest, CursorNames)
{
    const std::string name = "Cursör_東京";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorName(m_stmt, Text(name), SQL_NTS));
    ExpectByteLengths([this](SQLCHAR* io_buffer, SQLSMALLINT in_length, SQLSMALLINT* out_length)
                      { return Api().SQLGetCursorName(m_stmt, io_buffer, in_length, out_length); },
                      name);
}

}  // namespace
