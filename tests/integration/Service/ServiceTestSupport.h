// A statement of the Divero driver connected through a driver manager to the local Divero service.
#pragma once

#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

namespace InterfaceTest
{

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

    void TearDown() override { Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

    static SQLCHAR* Text(const std::string& in_text)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
    }

    SQLRETURN ExecDirect(const std::string& in_sql) { return Api().SQLExecDirect(m_stmt, Text(in_sql), SQL_NTS); }

    void SetAttr(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0));
    }

    void SetPointerAttr(SQLINTEGER in_attribute, void* in_pointer)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, in_attribute, in_pointer, 0));
    }

    DiagRecord Record() { return ReadDiagRec(SQL_HANDLE_STMT, m_stmt); }

    // iODBC may answer a state of its own in the ODBC 2 form.
    void ExpectState(const std::string& in_state)
    {
        const std::string state = Record().m_state;
        EXPECT_TRUE((in_state == state) || (("S1" + in_state.substr(2)) == state)) << state;
    }

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

}  // namespace InterfaceTest
