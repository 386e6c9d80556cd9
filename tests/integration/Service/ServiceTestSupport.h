// A statement of the Divero driver connected through a driver manager to the local Divero service.
#pragma once

#include "fakes/ServiceClients/LocalDivero.h"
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

// A test whose requests go to a base path of its own, where the service log finds them.
class OwnPathServiceTest : public ServiceTest
{
protected:
    explicit OwnPathServiceTest(const std::string& in_name) : m_basePath("/" + LocalDivero::UniqueName(in_name)) {}

    const std::string m_basePath;

    // A new statement on a new connection with the keys after the test DSN's.
    void Reconnect(const std::string& in_keys)
    {
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
        Api().SQLDisconnect(m_handles.m_dbc);
        m_handles.m_isConnected = false;
        const LocalDivero::Service& service = LocalDivero::Get();
        m_handles.Connect("EndpointOverride=" + service.endpoint + m_basePath +
                          ";StreamingEndpointOverride=" + service.streamEndpoint + m_basePath +
                          ";ConnectionTest=0;" + in_keys);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }
};

}  // namespace InterfaceTest
