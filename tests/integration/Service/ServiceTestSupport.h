// A statement of the Divero driver connected through a driver manager to the local Divero service.
#pragma once

#include "integration/Support/OdbcApi.h"

#include <string>

namespace InterfaceTest
{

// Its queries, attributes and first record.
class ServiceTest : public ConnectedStatementTest
{
protected:
    SQLRETURN ExecDirect(const std::string& in_sql)
    {
        return Api().SQLExecDirect(m_stmt, Text(in_sql), SQL_NTS);
    }

    void SetAttr(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0));
    }

    void SetPointerAttr(SQLINTEGER in_attribute, void* in_pointer)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, in_attribute, in_pointer, 0));
    }

    DiagRecord Record() { return ReadDiagRec(SQL_HANDLE_STMT, m_stmt); }
};

}  // namespace InterfaceTest
