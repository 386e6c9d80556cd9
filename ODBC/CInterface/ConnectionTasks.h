// The task classes of the connection functions that go through the dispatcher.
#pragma once

#include "ODBC/Connection/Connection.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/ODBCTask.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <type_traits>

namespace Orlek
{
namespace ODBC
{

// Text arguments: SQLWCHAR in the driver manager's encoding for the wide
// export (W true), SQLCHAR in the application's encoding for the ANSI one.
template <bool W>
using TaskText = std::conditional_t<W, SQLWCHAR*, SQLCHAR*>;

// No connection function may run on the pool, so these tasks keep the
// caller's record as it is: a copy of its texts would never be read.
template <typename TaskT>
class SynchronousConnectionTask : public ConnectionTask<TaskT>
{
public:
    using HandleType = Connection;

    template <typename Parameters>
    SynchronousConnectionTask(Connection* in_connection, const Parameters&) : ConnectionTask<TaskT>(in_connection)
    {
    }
};

template <bool W>
class SQLConnectTask : public SynchronousConnectionTask<SQLConnectTask<W>>
{
public:
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLCONNECT;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_CONNECT;
    static constexpr const char* TASK_NAME = "SQLConnectTask";

    struct TaskParameters
    {
        TaskText<W> ServerName;
        SQLSMALLINT NameLength1;
        TaskText<W> UserName;
        SQLSMALLINT NameLength2;
        TaskText<W> Authentication;
        SQLSMALLINT NameLength3;
    };

    SQLConnectTask(Connection* in_connection, const TaskParameters& in_parameters)
        : SynchronousConnectionTask<SQLConnectTask<W>>(in_connection, in_parameters), m_parameters(in_parameters)
    {
    }

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);

    TaskParameters m_parameters;
};

template <bool W>
class SQLDriverConnectTask : public SynchronousConnectionTask<SQLDriverConnectTask<W>>
{
public:
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLDRIVERCONNECT;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_DRIVER_CONNECT;
    static constexpr const char* TASK_NAME = "SQLDriverConnectTask";

    struct TaskParameters
    {
        SQLHWND WindowHandle;
        TaskText<W> InConnectionString;
        SQLSMALLINT StringLength1;
        TaskText<W> OutConnectionString;
        SQLSMALLINT BufferLength;
        SQLSMALLINT* StringLength2Ptr;
        SQLUSMALLINT DriverCompletion;
    };

    SQLDriverConnectTask(Connection* in_connection, const TaskParameters& in_parameters)
        : SynchronousConnectionTask<SQLDriverConnectTask<W>>(in_connection, in_parameters),
          m_parameters(in_parameters)
    {
    }

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);

    TaskParameters m_parameters;
};

template <bool W>
class SQLBrowseConnectTask : public SynchronousConnectionTask<SQLBrowseConnectTask<W>>
{
public:
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLBROWSECONNECT;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_BROWSE_CONNECT;
    static constexpr const char* TASK_NAME = "SQLBrowseConnectTask";

    struct TaskParameters
    {
        TaskText<W> InConnectionString;
        SQLSMALLINT StringLength1;
        TaskText<W> OutConnectionString;
        SQLSMALLINT BufferLength;
        SQLSMALLINT* StringLength2Ptr;
    };

    SQLBrowseConnectTask(Connection* in_connection, const TaskParameters& in_parameters)
        : SynchronousConnectionTask<SQLBrowseConnectTask<W>>(in_connection, in_parameters),
          m_parameters(in_parameters)
    {
    }

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);

    TaskParameters m_parameters;
};

class SQLDisconnectTask : public SynchronousConnectionTask<SQLDisconnectTask>
{
public:
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLDISCONNECT;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_DISCONNECT;
    static constexpr const char* TASK_NAME = "SQLDisconnectTask";

    struct TaskParameters
    {
        // The teardown's seal (Connection::SealStep); null: nothing to seal.
        const Connection::SealStep* m_seal = nullptr;
    };

    SQLDisconnectTask(Connection* in_connection, const TaskParameters& in_parameters)
        : SynchronousConnectionTask<SQLDisconnectTask>(in_connection, in_parameters), m_parameters(in_parameters)
    {
    }

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
    {
        return (nullptr == in_parameters.m_seal) ? io_connection.SQLDisconnect()
                                                 : io_connection.SQLDisconnect(*in_parameters.m_seal);
    }

    TaskParameters m_parameters;
};

class SQLEndTranTask : public SynchronousConnectionTask<SQLEndTranTask>
{
public:
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLENDTRAN;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_END_TRAN;
    static constexpr const char* TASK_NAME = "SQLEndTranTask";

    struct TaskParameters
    {
        SQLSMALLINT CompletionType;
    };

    SQLEndTranTask(Connection* in_connection, const TaskParameters& in_parameters)
        : SynchronousConnectionTask<SQLEndTranTask>(in_connection, in_parameters), m_parameters(in_parameters)
    {
    }

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
    {
        return io_connection.SQLEndTran(SQL_HANDLE_DBC, in_parameters.CompletionType);
    }

    TaskParameters m_parameters;
};

// Always performed on the calling thread: no task object is ever made.
template <bool W>
class SQLSetConnectAttrTask
{
public:
    using HandleType = Connection;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLSETCONNECTATTR;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_SET_CONNECT_ATTR;
    static constexpr const char* TASK_NAME = "SQLSetConnectAttrTask";

    struct TaskParameters
    {
        SQLINTEGER Attribute;
        SQLPOINTER Value;
        SQLINTEGER StringLength;
    };

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);
};

// The kind of value of a connection attribute, standard or the data
// source's own, or of a statement attribute set on the connection for its
// statements; any other id throws HY092 "InvalidAttrIdent".
Support::AttributeType GetConnectionAttributeType(Connection& in_connection, SQLINTEGER in_attribute);

// HY092 "InvalidAttrIdent" naming the attribute.
[[noreturn]] void ThrowUnknownAttribute(SQLINTEGER in_attribute);

}  // namespace ODBC
}  // namespace Orlek
