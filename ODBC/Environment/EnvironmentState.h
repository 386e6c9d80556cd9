// The states of an environment handle: E1 without connections, E2 with connections.
#pragma once

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class Environment;

// A state's answer: the state to install next (null: stay) and the result.
struct EnvironmentStateResult
{
    class EnvironmentState* m_nextState;
    SQLRETURN m_result;
};

// One state object per environment; a returned next state replaces (and
// deletes) the current one. SQLGetEnvAttr behaves alike in every state.
class EnvironmentState
{
public:
    explicit EnvironmentState(Environment* in_environment) : m_environment(in_environment) {}
    virtual ~EnvironmentState() {}

    EnvironmentState(const EnvironmentState&) = delete;
    EnvironmentState& operator=(const EnvironmentState&) = delete;

    virtual EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                                  SQLHANDLE* out_handle) = 0;
    virtual EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) = 0;
    virtual EnvironmentState* SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle) = 0;
    virtual void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) = 0;

    void SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                       SQLINTEGER* out_stringLength);

protected:
    // Refuses every handle type but SQL_HANDLE_DBC.
    static void CheckAllocatedType(SQLSMALLINT in_handleType);
    // Allocates a connection handle on the environment and lists the connection.
    SQLHANDLE AllocateConnection();

    Environment* m_environment;
};

// E1: allocated, no connection yet.
class EnvironmentState1Allocated : public EnvironmentState
{
public:
    using EnvironmentState::EnvironmentState;

    EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                          SQLHANDLE* out_handle) override;
    // No connection has a transaction: SQL_ERROR without a record.
    EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) override;
    // There is no connection to free.
    EnvironmentState* SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
    void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
};

// E2: one or more connections.
class EnvironmentState2Connection : public EnvironmentState
{
public:
    using EnvironmentState::EnvironmentState;

    EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                          SQLHANDLE* out_handle) override;
    EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) override;
    // Freeing the last connection returns to E1.
    EnvironmentState* SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
    // The environment's attributes are fixed once a connection exists.
    void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
};

}  // namespace ODBC
}  // namespace Orlek
