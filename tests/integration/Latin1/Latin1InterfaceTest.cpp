// An application whose narrow text is ISO-8859-1, connected through the ANSI functions: its cursor names keep
// their bytes.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;

namespace
{

// "Curé" in ISO-8859-1: 43 75 72 E9.
const char* const LATIN1_NAME = "Cur\xE9";

class Latin1InterfaceTest : public ConnectedStatementTest
{
protected:
    // The name read through the narrow function into in_bufferLength bytes.
    std::string ReadName(SQLSMALLINT in_bufferLength, SQLRETURN in_expected, SQLSMALLINT in_length)
    {
        SQLCHAR name[16] = {0};
        SQLSMALLINT length = -7;
        EXPECT_EQ(in_expected, Api().SQLGetCursorName(m_stmt, name, in_bufferLength, &length));
        EXPECT_EQ(in_length, length);
        return reinterpret_cast<char*>(name);
    }
};

TEST_F(Latin1InterfaceTest, ANarrowCursorNameKeepsItsBytes)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorName(m_stmt, Text(LATIN1_NAME), SQL_NTS));
    EXPECT_EQ(LATIN1_NAME, ReadName(16, SQL_SUCCESS, 4));
    // The wide form reads the same four characters.
    WideText wide(16);
    SQLSMALLINT length = -7;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetCursorNameW(m_stmt, wide.Data(), 16, &length));
    EXPECT_EQ("Cur\xC3\xA9", wide.Utf8());
    EXPECT_EQ(4, length);
}

TEST_F(Latin1InterfaceTest, AThreeByteBufferGetsTwoBytesTheTruncationAndTheFullLength)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorName(m_stmt, Text(LATIN1_NAME), SQL_NTS));
    EXPECT_EQ("Cu", ReadName(3, SQL_SUCCESS_WITH_INFO, 4));
    EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
}

TEST_F(Latin1InterfaceTest, AWideCursorNameReadsBackInTheNarrowEncoding)
{
    WideText name("Cur\xC3\xA9");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorNameW(m_stmt, name.Data(), SQL_NTS));
    EXPECT_EQ(LATIN1_NAME, ReadName(16, SQL_SUCCESS, 4));
}

}  // namespace
