// Statement attributes set on a connection, as the defaults of its statements: the connection answers
// them, a statement allocated after takes them, and one allocated before follows them. Shared by the
// test library's interface tests and the Divero driver's service tests.
#pragma once

#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

namespace InterfaceTest
{

struct StatementDefault
{
    SQLINTEGER m_attribute;
    const char* m_name;
    // The value set by the ANSI call, then by the wide one: each differs from the one before it.
    SQLULEN m_values[2];
};

// What an ODBC 2 application sets on its connections (and SQL_ATTR_METADATA_ID, a connection attribute
// that is its statements' too).
const StatementDefault STATEMENT_DEFAULTS[] = {
    {SQL_ATTR_QUERY_TIMEOUT, "SQL_ATTR_QUERY_TIMEOUT", {7, 11}},
    {SQL_ATTR_MAX_ROWS, "SQL_ATTR_MAX_ROWS", {9, 4}},
    {SQL_ATTR_METADATA_ID, "SQL_ATTR_METADATA_ID", {SQL_TRUE, SQL_FALSE}},
};

// in_dbc is connected and in_before is one of its statements.
inline void ExpectStatementDefaultsOfTheConnection(SQLHDBC in_dbc, SQLHSTMT in_before)
{
    for (int form = 0; form < 2; ++form)
    {
        for (const StatementDefault& entry : STATEMENT_DEFAULTS)
        {
            const SQLULEN value = entry.m_values[form];
            SCOPED_TRACE(std::string(entry.m_name) + " = " + std::to_string(value) + " set by " +
                         ((0 == form) ? "SQLSetConnectAttr" : "SQLSetConnectAttrW"));
            SQLPOINTER argument = reinterpret_cast<SQLPOINTER>(value);
            const SQLRETURN set = (0 == form) ? Api().SQLSetConnectAttr(in_dbc, entry.m_attribute, argument, 0)
                                              : Api().SQLSetConnectAttrW(in_dbc, entry.m_attribute, argument, 0);
            ASSERT_EQ(SQL_SUCCESS, set) << ReadDiagRec(SQL_HANDLE_DBC, in_dbc).m_state;

            SQLULEN read = 0;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttr(in_dbc, entry.m_attribute, &read, 0, nullptr))
                << "SQLGetConnectAttr: " << ReadDiagRec(SQL_HANDLE_DBC, in_dbc).m_state;
            EXPECT_EQ(value, read) << "SQLGetConnectAttr";
            read = 0;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttrW(in_dbc, entry.m_attribute, &read, 0, nullptr))
                << "SQLGetConnectAttrW: " << ReadDiagRec(SQL_HANDLE_DBC, in_dbc).m_state;
            EXPECT_EQ(value, read) << "SQLGetConnectAttrW";

            read = 12345;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(in_before, entry.m_attribute, &read, 0, nullptr));
            EXPECT_EQ(value, read) << "the statement allocated before the set";

            SQLHSTMT after = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &after));
            read = 12345;
            EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttrW(after, entry.m_attribute, &read, 0, nullptr));
            EXPECT_EQ(value, read) << "the statement allocated after the set";
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, after));
        }
    }
}

}  // namespace InterfaceTest
